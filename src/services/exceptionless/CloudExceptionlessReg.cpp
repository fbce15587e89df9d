/*
 * Registers the error-reporting component with the design-time palette, so applications can place
 * it on a form.
 */
#include "services/exceptionless/CloudExceptionlessReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/exceptionless/CloudExceptionless.h"

namespace nephora::exceptionless {

void Register() {
  // The class is named by its C++ type rather than by its registered name.
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexExceptionLess))});
}

}  // namespace nephora::exceptionless
