/*
 * Reads Outlook mail folders and messages out of single service JSON objects and copies them
 * between records of the same kind. Two local helpers pull a person and a recipient list out of
 * their nested "EmailAddress" objects, and TOutlookMailItem::FromJSON uses both. A message's seven
 * string lists are created in its constructor, so the getters, the setters, FromJSON and Assign
 * can dereference them without checks. FromJSON clears nothing: each call appends recipients to
 * whatever the lists already hold.
 */
#include "pim/outlookmail/CloudOutlookMailRecords.h"

#include <string_view>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"

namespace nephora::outlookmail {

namespace {

// "From" or "Sender": the "Name" and "Address" of its "EmailAddress" object, when there.
void ReadMailPerson(const TJSONObject* O, std::string_view Name, std::string& PersonName,
                    std::string& Address) {
  // A missing "From" or "Sender" and a person without "EmailAddress" end the same way: both
  // outputs keep the values they had.
  const TJSONObject* person = GetJSONObjectMember(O, Name);
  const TJSONObject* email =
      person != nullptr ? GetJSONObjectMember(person, "EmailAddress") : nullptr;
  if (email == nullptr) return;
  PersonName = GetJSONText(email, "Name");
  Address = GetJSONText(email, "Address");
}

// The recipients of one kind, appended so that the two lists stay parallel; an element
// without an "EmailAddress" object is skipped.
void ReadMailRecipients(const TJSONObject* O, std::string_view Name, TStrings& Names,
                        TStrings& Emails) {
  // Names and Emails each get a line for the same elements only, so index i of one always matches
  // index i of the other.
  for (const TJSONObject* element : EachJSONObject(O, Name)) {
    const TJSONObject* email = GetJSONObjectMember(element, "EmailAddress");
    if (email == nullptr) continue;
    Names.Add(GetJSONText(email, "Name"));
    Emails.Add(GetJSONText(email, "Address"));
  }
}

}  // namespace

// --- folders -------------------------------------------------------------------------------

void TOutlookMailFolder::FromJSON(const TJSONObject* jo) {
  // A null object leaves the folder as constructed, with ItemCount still -1.
  if (jo == nullptr) return;
  FID = GetJSONText(jo, "Id");
  FDisplayName = GetJSONText(jo, "DisplayName");
  // A folder read from the service therefore never keeps the -1 marker: an absent count becomes 0.
  FItemCount = TCloudBase::GetJSONInt(jo, "TotalItemCount");
}

void TOutlookMailFolder::Assign(const TPersistent* Source) {
  // The cast yields null for a null Source and for any class that is not a folder, and then
  // nothing is copied.
  if (const auto* src = dynamic_cast<const TOutlookMailFolder*>(Source)) {
    FID = src->FID;
    FDisplayName = src->FDisplayName;
    FItemCount = src->FItemCount;
  }
}

// --- messages ------------------------------------------------------------------------------

TOutlookMailItem::TOutlookMailItem()
    : FRecipientNames(std::make_unique<TStringList>()),
      FCcRecipientNames(std::make_unique<TStringList>()),
      FBccRecipientNames(std::make_unique<TStringList>()),
      FRecipientEmails(std::make_unique<TStringList>()),
      FCcRecipientEmails(std::make_unique<TStringList>()),
      FBccRecipientEmails(std::make_unique<TStringList>()),
      FAttachments(std::make_unique<TStringList>()) {}

// Defined here, where TStringList is a complete type, because destroying the unique_ptr members
// needs the full definition.
TOutlookMailItem::~TOutlookMailItem() = default;

// The list stays owned by the item: the caller must not free it, and it lives as long as the item.
TStrings* TOutlookMailItem::RecipientNames() const noexcept {
  return FRecipientNames.get();
}
TStrings* TOutlookMailItem::CcRecipientNames() const noexcept {
  return FCcRecipientNames.get();
}
TStrings* TOutlookMailItem::BccRecipientNames() const noexcept {
  return FBccRecipientNames.get();
}
TStrings* TOutlookMailItem::RecipientEmails() const noexcept {
  return FRecipientEmails.get();
}
TStrings* TOutlookMailItem::CcRecipientEmails() const noexcept {
  return FCcRecipientEmails.get();
}
TStrings* TOutlookMailItem::BccRecipientEmails() const noexcept {
  return FBccRecipientEmails.get();
}
TStrings* TOutlookMailItem::Attachments() const noexcept {
  return FAttachments.get();
}

// The item keeps its own list, so later changes to Value do not reach it.
void TOutlookMailItem::SetRecipientNames(const TStrings* Value) {
  FRecipientNames->Assign(Value);
}
void TOutlookMailItem::SetCcRecipientNames(const TStrings* Value) {
  FCcRecipientNames->Assign(Value);
}
void TOutlookMailItem::SetBccRecipientNames(const TStrings* Value) {
  FBccRecipientNames->Assign(Value);
}
void TOutlookMailItem::SetRecipientEmails(const TStrings* Value) {
  FRecipientEmails->Assign(Value);
}
void TOutlookMailItem::SetCcRecipientEmails(const TStrings* Value) {
  FCcRecipientEmails->Assign(Value);
}
void TOutlookMailItem::SetBccRecipientEmails(const TStrings* Value) {
  FBccRecipientEmails->Assign(Value);
}
void TOutlookMailItem::SetAttachments(const TStrings* Value) {
  FAttachments->Assign(Value);
}

void TOutlookMailItem::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  FID = GetJSONText(jo, "Id");
  Subject = GetJSONText(jo, "Subject");
  FHasAttachments = GetJSONTrue(jo, "HasAttachments");
  FIsRead = GetJSONTrue(jo, "IsRead");
  FIsDraft = GetJSONTrue(jo, "IsDraft");
  // A missing or empty date leaves FReceivedDateTime as it was, which is 0 for a new item.
  if (const std::string received = GetJSONText(jo, "ReceivedDateTime");
      !received.empty())
    FReceivedDateTime = IsoToDateTime(received);
  // Without a "Body" object, both Body and MailType keep their previous values.
  if (const TJSONObject* body = GetJSONObjectMember(jo, "Body")) {
    Body = GetJSONText(body, "Content");
    // Compared exactly: only "Text" is plain text.
    MailType = GetJSONText(body, "ContentType") == "Text" ? mtPlainText : mtHTML;
  }
  ReadMailPerson(jo, "From", FFromName, FFromEmail);
  ReadMailPerson(jo, "Sender", FSenderName, FSenderEmail);
  // The lists are not emptied first, so filling an item that already holds recipients adds these
  // after them.
  ReadMailRecipients(jo, "ToRecipients", *FRecipientNames, *FRecipientEmails);
  ReadMailRecipients(jo, "CcRecipients", *FCcRecipientNames, *FCcRecipientEmails);
  ReadMailRecipients(jo, "BccRecipients", *FBccRecipientNames, *FBccRecipientEmails);
}

void TOutlookMailItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TOutlookMailItem*>(Source);
  if (src == nullptr) return;
  FID = src->FID;
  Subject = src->Subject;
  FReceivedDateTime = src->FReceivedDateTime;
  Body = src->Body;
  FSenderName = src->FSenderName;
  FSenderEmail = src->FSenderEmail;
  FFromName = src->FFromName;
  FFromEmail = src->FFromEmail;
  // HasAttachments is the only flag copied.
  FHasAttachments = src->FHasAttachments;
  FRecipientNames->Assign(src->FRecipientNames.get());
  FRecipientEmails->Assign(src->FRecipientEmails.get());
  FCcRecipientNames->Assign(src->FCcRecipientNames.get());
  FCcRecipientEmails->Assign(src->FCcRecipientEmails.get());
  FBccRecipientNames->Assign(src->FBccRecipientNames.get());
  FBccRecipientEmails->Assign(src->FBccRecipientEmails.get());
  FAttachments->Assign(src->FAttachments.get());
}

}  // namespace nephora::outlookmail
