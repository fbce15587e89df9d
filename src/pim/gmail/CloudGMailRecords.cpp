/*
 * Copying rules and list accessors of the Gmail records. Each Assign accepts only a source of its
 * own class and ignores any other, leaving the target unchanged. A message owns its four string
 * lists for its whole life. The getters hand out the owned list, and the setters copy the given
 * contents into it, so callers keep what they pass. The label list's name lookup delegates to the
 * shared find helper.
 */
#include "pim/gmail/CloudGMailRecords.h"

#include "platform/objects/Cast.h"
#include "platform/objects/StringList.h"

namespace nephora::gmail {

void TGmailLabel::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TGmailLabel*>(Source);
  if (source == nullptr) return;
  ID = source->ID;
  Name = source->Name;
  LabelType = source->LabelType;
}

void TGmailFile::Assign(const TPersistent* Source) {
  if (const auto* source = dynamic_cast<const TGmailFile*>(Source)) FileName = source->FileName;
}

TGmailMessage::TGmailMessage()
    : FToRecipients(std::make_unique<TStringList>()),
      FCCRecipients(std::make_unique<TStringList>()),
      FBCCRecipients(std::make_unique<TStringList>()),
      FLabels(std::make_unique<TStringList>()) {}

TGmailMessage::~TGmailMessage() = default;

TStrings* TGmailMessage::BCCRecipients() const noexcept {
  return FBCCRecipients.get();
}

// The list object stays the same; only its contents are replaced from Value.
void TGmailMessage::SetBCCRecipients(const TStrings* Value) {
  FBCCRecipients->Assign(Value);
}

TStrings* TGmailMessage::CCRecipients() const noexcept {
  return FCCRecipients.get();
}

void TGmailMessage::SetCCRecipients(const TStrings* Value) {
  FCCRecipients->Assign(Value);
}

TStrings* TGmailMessage::Labels() const noexcept {
  return FLabels.get();
}

void TGmailMessage::SetLabels(const TStrings* Value) {
  FLabels->Assign(Value);
}

TStrings* TGmailMessage::ToRecipients() const noexcept {
  return FToRecipients.get();
}

void TGmailMessage::SetToRecipients(const TStrings* Value) {
  FToRecipients->Assign(Value);
}

void TGmailMessage::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TGmailMessage*>(Source);
  // Self-assignment returns at once, so no list is copied onto itself.
  if (source == nullptr || source == this) return;
  ID = source->ID;
  FBCCRecipients->Assign(source->FBCCRecipients.get());
  FCCRecipients->Assign(source->FCCRecipients.get());
  FToRecipients->Assign(source->FToRecipients.get());
  Body = source->Body;
  HTMLBody = source->HTMLBody;
  FileName = source->FileName;
  MessageType = source->MessageType;
  Snippet = source->Snippet;
  Subject = source->Subject;
  // The source's headers replace those held, so that assigning twice does not double them.
  Headers = source->Headers;
}

// A label list holding two labels of the same name only ever yields the earlier one.
TGmailLabel* TGmailLabelList::GetItem(const std::string& Name) const {
  return FindItemBy(*this, &TGmailLabel::Name, Name);
}

}  // namespace nephora::gmail
