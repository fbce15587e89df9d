// Class registration of the Google Analytics component.

#include "pim/ganalytics/CloudGAnalytics.h"
#include "platform/objects/Rtti.h"

namespace nephora::ganalytics {
namespace {

[[maybe_unused]] const TClass* const WexGAnalyticsClass =
    RegisterClass<TWexGAnalytics, TWexCustomGAnalytics>("CloudGAnalytics.TWexGAnalytics");

}  // namespace
}  // namespace nephora::ganalytics
