/*
 * Puts the Cloudinary component on the component palette page.
 */
#include "social/cloudinary/CloudCloudinaryReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "social/cloudinary/CloudCloudInary.h"

namespace nephora::cloudinary {

void Register() {
  // The class record comes from the C++ type and needs the type's RegisterClass entry.
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudinary))});
}

}  // namespace nephora::cloudinary
