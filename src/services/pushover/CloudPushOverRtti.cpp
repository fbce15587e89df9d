// Class registrations of the push notification client.

#include "platform/objects/Rtti.h"
#include "services/pushover/CloudPushOver.h"

namespace nephora::pushover {
namespace {

[[maybe_unused]] const TClass* const PushOverClasses[] = {
    RegisterClass<TPushOverMessage, TPersistent>("TPushOverMessage"),
    RegisterClass<TWexPushOver, TCloudBaseWin>("TWexPushOver"),
};

}  // namespace
}  // namespace nephora::pushover
