// Published properties of the WebDAV data set. TWDComponentType is registered with the
// storage's properties.

#include "platform/data/DBRtti.h"
#include "platform/objects/Rtti.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

[[maybe_unused]] const TTypeInfo* const InsertActionType = RegisterEnum<TWDDataSetInsertAction>(
    "TWDDataSetInsertAction", {"iaChooseDefaultFolder", "iaChooseFolder"});

[[maybe_unused]] const TClass* const CustomDataSetClass =
    RegisterClass<TCustomWebDavDataSet, TCustomClientDataSet>("TCustomWebDavDataSet");

// Its own properties, then the client data set's properties and events.
[[maybe_unused]] const TClass* const WexDataSetClass = PublishClientDataSetProperties(
    RegisterClass<TWexWebDavDataSet, TCustomWebDavDataSet>("TWexWebDavDataSet")
        .Property("DefaultImageFormat", &TCustomWebDavDataSet::DefaultImageFormat,
                  &TCustomWebDavDataSet::SetDefaultImageFormat)
        .Default(wifJpeg)
        .Property("InsertAction", &TCustomWebDavDataSet::InsertAction)
        .Default(iaChooseDefaultFolder)
        .Property("QueryComponent", &TCustomWebDavDataSet::QueryComponent,
                  &TCustomWebDavDataSet::SetQueryComponent)
        .Default(wdctCalDav)
        .Property("Storage", &TCustomWebDavDataSet::Storage, &TCustomWebDavDataSet::SetStorage));

}  // namespace
}  // namespace nephora::webdav
