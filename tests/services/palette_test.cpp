// The web-service modules on the palette: one row a module, in the shared suite.

#include <gtest/gtest.h>

#include "services/barcode/CloudBarcodeReg.h"
#include "services/convert/CloudConvertReg.h"
#include "services/exceptionless/CloudExceptionlessReg.h"
#include "services/googlelookup/CloudGoogleLookupReg.h"
#include "services/iploc/CloudIPLocReg.h"
#include "services/msbingspeech/CloudMSBingSpeechReg.h"
#include "services/mscognitive/CloudMSComputerVisionReg.h"
#include "services/mscognitive/CloudMSEmotionReg.h"
#include "services/paypal/CloudPayPalReg.h"
#include "services/pushover/CloudPushOverReg.h"
#include "services/sms/CloudSMSReg.h"
#include "services/urlshortener/CloudURLShortenerReg.h"
#include "services/weather/CloudWeatherReg.h"
#include "support/PaletteConformance.h"

namespace nephora::test {
namespace {

// Each row gives a module's name, its registration function and two lists of class names for the
// shared suite to check. Most modules leave the second list empty. The computer-vision and emotion
// components come from one folder but register through separate functions, so each gets its own
// row.
const PaletteModule kServiceModules[] = {
    {"Barcode", &barcode::Register, {"TWexBarcode"}, {"TWexCustomBarcode"}},
    {"Convert", &convert::Register, {"TWexCloudConvert"}, {"TWexCustomCloudConvert"}},
    {"Exceptionless", &exceptionless::Register, {"TWexExceptionLess"}, {}},
    {"GoogleLookup",
     &googlelookup::Register,
     {"TWexGoogleLookupProvider", "TWexGoogleLocationLookupProvider"},
     {}},
    {"IPLocation", &iploc::Register, {"TWexIPLocation"}, {}},
    {"MSBingSpeech", &msbingspeech::Register, {"TWexMSBingSpeech"}, {}},
    {"MSComputerVision", &mscognitive::RegisterMSComputerVision, {"TWexMSComputerVision"}, {}},
    {"MSEmotion", &mscognitive::RegisterMSEmotion, {"TWexMSEmotion"}, {"TWexCustomMSEmotion"}},
    {"PayPal", &paypal::Register, {"TWexPayPal"}, {}},
    {"PushOver", &pushover::Register, {"TWexPushOver"}, {}},
    {"SMS",
     &sms::Register,
     {"TWexBulkSMS", "TWexTelApi", "TWexEsendex", "TWexTwilio"},
     {"TCloudBaseSMS"}},
    {"URLShortener", &urlshortener::Register, {"TWexURLShortener"}, {}},
    {"Weather", &weather::Register, {"TWexWeather", "TWexWeatherLocationLookupProvider"}, {}},
};

// The suite runs once for each of the thirteen rows under the Services prefix, and
// PaletteModuleName names each run, so a failure names the module that caused it.
INSTANTIATE_TEST_SUITE_P(Services, PaletteRegistration, ::testing::ValuesIn(kServiceModules),
                         PaletteModuleName);

}  // namespace
}  // namespace nephora::test
