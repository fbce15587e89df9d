// Class registration of the Google Contacts component.

#include "pim/gcontacts/CloudGContacts.h"
#include "platform/objects/Rtti.h"

namespace nephora::gcontacts {
namespace {

[[maybe_unused]] const TClass* const WexGContactsClass =
    RegisterClass<TWexGContacts, TWexCustomGContacts>("CloudGContacts.TWexGContacts");

}  // namespace
}  // namespace nephora::gcontacts
