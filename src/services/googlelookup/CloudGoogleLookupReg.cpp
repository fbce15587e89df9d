/*
 * Registers both Google lookup providers with the design-time palette.
 */
#include "services/googlelookup/CloudGoogleLookupReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/googlelookup/CloudGoogleLookup.h"

namespace nephora::googlelookup {

void Register() {
  // Both providers go on the same page in one call, each named by its C++ type.
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGoogleLookupProvider)),
                                    ClassOfType(typeid(TWexGoogleLocationLookupProvider))});
}

}  // namespace nephora::googlelookup
