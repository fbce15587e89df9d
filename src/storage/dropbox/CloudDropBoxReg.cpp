/*
 * Registers TWexDropBox, found by its type through ClassOfType, on the palette page kPalettePage.
 */
#include "storage/dropbox/CloudDropBoxReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/dropbox/CloudDropBox.h"

namespace nephora::dropbox {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexDropBox))});
}

}  // namespace nephora::dropbox
