#pragma once
// The Outlook mail client over the REST API version 2.0: the account's mail folders, the
// messages of a folder or of the whole mailbox page by page, and sending mail with
// recipients and attached files. Sign-in, token test and refresh come from the Outlook
// account base.

#include <memory>
#include <string>

#include "core/accounts/CloudOutlookWin.h"
#include "pim/outlookmail/CloudOutlookMailRecords.h"

namespace nephora {
class TStrings;
}  // namespace nephora

namespace nephora::outlookmail {

/// The Outlook mail component's logic. Owns Items and Folders; every request carries the
/// access token as a bearer token and goes to APIBase. Failures show as false; transport
/// errors raise as the core's routines do. Main thread only.
class TWexCustomOutlookMail : public TCloudOutlookWin {
 public:
  using TCloudOutlookWin::TCloudOutlookWin;
  ~TWexCustomOutlookMail() override;
  std::string ClassName() const override { return "TWexCustomOutlookMail"; }

  /// The messages of the last GetMails.
  TOutlookMailItems* Items() const noexcept { return FItems.get(); }
  /// The folders of the last GetFolders.
  TOutlookMailFolders* Folders() const noexcept { return FFolders.get(); }

  /// Refills Folders with every page of the account's mail folders; true when the listing
  /// ended whole. False when a page was refused, cut short or not a listing (no "value"
  /// array, an element that is no object), or a next link was off the API's origin or
  /// repeated: the failure is then in LastError and
  /// LastErrorText, and Folders holds what it held before.
  bool GetFolders();
  /// Refills Items with one page of messages: of the folder FolderID names, of the whole
  /// mailbox when it is empty. PageSize above 0 sets the page's size (else 100); the skip is
  /// PageIndex times PageSize when PageIndex is 0 or more. True when the page was read; false
  /// when it was refused, cut short or without its "value" array, or held an element that is
  /// no object, the failure then in LastError and LastErrorText and Items as it was.
  bool GetMails(const std::string& FolderID, int PageSize, int PageIndex);

  /// Sends a mail to the addresses of Recipients (one a line), with the Cc and Bcc
  /// addresses and the local files of Attachments, each list optional; true when the
  /// service took it (200, 201 or 202). False without a request when Recipients holds no
  /// line. A file that cannot be read raises EFOpenError before anything is sent.
  bool SendMessage(const std::string& Subject, const std::string& Body, const TStrings* Recipients,
                   const TStrings* CcRecipients, const TStrings* BccRecipients,
                   TOutlookMailType MailType, const TStrings* Attachments);
  /// The same with the item's subject, body, recipient addresses, type and attachments;
  /// false for no item.
  bool SendMessage(const TOutlookMailItem* AOutlookMailItem);
  bool SendMail(const std::string& Subject, const std::string& Body, const TStrings* Recipients,
                const TStrings* CcRecipients, const TStrings* BccRecipients,
                TOutlookMailType MailType, const TStrings* Attachments);
  bool SendMail(const TOutlookMailItem* AOutlookMailItem);

 protected:
  void AfterConstruction() override;

 private:
  /// The JSON body of a send; empty when Recipients holds no line.
  std::string GetMailData(const std::string& Subject, const std::string& Body,
                          const TStrings* Recipients, const TStrings* CcRecipients,
                          const TStrings* BccRecipients, TOutlookMailType MailType,
                          const TStrings* Attachments) const;

  std::unique_ptr<TOutlookMailItems> FItems;
  std::unique_ptr<TOutlookMailFolders> FFolders;
};

}  // namespace nephora::outlookmail
