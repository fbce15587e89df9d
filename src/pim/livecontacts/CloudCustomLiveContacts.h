#pragma once
// The Live contacts client over the Live REST API version 5.0: the account's contact list
// and new contacts. Sign-in, token test and refresh come from the Live account base.

#include <memory>
#include <string>

#include "core/accounts/CloudLiveWin.h"
#include "pim/livecontacts/CloudLiveContactsRecords.h"

namespace nephora::livecontacts {

/// The Live contacts component's logic. Owns Items. GetContacts carries the access token in
/// the address (the log masks it), Add as a bearer token. Add reports nothing; transport
/// errors raise as the core's routines do. Main thread only.
class TWexCustomLiveContacts : public TCloudLiveWin {
 public:
  using TCloudLiveWin::TCloudLiveWin;
  ~TWexCustomLiveContacts() override;
  std::string ClassName() const override { return "TWexCustomLiveContacts"; }

  TLiveContactItems* Items() const noexcept { return FItems.get(); }
  void SetItems(const TLiveContactItems* Value);

  /// Refills Items from the account's contacts. A reply refused, cut short or without its
  /// "data" array raises (EListingError, the transport error) and an element that is no
  /// object EConvertError; Items then holds what it held.
  void GetContacts();
  /// Creates a contact of Item's values; the reply is not read, so Items and Item->ID()
  /// stay as they were. Nothing is sent for no Item.
  void Add(const TLiveContactItem* Item);

 protected:
  void AfterConstruction() override;

 private:
  /// The JSON body Add sends for Item: a member per line.
  static std::string GetContactData(const TLiveContactItem& Item);

  std::unique_ptr<TLiveContactItems> FItems;
};

}  // namespace nephora::livecontacts
