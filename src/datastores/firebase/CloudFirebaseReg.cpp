/*
 * Registers both database components on the palette page kPalettePage, so that one Register call
 * from the design-time plug-in adds both.
 */
#include "datastores/firebase/CloudFirebaseReg.h"

#include <typeinfo>

#include "datastores/firebase/CloudFirebase.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::firebase {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexFirebase)),
                                    ClassOfType(typeid(TWexFirebaseObjectDatabase))});
}

}  // namespace nephora::firebase
