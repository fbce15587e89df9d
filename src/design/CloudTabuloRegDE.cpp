/*
 * Registers the two Tabulo property editors in the shared registration table. Each is bound to one
 * component class and one property name, so FindPropertyEditor ranks it above any nameless
 * registration for string properties.
 */
#include "design/CloudTabuloRegDE.h"

#include <string>

#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "datastores/tabulo/CloudTabuloTables.h"
#include "design/CloudTabuloDE.h"
#include "platform/objects/Rtti.h"

namespace nephora::design::cloudtabuloregde {

void Register() {
  // Both entries key on this exact string type info; only class types match by descent, so no
  // other property type reaches them.
  const TTypeInfo* text = TypeInfoOf<std::string>();
  RegisterPropertyEditor<TTabuloTableNameProperty>(text, ClassOfT<tabulo::TWexTabuloDataSet>(),
                                                   "Table", "TTabuloTableNameProperty");
  RegisterPropertyEditor<TTabuloFieldNameProperty>(text, ClassOfT<tabulo::TTabuloFilter>(),
                                                   "FieldName", "TTabuloFieldNameProperty");
}

}  // namespace nephora::design::cloudtabuloregde
