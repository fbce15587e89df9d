#include "datastores/tabulo/CloudTabuloReg.h"

#include <typeinfo>

#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::tabulo {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexTabulo)),
                                    ClassOfType(typeid(TWexTabuloConnection))});
}

}  // namespace nephora::tabulo
