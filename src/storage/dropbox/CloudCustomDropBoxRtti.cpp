// Class registrations and published properties of the Dropbox storage.

#include "platform/objects/Rtti.h"
#include "storage/dropbox/CloudCustomDropBox.h"

namespace nephora::dropbox {
namespace {

// Each constant is initialised during static initialisation, and that is when its registration
// runs; the pointers are never read in this file, hence [[maybe_unused]].
[[maybe_unused]] const TTypeInfo* const DropBoxModeType =
    RegisterEnum<TDropBoxMode>("TDropBoxMode", {"dmRoot", "dmSandbox"});
// The names follow the order in which LanguageSuffix indexes its code table by the enumerator's
// value, so a language added here needs its code at the same place in that table.
[[maybe_unused]] const TTypeInfo* const DropBoxLanguageType = RegisterEnum<TDropBoxLanguage>(
    "TDropBoxLanguage",
    {"dlDefault", "dlEnglish", "dlGerman", "dlFrench", "dlIndonesian", "dlChinese", "dlItalian",
     "dlJapanese", "dlPolish", "dlRussian", "dlPortuguese", "dlSpanish", "dlKorean"});
[[maybe_unused]] const TTypeInfo* const DropBoxUploadModeType =
    RegisterEnum<TDropBoxUploadMode>("TDropBoxUploadMode", {"umAdd", "umOverwrite"});

// The item and item-list classes are registered under their base classes with no published
// properties of their own.
[[maybe_unused]] const TClass* const DropBoxItemClass =
    RegisterClass<TDropBoxItem, TCloudItem>("TDropBoxItem");
[[maybe_unused]] const TClass* const DropBoxItemsClass =
    RegisterClass<TDropBoxItems, TCloudItems>("TDropBoxItems");

// None of these properties has a setter, so each reads and writes its member directly.
[[maybe_unused]] const TClass* const DropBoxInfoClass =
    RegisterClass<TDropBoxInfo, TPersistent>("TDropBoxInfo")
        .Property("UserName", &TDropBoxInfo::UserName)
        .Property("Country", &TDropBoxInfo::Country)
        .Property("UID", &TDropBoxInfo::UID)
        .Property("Quota", &TDropBoxInfo::Quota)
        .Property("QuotaShared", &TDropBoxInfo::QuotaShared)
        .Property("QuotaNormal", &TDropBoxInfo::QuotaNormal);

// Each Default belongs to the property registered just before it; FileLimit alone is written
// through a setter, SetFileLimit.
[[maybe_unused]] const TClass* const WexCustomDropBoxClass =
    RegisterClass<TWexCustomDropBox, TCloudStorageWin>("TWexCustomDropBox")
        .Property("Language", &TWexCustomDropBox::Language)
        .Default(dlDefault)
        .Property("FileLimit", &TWexCustomDropBox::FileLimit, &TWexCustomDropBox::SetFileLimit)
        .Default(10000)
        .Property("UploadMode", &TWexCustomDropBox::UploadMode)
        .Default(umAdd);

}  // namespace
}  // namespace nephora::dropbox
