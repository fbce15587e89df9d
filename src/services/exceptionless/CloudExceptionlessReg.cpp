#include "services/exceptionless/CloudExceptionlessReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/exceptionless/CloudExceptionless.h"

namespace nephora::exceptionless {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexExceptionLess))});
}

}  // namespace nephora::exceptionless
