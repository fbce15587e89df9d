/*
 * Adds the four SMS gateway components to the designer palette page, each looked up by its type
 * information.
 */
#include "services/sms/CloudSMSReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/sms/CloudSMS.h"

namespace nephora::sms {

void Register() {
  RegisterComponents(kPalettePage,
                     {ClassOfType(typeid(TWexBulkSMS)), ClassOfType(typeid(TWexTelApi)),
                      ClassOfType(typeid(TWexEsendex)), ClassOfType(typeid(TWexTwilio))});
}

}  // namespace nephora::sms
