#include "datastores/tabulo/CloudTabuloReg.h"

#include <typeinfo>

#include "datastores/tabulo/CloudTabulo.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::tabulo {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexTabulo))});
}

}  // namespace nephora::tabulo
