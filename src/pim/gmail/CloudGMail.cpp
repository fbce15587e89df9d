/*
 * Constructor and destructor of the Gmail component, both forwarding to the custom client.
 */
#include "pim/gmail/CloudGMail.h"

namespace nephora::gmail {

TWexGMail::TWexGMail(TComponent* AOwner) : TWexCustomGMail(AOwner) {}

TWexGMail::~TWexGMail() = default;

}  // namespace nephora::gmail
