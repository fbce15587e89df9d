/*
 * Implements the Outlook mail component: it lists every mail folder, reads one page of messages
 * from a folder or from the whole mailbox, and sends a message. Folders and Items are created in
 * AfterConstruction with the component as owner, and each listing fills its own collection from
 * the service's JSON objects. A send builds the whole JSON request first, recipients and base64
 * attachments included, before any request goes out, and it judges the outcome by the status
 * alone. Each SendMail and SendMessage overload ends in the string-list overload of SendMessage.
 */
#include "pim/outlookmail/CloudCustomOutlookMail.h"

#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"

namespace nephora::outlookmail {

namespace {

constexpr const char* kMailDevURL =
    "https://msdn.microsoft.com/office/office365/APi/mail-rest-operations";

// A null list and an empty list count the same, so optional recipients and attachments can be
// passed as nullptr.
bool HasLines(const TStrings* List) {
  return List != nullptr && List->Count() > 0;
}

// [{"EmailAddress": {"Address": line}}, ...]
std::vector<TJSONBody> MailRecipients(const TStrings& Addresses) {
  std::vector<TJSONBody> recipients;
  // Lines are sent as they are, without checks or trimming, so an empty line becomes an empty
  // address.
  for (int i = 0; i < Addresses.Count(); ++i)
    recipients.push_back(
        TJSONBody().Add("EmailAddress", TJSONBody().Add("Address", Addresses.Strings(i))));
  return recipients;
}

// The files read whole, each as a file attachment named after the file.
std::vector<TJSONBody> MailAttachments(const TStrings& Paths) {
  std::vector<TJSONBody> attachments;
  for (int i = 0; i < Paths.Count(); ++i) {
    const std::string path = Paths.Strings(i);
    // The whole file is read into memory and base64-encoded, so the request grows by about a third
    // of the file's size. Name holds the file name without its folders.
    attachments.push_back(TJSONBody()
                              .Add("@odata.type", "#Microsoft.OutlookServices.FileAttachment")
                              .Add("Name", ExtractFileName(path))
                              .Add("ContentBytes", Base64Encode(ReadFileBytes(path))));
  }
  return attachments;
}

}  // namespace

TWexCustomOutlookMail::~TWexCustomOutlookMail() = default;

void TWexCustomOutlookMail::AfterConstruction() {
  TCloudOutlookWin::AfterConstruction();
  // Both collections are owned with this component as owner and are kept across listings, each of
  // which refills its collection.
  FItems = std::make_unique<TOutlookMailItems>(this);
  FFolders = std::make_unique<TOutlookMailFolders>(this);
  Scopes()->Add(OutlookScope("mail.readwrite"));
  Scopes()->Add(OutlookScope("mail.send"));
  Scopes()->Add("offline_access");
  App()->DevURL = kMailDevURL;
  App()->Service = "Microsoft Outlook Mail";
}

bool TWexCustomOutlookMail::GetFolders() {
  // ReadOutlookPages walks every page of me/MailFolders, and each folder object becomes a new
  // record.
  return FilledWhole(*FFolders, [&] {
    ReadOutlookPages("me/MailFolders",
                     [&](const TJSONObject& Folder) { FFolders->Add()->FromJSON(&Folder); });
  });
}

bool TWexCustomOutlookMail::GetMails(const std::string& FolderID, int PageSize, int PageIndex) {
  // An empty FolderID lists the messages of the whole mailbox. Otherwise the folder's ID is
  // URL-encoded into one path segment.
  const std::string path =
      FolderID.empty() ? "me/messages" : "me/MailFolders/" + URLEncode(FolderID) + "/messages";
  return FilledWhole(*FItems, [&] {
    // Unlike GetFolders, only one page is read. With PageSize 10 and PageIndex 3, the query skips
    // 30 messages and asks for the fourth page of ten.
    ReadOutlookPage(TRpcRequest("GET", path + "?" + outlook::OutlookPageQuery(PageSize, PageIndex)),
                    [&](const TJSONObject& Message) { FItems->Add()->FromJSON(&Message); });
  });
}

std::string TWexCustomOutlookMail::GetMailData(const std::string& Subject, const std::string& Body,
                                               const TStrings* Recipients,
                                               const TStrings* CcRecipients,
                                               const TStrings* BccRecipients,
                                               TOutlookMailType MailType,
                                               const TStrings* Attachments) const {
  // Without any To line the answer is empty, and SendMessage takes that as a failure before any
  // request is sent.
  if (!HasLines(Recipients)) return std::string();
  TJSONBody message;
  // mtHTML sends the content as HTML; every other mail type sends it as Text.
  message.Add("Subject", Subject)
      .Add(
          "Body",
          TJSONBody().Add("ContentType", MailType == mtHTML ? "HTML" : "Text").Add("Content", Body))
      .Add("ToRecipients", MailRecipients(*Recipients));
  // Cc, Bcc and attachments are added only when their lists have lines, so an empty list adds no
  // member.
  if (HasLines(CcRecipients)) message.Add("CcRecipients", MailRecipients(*CcRecipients));
  if (HasLines(BccRecipients)) message.Add("BccRecipients", MailRecipients(*BccRecipients));
  if (HasLines(Attachments)) message.Add("Attachments", MailAttachments(*Attachments));
  // The message is wrapped in a Message member and written with the default layout, unlike the
  // contacts body.
  return TJSONBody().Add("Message", message).Text();
}

bool TWexCustomOutlookMail::SendMessage(const std::string& Subject, const std::string& Body,
                                        const TStrings* Recipients, const TStrings* CcRecipients,
                                        const TStrings* BccRecipients, TOutlookMailType MailType,
                                        const TStrings* Attachments) {
  // Built whole first: a file that cannot be read stops the send before any request.
  std::string data =
      GetMailData(Subject, Body, Recipients, CcRecipients, BccRecipients, MailType, Attachments);
  if (data.empty()) return false;
  // The service answers a send with 202 and no body: the status alone decides.
  const int status = OutlookRpc(true).Send("POST", "me/sendmail", std::move(data)).Status;
  // Statuses 200 through 202 count as success. Any other status, other 2xx values included,
  // answers false.
  return status >= 200 && status <= 202;
}

bool TWexCustomOutlookMail::SendMessage(const TOutlookMailItem* AOutlookMailItem) {
  // A null item sends nothing.
  if (AOutlookMailItem == nullptr) return false;
  const TOutlookMailItem& m = *AOutlookMailItem;
  // The item's recipient and attachment lists go straight to the list-based overload, so the same
  // checks apply.
  return SendMessage(m.Subject, m.Body, m.RecipientEmails(), m.CcRecipientEmails(),
                     m.BccRecipientEmails(), m.MailType, m.Attachments());
}

bool TWexCustomOutlookMail::SendMail(const std::string& Subject, const std::string& Body,
                                     const TStrings* Recipients, const TStrings* CcRecipients,
                                     const TStrings* BccRecipients, TOutlookMailType MailType,
                                     const TStrings* Attachments) {
  // Both SendMail overloads only forward to the matching SendMessage.
  return SendMessage(Subject, Body, Recipients, CcRecipients, BccRecipients, MailType, Attachments);
}

bool TWexCustomOutlookMail::SendMail(const TOutlookMailItem* AOutlookMailItem) {
  return SendMessage(AOutlookMailItem);
}

}  // namespace nephora::outlookmail
