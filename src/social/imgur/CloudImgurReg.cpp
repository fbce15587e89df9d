/*
 * Puts the Imgur component on the design-time palette.
 */
#include "social/imgur/CloudImgurReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/imgur/CloudImgur.h"

namespace nephora::imgur {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexImgur))});
}

}  // namespace nephora::imgur
