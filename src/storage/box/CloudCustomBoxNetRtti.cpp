// Class registrations and published properties of the Box storage and component.

#include "platform/objects/Rtti.h"
#include "storage/box/CloudBoxNet.h"

namespace nephora::box {
namespace {

// Registers TBoxNetItem as a subclass of TCloudItem under its own name and publishes ID and
// Description as properties. The pointer exists only so that the registration runs when this file
// is initialized.
[[maybe_unused]] const TClass* const BoxNetItemClass =
    RegisterClass<TBoxNetItem, TCloudItem>("TBoxNetItem")
        .Property("ID", &TBoxNetItem::ID)
        .Property("Description", &TBoxNetItem::Description);
// Each later registration names its base class, which puts the collection and both drive classes
// into the same hierarchy; none of them adds properties.
[[maybe_unused]] const TClass* const BoxNetItemsClass =
    RegisterClass<TBoxNetItems, TCloudItems>("TBoxNetItems");
[[maybe_unused]] const TClass* const WexCustomBoxNetDriveClass =
    RegisterClass<TWexCustomBoxNetDrive, TCloudStorageWin>("TWexCustomBoxNetDrive");
[[maybe_unused]] const TClass* const WexBoxNetDriveClass =
    RegisterClass<TWexBoxNetDrive, TWexCustomBoxNetDrive>("TWexBoxNetDrive");

}  // namespace
}  // namespace nephora::box
