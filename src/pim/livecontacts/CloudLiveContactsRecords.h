#pragma once
// The Live contacts records: a contact read from one JSON object of the Live REST API
// (FromJSON), and the collection that owns them.

#include <cstdint>
#include <memory>
#include <string>

#include "core/accounts/CloudCustomLive.h"
#include "platform/objects/Classes.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::livecontacts {

using live::TGender;

/// One contact of the account, owned by its collection.
class TLiveContactItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLiveContactItem"; }

  const std::string& ID() const noexcept { return FID; }
  /// "Item " and the position the contact was added at, until a reader names it.
  std::string FirstName;
  std::string LastName;
  /// The name the service shows; read, never sent.
  std::string FullName;
  TGender Gender = live::geNotSpecified;
  bool IsFriend = false;
  bool IsFavorite = false;
  std::string UserID;
  /// Day of the month (1-31) and month (1-12) of the birthday; 0: none. Other values are
  /// not sent.
  std::int32_t BirthDay = 0;
  std::int32_t BirthMonth = 0;

  /// FirstName, or "Item " and the current position when FirstName is empty.
  std::string GetDisplayName() const;
  /// Fills the contact from one contact object: the texts every time (empty when absent or
  /// null), "female" and "male" as the gender (anything else geNotSpecified), the flags true
  /// only for JSON true, the birthday's day and month as numbers (0 when not). The object
  /// stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the contact but FullName from another contact; any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FID;
};

/// The contacts of an account; GetOwner gives the component that made it.
class TLiveContactItems : public TCollectionOf<TLiveContactItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TLiveContactItems"; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

}  // namespace nephora::livecontacts
