#include "services/sms/CloudSMSReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/sms/CloudSMS.h"

namespace nephora::sms {

void Register() {
  RegisterComponents(kPalettePage,
                     {ClassOfType(typeid(TWexBulkSMS)), ClassOfType(typeid(TWexTelApi)),
                      ClassOfType(typeid(TWexEsendex)), ClassOfType(typeid(TWexTwilio))});
}

}  // namespace nephora::sms
