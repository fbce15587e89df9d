// Class registrations and published properties of the storage abstraction.

#include "core/CloudStorage.h"
#include "platform/Rtti.h"

namespace nephora {
namespace {

// The names are given in enum order, ciFile then ciFolder; the variables exist only so that
// registration runs during static initialization.
[[maybe_unused]] const TTypeInfo* const CloudItemTypeType =
    RegisterEnum<TCloudItemType>("TCloudItemType", {"ciFile", "ciFolder"});

// Each class is registered with its base class, so the hierarchy is visible through the type
// registry.
[[maybe_unused]] const TClass* const CloudItemClass =
    RegisterClass<TCloudItem, TCollectionItem>("TCloudItem");
[[maybe_unused]] const TClass* const CloudItemsClass =
    RegisterClass<TCloudItems, TCollection>("TCloudItems");

[[maybe_unused]] const TClass* const CloudStorageClass =
    RegisterClass<TCloudStorage, TCloudBase>("TCloudStorage")
        .Property("Drive", &TCloudStorage::Drive);

[[maybe_unused]] const TClass* const CloudLookupProviderClass =
    RegisterClass<TCloudLookupProvider, TCloudBase>("TCloudLookupProvider");

}  // namespace
}  // namespace nephora
