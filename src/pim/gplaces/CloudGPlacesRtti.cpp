// Class registration of the Google Places component.

#include "pim/gplaces/CloudGPlaces.h"
#include "platform/objects/Rtti.h"

namespace nephora::gplaces {
namespace {

[[maybe_unused]] const TClass* const WexGPlacesClass =
    RegisterClass<TWexGPlaces, TWexCustomGPlaces>("CloudGPlaces.TWexGPlaces");

}  // namespace
}  // namespace nephora::gplaces
