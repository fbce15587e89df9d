#include "pim/gtasks/CloudGTasksReg.h"

#include <typeinfo>

#include "pim/gtasks/CloudGTasks.h"
#include "platform/Registration.h"
#include "platform/TypInfo.h"

namespace nephora::gtasks {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGTasks))});
}

}  // namespace nephora::gtasks
