// Class registration of the Gmail component.

#include "pim/gmail/CloudGMail.h"
#include "platform/objects/Rtti.h"

namespace nephora::gmail {
namespace {

[[maybe_unused]] const TClass* const WexGMailClass =
    RegisterClass<TWexGMail, TWexCustomGMail>("CloudGMail.TWexGMail");

}  // namespace
}  // namespace nephora::gmail
