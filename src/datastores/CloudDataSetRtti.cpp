// Class registrations and published properties of the cloud data set and its adapter base.

#include "datastores/CloudCustomDataSet.h"
#include "datastores/CloudDataSet.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// The adapter base is registered under TComponent and publishes only Version.
[[maybe_unused]] const TClass* const CustomCloudDataAdapterClass =
    RegisterClass<TCustomCloudDataAdapter, TComponent>(
        "CloudCustomDataSet.TCustomCloudDataAdapter")
        .Property("Version", &TCustomCloudDataAdapter::Version);

// Active is published through ActiveEx and SetActiveEx, and ReadOnly directly from the TDataSet
// member, both defaulting to false. Version follows, then the TDataSet events: the nine After and
// nine Before handlers for cancel, close, delete, edit, insert, open, post, refresh and scroll.
// Last come OnDeleteError, OnEditError, OnNewRecord and OnPostError.
[[maybe_unused]] const TClass* const CustomCloudDataSetClass =
    RegisterClass<TCustomCloudDataSet, TCustomClientDataSet>(
        "CloudCustomDataSet.TCustomCloudDataSet")
        .Property("Active", &TCustomCloudDataSet::ActiveEx, &TCustomCloudDataSet::SetActiveEx)
        .Default(false)
        .Property("ReadOnly", &TDataSet::ReadOnly)
        .Default(false)
        .Property("Version", &TCustomCloudDataSet::Version)
        .Property("AfterCancel", &TDataSet::AfterCancel)
        .Property("AfterClose", &TDataSet::AfterClose)
        .Property("AfterDelete", &TDataSet::AfterDelete)
        .Property("AfterEdit", &TDataSet::AfterEdit)
        .Property("AfterInsert", &TDataSet::AfterInsert)
        .Property("AfterOpen", &TDataSet::AfterOpen)
        .Property("AfterPost", &TDataSet::AfterPost)
        .Property("AfterRefresh", &TDataSet::AfterRefresh)
        .Property("AfterScroll", &TDataSet::AfterScroll)
        .Property("BeforeCancel", &TDataSet::BeforeCancel)
        .Property("BeforeClose", &TDataSet::BeforeClose)
        .Property("BeforeDelete", &TDataSet::BeforeDelete)
        .Property("BeforeEdit", &TDataSet::BeforeEdit)
        .Property("BeforeInsert", &TDataSet::BeforeInsert)
        .Property("BeforeOpen", &TDataSet::BeforeOpen)
        .Property("BeforePost", &TDataSet::BeforePost)
        .Property("BeforeRefresh", &TDataSet::BeforeRefresh)
        .Property("BeforeScroll", &TDataSet::BeforeScroll)
        .Property("OnDeleteError", &TDataSet::OnDeleteError)
        .Property("OnEditError", &TDataSet::OnEditError)
        .Property("OnNewRecord", &TDataSet::OnNewRecord)
        .Property("OnPostError", &TDataSet::OnPostError);

// Only TCloudDataSet publishes Adapter, reachable through the using-declarations in its class.
[[maybe_unused]] const TClass* const CloudDataSetClass =
    RegisterClass<TCloudDataSet, TCustomCloudDataSet>("CloudDataSet.TCloudDataSet")
        .Property("Adapter", &TCloudDataSet::Adapter, &TCloudDataSet::SetAdapter);

}  // namespace
}  // namespace nephora
