/*
 * Registers the FourSquare component class, found through its type information, on the component
 * palette page.
 */
#include "social/foursquare/CloudFourSquareReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/foursquare/CloudFourSquare.h"

namespace nephora::foursquare {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexFourSquare))});
}

}  // namespace nephora::foursquare
