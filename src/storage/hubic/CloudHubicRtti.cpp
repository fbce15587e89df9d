// Class registrations of the Hubic storage and component.

#include "platform/objects/Rtti.h"
#include "storage/hubic/CloudHubic.h"

namespace nephora::hubic {
namespace {

// Registered at static initialization, each under the name its ClassName returns and with its base
// class as the second argument; the item and collection extend the OpenStack types.
[[maybe_unused]] const TClass* const HubicItemClass =
    RegisterClass<THubicItem, openstack::TOpenStackItem>("THubicItem");
[[maybe_unused]] const TClass* const HubicItemsClass =
    RegisterClass<THubicItems, openstack::TOpenStackItems>("THubicItems");
[[maybe_unused]] const TClass* const WexCustomHubicClass =
    RegisterClass<TWexCustomHubic, openstack::TWexCustomOpenStack>("TWexCustomHubic");
[[maybe_unused]] const TClass* const WexHubicClass =
    RegisterClass<TWexHubic, TWexCustomHubic>("TWexHubic");

}  // namespace
}  // namespace nephora::hubic
