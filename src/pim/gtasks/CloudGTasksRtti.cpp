// Class registration of the Google Tasks component.

#include "pim/gtasks/CloudGTasks.h"
#include "platform/objects/Rtti.h"

namespace nephora::gtasks {
namespace {

[[maybe_unused]] const TClass* const WexGTasksClass =
    RegisterClass<TWexGTasks, TWexCustomGTasks>("CloudGTasks.TWexGTasks");

}  // namespace
}  // namespace nephora::gtasks
