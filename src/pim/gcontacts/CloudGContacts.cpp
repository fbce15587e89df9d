/*
 * Defines the drop-in component, whose constructor and destructor add nothing.
 */
#include "pim/gcontacts/CloudGContacts.h"

namespace nephora::gcontacts {

TWexGContacts::TWexGContacts(TComponent* AOwner) : TWexCustomGContacts(AOwner) {}

TWexGContacts::~TWexGContacts() = default;

}  // namespace nephora::gcontacts
