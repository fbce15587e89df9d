/*
 * Reads faces and their emotion scores from the cognitive face service. Process needs a key and
 * either a file or an address. It sends the picture to the detect path under GetAPIBase and fills
 * Emotions through FilledWhole, adding one VUZEmotionEmotion per face object through FromJSON.
 * App() is the settings object that CreateCloudApp made, and it supplies the key and the region.
 */
#include "services/mscognitive/CloudCustomMSEmotion.h"

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"

namespace nephora::mscognitive {

namespace {

constexpr const char* kEmotionDevURL = "https://docs.microsoft.com/azure/cognitive-services/face/";
// Appended to GetAPIBase(); the query asks the service to add the emotion attributes to each face
// it returns.
constexpr const char* kEmotionDetect = "face/v1.0/detect?returnFaceAttributes=emotion";

}  // namespace

// Each item owns its bounds from construction, so Bounds() never returns nullptr.
VUZEmotionEmotion::VUZEmotionEmotion() : FBounds(std::make_unique<VUZEmotionBounds>()) {}
VUZEmotionEmotion::~VUZEmotionEmotion() = default;

void VUZEmotionEmotion::FromJSON(const TJSONObject* jo) {
  const TJSONObject* r = GetJSONObjectMember(jo, "faceRectangle");
  FBounds->Left = TCloudBase::GetJSONInt(r, "left");
  FBounds->Top = TCloudBase::GetJSONInt(r, "top");
  FBounds->Width = TCloudBase::GetJSONInt(r, "width");
  FBounds->Height = TCloudBase::GetJSONInt(r, "height");
  // The scores sit two levels down, under "faceAttributes" and then "emotion".
  const TJSONObject* e = GetJSONObjectMember(GetJSONObjectMember(jo, "faceAttributes"), "emotion");
  AngerScore = TCloudBase::GetJSONDouble(e, "anger");
  ContemptScore = TCloudBase::GetJSONDouble(e, "contempt");
  DisgustScore = TCloudBase::GetJSONDouble(e, "disgust");
  FearScore = TCloudBase::GetJSONDouble(e, "fear");
  HappinessScore = TCloudBase::GetJSONDouble(e, "happiness");
  NeutralScore = TCloudBase::GetJSONDouble(e, "neutral");
  SadnessScore = TCloudBase::GetJSONDouble(e, "sadness");
  SurpriseScore = TCloudBase::GetJSONDouble(e, "surprise");
}

TWexCustomMSEmotion::TWexCustomMSEmotion(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FEmotions(std::make_unique<VUZEmotionEmotions>(this)) {}

TWexCustomMSEmotion::~TWexCustomMSEmotion() = default;

void TWexCustomMSEmotion::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  internal::SetCognitiveDefaults(*App(), kEmotionDevURL);
}

std::uint32_t TWexCustomMSEmotion::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(0, 1));
}

// Because the settings object is always a VUZCognitiveCloudApp, the static_cast in App() holds.
std::unique_ptr<TCloudApp> TWexCustomMSEmotion::CreateCloudApp() {
  return std::make_unique<VUZCognitiveCloudApp>();
}

VUZCognitiveCloudApp* TWexCustomMSEmotion::App() const noexcept {
  // CreateCloudApp made it.
  return static_cast<VUZCognitiveCloudApp*>(TCloudBaseWin::App());
}

// Only forwards to the base; it exists so the registration can publish App with a setter.
void TWexCustomMSEmotion::SetApp(const TCloudApp* Value) {
  TCloudBaseWin::SetApp(Value);
}

std::string TWexCustomMSEmotion::GetAPIBase() const {
  return internal::CognitiveAPIBase(App()->Location, HostSuffix);
}

bool TWexCustomMSEmotion::ProcessFile(const std::string& AFileName) {
  return Process(AFileName, std::string());
}

bool TWexCustomMSEmotion::ProcessURL(const std::string& AURL) {
  return Process(std::string(), AURL);
}

bool TWexCustomMSEmotion::Process(const std::string& AFileName, const std::string& AURL) {
  // Both checks happen before anything is sent: an empty key or no source returns false and leaves
  // Emotions untouched.
  if (App()->Key().empty() || (AFileName.empty() && AURL.empty())) return false;
  const TRpcReply reply =
      internal::SendCognitive(*this, App()->Key(), GetAPIBase() + kEmotionDetect, AFileName, AURL);
  // The faces of a reply read whole replace those held; a failure answers false, Emotions
  // as they were and the failure in LastError.
  return FilledWhole(*FEmotions, [&] {
    internal::AcceptCognitiveReply(*this, reply);
    // A reply that is no array is raised here, inside the fill, so Emotions keeps its old faces.
    if (reply.Array() == nullptr) RaiseNotAListing(reply);
    // Faces are added in the order of the reply's array, each to a new item.
    for (const TJSONObject* face : ListingObjects(*this, reply.Array(), "Emotions"))
      FEmotions->Add()->FromJSON(face);
  });
}

}  // namespace nephora::mscognitive
