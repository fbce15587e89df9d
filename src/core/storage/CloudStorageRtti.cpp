// Class registrations and published properties of the storage abstraction.

#include "core/storage/CloudStorage.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

[[maybe_unused]] const TTypeInfo* const CloudItemTypeType =
    RegisterEnum<TCloudItemType>("TCloudItemType", {"ciFile", "ciFolder"});

[[maybe_unused]] const TClass* const CloudItemClass =
    RegisterClass<TCloudItem, TCollectionItem>("TCloudItem");
[[maybe_unused]] const TClass* const CloudItemsClass =
    RegisterClass<TCloudItems, TCollection>("TCloudItems");

[[maybe_unused]] const TClass* const CloudStorageClass =
    RegisterClass<TCloudStorage, TCloudBase>("TCloudStorage")
        // The listing the service answered: kept out of form files.
        .Property("Drive", &TCloudStorage::Drive)
        .Stored(false);

[[maybe_unused]] const TClass* const CloudLookupProviderClass =
    RegisterClass<TCloudLookupProvider, TCloudBase>("TCloudLookupProvider");

}  // namespace
}  // namespace nephora
