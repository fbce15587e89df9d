// Class registrations of the text-to-speech client and component.

#include "platform/objects/Rtti.h"
#include "services/msbingspeech/CloudMSBingSpeech.h"

namespace nephora::msbingspeech {
namespace {

// Registers VUZBingSpeechVoice with the platform's type information under its name, with these
// value names. The constant is never read: it exists so the registration runs during static
// initialization, hence [[maybe_unused]].
[[maybe_unused]] const TTypeInfo* const BingSpeechVoiceType = RegisterEnum<VUZBingSpeechVoice>(
    "VUZBingSpeechVoice",
    {"bvArabicEGFemale",   "bvGermanDEFemale",   "bvGermanDEMale",     "bvEnglishAUFemale",
     "bvEnglishCAFemale",  "bvEnglishGBFemale",  "bvEnglishGBMale",    "bvEnglishINMale",
     "bvEnglishUSFemale",  "bvEnglishUSMale",    "bvSpanishESFemale",  "bvSpanishESMale",
     "bvSpanishMXMale",    "bvFrenchCAFemale",   "bvFrenchFRFemale",   "bvFrenchFRMale",
     "bvItalianITMale",    "bvJapaneseJPFemale", "bvJapaneseJPMale",   "bvPortugueseBRMale",
     "bvRussianRUFemale",  "bvRussianRUMale",    "bvChineseCNFemale",  "bvChineseCNFemale2",
     "bvChineseCNMale",    "bvChineseHKFemale",  "bvChineseHKMale",    "bvChineseTWFemale",
     "bvChineseTWMale"});

// Records each class with its parent class under its name, the base before the class derived from
// it. The array is kept only so these registrations run at start-up.
[[maybe_unused]] const TClass* const BingSpeechClasses[] = {
    RegisterClass<TWexCustomMSBingSpeech, TCloudBaseWin>("TWexCustomMSBingSpeech"),
    RegisterClass<TWexMSBingSpeech, TWexCustomMSBingSpeech>("TWexMSBingSpeech"),
};

}  // namespace
}  // namespace nephora::msbingspeech
