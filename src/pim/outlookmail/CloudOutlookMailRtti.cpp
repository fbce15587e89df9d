// Class registrations and published properties of the Outlook mail records and component.

#include "pim/outlookmail/CloudOutlookMail.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/StringList.h"

namespace nephora::outlookmail {
namespace {

// The names are given in declaration order, so "mtPlainText" maps to 0 and "mtHTML" to 1. The
// [[maybe_unused]] constants exist only so that each registration runs during static
// initialization.
[[maybe_unused]] const TTypeInfo* const OutlookMailTypeType =
    RegisterEnum<TOutlookMailType>("TOutlookMailType", {"mtPlainText", "mtHTML"});

// Each property is registered with a getter only, so all three are read-only through the registry.
[[maybe_unused]] const TClass* const OutlookMailFolderClass =
    RegisterClass<TOutlookMailFolder, TCollectionItem>("CloudCustomOutlookMail.TOutlookMailFolder")
        .Property("ID", &TOutlookMailFolder::ID)
        .Property("DisplayName", &TOutlookMailFolder::DisplayName)
        .Property("ItemCount", &TOutlookMailFolder::ItemCount);
[[maybe_unused]] const TClass* const OutlookMailFoldersClass =
    RegisterClass<TOutlookMailFolders, TCollection>("CloudCustomOutlookMail.TOutlookMailFolders");

// Body, MailType and Subject are registered through data members and can be written. The seven
// lists have getter and setter pairs, so writing one copies lines in through the item's setter.
// The other values are read-only. The chained TypeName follows ReceivedDateTime, whose getter
// returns TDateTime.
[[maybe_unused]] const TClass* const OutlookMailItemClass =
    RegisterClass<TOutlookMailItem, TCollectionItem>("CloudCustomOutlookMail.TOutlookMailItem")
        .Property("ID", &TOutlookMailItem::ID)
        .Property("Body", &TOutlookMailItem::Body)
        .Property("MailType", &TOutlookMailItem::MailType)
        .Property("ReceivedDateTime", &TOutlookMailItem::ReceivedDateTime)
        .TypeName("TDateTime")
        .Property("Subject", &TOutlookMailItem::Subject)
        .Property("FromName", &TOutlookMailItem::FromName)
        .Property("FromEmail", &TOutlookMailItem::FromEmail)
        .Property("SenderName", &TOutlookMailItem::SenderName)
        .Property("SenderEmail", &TOutlookMailItem::SenderEmail)
        .Property("RecipientNames", &TOutlookMailItem::RecipientNames,
                  &TOutlookMailItem::SetRecipientNames)
        .Property("CcRecipientNames", &TOutlookMailItem::CcRecipientNames,
                  &TOutlookMailItem::SetCcRecipientNames)
        .Property("BccRecipientNames", &TOutlookMailItem::BccRecipientNames,
                  &TOutlookMailItem::SetBccRecipientNames)
        .Property("RecipientEmails", &TOutlookMailItem::RecipientEmails,
                  &TOutlookMailItem::SetRecipientEmails)
        .Property("CcRecipientEmails", &TOutlookMailItem::CcRecipientEmails,
                  &TOutlookMailItem::SetCcRecipientEmails)
        .Property("BccRecipientEmails", &TOutlookMailItem::BccRecipientEmails,
                  &TOutlookMailItem::SetBccRecipientEmails)
        .Property("Attachments", &TOutlookMailItem::Attachments, &TOutlookMailItem::SetAttachments)
        .Property("HasAttachments", &TOutlookMailItem::HasAttachments)
        .Property("IsRead", &TOutlookMailItem::IsRead)
        .Property("IsDraft", &TOutlookMailItem::IsDraft);
// Each collection is registered against TCollection, while each item class is registered against
// TCollectionItem.
[[maybe_unused]] const TClass* const OutlookMailItemsClass =
    RegisterClass<TOutlookMailItems, TCollection>("CloudCustomOutlookMail.TOutlookMailItems");

// Initializers at namespace scope in one translation unit run in order. This registers the parent
// component before TWexOutlookMail below names it as its base. The qualified names carry the
// header each class is declared in.
[[maybe_unused]] const TClass* const WexCustomOutlookMailClass =
    RegisterClass<TWexCustomOutlookMail, TCloudOutlookWin>(
        "CloudCustomOutlookMail.TWexCustomOutlookMail");
[[maybe_unused]] const TClass* const WexOutlookMailClass =
    RegisterClass<TWexOutlookMail, TWexCustomOutlookMail>("CloudOutlookMail.TWexOutlookMail");

}  // namespace
}  // namespace nephora::outlookmail
