#pragma once
// The text-to-speech client: the subscription key (App.Key) is exchanged for a short-lived
// access token, and a text is posted as an SSML document; the service answers a WAV file
// (RIFF, 24 kHz, 16-bit, mono PCM), written into a file or a stream.

#include <cstdint>
#include <string>

#include "core/signin/CloudBaseWin.h"

namespace nephora {
class TStream;
}  // namespace nephora

namespace nephora::msbingspeech {

/// The voice that speaks: a language, a gender and a voice of the service.
enum VUZBingSpeechVoice {
  bvArabicEGFemale,
  bvGermanDEFemale,
  bvGermanDEMale,
  bvEnglishAUFemale,
  bvEnglishCAFemale,
  bvEnglishGBFemale,
  bvEnglishGBMale,
  bvEnglishINMale,
  bvEnglishUSFemale,
  bvEnglishUSMale,
  bvSpanishESFemale,
  bvSpanishESMale,
  bvSpanishMXMale,
  bvFrenchCAFemale,
  bvFrenchFRFemale,
  bvFrenchFRMale,
  bvItalianITMale,
  bvJapaneseJPFemale,
  bvJapaneseJPMale,
  bvPortugueseBRMale,
  bvRussianRUFemale,
  bvRussianRUMale,
  bvChineseCNFemale,
  bvChineseCNFemale2,
  bvChineseCNMale,
  bvChineseHKFemale,
  bvChineseHKMale,
  bvChineseTWFemale,
  bvChineseTWMale
};

/// A row of the voice table.
struct TBingSpeechVoiceInfo {
  /// The language tag ("en-US"; Mexican Spanish is written "eS-MX", and tags compare
  /// without regard to case).
  const char* Language;
  /// "Female" or "Male".
  const char* Gender;
  /// The short name ("ZiraRUS", "Stefan, Apollo").
  const char* ShortName;
  /// The name the service takes in the voice element: "Microsoft Server Speech Text to
  /// Speech Voice (" language ", " short name ")".
  const char* Name;
};

/// The row of Voice; the first row for a value outside the enumeration.
const TBingSpeechVoiceInfo& BingSpeechVoiceInfo(VUZBingSpeechVoice Voice);

/// The SSML document that has Voice speak Text: characters from 161 up become decimal
/// references ("&#233;"); everything else, markup included, stands as written, so SSML
/// elements in Text take effect.
std::string BingSpeechSSML(const std::string& Text, VUZBingSpeechVoice Voice);

/// The text-to-speech client. Runs on the caller's thread; transport failures raise.
class TWexCustomMSBingSpeech : public TCloudBaseWin {
 public:
  explicit TWexCustomMSBingSpeech(TComponent* AOwner);
  ~TWexCustomMSBingSpeech() override;
  std::string ClassName() const override { return "TWexCustomMSBingSpeech"; }

  /// The token endpoint's and the speech service's roots (scheme and host, no trailing
  /// "/"), in the West Europe region.
  std::string TokenBase = "https://westeurope.api.cognitive.microsoft.com";
  std::string APIBase = "https://westeurope.tts.speech.microsoft.com";

  /// Exchanges App.Key for an access token: OnReceivedAccessToken and OnConnected fire when
  /// the service answers 200 with a token, OnAccessDenied otherwise (the token left empty).
  void GetToken();
  /// Speaks AText into the file TargetFile (replaced only by the whole audio of a 200
  /// reply, untouched otherwise) or appends it to TargetStream at its position (nothing is
  /// written unless the reply is a whole 200 one). False, without a request, for an empty
  /// text or a missing target; otherwise true when the service answered 200.
  bool Synthesize(const std::string& AText, const std::string& TargetFile,
                  VUZBingSpeechVoice VoiceFont);
  bool Synthesize(const std::string& AText, TStream* TargetStream, VUZBingSpeechVoice VoiceFont);

 protected:
  void AfterConstruction() override;
  /// 2.0.0.0.
  std::uint32_t GetVersionNr() const override;

 private:
  bool Speak(const std::string& AText, const std::string* TargetFile, TStream* TargetStream,
             VUZBingSpeechVoice VoiceFont);
};

}  // namespace nephora::msbingspeech
