#include "datastores/tabulo/CloudTabuloReg.h"

#include <typeinfo>

#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::tabulo {

void Register() {
  RegisterComponents(kPalettePage,
                     {ClassOfType(typeid(TWexTabulo)), ClassOfType(typeid(TWexTabuloDataSet)),
                      ClassOfType(typeid(TWexTabuloConnection))});
}

}  // namespace nephora::tabulo
