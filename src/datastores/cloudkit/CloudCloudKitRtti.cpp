// Class registrations and published properties of the CloudKit client and component. Names
// carry the unit, since other stores publish classes of the same names.

#include "datastores/cloudkit/CloudCloudKit.h"
#include "platform/objects/Rtti.h"

namespace nephora::cloudkit {
namespace {

// These namespace-scope constants exist only so that each registration runs during static
// initialisation. Enumerator names are given in declaration order, so ceDevelopment is 0 and
// ceProduction is 1.
[[maybe_unused]] const TTypeInfo* const CloudKitEnvironmentType =
    RegisterEnum<TCloudKitEnvironment>("TCloudKitEnvironment", {"ceDevelopment", "ceProduction"});
// Likewise caPrivate is 0 and caPublic is 1, as TCloudKitAccess declares them.
[[maybe_unused]] const TTypeInfo* const CloudKitAccessType =
    RegisterEnum<TCloudKitAccess>("TCloudKitAccess", {"caPrivate", "caPublic"});

// Each class is registered with its data-store base class as the second type argument.
[[maybe_unused]] const TClass* const CloudKitMetaDataItemClass =
    RegisterClass<TCloudKitMetaDataItem, TDataStoreMetaDataItem>(
        "CloudCustomCloudKit.TCloudKitMetaDataItem");
[[maybe_unused]] const TClass* const CloudKitMetaDataClass =
    RegisterClass<TCloudKitMetaData, TDataStoreMetaData>("CloudCustomCloudKit.TCloudKitMetaData");
[[maybe_unused]] const TClass* const CloudKitEntityClass =
    RegisterClass<TCloudKitEntity, TDataStoreEntity>("CloudCustomCloudKit.TCloudKitEntity");
[[maybe_unused]] const TClass* const CloudKitEntitiesClass =
    RegisterClass<TCloudKitEntities, TDataStoreEntities>("CloudCustomCloudKit.TCloudKitEntities");

// The defaults match the field initialisers of TWexCustomCloudKit. BaseURL is published with
// SetBaseURL as its setter, so assigning it also rebuilds the API base.
[[maybe_unused]] const TClass* const WexCustomCloudKitClass =
    RegisterClass<TWexCustomCloudKit, TCustomDataStore>("CloudCustomCloudKit.TWexCustomCloudKit")
        .Property("Environment", &TWexCustomCloudKit::Environment)
        .Default(ceDevelopment)
        .Property("Access", &TWexCustomCloudKit::Access)
        .Default(caPublic)
        .Property("BaseURL", &TWexCustomCloudKit::BaseURL, &TWexCustomCloudKit::SetBaseURL);
// Registered with TWexCustomCloudKit as its base, under the CloudCloudKit unit name.
[[maybe_unused]] const TClass* const WexCloudKitClass =
    RegisterClass<TWexCloudKit, TWexCustomCloudKit>("CloudCloudKit.TWexCloudKit");

}  // namespace
}  // namespace nephora::cloudkit
