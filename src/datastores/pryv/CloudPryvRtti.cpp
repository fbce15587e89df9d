// Class registration of the personal-data component (its settings are public, not
// published).

#include "datastores/pryv/CloudPryv.h"
#include "platform/objects/Rtti.h"

namespace nephora::pryv {
namespace {

[[maybe_unused]] const TClass* const WexPryvClass =
    RegisterClass<TWexPryv, TWexCustomPryv>("CloudPryv.TWexPryv");

}  // namespace
}  // namespace nephora::pryv
