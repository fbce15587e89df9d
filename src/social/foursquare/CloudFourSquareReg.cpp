#include "social/foursquare/CloudFourSquareReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "social/foursquare/CloudFourSquare.h"

namespace nephora::foursquare {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexFourSquare))});
}

}  // namespace nephora::foursquare
