// Class registration of the FourSquare component.

#include "platform/objects/Rtti.h"
#include "social/foursquare/CloudFourSquare.h"

namespace nephora::foursquare {
namespace {

[[maybe_unused]] const TClass* const WexFourSquareClass =
    RegisterClass<TWexFourSquare, TWexCustomFourSquare>("TWexFourSquare");

}  // namespace
}  // namespace nephora::foursquare
