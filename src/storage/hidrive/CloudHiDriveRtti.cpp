// Class registration and published properties of the HiDrive component.

#include "platform/objects/Rtti.h"
#include "storage/hidrive/CloudHiDrive.h"

namespace nephora::hidrive {
namespace {

[[maybe_unused]] const TClass* const WexHiDriveClass =
    RegisterClass<TWexHiDrive, TWexCustomHiDrive>("TWexHiDrive")
        .Property("ExternalBrowser", &TWexHiDrive::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::hidrive
