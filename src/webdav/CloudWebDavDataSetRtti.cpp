// Published properties of the WebDAV data set. TWDComponentType is registered with the
// storage's properties.

#include "platform/Rtti.h"
#include "webdav/CloudWebDavDataSet.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

// The names are given in the enum's order, so each name matches the enumerator with the same
// position. The variable is never read; it exists so that registration happens when this file's
// statics are initialised.
[[maybe_unused]] const TTypeInfo* const InsertActionType = RegisterEnum<TWDDataSetInsertAction>(
    "TWDDataSetInsertAction", {"iaChooseDefaultFolder", "iaChooseFolder"});

// Registers the abstract base against the client data set, so that the published class below can
// name it as its parent. Like the enum, it is kept only for the side effect of registering during
// static initialisation, and nothing reads the pointer it holds.
[[maybe_unused]] const TClass* const CustomDataSetClass =
    RegisterClass<TCustomWebDavDataSet, TCustomClientDataSet>("TCustomWebDavDataSet");

// The client data set's properties and events that the data-set stand-in has, in the order
// the palette data set publishes them.
[[maybe_unused]] const TClass* const WexDataSetClass =
    RegisterClass<TWexWebDavDataSet, TCustomWebDavDataSet>("TWexWebDavDataSet")
        .Property("DefaultImageFormat", &TCustomWebDavDataSet::DefaultImageFormat,
                  &TCustomWebDavDataSet::SetDefaultImageFormat)
        .Default(wifJpeg)
        .Property("InsertAction", &TCustomWebDavDataSet::InsertAction)
        .Default(iaChooseDefaultFolder)
        .Property("QueryComponent", &TCustomWebDavDataSet::QueryComponent,
                  &TCustomWebDavDataSet::SetQueryComponent)
        .Default(wdctCalDav)
        .Property("Storage", &TCustomWebDavDataSet::Storage, &TCustomWebDavDataSet::SetStorage)
        .Property("Active", &TDataSet::Active, &TDataSet::SetActive)
        .Default(false)
        .Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
        .Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered)
        .Default(false)
        .Property("ReadOnly", &TDataSet::ReadOnly)
        .Default(false)
        .Property("BeforeOpen", &TDataSet::BeforeOpen)
        .Property("AfterOpen", &TDataSet::AfterOpen)
        .Property("BeforeClose", &TDataSet::BeforeClose)
        .Property("AfterClose", &TDataSet::AfterClose)
        .Property("BeforeInsert", &TDataSet::BeforeInsert)
        .Property("AfterInsert", &TDataSet::AfterInsert)
        .Property("BeforeEdit", &TDataSet::BeforeEdit)
        .Property("AfterEdit", &TDataSet::AfterEdit)
        .Property("BeforePost", &TDataSet::BeforePost)
        .Property("AfterPost", &TDataSet::AfterPost)
        .Property("BeforeCancel", &TDataSet::BeforeCancel)
        .Property("AfterCancel", &TDataSet::AfterCancel)
        .Property("BeforeDelete", &TDataSet::BeforeDelete)
        .Property("AfterDelete", &TDataSet::AfterDelete)
        .Property("BeforeScroll", &TDataSet::BeforeScroll)
        .Property("AfterScroll", &TDataSet::AfterScroll)
        .Property("BeforeRefresh", &TDataSet::BeforeRefresh)
        .Property("AfterRefresh", &TDataSet::AfterRefresh)
        .Property("OnDeleteError", &TDataSet::OnDeleteError)
        .Property("OnEditError", &TDataSet::OnEditError)
        .Property("OnNewRecord", &TDataSet::OnNewRecord)
        .Property("OnPostError", &TDataSet::OnPostError);

}  // namespace
}  // namespace nephora::webdav
