#include "imaging/exif/CloudExifReg.h"

#include <typeinfo>

#include "imaging/exif/CloudExif.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::exif {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudExifImage))});
}

}  // namespace nephora::exif
