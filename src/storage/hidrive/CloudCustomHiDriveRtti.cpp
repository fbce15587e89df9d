// Class registrations of the HiDrive storage.

#include "platform/objects/Rtti.h"
#include "storage/hidrive/CloudCustomHiDrive.h"

namespace nephora::hidrive {
namespace {

// Each registration runs at static initialization of this file and pairs the class with the name
// its ClassName returns, with the base class given as the second template argument.
[[maybe_unused]] const TClass* const HiDriveItemClass =
    RegisterClass<THiDriveItem, TCloudItem>("THiDriveItem");
[[maybe_unused]] const TClass* const HiDriveItemsClass =
    RegisterClass<THiDriveItems, TCloudItems>("THiDriveItems");
[[maybe_unused]] const TClass* const WexCustomHiDriveClass =
    RegisterClass<TWexCustomHiDrive, TCloudStorageWin>("TWexCustomHiDrive");

}  // namespace
}  // namespace nephora::hidrive
