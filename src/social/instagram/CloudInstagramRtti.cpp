// Class registration of the Instagram component.

#include "platform/objects/Rtti.h"
#include "social/instagram/CloudInstagram.h"

namespace nephora::instagram {
namespace {

[[maybe_unused]] const TClass* const WexInstagramClass =
    RegisterClass<TWexInstagram, TWexCustomInstagram>("TWexInstagram");

}  // namespace
}  // namespace nephora::instagram
