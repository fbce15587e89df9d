#pragma once
// Palette registration of the SMS gateways.

namespace nephora::sms {

/// Puts TWexBulkSMS, TWexTelApi, TWexEsendex and TWexTwilio, in that order, on the palette
/// page kPalettePage. Called by the design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::sms
