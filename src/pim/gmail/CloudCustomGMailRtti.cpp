// Class registrations and published properties of the Gmail client and its records.

#include "pim/gmail/CloudCustomGMail.h"
#include "platform/objects/Rtti.h"

namespace nephora::gmail {
namespace {

// The names follow the enumerators' declaration order, so the n-th name belongs to the value n;
// reordering the enum or this list alone would pair values with the wrong names.
[[maybe_unused]] const TTypeInfo* const GmailMessageTypeType =
    RegisterEnum<TGmailMessageType>("TGmailMessageType", {"mtPlainText", "mtHTML", "mtOther"});

// Each registration runs once, while this unit's statics are initialised; the variables only hold
// the result, hence maybe_unused. Plain fields are published as members alone. The message's list
// properties pass a setter, which copies into the list the message owns. MessageType's published
// default mtPlainText matches the field's own initialiser.
[[maybe_unused]] const TClass* const GmailLabelClass =
    RegisterClass<TGmailLabel, TCollectionItem>("CloudCustomGMail.TGmailLabel")
        .Property("ID", &TGmailLabel::ID)
        .Property("Name", &TGmailLabel::Name)
        .Property("LabelType", &TGmailLabel::LabelType);

// An attached file publishes only its path.
[[maybe_unused]] const TClass* const GmailFileClass =
    RegisterClass<TGmailFile, TCollectionItem>("CloudCustomGMail.TGmailFile")
        .Property("FileName", &TGmailFile::FileName);

// Headers, a list of records, has no published form.
[[maybe_unused]] const TClass* const GmailMessageClass =
    RegisterClass<TGmailMessage, TCollectionItem>("CloudCustomGMail.TGmailMessage")
        .Property("ID", &TGmailMessage::ID)
        .Property("BCCRecipients", &TGmailMessage::BCCRecipients, &TGmailMessage::SetBCCRecipients)
        .Property("Body", &TGmailMessage::Body)
        .Property("HTMLBody", &TGmailMessage::HTMLBody)
        .Property("Date", &TGmailMessage::Date)
        .Property("CCRecipients", &TGmailMessage::CCRecipients, &TGmailMessage::SetCCRecipients)
        .Property("FileName", &TGmailMessage::FileName)
        .Property("From", &TGmailMessage::From)
        .Property("Labels", &TGmailMessage::Labels, &TGmailMessage::SetLabels)
        .Property("MessageType", &TGmailMessage::MessageType)
        .Default(mtPlainText)
        .Property("Snippet", &TGmailMessage::Snippet)
        .Property("Subject", &TGmailMessage::Subject)
        .Property("ToRecipients", &TGmailMessage::ToRecipients, &TGmailMessage::SetToRecipients);

// The three collection classes register with TCollection as their base and publish no properties
// of their own.
[[maybe_unused]] const TClass* const GmailMessageListClass =
    RegisterClass<TGmailMessageList, TCollection>("CloudCustomGMail.TGmailMessageList");
[[maybe_unused]] const TClass* const GmailLabelListClass =
    RegisterClass<TGmailLabelList, TCollection>("CloudCustomGMail.TGmailLabelList");
[[maybe_unused]] const TClass* const GmailFileListClass =
    RegisterClass<TGmailFileList, TCollection>("CloudCustomGMail.TGmailFileList");

// Mails is published with a setter, unlike the record fields, so assigning it goes through
// SetMails rather than writing a member.
[[maybe_unused]] const TClass* const WexCustomGMailClass =
    RegisterClass<TWexCustomGMail, TCloudGoogleWin>("CloudCustomGMail.TWexCustomGMail")
        .Property("Mails", &TWexCustomGMail::Mails, &TWexCustomGMail::SetMails);

}  // namespace
}  // namespace nephora::gmail
