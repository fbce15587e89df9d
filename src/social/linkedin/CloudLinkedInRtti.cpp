// Class registration of the LinkedIn component.

#include "platform/Rtti.h"
#include "social/linkedin/CloudLinkedIn.h"

namespace nephora::linkedin {
namespace {

[[maybe_unused]] const TClass* const WexLinkedInClass =
    RegisterClass<TWexLinkedIn, TWexCustomLinkedIn>("TWexLinkedIn");

}  // namespace
}  // namespace nephora::linkedin
