/*
 * Registers the lookup edit's class on the component palette page kPalettePage, finding the class
 * from its typeid.
 */
#include "imaging/CloudLookupEditReg.h"

#include <typeinfo>

#include "imaging/CloudLookupEdit.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

void RegisterCloudLookupEdit() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudLookupEdit))});
}

}  // namespace nephora
