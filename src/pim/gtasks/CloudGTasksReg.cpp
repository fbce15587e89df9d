/*
 * Register hands RegisterComponents the class that ClassOfType finds for TWexGTasks's type_info,
 * filed under kPalettePage.
 */
#include "pim/gtasks/CloudGTasksReg.h"

#include <typeinfo>

#include "pim/gtasks/CloudGTasks.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gtasks {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGTasks))});
}

}  // namespace nephora::gtasks
