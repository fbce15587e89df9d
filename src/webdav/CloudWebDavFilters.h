#pragma once
// The filters that narrow the Items lists of the CalDAV and CardDAV clients: a date window
// for events and a set of text conditions for contacts. A client links to a filter through
// its Filter property; every change of a filter's settings rebuilds the Items of each linked
// client at once (TCustomWebDavFilter::Apply). A filter that is freed first clears the
// Filter of every linked client; a client freed first leaves the filter's list.

#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"
#include "webdav/CloudWebDavClient.h"
#include "webdav/CloudWebDavConnected.h"

namespace nephora::webdav {

class TCalDavItem;
class TCardDavItem;
class TWexCardDavFilter;

/// Passes the events that lie inside the window [StartDate, EndDate]. Every setter and
/// preset re-applies the filter to the linked CalDAV clients. Main thread only.
class TWexCalDavFilter : public TCustomWebDavFilter {
 public:
  /// Filtered, and the window from now to 365 days later.
  explicit TWexCalDavFilter(TComponent* AOwner);

  std::string ClassName() const override { return "TWexCalDavFilter"; }

  TDateTime StartDate() const noexcept { return FStartDate; }
  void SetStartDate(TDateTime Value);
  TDateTime EndDate() const noexcept { return FEndDate; }
  void SetEndDate(TDateTime Value);

  /// Both bounds, then one Apply.
  void FilterByDate(TDateTime AStartDate, TDateTime AEndDate);
  /// Moves the window 7 (30) days later; applies twice (once through SetEndDate).
  void NextSevenDays();
  void NextThirtyDays();
  /// From now minus CountOfPriorDays to now plus CountOfNextDays, time of day kept.
  void DaysBetween(int CountOfPriorDays, int CountOfNextDays);
  /// From now minus the day of the week (Sunday = 1), time of day kept, for seven days.
  void ThisWeek();
  /// From the first of the month at 00:00 to one day after the month's last day ends.
  void ThisMonth();
  /// From 1 January at 00:00 to 1 January of the next year.
  void ThisYear();

  /// Whether Item passes: always when Filtered is false; otherwise when one of its events
  /// starts and ends inside the window (bounds included). Recurrence is not expanded.
  bool Check(TCalDavItem* Item) const;

  /// The one report type named exactly Value (letter case counts), or the empty set.
  static TCalDavReportTypes StringToCalDavReport(const std::string& Value);

 private:
  void MoveWindow(int Days);

  TDateTime FStartDate = 0;
  TDateTime FEndDate = 0;
};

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
