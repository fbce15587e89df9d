#include "imaging/CloudLookupEditReg.h"

#include <typeinfo>

#include "imaging/CloudLookupEdit.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora {

void RegisterCloudLookupEdit() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexCloudLookupEdit))});
}

}  // namespace nephora
