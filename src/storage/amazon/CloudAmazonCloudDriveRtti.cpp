// Class registrations and published properties of the Amazon Cloud Drive storage.

#include "platform/objects/Rtti.h"
#include "storage/amazon/CloudAmazonCloudDrive.h"

namespace nephora::amazon {
namespace {

// Publishes the node item's three fields of its own, ID, Description and Path, under the name
// TAmazonCloudDriveItem. Like the other variables here, it exists only so that the registration
// runs during static initialisation.
[[maybe_unused]] const TClass* const AmazonCloudDriveItemClass =
    RegisterClass<TAmazonCloudDriveItem, TCloudItem>("TAmazonCloudDriveItem")
        .Property("ID", &TAmazonCloudDriveItem::ID)
        .Property("Description", &TAmazonCloudDriveItem::Description)
        .Property("Path", &TAmazonCloudDriveItem::Path);
// The collection is registered against TCloudItems and adds no properties.
[[maybe_unused]] const TClass* const AmazonCloudDriveItemCollectionClass =
    RegisterClass<TAmazonCloudDriveItemCollection, TCloudItems>("TAmazonCloudDriveItemCollection");
// The storage component without sign-in is registered against TCloudStorageWin.
[[maybe_unused]] const TClass* const WexCustomAmazonCloudDriveClass =
    RegisterClass<TWexCustomAmazonCloudDrive, TCloudStorageWin>("TWexCustomAmazonCloudDrive");
// The sign-in component is registered against the storage component and publishes nothing new.
[[maybe_unused]] const TClass* const WexAmazonCloudDriveClass =
    RegisterClass<TWexAmazonCloudDrive, TWexCustomAmazonCloudDrive>("TWexAmazonCloudDrive");

}  // namespace
}  // namespace nephora::amazon
