// Class registrations and published properties of the Yandex Disk storage and component.

#include "platform/objects/Rtti.h"
#include "storage/yandex/CloudYandexDisk.h"

namespace nephora::yandex {
namespace {

// Only ID and Path of the item are registered as properties; the stored public address is not.
[[maybe_unused]] const TClass* const YandexDiskItemClass =
    RegisterClass<TYandexDiskItem, TCloudItem>("TYandexDiskItem")
        .Property("ID", &TYandexDiskItem::ID)
        .Property("Path", &TYandexDiskItem::Path);
// The collection class registers no properties of its own.
[[maybe_unused]] const TClass* const YandexDiskItemsClass =
    RegisterClass<TYandexDiskItems, TCloudItems>("TYandexDiskItems");
// Quota and QuotaUsed are published as the doubles the class holds.
[[maybe_unused]] const TClass* const YandexDiskInfoClass =
    RegisterClass<TYandexDiskInfo, TPersistent>("TYandexDiskInfo")
        .Property("Quota", &TYandexDiskInfo::Quota)
        .Property("QuotaUsed", &TYandexDiskInfo::QuotaUsed);
// Each class is registered under its base as the headers declare it, at static initialization,
// because these are namespace-scope constants.
[[maybe_unused]] const TClass* const WexCustomYandexDiskClass =
    RegisterClass<TWexCustomYandexDisk, TCloudStorageWin>("TWexCustomYandexDisk");
[[maybe_unused]] const TClass* const WexYandexDiskClass =
    RegisterClass<TWexYandexDisk, TWexCustomYandexDisk>("TWexYandexDisk");

}  // namespace
}  // namespace nephora::yandex
