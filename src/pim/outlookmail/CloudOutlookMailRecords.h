#pragma once
// The Outlook mail records: mail folders and messages, each read from one JSON object of the
// REST API (FromJSON), and the collections that own them. A message is also what an
// application fills to send a mail.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
class TStrings;
class TStringList;
}  // namespace nephora

namespace nephora::outlookmail {

/// The body format of a message.
enum TOutlookMailType : std::uint8_t { mtPlainText, mtHTML };

/// One mail folder, owned by its collection.
class TOutlookMailFolder : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TOutlookMailFolder"; }

  const std::string& ID() const noexcept { return FID; }
  const std::string& DisplayName() const noexcept { return FDisplayName; }
  /// The folder's number of messages; -1 for a folder not read from the service.
  int ItemCount() const noexcept { return FItemCount; }

  /// Sets all three from "Id", "DisplayName" and "TotalItemCount" (empty or 0 when absent,
  /// 0 when the count is no number); nil changes nothing. The object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the three values from another folder; any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FID;
  std::string FDisplayName;
  int FItemCount = -1;
};

/// The mail folders of an account; GetOwner gives the component that made it.
class TOutlookMailFolders : public TCollectionOf<TOutlookMailFolder> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TOutlookMailFolders"; }
};

/// One message. Owns its seven lists: the recipients' names and addresses (parallel lists
/// per kind) and Attachments, the paths of local files to attach when it is sent.
class TOutlookMailItem : public TCollectionItem {
 public:
  TOutlookMailItem();
  ~TOutlookMailItem() override;
  std::string ClassName() const override { return "TOutlookMailItem"; }

  const std::string& ID() const noexcept { return FID; }
  std::string Body;
  TOutlookMailType MailType = mtPlainText;
  /// As the service writes it, without a zone shift.
  TDateTime ReceivedDateTime() const noexcept { return FReceivedDateTime; }
  std::string Subject;
  const std::string& FromName() const noexcept { return FFromName; }
  const std::string& FromEmail() const noexcept { return FFromEmail; }
  const std::string& SenderName() const noexcept { return FSenderName; }
  const std::string& SenderEmail() const noexcept { return FSenderEmail; }

  TStrings* RecipientNames() const noexcept;
  TStrings* CcRecipientNames() const noexcept;
  TStrings* BccRecipientNames() const noexcept;
  TStrings* RecipientEmails() const noexcept;
  TStrings* CcRecipientEmails() const noexcept;
  TStrings* BccRecipientEmails() const noexcept;
  TStrings* Attachments() const noexcept;
  /// Each setter copies the lines of Value into the item's own list.
  void SetRecipientNames(const TStrings* Value);
  void SetCcRecipientNames(const TStrings* Value);
  void SetBccRecipientNames(const TStrings* Value);
  void SetRecipientEmails(const TStrings* Value);
  void SetCcRecipientEmails(const TStrings* Value);
  void SetBccRecipientEmails(const TStrings* Value);
  void SetAttachments(const TStrings* Value);

  bool HasAttachments() const noexcept { return FHasAttachments; }
  bool IsRead() const noexcept { return FIsRead; }
  bool IsDraft() const noexcept { return FIsDraft; }

  /// Fills the message from one message object of the service: "Id", "Subject" and the
  /// three flags every time (a flag is true only for the JSON literal true), the rest when
  /// present. Recipients with an "EmailAddress" object are appended to the lists of their
  /// kind, a name and an address each. The object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the message's values and the lines of its seven lists from another message,
  /// but not MailType, IsRead and IsDraft; any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FID;
  TDateTime FReceivedDateTime = 0;
  std::string FFromName, FFromEmail, FSenderName, FSenderEmail;
  std::unique_ptr<TStringList> FRecipientNames, FCcRecipientNames, FBccRecipientNames;
  std::unique_ptr<TStringList> FRecipientEmails, FCcRecipientEmails, FBccRecipientEmails;
  std::unique_ptr<TStringList> FAttachments;
  bool FHasAttachments = false;
  bool FIsRead = false;
  bool FIsDraft = false;
};

/// A list of messages; GetOwner gives the component that made it.
class TOutlookMailItems : public TCollectionOf<TOutlookMailItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TOutlookMailItems"; }
};

}  // namespace nephora::outlookmail
