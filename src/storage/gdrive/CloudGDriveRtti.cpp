// Class registration and published properties of the Google Drive component.

#include "platform/objects/Rtti.h"
#include "storage/gdrive/CloudGDrive.h"

namespace nephora::gdrive {
namespace {

[[maybe_unused]] const TClass* const WexGDriveClass =
    RegisterClass<TWexGDrive, TWexCustomGDrive>("CloudGDrive.TWexGDrive")
        .Property("ExternalBrowser", &TWexGDrive::ExternalBrowser)
        .Default(true);

}  // namespace
}  // namespace nephora::gdrive
