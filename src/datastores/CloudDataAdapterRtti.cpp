// Class registrations and published properties of the data-store adapter.

#include "datastores/CloudCustomDataAdapter.h"
#include "datastores/CloudCustomDataStore.h"
#include "datastores/CloudDataAdapter.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// The lambda runs once during static initialization and registers the event type's name; the bool
// only holds that run.
[[maybe_unused]] const bool MetaDataRetrievedEventName = [] {
  RegisterTypeName<TMetaDataRetrievedEvent>("TMetaDataRetrievedEvent");
  return true;
}();

// The adapter base publishes CloudDataStore through SetCloudDataStore, and its OnMetaDataRetrieved
// event.
[[maybe_unused]] const TClass* const CustomCloudDataStoreDataAdapterClass =
    RegisterClass<TCustomCloudDataStoreDataAdapter, TCustomCloudDataAdapter>(
        "CloudCustomDataAdapter.TCustomCloudDataStoreDataAdapter")
        .Property("CloudDataStore", &TCustomCloudDataStoreDataAdapter::CloudDataStore,
                  &TCustomCloudDataStoreDataAdapter::SetCloudDataStore)
        .Property("OnMetaDataRetrieved", &TCustomCloudDataStoreDataAdapter::OnMetaDataRetrieved);

// TCloudDataStoreAdapter is registered with no published properties of its own.
[[maybe_unused]] const TClass* const CloudDataStoreAdapterClass =
    RegisterClass<TCloudDataStoreAdapter, TCustomCloudDataStoreDataAdapter>(
        "CloudDataAdapter.TCloudDataStoreAdapter");

}  // namespace
}  // namespace nephora
