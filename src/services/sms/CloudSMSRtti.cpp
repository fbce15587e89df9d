// Class registrations and published properties of the SMS gateways.

#include "platform/objects/Rtti.h"
#include "services/sms/CloudSMS.h"

namespace nephora::sms {
namespace {

// Registers the enum's names for the published CharacterSet property; they are listed in
// enumerator order and must stay so.
[[maybe_unused]] const TTypeInfo* const CloudCharacterSetType =
    RegisterEnum<TCloudCharacterSet>("TCloudCharacterSet", {"csAuto", "csUnicode", "csGSM"});

[[maybe_unused]] const TClass* const SMSClasses[] = {
    RegisterClass<TCloudBaseSMS, TCloudBase>("TCloudBaseSMS"),
    RegisterClass<TWexBulkSMS, TCloudBaseSMS>("TWexBulkSMS"),
    RegisterClass<TWexTelApi, TCloudBaseSMS>("TWexTelApi"),
    RegisterClass<TWexTwilio, TCloudBaseSMS>("TWexTwilio"),
};

// Registered apart from the other gateways so it can publish CharacterSet; the Default given
// matches the member's initial value csUnicode.
[[maybe_unused]] const TClass* const WexEsendexClass =
    RegisterClass<TWexEsendex, TCloudBaseSMS>("TWexEsendex")
        .Property("CharacterSet", &TWexEsendex::CharacterSet)
        .Default(csUnicode);

}  // namespace
}  // namespace nephora::sms
