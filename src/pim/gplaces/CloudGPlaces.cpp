/*
 * Constructs and destroys TWexGPlaces, adding nothing to its base's behaviour.
 */
#include "pim/gplaces/CloudGPlaces.h"

namespace nephora::gplaces {

TWexGPlaces::TWexGPlaces(TComponent* AOwner) : TWexCustomGPlaces(AOwner) {}

TWexGPlaces::~TWexGPlaces() = default;

}  // namespace nephora::gplaces
