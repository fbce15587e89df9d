// Class registration of the Picasa component.

#include "platform/objects/Rtti.h"
#include "social/picasa/CloudPicasa.h"

namespace nephora::picasa {
namespace {

[[maybe_unused]] const TClass* const WexPicasaClass =
    RegisterClass<TWexPicasa, TWexCustomPicasa>("CloudPicasa.TWexPicasa");

}  // namespace
}  // namespace nephora::picasa
