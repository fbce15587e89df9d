/*
 * Constructor and destructor of TWexGTasks only defer to TWexCustomGTasks.
 */
#include "pim/gtasks/CloudGTasks.h"

namespace nephora::gtasks {

TWexGTasks::TWexGTasks(TComponent* AOwner) : TWexCustomGTasks(AOwner) {}

TWexGTasks::~TWexGTasks() = default;

}  // namespace nephora::gtasks
