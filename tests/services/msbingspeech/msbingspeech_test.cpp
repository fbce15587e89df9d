/*
 * Tests the speech component against a fake of the service. The subscription key is exchanged by a
 * POST for an access token. The token then authorises Synthesize, which posts an SSML document and
 * writes the returned audio to a file or appends it to a stream. A probe subclass reads and seeds
 * the token field, so tests can start signed in or check what a refusal leaves. The fixture
 * records the token, connected and denied events in the order they fire. The voice-table and
 * defaults tests read static data and send no requests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "services/msbingspeech/CloudMSBingSpeech.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::msbingspeech {
namespace {

using test::BingSpeechPreset;
using test::FakeReply;

// Exposes FToken_Access so tests can seed a token or check what GetToken and Connect leave in it.
class BingSpeechProbe : public TWexMSBingSpeech {
 public:
  using TWexMSBingSpeech::TWexMSBingSpeech;
  const std::string& Token() const { return FToken_Access; }
  void SetToken(const std::string& Value) { FToken_Access = Value; }
};

// The start of a WAV file and samples with every byte value, zero and high bytes included.
std::string BingSpeechAudio() {
  // The header literal is given with its length, 24, because it holds zero bytes that would end a
  // C string early. The 2048 samples run through 0 to 255 eight times, so any transfer that alters
  // or drops bytes shows up in the comparison.
  std::string audio("RIFF\x24\x08\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00", 24);
  for (int i = 0; i < 2048; ++i) audio.push_back(static_cast<char>(i % 256));
  return audio;
}

class BingSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    speech_->App()->SetKey("subscription-key");
    // Each handler only appends a name, so events_ keeps the order of callbacks across several
    // calls.
    speech_->OnReceivedAccessToken = [this](TObject*) { events_.push_back("token"); };
    speech_->OnConnected = [this](TObject*) { events_.push_back("connected"); };
    speech_->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
  }

  test::FakeService fake_{BingSpeechPreset::Options()};
  std::unique_ptr<BingSpeechProbe> speech_ = MakeComponent<BingSpeechProbe>();
  std::vector<std::string> events_;
  const test::TempFolder folder_{"nephora-speech"};
};

// The key is exchanged for the token, which is the reply's text; a refusal denies and leaves
// the token empty. Connect signs in so. Neither key nor token reaches the log.
TEST_F(BingSpeechTest, TheKeyIsExchangedForAToken) {
  speech_->Logging = true;
  speech_->LogLevel = llDetail;
  speech_->LogFileName = folder_.Path() + "/speech.log";
  // The 401 reply answers GetToken and the 200 reply answers Connect's token request.
  fake_.On("POST", BingSpeechPreset::Token)
      .Reply(FakeReply::Text(401, R"({"error":{"code":"401","message":"Access denied"}})",
                             "application/json"))
      .Reply(FakeReply::Text(200, "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0.sig"));
  // Seeding a token shows that a refusal clears an existing token rather than keeping it.
  speech_->SetToken("old");
  speech_->GetToken();
  EXPECT_EQ(events_, std::vector<std::string>{"denied"});
  EXPECT_EQ(speech_->Token(), "");
  EXPECT_FALSE(speech_->Connect());  // no stored token: the sign-in is the token request
  EXPECT_EQ(events_, (std::vector<std::string>{"denied", "token", "connected"}));
  EXPECT_EQ(speech_->Token(), "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0.sig");
  // Both requests, refused and accepted, carry the key only in the header, with an empty body.
  for (const test::RecordedRequest& r : fake_.Requests()) {
    EXPECT_EQ(r.Target, "/sts/v1.0/issueToken");
    EXPECT_EQ(r.Header("Ocp-Apim-Subscription-Key"), "subscription-key");
    EXPECT_EQ(r.Body, "");
  }
  std::string log;
  for (const std::string& line : test::LogLinesWithoutStamps(speech_->LogFileName)) log += line + "\n";
  EXPECT_NE(log.find("/sts/v1.0/issueToken"), std::string::npos) << log;
  // The denial's message must be kept out of the log too, not only the key and the token.
  for (const char* secret : {"eyJhbGci", "subscription-key", "Access denied"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }
}

// The SSML document for a voice, byte for byte: "é" as its reference, a break element of the
// text kept as markup; python3's xml.etree reads it.
TEST_F(BingSpeechTest, TheSsmlBodyIsExact) {
  // With a token seeded, the first recorded request is the synthesis itself, so no token request
  // comes before it.
  speech_->SetToken("tok");
  fake_.On("POST", BingSpeechPreset::Speak).Reply(FakeReply::Text(200, BingSpeechAudio(), "audio/x-wav"));
  TMemoryStream audio;
  ASSERT_TRUE(speech_->Synthesize("Café<break time='500ms'/>prêt", &audio, bvEnglishUSFemale));
  const test::RecordedRequest r = fake_.Request(0);
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Target, "/cognitiveservices/v1");
  EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
  EXPECT_EQ(r.Header("Content-Type"), "application/ssml+xml");
  EXPECT_EQ(r.Header("X-Microsoft-OutputFormat"), "riff-24khz-16bit-mono-pcm");
  // The voice attributes come from the bvEnglishUSFemale row of the voice table. The attributes
  // use single quotes in a fixed order, so any change to the template breaks this exact match.
  EXPECT_EQ(r.Body,
            "<speak version='1.0' xml:lang='en-US'><voice xml:lang='en-US' xml:gender='Female' "
            "name='Microsoft Server Speech Text to Speech Voice (en-US, ZiraRUS)'>Caf&#233;"
            "<break time='500ms'/>pr&#234;t</voice></speak>");
  int status = 0;
  // The script gets the body as argv[1] and prints the voice name, its text, the child's tag and
  // time, and the tail. A nonzero status or a different line means python3 read a different tree.
  const std::string parsed = test::RunBounded(
      {"/usr/bin/python3", "-c",
       "import sys, xml.etree.ElementTree as ET\n"
       "v = ET.fromstring(sys.argv[1])[0]\n"
       "print(v.get('name'), '|', v.text, '|', v[0].tag, v[0].get('time'), '|', v[0].tail)",
       r.Body},
      status);
  EXPECT_EQ(status, 0) << parsed;
  EXPECT_EQ(parsed,
            "Microsoft Server Speech Text to Speech Voice (en-US, ZiraRUS) | Café | break 500ms | "
            "prêt\n");
}

// The audio reaches a file unchanged, or is appended to a stream at its position; after a
// refusal the file is untouched and the stream gets nothing. An empty text or a missing
// target answers false without a request.
TEST_F(BingSpeechTest, AudioOnlyFromAWholeSuccess) {
  speech_->SetToken("tok");
  const std::string file = folder_.Path() + "/speech.wav";
  // The four calls that reach the service take these replies in order: two accepted, then two
  // refused.
  fake_.On("POST", BingSpeechPreset::Speak)
      .Reply(FakeReply::Text(200, BingSpeechAudio(), "audio/x-wav"))
      .Reply(FakeReply::Text(200, BingSpeechAudio(), "audio/x-wav"))
      .Reply(FakeReply::Text(400, "Invalid SSML"))
      .Reply(FakeReply::Text(400, "Invalid SSML"));
  ASSERT_TRUE(speech_->Synthesize("Hallo", file, bvGermanDEMale));
  EXPECT_EQ(ReadFileBytes(file), BingSpeechAudio());
  TStringStream stream("head:");
  // The stream holds "head:" and is positioned at its end, so the audio must be written there and
  // leave the prefix in place.
  stream.Seek(0, soEnd);
  ASSERT_TRUE(speech_->Synthesize("Hallo", &stream, bvGermanDEMale));
  // The stream call must not touch the file written before it.
  EXPECT_EQ(ReadFileBytes(file), BingSpeechAudio());
  TMemoryStream expected;
  expected.WriteBuffer("head:", 5);
  expected.WriteBuffer(BingSpeechAudio().data(), static_cast<std::int64_t>(BingSpeechAudio().size()));
  ASSERT_EQ(stream.Size(), expected.Size());
  EXPECT_EQ(std::string(stream.Memory(), static_cast<std::size_t>(stream.Size())),
            std::string(expected.Memory(), static_cast<std::size_t>(expected.Size())));

  EXPECT_FALSE(speech_->Synthesize("<bad", file, bvGermanDEMale));
  EXPECT_EQ(ReadFileBytes(file), BingSpeechAudio());
  // Comparing sizes shows the refused call wrote nothing, not even the "Invalid SSML" body.
  const std::int64_t before = stream.Size();
  EXPECT_FALSE(speech_->Synthesize("<bad", &stream, bvGermanDEMale));
  EXPECT_EQ(stream.Size(), before);

  EXPECT_FALSE(speech_->Synthesize("", file, bvGermanDEMale));
  EXPECT_FALSE(speech_->Synthesize("text", std::string(), bvGermanDEMale));
  EXPECT_FALSE(speech_->Synthesize("text", static_cast<TStream*>(nullptr), bvGermanDEMale));
  EXPECT_FALSE(speech_->Synthesize("", &stream, bvGermanDEMale));
  // The count is four: two successes and two refusals. The last four calls make no request.
  EXPECT_EQ(fake_.RequestCount(), 4u);
}

// The voice table: one row per value, the rows the service's names were chosen for.
TEST(BingSpeechVoices, TheTableNamesEachVoice) {
  struct Case {
    VUZBingSpeechVoice voice;
    const char* language;
    const char* gender;
    const char* name;
  } const cases[] = {
      {bvArabicEGFemale, "ar-EG", "Female", "Microsoft Server Speech Text to Speech Voice (ar-EG, Hoda)"},
      {bvSpanishMXMale, "eS-MX", "Male",
       "Microsoft Server Speech Text to Speech Voice (es-MX, Raul, Apollo)"},
      {bvRussianRUFemale, "ru-RU", "Female",
       "Microsoft Server Speech Text to Speech Voice (ru-RU, Irina, Apollo)"},
      {bvChineseCNFemale2, "zh-CN", "Female",
       "Microsoft Server Speech Text to Speech Voice (zh-CN, Yaoyao, Apollo)"},
      {bvChineseTWMale, "zh-TW", "Male",
       "Microsoft Server Speech Text to Speech Voice (zh-TW, Zhiwei, Apollo)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row is read by reference, and its fields are compared as C strings.
    const TBingSpeechVoiceInfo& v = BingSpeechVoiceInfo(c.voice);
    EXPECT_STREQ(v.Language, c.language);
    EXPECT_STREQ(v.Gender, c.gender);
    EXPECT_STREQ(v.Name, c.name);
  }
}

TEST(BingSpeechComponent, Defaults) {
  std::unique_ptr<TWexMSBingSpeech> s = MakeComponent<TWexMSBingSpeech>();
  EXPECT_EQ(s->App()->Service, "MS Bing Text To Speech");
  EXPECT_EQ(s->Version(), "2.0.0.0");
  // The component has exactly one scope.
  ASSERT_EQ(s->Scopes()->Count(), 1);
  EXPECT_EQ(s->Scopes()->Strings(0), "https://speech.platform.bing.com");
}

}  // namespace
}  // namespace nephora::msbingspeech
