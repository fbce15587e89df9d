// Class registrations and published properties of the Google Cloud Datastore records, client
// and component.

#include "datastores/gdatastore/CloudGDataStore.h"
#include "platform/objects/Rtti.h"

namespace nephora::gdatastore {
namespace {

// Each registration links a class to its base class under a qualified name. It runs when this
// unit's statics are initialised; the constant only exists so that the call is made, which is why
// it is marked maybe_unused.
[[maybe_unused]] const TClass* const GDataStoreMetaDataItemClass =
    RegisterClass<TGDataStoreMetaDataItem, TDataStoreMetaDataItem>(
        "CloudCustomGDataStore.TGDataStoreMetaDataItem");
[[maybe_unused]] const TClass* const GDataStoreMetaDataClass =
    RegisterClass<TGDataStoreMetaData, TDataStoreMetaData>(
        "CloudCustomGDataStore.TGDataStoreMetaData");
[[maybe_unused]] const TClass* const GDataStoreEntityClass =
    RegisterClass<TGDataStoreEntity, TDataStoreEntity>("CloudCustomGDataStore.TGDataStoreEntity");
[[maybe_unused]] const TClass* const GDataStoreEntitiesClass =
    RegisterClass<TGDataStoreEntities, TDataStoreEntities>(
        "CloudCustomGDataStore.TGDataStoreEntities");

// The client class is registered under the unit name of the custom header, and the component under
// the name of its own header.
[[maybe_unused]] const TClass* const WexCustomGDataStoreClass =
    RegisterClass<TWexCustomGDataStore, TCustomDataStore>(
        "CloudCustomGDataStore.TWexCustomGDataStore");
// TWexGDataStore is the only class here that publishes a property: ExternalBrowser, with a
// declared default of false that matches its member initialiser.
[[maybe_unused]] const TClass* const WexGDataStoreClass =
    RegisterClass<TWexGDataStore, TWexCustomGDataStore>("CloudGDataStore.TWexGDataStore")
        .Property("ExternalBrowser", &TWexGDataStore::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::gdatastore
