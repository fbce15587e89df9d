/*
 * Speaks text through the Bing text-to-speech service. GetToken posts App.Key to the token
 * endpoint and keeps the reply text as the bearer token. Synthesize wraps the text in SSML built
 * from the voice table and posts it to APIBase with that token. The WAV audio goes into a file, or
 * through a memory buffer into a stream. Speak sends whatever token is held, an empty one
 * included, so GetToken must run first.
 */
#include "services/msbingspeech/CloudCustomMSBingSpeech.h"

#include <utility>

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Streams.h"

namespace nephora::msbingspeech {

namespace {

constexpr const char* kBingSpeechDevURL =
    "https://docs.microsoft.com/azure/cognitive-services/speech-service/";
// The one scope AfterConstruction leaves in Scopes.
constexpr const char* kBingSpeechScope = "https://speech.platform.bing.com";

// Builds the full name by string-literal concatenation, so all three arguments must be literals.
// ("en-US", "Female", "ZiraRUS") gives Name "Microsoft Server Speech Text to Speech Voice (en-US,
// ZiraRUS)".
#define NEPHORA_VOICE(lang, gender, name) \
  { lang, gender, name, "Microsoft Server Speech Text to Speech Voice (" lang ", " name ")" }

// In the order of VUZBingSpeechVoice.
constexpr TBingSpeechVoiceInfo kBingSpeechVoices[] = {
    NEPHORA_VOICE("ar-EG", "Female", "Hoda"),
    NEPHORA_VOICE("de-DE", "Female", "Hedda"),
    NEPHORA_VOICE("de-DE", "Male", "Stefan, Apollo"),
    NEPHORA_VOICE("en-AU", "Female", "Catherine"),
    NEPHORA_VOICE("en-CA", "Female", "Linda"),
    NEPHORA_VOICE("en-GB", "Female", "Susan, Apollo"),
    NEPHORA_VOICE("en-GB", "Male", "George, Apollo"),
    NEPHORA_VOICE("en-IN", "Male", "Ravi, Apollo"),
    NEPHORA_VOICE("en-US", "Female", "ZiraRUS"),
    NEPHORA_VOICE("en-US", "Male", "BenjaminRUS"),
    NEPHORA_VOICE("es-ES", "Female", "Laura, Apollo"),
    NEPHORA_VOICE("es-ES", "Male", "Pablo, Apollo"),
    // The tag as the service has always been sent it; the voice's name uses its usual form.
    {"eS-MX", "Male", "Raul, Apollo", "Microsoft Server Speech Text to Speech Voice (es-MX, Raul, Apollo)"},
    NEPHORA_VOICE("fr-CA", "Female", "Caroline"),
    NEPHORA_VOICE("fr-FR", "Female", "Julie, Apollo"),
    NEPHORA_VOICE("fr-FR", "Male", "Paul, Apollo"),
    NEPHORA_VOICE("it-IT", "Male", "Cosimo, Apollo"),
    NEPHORA_VOICE("ja-JP", "Female", "Ayumi, Apollo"),
    NEPHORA_VOICE("ja-JP", "Male", "Ichiro, Apollo"),
    NEPHORA_VOICE("pt-BR", "Male", "Daniel, Apollo"),
    NEPHORA_VOICE("ru-RU", "Female", "Irina, Apollo"),
    NEPHORA_VOICE("ru-RU", "Male", "Pavel, Apollo"),
    NEPHORA_VOICE("zh-CN", "Female", "HuihuiRUS"),
    NEPHORA_VOICE("zh-CN", "Female", "Yaoyao, Apollo"),
    NEPHORA_VOICE("zh-CN", "Male", "Kangkang, Apollo"),
    NEPHORA_VOICE("zh-HK", "Female", "Tracy, Apollo"),
    NEPHORA_VOICE("zh-HK", "Male", "Danny, Apollo"),
    NEPHORA_VOICE("zh-TW", "Female", "Yating, Apollo"),
    NEPHORA_VOICE("zh-TW", "Male", "Zhiwei, Apollo"),
};

#undef NEPHORA_VOICE

// bvChineseTWMale is 28, so exactly 29 rows are required. This checks the count only: a row out of
// order still compiles and speaks with the wrong voice.
static_assert(std::size(kBingSpeechVoices) == bvChineseTWMale + 1, "one row per voice");

// A reply of the token endpoint or the speech service is good only as a 200.
bool IsBingSpeechError(const TRpcReply& Reply) {
  // Only exactly 200 passes; other 2xx statuses are errors too.
  return Reply.Status != 200;
}

}  // namespace

const TBingSpeechVoiceInfo& BingSpeechVoiceInfo(VUZBingSpeechVoice Voice) {
  const auto index = static_cast<std::size_t>(Voice);
  // A value outside the table, such as a cast 40 or a negative value that wraps to a huge size_t,
  // falls back to row 0 (ar-EG, Hoda) instead of reading past the array.
  return kBingSpeechVoices[index < std::size(kBingSpeechVoices) ? index : 0];
}

std::string BingSpeechSSML(const std::string& Text, VUZBingSpeechVoice Voice) {
  const TBingSpeechVoiceInfo& v = BingSpeechVoiceInfo(Voice);
  // Only Text is encoded. The row's strings go inside single-quoted attributes as written, so they
  // must hold no "'". For bvEnglishUSFemale and "Hi", the voice element is <voice xml:lang='en-US'
  // xml:gender='Female' name='Microsoft Server Speech Text to Speech Voice (en-US,
  // ZiraRUS)'>Hi</voice>.
  return std::string("<speak version='1.0' xml:lang='en-US'><voice xml:lang='") + v.Language +
         "' xml:gender='" + v.Gender + "' name='" + v.Name + "'>" + HTMLEncode(Text) +
         "</voice></speak>";
}

TWexCustomMSBingSpeech::TWexCustomMSBingSpeech(TComponent* AOwner) : TCloudBaseWin(AOwner) {}

TWexCustomMSBingSpeech::~TWexCustomMSBingSpeech() = default;

void TWexCustomMSBingSpeech::AfterConstruction() {
  // The base runs first, so the values below replace whatever it set. Clearing Scopes leaves the
  // speech scope as the only one.
  TCloudBaseWin::AfterConstruction();
  App()->Service = "MS Bing Text To Speech";
  App()->DevURL = kBingSpeechDevURL;
  Scopes()->Clear();
  Scopes()->Add(kBingSpeechScope);
}

std::uint32_t TWexCustomMSBingSpeech::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(0, 2));
}

void TWexCustomMSBingSpeech::GetToken() {
  // Cleared first, so a failed exchange leaves no stale token for Speak.
  FToken_Access.clear();
  // A full URL built from TokenBase; the client is given no Base here.
  TRpcRequest request("POST", TokenBase + "/sts/v1.0/issueToken");
  AddHeader(request.Headers, "Ocp-Apim-Subscription-Key", App()->Key());
  request.CarriesTokens = true;  // the reply is the token
  const TRpcReply reply = TRpcClient(*this, IsBingSpeechError).Send(std::move(request));
  // A reply cut short or without text grants nothing either: the outcome is a denial.
  if (reply.Status == 200 && LastRequestError() == 0 && !reply.Text.empty()) {
    FToken_Access = reply.Text;
    DoReceivedAccessToken();
    return;
  }
  // Reached for any status other than 200, a request error or an empty token.
  DoAccessDenied();
}

bool TWexCustomMSBingSpeech::Synthesize(const std::string& AText, const std::string& TargetFile,
                                        VUZBingSpeechVoice VoiceFont) {
  // An empty path is refused without a request; Speak refuses empty text the same way.
  if (TargetFile.empty()) return false;
  return Speak(AText, &TargetFile, nullptr, VoiceFont);
}

bool TWexCustomMSBingSpeech::Synthesize(const std::string& AText, TStream* TargetStream,
                                        VUZBingSpeechVoice VoiceFont) {
  if (TargetStream == nullptr) return false;
  return Speak(AText, nullptr, TargetStream, VoiceFont);
}

// Exactly one target is non-null, and the file branch is taken when TargetFile is set.
bool TWexCustomMSBingSpeech::Speak(const std::string& AText, const std::string* TargetFile,
                                   TStream* TargetStream, VUZBingSpeechVoice VoiceFont) {
  if (AText.empty()) return false;
  TRpcRequest request("POST", "/cognitiveservices/v1");
  AddHeader(request.Headers, "Content-Type", "application/ssml+xml");
  // This format makes the reply a 24 kHz, 16-bit mono WAV.
  AddHeader(request.Headers, "X-Microsoft-OutputFormat", "riff-24khz-16bit-mono-pcm");
  request.Body = BingSpeechSSML(AText, VoiceFont);
  TRpcClient client(*this, IsBingSpeechError);
  // The token is sent even when empty, so GetToken has to have succeeded first.
  client.Base(APIBase).Bearer(FToken_Access);
  // Prepare gives the finished URL and headers. The request is then posted through HttpsPost,
  // which can write the reply into a file or stream.
  const TRpcRequest prepared = client.Prepare(std::move(request));
  const std::string server = ExtractServer(prepared.Url);
  // With the default APIBase, the resource is "/cognitiveservices/v1".
  const std::string resource = RemoveServer(prepared.Url);
  if (TargetFile != nullptr) {
    // Streamed into a part file that replaces the target only with a whole reply.
    const int status = HttpsPost(server, resource, *TargetFile, prepared.Headers, prepared.Body);
    // The result is true only when the status is 200 and DownloadSucceeded accepts the transfer.
    return status == 200 && DownloadSucceeded(status);
  }
  // The audio is held until it is known to be whole: an error text never reaches the stream.
  TMemoryStream audio;
  const int status = HttpsPost(server, resource, audio, prepared.Headers, prepared.Body);
  if (status != 200 || !DownloadSucceeded(status)) return false;
  // The stream is written only here, after both checks, so it receives either the whole audio or
  // nothing.
  audio.SaveToStream(*TargetStream);
  return true;
}

}  // namespace nephora::msbingspeech
