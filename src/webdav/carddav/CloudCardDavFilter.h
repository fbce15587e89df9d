#pragma once
// The filter that narrows the Items list of a CardDAV client: a set of text conditions for
// contacts. A client links to the filter through its Filter property; every change of the
// filter's settings rebuilds the Items of each linked client at once
// (TCustomWebDavFilter::Apply). A filter that is freed first clears the Filter of every
// linked client; a client freed first leaves the filter's list.

#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora::webdav {

class TCardDavItem;
class TWexCardDavFilter;

/// The contact field a condition compares.
enum TCardDavFilterItemKind {
  cdfFirstName,
  cdfLastName,
  cdfMiddleName,
  cdfFullName,
  cdfNickName,
  cdfCompany,
  cdfJobTitle,
  cdfBirthday,
  cdfprofession,
  cdfWebSiteUrl,
  cdfEmails,
  cdfPhoneNumbers,
  cdfCategory,
};

/// One condition of a TWexCardDavFilter, owned by its collection. Each setter stores the
/// value and re-applies the owning filter.
class TCardDavFilterItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TCardDavFilterItem"; }
  /// Copies the four settings from another condition, then applies the filter once.
  void Assign(const TPersistent* Source) override;

  bool Required() const noexcept { return FRequired; }
  void SetRequired(bool Value);
  TCardDavFilterItemKind FieldKind() const noexcept { return FFieldKind; }
  void SetFieldKind(TCardDavFilterItemKind Value);
  const std::string& Value() const noexcept { return FValue; }
  void SetValue(const std::string& Value);
  TWebDavFilterSearchKind SearchKind() const noexcept { return FSearchKind; }
  void SetSearchKind(TWebDavFilterSearchKind Value);

  /// Whether one contact of the item's card matches, ignoring ASCII letter case. A list
  /// field (e-mails, phone numbers, categories) matches when one of its entries does.
  bool Check(TCardDavItem* Item) const;

 private:
  void ApplyOwner();

  bool FRequired = false;
  TCardDavFilterItemKind FFieldKind = cdfFirstName;
  std::string FValue;
  TWebDavFilterSearchKind FSearchKind = EqualTo;
};

/// The conditions of a TWexCardDavFilter, which owns the collection.
class TCardDavFilterItemCollection : public TCollectionOf<TCardDavFilterItem> {
 public:
  explicit TCardDavFilterItemCollection(TWexCardDavFilter* AOwner);
  std::string ClassName() const override { return "TCardDavFilterItemCollection"; }

  TWexCardDavFilter* Filter() const noexcept { return FFilter; }

 private:
  TWexCardDavFilter* FFilter;
};

/// Passes the contacts that satisfy its conditions: every Required one, and one optional
/// one (or an optional one with an empty Value) when there are optional ones. Main thread
/// only.
class TWexCardDavFilter : public TCustomWebDavFilter {
 public:
  explicit TWexCardDavFilter(TComponent* AOwner);
  ~TWexCardDavFilter() override;

  std::string ClassName() const override { return "TWexCardDavFilter"; }

  TCardDavFilterItemCollection* Items() const noexcept { return FItems.get(); }
  /// Copies the conditions of Value.
  void SetItems(const TCardDavFilterItemCollection* Value);

  bool Check(TCardDavItem* Item) const;
  /// Whether a condition has a Value that is not blank.
  bool HasFilteredItems() const;
  /// The field keyword of a kind ("FN" for cdfFullName).
  static std::string CardDavFieldToString(TCardDavFilterItemKind Kind);

 private:
  std::unique_ptr<TCardDavFilterItemCollection> FItems;
};

}  // namespace nephora::webdav
