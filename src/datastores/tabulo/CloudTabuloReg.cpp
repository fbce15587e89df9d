/*
 * Puts the three Tabulo component classes on one palette page through RegisterComponents, each
 * class looked up from its C++ type by ClassOfType.
 */
#include "datastores/tabulo/CloudTabuloReg.h"

#include <typeinfo>

#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::tabulo {

void Register() {
  RegisterComponents(kPalettePage,
                     {ClassOfType(typeid(TWexTabulo)), ClassOfType(typeid(TWexTabuloDataSet)),
                      ClassOfType(typeid(TWexTabuloConnection))});
}

}  // namespace nephora::tabulo
