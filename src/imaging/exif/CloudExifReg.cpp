/*
 * Puts the EXIF image component class, looked up from its type information, on the palette page
 * kPalettePage.
 */
#include "imaging/exif/CloudExifReg.h"

#include <typeinfo>

#include "imaging/exif/CloudExif.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::exif {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudExifImage))});
}

}  // namespace nephora::exif
