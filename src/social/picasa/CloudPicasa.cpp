/*
 * Builds the component by handing its owner to TWexCustomPicasa.
 */
#include "social/picasa/CloudPicasa.h"

namespace nephora::picasa {

TWexPicasa::TWexPicasa(TComponent* AOwner) : TWexCustomPicasa(AOwner) {}

TWexPicasa::~TWexPicasa() = default;

}  // namespace nephora::picasa
