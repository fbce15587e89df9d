#pragma once
// The Outlook contacts client over the REST API version 2.0: the account's contacts page by
// page, the writes of contacts and the contact photos. Sign-in, token test and refresh come
// from the Outlook account base.

#include <memory>
#include <string>

#include "core/accounts/CloudOutlookWin.h"
#include "pim/outlookcontacts/CloudOutlookContactsRecords.h"

namespace nephora::outlookcontacts {

/// The Outlook contacts component's logic. Owns Items; every request carries the access
/// token as a bearer token and goes to APIBase. Failures show as false, an empty name or
/// Items left alone; transport errors raise as the core's routines do. Main thread only.
class TWexCustomOutlookContacts : public TCloudOutlookWin {
 public:
  using TCloudOutlookWin::TCloudOutlookWin;
  ~TWexCustomOutlookContacts() override;
  std::string ClassName() const override { return "TWexCustomOutlookContacts"; }

  TOutlookContactItems* Items() const noexcept { return FItems.get(); }
  void SetItems(const TOutlookContactItems* Value);

  /// Refills Items with one page of contacts. PageSize above 0 sets the page's size (else
  /// 100); the skip is PageIndex times PageSize when PageIndex is 0 or more. A page refused,
  /// cut short or without its "value" array raises (EListingError, or the transport error),
  /// as does a contact that is no object (EConvertError), and leaves Items alone.
  void GetContacts(int PageSize, int PageIndex);
  /// Creates the contact and reads the created one back into AItem (its new ID among
  /// others); true when the service made it. Items is not changed.
  bool Add(TOutlookContactItem* AItem);
  /// Changes the contact AItem->ID() names to AItem's values (PATCH) and reads the reply
  /// back into AItem; true when the service took it.
  bool Update(TOutlookContactItem* AItem);
  /// True when the service confirmed the deletion (a 2xx status); false without a request
  /// for an empty identifier or no item. Items keeps the contact.
  bool Delete(const std::string& AContactID);
  bool Delete(const TOutlookContactItem* AItem);

  /// Saves the contact's photo in the process's current folder, named after the contact
  /// (characters a file name cannot hold or that would leave the folder as "_") with the
  /// extension of the picture's format, and answers the file's path; empty when the contact
  /// has no photo or the service refused it (no file is written then). A file that cannot
  /// be written raises EFCreateError or EInOutError.
  std::string DownloadContactImage(const std::string& AContactID);
  /// Sends the file FileName as the contact's photo; true when the service took it (a 2xx
  /// status). False without a request for an empty identifier or a file that does not
  /// exist.
  bool UploadContactImage(const std::string& AContactID, const std::string& FileName);

 protected:
  void AfterConstruction() override;

 private:
  /// The JSON body Add and Update send for Item.
  std::string GetItemData(const TOutlookContactItem& Item) const;
  /// The path of the contact's photo (its OData key quoted).
  static std::string PhotoPath(const std::string& AContactID);

  std::unique_ptr<TOutlookContactItems> FItems;
};

}  // namespace nephora::outlookcontacts
