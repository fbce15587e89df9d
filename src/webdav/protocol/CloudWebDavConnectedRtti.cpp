// Published properties of the WebDAV link targets and filters.

#include "platform/objects/Rtti.h"
#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora::webdav {
namespace {

[[maybe_unused]] const TTypeInfo* const WebDavFilterSearchKindType =
    RegisterEnum<TWebDavFilterSearchKind>("TWebDavFilterSearchKind",
                                          {"EqualTo", "Contains", "StartsWith", "EndsWith"});

[[maybe_unused]] const TClass* const BaseConnectedComponentClass =
    RegisterClass<TBaseConnectedComponent, TComponent>("TBaseConnectedComponent");

[[maybe_unused]] const TClass* const CustomWebDavFilterClass =
    RegisterClass<TCustomWebDavFilter, TBaseConnectedComponent>("TCustomWebDavFilter");

[[maybe_unused]] const TClass* const WexWebDavFilterClass =
    RegisterClass<TWexWebDavFilter, TCustomWebDavFilter>("TWexWebDavFilter")
        .Property("Filtered", &TCustomWebDavFilter::Filtered, &TCustomWebDavFilter::SetFiltered)
        .Default(false);

}  // namespace
}  // namespace nephora::webdav
