// Class registration of the Google Analytics component.

#include "pim/ganalytics/CloudGAnalytics.h"
#include "platform/Rtti.h"

namespace nephora::ganalytics {
namespace {

[[maybe_unused]] const TClass* const WexGAnalyticsClass =
    RegisterClass<TWexGAnalytics, TWexCustomGAnalytics>("CloudGAnalytics.TWexGAnalytics");

}  // namespace
}  // namespace nephora::ganalytics
