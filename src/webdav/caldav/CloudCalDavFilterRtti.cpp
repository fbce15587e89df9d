// Published properties of the CalDAV filter.

#include "platform/objects/Rtti.h"
#include "webdav/caldav/CloudCalDavFilter.h"

namespace nephora::webdav {
namespace {

// Registers the filter with three published properties. Filtered declares a default of true, which
// matches the constructor, and both dates are published as TDateTime through their getter and
// setter pairs.
[[maybe_unused]] const TClass* const WexCalDavFilterClass =
    RegisterClass<TWexCalDavFilter, TCustomWebDavFilter>("TWexCalDavFilter")
        .Property("Filtered", &TCustomWebDavFilter::Filtered, &TCustomWebDavFilter::SetFiltered)
        .Default(true)
        .Property("StartDate", &TWexCalDavFilter::StartDate, &TWexCalDavFilter::SetStartDate)
        .TypeName("TDateTime")
        .Property("EndDate", &TWexCalDavFilter::EndDate, &TWexCalDavFilter::SetEndDate)
        .TypeName("TDateTime");

}  // namespace
}  // namespace nephora::webdav
