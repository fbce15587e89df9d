// Class registration of the LinkedIn component.

#include "platform/objects/Rtti.h"
#include "social/linkedin/CloudLinkedIn.h"

namespace nephora::linkedin {
namespace {

[[maybe_unused]] const TClass* const WexLinkedInClass =
    RegisterClass<TWexLinkedIn, TWexCustomLinkedIn>("TWexLinkedIn");

}  // namespace
}  // namespace nephora::linkedin
