// Class registrations of the OpenStack Swift storage (the component is not on the palette).

#include "platform/objects/Rtti.h"
#include "storage/openstack/CloudCustomOpenStack.h"

namespace nephora::openstack {
namespace {

[[maybe_unused]] const TClass* const OpenStackItemClass =
    RegisterClass<TOpenStackItem, TCloudItem>("TOpenStackItem");
[[maybe_unused]] const TClass* const OpenStackItemsClass =
    RegisterClass<TOpenStackItems, TCloudItems>("TOpenStackItems");
[[maybe_unused]] const TClass* const CustomOpenStackClass =
    RegisterClass<TWexCustomOpenStack, TCloudStorageWin>("TWexCustomOpenStack");

}  // namespace
}  // namespace nephora::openstack
