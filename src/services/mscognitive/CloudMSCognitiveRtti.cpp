// Class registrations and published properties of the cognitive-services settings, result
// items and components.

#include "platform/objects/Rtti.h"
#include "services/mscognitive/CloudMSComputerVision.h"
#include "services/mscognitive/CloudMSEmotion.h"

namespace nephora::mscognitive {
namespace {

// Each namespace-scope object here exists only so its registration runs during static
// initialization; the variables themselves are never read, hence [[maybe_unused]].
[[maybe_unused]] const TTypeInfo* const CognitiveLocationType =
    RegisterEnum<VUZCognitiveAppLocation>(
        "VUZCognitiveAppLocation",
        {"calWestUS", "calWestUS2", "calEastUS", "calEastUS2", "calWestCentralUS",
         "calSouthCentralUS", "calWestEurope", "calNorthEurope", "calSoutheastAsia", "calEastAsia",
         "calAustraliaEast", "calBrazilSouth", "calCanadaCentral", "calCentralIndia", "calUKSouth",
         "calJapanEast"});

// Registers the gender enumeration used by the Gender property of VUZComputerVisionFace below.
[[maybe_unused]] const TTypeInfo* const VisionGenderType = RegisterEnum<VUZComputerVisionGender>(
    "VUZComputerVisionGender", {"cgFemale", "cgMale", "cgUnknown"});

// Both bounds classes are registered with TPersistent as their parent and publish no properties of
// their own.
[[maybe_unused]] const TClass* const CognitiveBoundsClasses[] = {
    RegisterClass<VUZComputerVisionBounds, TPersistent>("VUZComputerVisionBounds"),
    RegisterClass<VUZEmotionBounds, TPersistent>("VUZEmotionBounds"),
};

// Location is the one published setting of the shared cognitive settings class; its default is
// calWestUS, the first name registered for the enumeration above.
[[maybe_unused]] const TClass* const CognitiveCloudAppClass =
    RegisterClass<VUZCognitiveCloudApp, TCloudApp>("VUZCognitiveCloudApp")
        .Property("Location", &VUZCognitiveCloudApp::Location)
        .Default(calWestUS);

// Words, lines and regions each publish Bounds plus their contents, so the text-recognition result
// nests region → line → word.
[[maybe_unused]] const TClass* const VisionWordClass =
    RegisterClass<VUZComputerVisionWord, TCollectionItem>("VUZComputerVisionWord")
        .Property("Bounds", &VUZComputerVisionWord::Bounds)
        .Property("Text", &VUZComputerVisionWord::Text);

[[maybe_unused]] const TClass* const VisionLineClass =
    RegisterClass<VUZComputerVisionLine, TCollectionItem>("VUZComputerVisionLine")
        .Property("Bounds", &VUZComputerVisionLine::Bounds)
        .Property("Words", &VUZComputerVisionLine::Words);

[[maybe_unused]] const TClass* const VisionRegionClass =
    RegisterClass<VUZComputerVisionRegion, TCollectionItem>("VUZComputerVisionRegion")
        .Property("Bounds", &VUZComputerVisionRegion::Bounds)
        .Property("Lines", &VUZComputerVisionRegion::Lines);

// A face publishes Age and Gender next to its Bounds.
[[maybe_unused]] const TClass* const VisionFaceClass =
    RegisterClass<VUZComputerVisionFace, TCollectionItem>("VUZComputerVisionFace")
        .Property("Age", &VUZComputerVisionFace::Age)
        .Property("Gender", &VUZComputerVisionFace::Gender)
        .Property("Bounds", &VUZComputerVisionFace::Bounds);

// Publishes the Bounds object and all eight emotion scores that FromJSON fills.
[[maybe_unused]] const TClass* const EmotionClass =
    RegisterClass<VUZEmotionEmotion, TCollectionItem>("VUZEmotionEmotion")
        .Property("Bounds", &VUZEmotionEmotion::Bounds)
        .Property("AngerScore", &VUZEmotionEmotion::AngerScore)
        .Property("ContemptScore", &VUZEmotionEmotion::ContemptScore)
        .Property("DisgustScore", &VUZEmotionEmotion::DisgustScore)
        .Property("FearScore", &VUZEmotionEmotion::FearScore)
        .Property("HappinessScore", &VUZEmotionEmotion::HappinessScore)
        .Property("NeutralScore", &VUZEmotionEmotion::NeutralScore)
        .Property("SadnessScore", &VUZEmotionEmotion::SadnessScore)
        .Property("SurpriseScore", &VUZEmotionEmotion::SurpriseScore);

// App is published with both getter and setter, so assigning it through the property goes through
// SetApp.
[[maybe_unused]] const TClass* const CustomVisionClass =
    RegisterClass<TWexCustomMSComputerVision, TCloudBaseWin>("TWexCustomMSComputerVision")
        .Property("App", &TWexCustomMSComputerVision::App, &TWexCustomMSComputerVision::SetApp);

// The same App property for the emotion client, backed by its own SetApp.
[[maybe_unused]] const TClass* const CustomEmotionClass =
    RegisterClass<TWexCustomMSEmotion, TCloudBaseWin>("TWexCustomMSEmotion")
        .Property("App", &TWexCustomMSEmotion::App, &TWexCustomMSEmotion::SetApp);

// The collections, the result holders and the two concrete components are registered without
// published properties of their own; TWexMSComputerVision and TWexMSEmotion are registered with
// the custom classes as their parents.
[[maybe_unused]] const TClass* const CognitiveOtherClasses[] = {
    RegisterClass<VUZComputerVisionColor, TPersistent>("VUZComputerVisionColor"),
    RegisterClass<VUZComputerVisionWords, TCollection>("VUZComputerVisionWords"),
    RegisterClass<VUZComputerVisionLines, TCollection>("VUZComputerVisionLines"),
    RegisterClass<VUZComputerVisionRegions, TCollection>("VUZComputerVisionRegions"),
    RegisterClass<VUZComputerVisionOCR, TPersistent>("VUZComputerVisionOCR"),
    RegisterClass<VUZComputerVisionFaces, TCollection>("VUZComputerVisionFaces"),
    RegisterClass<VUZComputerVisionAnalysis, TPersistent>("VUZComputerVisionAnalysis"),
    RegisterClass<VUZEmotionEmotions, TCollection>("VUZEmotionEmotions"),
    RegisterClass<TWexMSComputerVision, TWexCustomMSComputerVision>("TWexMSComputerVision"),
    RegisterClass<TWexMSEmotion, TWexCustomMSEmotion>("TWexMSEmotion"),
};

}  // namespace
}  // namespace nephora::mscognitive
