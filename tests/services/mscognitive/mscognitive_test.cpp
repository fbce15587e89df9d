/*
 * Tests the computer-vision and emotion components against a scripted fake service. The fixture
 * gives each test a fresh pair of components with a subscription key, a fake service and a temp
 * folder for the picture file. The fixture also clears the global upload pause hook for the test.
 * Each test queues a scripted reply with Play (or fixes one per path with On) before calling
 * ProcessFile or ProcessURL. It then checks either the requests the fake recorded or the result
 * objects. Each component refills those same result objects on every call, so a test can hold a
 * reference across calls and watch what a later reply changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "core/base/CloudUpload.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "services/mscognitive/CloudMSComputerVision.h"
#include "services/mscognitive/CloudMSEmotion.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::mscognitive {
namespace {

using test::CognitivePreset;

// Every test gets its own components, fake service and folder, so results and recorded requests
// never carry over from one test to the next.
class Cognitive : public ::testing::Test {
 protected:
  // The hook is global, so its value is kept here and put back in TearDown for other suites. Each
  // component needs a non-empty key, because with an empty key every call returns false without
  // sending anything.
  void SetUp() override {
    saved_pause_ = UploadPauseHook;
    UploadPauseHook = nullptr;
    vision_->App()->SetKey("k3y");
    emotion_->App()->SetKey("k3y");
  }
  void TearDown() override { UploadPauseHook = saved_pause_; }

  // Every call rewrites the same face.jpg with mode 0600 and returns its path. The default is
  // built with an explicit length of 7 so the embedded NUL byte is kept; built from the literal
  // alone the string would stop at the NUL after 3 bytes.
  std::string Picture(const std::string& Bytes = std::string("JPG\0\r\n\xff", 7)) {
    const std::string path = folder_.Path("face.jpg");
    WriteFileAtomic(path, Bytes, 0600);
    return path;
  }

  TUploadPauseProc saved_pause_ = nullptr;
  test::TempFolder folder_{"nephora-mscognitive"};
  // The preset options point the components' hosts at this fake; replies are queued with Play or
  // bound to a method and path with On.
  test::FakeService fake_{CognitivePreset::Options()};
  std::unique_ptr<TWexMSComputerVision> vision_ = MakeComponent<TWexMSComputerVision>();
  std::unique_ptr<TWexMSEmotion> emotion_ = MakeComponent<TWexMSEmotion>();
};

// Each call sends one POST to the regional host of App.Location, with the key; a file goes
// as its bytes labelled as such, an address as a JSON body.
TEST_F(Cognitive, RequestsOfEveryCallAndForm) {
  // The body is compared with these bytes exactly, so a body cut at the NUL, or one with its CR/LF
  // changed, fails the test.
  const std::string bytes("JPG\0\r\n\xff", 7);
  const std::string picture = Picture(bytes);
  const std::string address = "https://pics.example/a.jpg";
  // The expected body is compared as a string, so its exact spacing, one space after the colon, is
  // part of what is checked.
  const std::string json = "{\"url\": \"https://pics.example/a.jpg\"}";
  // Each case sets the region on both components, runs one call, and names the host, path and body
  // form that call must produce.
  struct Case {
    const char* name;
    const char* script;
    VUZCognitiveAppLocation location;
    std::function<bool()> call;
    const char* host;
    const char* target;
    bool file;
  } const cases[] = {
      {"analysis of a file", "analysis.txt", calJapanEast,
       [&] { return vision_->ProcessFile(picture, ctAnalysis); },
       "japaneast.api.cognitive.microsoft.com", CognitivePreset::Analyze, true},
      {"analysis of an address", "analysis.txt", calWestUS,
       [&] { return vision_->ProcessURL(address, ctAnalysis); },
       "westus.api.cognitive.microsoft.com", CognitivePreset::Analyze, false},
      {"OCR of a file", "ocr.txt", calWestEurope,
       [&] { return vision_->ProcessFile(picture, ctOCR); },
       "westeurope.api.cognitive.microsoft.com", CognitivePreset::OCR, true},
      {"OCR of an address", "ocr.txt", calUKSouth,
       [&] { return vision_->ProcessURL(address, ctOCR); }, "uksouth.api.cognitive.microsoft.com",
       CognitivePreset::OCR, false},
      {"emotions of a file", "emotion-none.txt", calJapanEast,
       [&] { return emotion_->ProcessFile(picture); }, "japaneast.api.cognitive.microsoft.com",
       CognitivePreset::Detect, true},
      {"emotions of an address", "emotion-none.txt", calEastUS2,
       [&] { return emotion_->ProcessURL(address); }, "eastus2.api.cognitive.microsoft.com",
       CognitivePreset::Detect, false},
  };
  // The fake keeps every request across cases, so case i checks Request(i): the third case expects
  // a count of 3 and reads Request(2).
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both components get the region, since a case calls only one of them and the other keeps
    // whatever the next case needs.
    vision_->App()->Location = c.location;
    emotion_->App()->Location = c.location;
    fake_.Play(CognitivePreset::Script(c.script));
    EXPECT_TRUE(c.call());
    // This is an ASSERT rather than an EXPECT, so a missing or extra request stops the test before
    // Request(sent - 1) reads the wrong entry.
    ASSERT_EQ(fake_.RequestCount(), ++sent);
    const test::RecordedRequest r = fake_.Request(sent - 1);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.Header("Host"), c.host);
    EXPECT_EQ(r.Header("Ocp-Apim-Subscription-Key"), "k3y");
    // The key travels only in the subscription header, never as an Authorization header.
    EXPECT_FALSE(r.HasHeader("Authorization"));
    const std::vector<std::string> names = r.HeaderNames();
    // A second Content-Type header would pass the value check below, so the number of such headers
    // is counted separately.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Content-Type"), 1);
    EXPECT_EQ(r.Header("Content-Type"), c.file ? "application/octet-stream" : "application/json");
    EXPECT_EQ(r.Body, c.file ? bytes : json);
    // Only the file form states its length; for the default picture that is "7".
    if (c.file) {
      EXPECT_EQ(r.Header("Content-Length"), std::to_string(bytes.size()));
    }
  }
}

// The region table as the address shows it, and the host suffix as a setting.
TEST_F(Cognitive, APIBaseOfRegionsAndHostSuffix) {
  // With no region set, the base comes from the default calWestUS and ends in a slash.
  EXPECT_EQ(vision_->GetAPIBase(), "https://westus.api.cognitive.microsoft.com/");
  vision_->App()->Location = calSoutheastAsia;
  EXPECT_EQ(vision_->GetAPIBase(), "https://southeastasia.api.cognitive.microsoft.com/");
  emotion_->App()->Location = calWestCentralUS;
  emotion_->HostSuffix = "cognitive.example";
  EXPECT_EQ(emotion_->GetAPIBase(), "https://westcentralus.cognitive.example/");
}

// An address with a quote, a backslash and letters beyond ASCII stays one JSON string that
// an independent reader gives back unchanged.
TEST_F(Cognitive, AddressBodyIsValidJSON) {
  // The quote, backslash and tab must be escaped in JSON; the é is non-ASCII and must survive as
  // the same bytes.
  const std::string address = "https://pics.example/a\"b\\c.jpg?x=1&y=é\t";
  fake_.Play(CognitivePreset::Script("emotion-none.txt"));
  EXPECT_TRUE(emotion_->ProcessURL(address));
  ASSERT_EQ(fake_.RequestCount(), 1u);
  const std::string body = folder_.Path("body.json");
  // The body goes to a file so the Python script reads it as a separate JSON parser would, rather
  // than through the component's own code.
  WriteFileAtomic(body, fake_.Request(0).Body, 0600);
  int status = 0;
  // The script prints the url value it parsed and reports its exit code in status; equality means
  // the round trip kept every byte.
  EXPECT_EQ(test::RunPythonScript("mscognitive/read_url.py", body, status), address);
  EXPECT_EQ(status, 0);
}

// No key, no picture or a missing file: false, and nothing is sent.
TEST_F(Cognitive, NothingToSendGivesFalseWithoutARequest) {
  // The missing path lies inside the temp folder but is never written.
  const std::string missing = folder_.Path("missing.jpg");
  // These first seven calls have a valid key, so only the empty or missing picture can make them
  // fail.
  EXPECT_FALSE(vision_->ProcessFile("", ctAnalysis));
  EXPECT_FALSE(vision_->ProcessURL("", ctOCR));
  EXPECT_FALSE(emotion_->ProcessFile(""));
  EXPECT_FALSE(emotion_->ProcessURL(""));
  EXPECT_FALSE(vision_->ProcessFile(missing, ctAnalysis));
  EXPECT_FALSE(vision_->ProcessFile(missing, ctOCR));
  EXPECT_FALSE(emotion_->ProcessFile(missing));
  // With the key cleared, even an existing picture and a well-formed address give false.
  vision_->App()->SetKey("");
  emotion_->App()->SetKey("");
  const std::string picture = Picture();
  EXPECT_FALSE(vision_->ProcessFile(picture, ctAnalysis));
  EXPECT_FALSE(vision_->ProcessURL("https://pics.example/a.jpg", ctOCR));
  EXPECT_FALSE(emotion_->ProcessFile(picture));
  EXPECT_FALSE(emotion_->ProcessURL("https://pics.example/a.jpg"));
  // None of the eleven calls above reached the fake.
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

TEST_F(Cognitive, AnalysisReadsEveryPart) {
  fake_.Play(CognitivePreset::Script("analysis.txt"));
  ASSERT_TRUE(vision_->ProcessFile(Picture(), ctAnalysis));
  // The reference is taken once and used again after the second call, which shows the same
  // analysis object is refilled rather than replaced.
  const VUZComputerVisionAnalysis& a = *vision_->Analysis();
  // Text ends every entry with CRLF, including the last, so two categories give
  // "people_\r\noutdoor_\r\n".
  EXPECT_EQ(a.Categories()->Text(), "people_\r\noutdoor_\r\n");
  EXPECT_EQ(a.CategoryScores, (std::vector<double>{0.8125, 0.25}));
  EXPECT_EQ(a.Descriptions()->Text(), "a man standing\r\n");
  EXPECT_EQ(a.DescriptionScores, (std::vector<double>{0.875}));
  EXPECT_EQ(a.Tags()->Text(), "person\r\ngrass\r\nZürich\r\n");
  EXPECT_EQ(a.TagScores, (std::vector<double>{0.99, 0.5, 0.125}));
  EXPECT_FALSE(a.IsAdultContent);
  EXPECT_TRUE(a.IsRacyContent);
  EXPECT_EQ(a.AdultScore, 0.0125);
  EXPECT_EQ(a.RacyScore, 0.625);
  EXPECT_EQ(a.Width, 1024);
  EXPECT_EQ(a.Height, 768);
  EXPECT_EQ(a.Format, "Jpeg");
  EXPECT_EQ(a.ClipArtType, ccNormal);
  EXPECT_EQ(a.DrawingType, cdLineDrawing);
  // The third face has gender cgUnknown and a box of width 0, so faces with incomplete data are
  // still listed.
  ASSERT_EQ(a.Faces()->Count(), 3);
  const VUZComputerVisionFace* man = a.Faces()->Items(0);
  EXPECT_EQ(man->Age, 34);
  EXPECT_EQ(man->Gender, cgMale);
  EXPECT_EQ(man->Bounds()->Left, 10);
  EXPECT_EQ(man->Bounds()->Top, 20);
  EXPECT_EQ(man->Bounds()->Width, 30);
  EXPECT_EQ(man->Bounds()->Height, 40);
  EXPECT_EQ(a.Faces()->Items(1)->Gender, cgFemale);
  EXPECT_EQ(a.Faces()->Items(1)->Bounds()->Height, 4);
  EXPECT_EQ(a.Faces()->Items(2)->Gender, cgUnknown);
  EXPECT_EQ(a.Faces()->Items(2)->Bounds()->Width, 0);
  EXPECT_EQ(a.Colors()->DominantForeground, "Black");
  EXPECT_EQ(a.Colors()->DominantBackground, "Grey");
  EXPECT_EQ(a.Colors()->AccentColor, "6A4D2F");
  EXPECT_EQ(a.Colors()->DominantColors()->Text(), "Black\r\nGrey\r\n");
  EXPECT_FALSE(a.Colors()->IsBlackAndWhite);

  // A second analysis starts the lists empty; scalars it does not carry stay.
  fake_.Play(CognitivePreset::Script("analysis-tags.txt"));
  // The second reading comes through the address form, which fills the same analysis object as the
  // file form.
  ASSERT_TRUE(vision_->ProcessURL("https://pics.example/cat.jpg", ctAnalysis));
  EXPECT_EQ(a.Tags()->Text(), "cat\r\n");
  EXPECT_EQ(a.TagScores, (std::vector<double>{0.75}));
  EXPECT_EQ(a.Categories()->Count(), 0);
  EXPECT_TRUE(a.CategoryScores.empty());
  EXPECT_EQ(a.Descriptions()->Count(), 0);
  EXPECT_TRUE(a.DescriptionScores.empty());
  EXPECT_EQ(a.Faces()->Count(), 0);
  EXPECT_EQ(a.Colors()->DominantColors()->Count(), 0);
  // The clip-art and line-drawing kinds differ from the first reading, while the racy flag, width
  // and accent colour below keep the first reply's values.
  EXPECT_EQ(a.ClipArtType, ccNonClipArt);
  EXPECT_EQ(a.DrawingType, cdNonLineDrawing);
  EXPECT_TRUE(a.IsRacyContent);
  EXPECT_EQ(a.Width, 1024);
  EXPECT_EQ(a.Colors()->AccentColor, "6A4D2F");
}

TEST_F(Cognitive, OCRReadsBoxesLinesAndLanguage) {
  fake_.Play(CognitivePreset::Script("ocr.txt"));
  ASSERT_TRUE(vision_->ProcessFile(Picture(), ctOCR));
  // As with the analysis, one OCR object is read again after every call below.
  const VUZComputerVisionOCR& ocr = *vision_->OCR();
  EXPECT_EQ(ocr.Language, clGerman);
  ASSERT_EQ(ocr.Regions()->Count(), 2);
  const VUZComputerVisionRegion* first = ocr.Regions()->Items(0);
  // Each bounds field is checked on its own, so two swapped fields, such as Top and Left, would
  // show up.
  EXPECT_EQ(first->Bounds()->Top, 10);
  EXPECT_EQ(first->Bounds()->Left, 20);
  EXPECT_EQ(first->Bounds()->Width, 30);
  EXPECT_EQ(first->Bounds()->Height, 40);
  ASSERT_EQ(first->Lines()->Count(), 2);
  const VUZComputerVisionLine* line = first->Lines()->Items(0);
  EXPECT_EQ(line->Bounds()->Height, 41);
  ASSERT_EQ(line->Words()->Count(), 2);
  EXPECT_EQ(line->Words()->Items(1)->Text, "aus");
  EXPECT_EQ(line->Words()->Items(1)->Bounds()->Left, 23);
  const VUZComputerVisionRegion* second = ocr.Regions()->Items(1);
  // A negative box value is read as it stands.
  EXPECT_EQ(second->Bounds()->Top, -5);
  // A box of three pieces is not read.
  EXPECT_EQ(second->Lines()->Items(0)->Bounds()->Top, 0);
  EXPECT_EQ(second->Lines()->Items(0)->Bounds()->Width, 0);
  // Text collects one entry per line across all regions in order, with the words of a line joined
  // by a space: the first region's "Grüße aus" and "Köln", then "Ende".
  EXPECT_EQ(ocr.Text()->Text(), "Grüße aus\r\nKöln\r\nEnde\r\n");

  // The next reading starts empty; a code outside the table leaves clUnknown.
  fake_.Play(CognitivePreset::Script("ocr-unknown-language.txt"));
  ASSERT_TRUE(vision_->ProcessURL("https://pics.example/sign.png", ctOCR));
  // A successful reply with an unlisted language code still returns true; only Language falls
  // back.
  EXPECT_EQ(ocr.Language, clUnknown);
  EXPECT_EQ(ocr.Regions()->Count(), 0);
  EXPECT_EQ(ocr.Text()->Count(), 0);

  // A box piece that is no integer fails the reading: false, the conversion error in
  // LastErrorText and the results as they were.
  fake_.Play(CognitivePreset::Script("ocr-bad-box.txt"));
  EXPECT_FALSE(vision_->ProcessURL("https://pics.example/sign.png", ctOCR));
  EXPECT_NE(vision_->LastErrorText().find("twenty"), std::string::npos) << vision_->LastErrorText();
  // Regions is already 0 from the reply before, so this shows the failed reading added nothing.
  EXPECT_EQ(ocr.Regions()->Count(), 0);
}

// The lookup is case-sensitive and exact: "EN" and the empty code both give clUnknown.
TEST(CognitiveLanguages, CodesOfTheTable) {
  struct Case {
    const char* code;
    VUZComputerVisionLanguage language;
  } const cases[] = {{"zh-Hans", clChineseSimplified},
                     {"zh-Hant", clChineseTraditional},
                     {"nb", clNorwegian},
                     {"es", clSpansih},
                     {"tr", clTurkish},
                     {"unk", clUnknown},
                     {"EN", clUnknown},
                     {"", clUnknown}};
  for (const Case& c : cases) EXPECT_EQ(ComputerVisionLanguage(c.code), c.language) << c.code;
}

// The error form (and a reply of another kind) gives false with the results emptied.
// A reply refused (the service's error form, an error status), not the result asked for,
// an empty object or holding an element that is no object gives false with the failure in
// LastError; one cut short raises. Every result keeps what the last reply read whole gave
// it.
TEST_F(Cognitive, AFailedReplyGivesFalseAndKeepsTheResults) {
  // The three queued replies are used in order by the three calls below, so Play queues a reply
  // rather than replacing the one before it.
  fake_.Play(CognitivePreset::Script("analysis.txt"));
  fake_.Play(CognitivePreset::Script("ocr.txt"));
  fake_.Play(CognitivePreset::Script("emotion-two-faces.txt"));
  const std::string picture = Picture();
  ASSERT_TRUE(vision_->ProcessFile(picture, ctAnalysis));
  ASSERT_TRUE(vision_->ProcessFile(picture, ctOCR));
  ASSERT_TRUE(emotion_->ProcessFile(picture));
  const VUZComputerVisionAnalysis& a = *vision_->Analysis();
  // The lambda reads the counts afresh each time, so each comparison sees the state after the most
  // recent failures.
  const auto held = [&] {
    return std::vector<int>{a.Tags()->Count(),
                            static_cast<int>(a.TagScores.size()),
                            a.Categories()->Count(),
                            a.Faces()->Count(),
                            a.Colors()->DominantColors()->Count(),
                            vision_->OCR()->Regions()->Count(),
                            vision_->OCR()->Text()->Count(),
                            emotion_->Emotions()->Count()};
  };
  const std::vector<int> before = held();
  // The counts are 3 tags and 3 tag scores, 2 categories, 3 faces, 2 dominant colours, 2 OCR
  // regions, 3 OCR lines and 2 emotion faces.
  ASSERT_EQ(before, (std::vector<int>{3, 3, 2, 3, 2, 2, 3, 2}));

  fake_.Play(CognitivePreset::Script("analysis-error.txt"));
  EXPECT_FALSE(vision_->ProcessFile(picture, ctAnalysis));
  fake_.Play(CognitivePreset::Script("ocr-error.txt"));
  EXPECT_FALSE(vision_->ProcessURL("https://pics.example/a.txt", ctOCR));
  // The OCR error reply's status, 400, is what LastError holds afterwards.
  EXPECT_EQ(vision_->LastError(), 400);
  fake_.Play(CognitivePreset::Script("emotion-error.txt"));
  EXPECT_FALSE(emotion_->ProcessFile(picture));
  EXPECT_NE(emotion_->LastError(), 0);
  EXPECT_EQ(held(), before);

  // A reply cut short raises the transport's error, as every transport failure.
  test::FakeReply cut = test::FakeReply::Json(200, R"({"requestId": "r9", "regions": []})");
  // With CloseAfter set to 10, the fake ends the reply long before this JSON is complete.
  cut.CloseAfter = 10;
  // On binds one reply to a method and path for later requests; the loop below calls it again for
  // each case to swap the reply.
  fake_.On("POST", CognitivePreset::Analyze).Reply(cut);
  fake_.On("POST", CognitivePreset::OCR).Reply(cut);
  fake_.On("POST", CognitivePreset::Detect).Reply(cut);
  // These calls throw rather than return false, so held() is checked only after all three.
  EXPECT_THROW(vision_->ProcessFile(picture, ctAnalysis), Exception);
  EXPECT_THROW(vision_->ProcessFile(picture, ctOCR), Exception);
  EXPECT_THROW(emotion_->ProcessFile(picture), Exception);
  EXPECT_EQ(held(), before);

  // The cases cover a refused status, an empty object, fields of the wrong JSON type, array
  // elements that are not objects, and a top-level array.
  const struct {
    const char* Name;
    test::FakeReply Reply;
  } cases[] = {
      {"Refused", test::FakeReply::Json(500, R"({"error": {"code": "x", "message": "down"}})")},
      {"EmptyObject", test::FakeReply::Json(200, "{}")},
      {"ItemsOfAnotherKind",
       test::FakeReply::Json(200, R"({"requestId": "r9", "tags": {"name": "x"}, "regions": 5})")},
      {"AnElementIsNoObject",
       test::FakeReply::Json(200, R"({"requestId": "r9", "faces": [{}, 5], "regions": [5]})")},
      {"AnArray", test::FakeReply::Json(200, "[]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fake_.On("POST", CognitivePreset::Analyze).Reply(c.Reply);
    fake_.On("POST", CognitivePreset::OCR).Reply(c.Reply);
    EXPECT_FALSE(vision_->ProcessFile(picture, ctAnalysis));
    EXPECT_NE(vision_->LastError(), 0);
    EXPECT_FALSE(vision_->ProcessFile(picture, ctOCR));
    // The emotion service's success reply is itself an array, so that case is not a failure for it
    // and is skipped.
    if (std::string(c.Name) != "AnArray") {  // an array is the emotion's listing
      fake_.On("POST", CognitivePreset::Detect).Reply(c.Reply);
      EXPECT_FALSE(emotion_->ProcessFile(picture));
      EXPECT_NE(emotion_->LastError(), 0);
    }
    // After every kind of failure, all eight counts still match the first three readings.
    EXPECT_EQ(held(), before);
  }
}

TEST_F(Cognitive, EmotionsOfEachFace) {
  fake_.Play(CognitivePreset::Script("emotion-two-faces.txt"));
  ASSERT_TRUE(emotion_->ProcessFile(Picture()));
  // The reference to the face list is used again after each later call, which shows the list is
  // refilled in place.
  const VUZEmotionEmotions& faces = *emotion_->Emotions();
  ASSERT_EQ(faces.Count(), 2);
  const VUZEmotionEmotion* f = faces.Items(0);
  EXPECT_EQ(f->Bounds()->Top, 54);
  EXPECT_EQ(f->Bounds()->Left, 394);
  EXPECT_EQ(f->Bounds()->Width, 78);
  EXPECT_EQ(f->Bounds()->Height, 79);
  EXPECT_EQ(f->AngerScore, 0.25);
  EXPECT_EQ(f->ContemptScore, 0.125);
  EXPECT_EQ(f->DisgustScore, 0.0625);
  EXPECT_EQ(f->FearScore, 0.5);
  EXPECT_EQ(f->HappinessScore, 0.75);
  EXPECT_EQ(f->NeutralScore, 0.875);
  EXPECT_EQ(f->SadnessScore, 0.375);
  EXPECT_EQ(f->SurpriseScore, 0.625);
  EXPECT_EQ(faces.Items(1)->Bounds()->Height, 4);
  EXPECT_EQ(faces.Items(1)->HappinessScore, 1.0);
  // The second face's scores that its reply does not give read as 0.
  EXPECT_EQ(faces.Items(1)->FearScore, 0);

  // A face without attributes still gets its box, and all eight scores read as 0.
  fake_.Play(CognitivePreset::Script("emotion-no-attributes.txt"));
  ASSERT_TRUE(emotion_->ProcessURL("https://pics.example/a.jpg"));
  ASSERT_EQ(faces.Count(), 1);
  f = faces.Items(0);
  EXPECT_EQ(f->Bounds()->Top, 5);
  EXPECT_EQ(f->Bounds()->Height, 8);
  for (double score : {f->AngerScore, f->ContemptScore, f->DisgustScore, f->FearScore,
                       f->HappinessScore, f->NeutralScore, f->SadnessScore, f->SurpriseScore})
    EXPECT_EQ(score, 0);

  fake_.Play(CognitivePreset::Script("emotion-none.txt"));
  // A reply with no faces counts as success and empties the list.
  EXPECT_TRUE(emotion_->ProcessURL("https://pics.example/landscape.jpg"));
  EXPECT_EQ(faces.Count(), 0);
}

// The file form reports a connection that fails in LastError; the address form raises.
TEST_F(Cognitive, TransportFailures) {
  const std::string host = "westus.closed.fake.test";
  // The fake host's port 443 is redirected to a closed loopback port, so the connection is refused
  // without any name lookup.
  SetHttpConnectTo(host, 443, "127.0.0.1", test::ClosedLoopbackPort());
  // With the default region, the suffix makes the host exactly "westus.closed.fake.test", the one
  // redirected above.
  vision_->HostSuffix = "closed.fake.test";
  emotion_->HostSuffix = "closed.fake.test";
  const std::string picture = Picture();
  EXPECT_FALSE(vision_->ProcessFile(picture, ctAnalysis));
  EXPECT_NE(vision_->LastError(), 0);
  EXPECT_FALSE(emotion_->ProcessFile(picture));
  EXPECT_NE(emotion_->LastError(), 0);
  EXPECT_THROW(vision_->ProcessURL("https://pics.example/a.jpg", ctOCR), Exception);
  EXPECT_THROW(emotion_->ProcessURL("https://pics.example/a.jpg"), Exception);
  // The mapping is removed so that later tests resolve this host normally.
  RemoveHttpConnectTo(host, 443);
}

// The result classes do not copy themselves: Assign raises the conversion error.
TEST(CognitiveResults, AssignRaisesTheConversionError) {
  // The components are made only so their result setters can be called.
  auto vision = MakeComponent<TWexMSComputerVision>();
  auto emotion = MakeComponent<TWexMSEmotion>();
  VUZComputerVisionAnalysis analysis;
  VUZComputerVisionOCR ocr;
  VUZComputerVisionBounds bounds;
  VUZComputerVisionColor color;
  VUZEmotionBounds emotionBounds;
  // The emotion face is added to the component's own list, and the vision face to the standalone
  // analysis.
  VUZEmotionEmotion* face = emotion->Emotions()->Add();
  VUZComputerVisionFace* visionFace = analysis.Faces()->Add();
  // The result setters refuse to copy in place, just as Assign does.
  EXPECT_THROW(vision->SetAnalysis(&analysis), EConvertError);
  EXPECT_THROW(vision->SetOCR(&ocr), EConvertError);
  // Even assigning an object to itself raises.
  EXPECT_THROW(vision->Analysis()->Assign(vision->Analysis()), EConvertError);
  EXPECT_THROW(bounds.Assign(&bounds), EConvertError);
  EXPECT_THROW(color.Assign(&color), EConvertError);
  EXPECT_THROW(emotionBounds.Assign(&emotionBounds), EConvertError);
  EXPECT_THROW(face->Assign(face), EConvertError);
  EXPECT_THROW(visionFace->Assign(visionFace), EConvertError);
}

// The string lists copy on assignment; Faces is replaced and owned by the analysis.
TEST(CognitiveResults, ListSettersCopyAndFacesAreReplaced) {
  VUZComputerVisionAnalysis analysis;
  TStringList lines;
  lines.Add("a");
  lines.Add("b");
  analysis.SetTags(&lines);
  analysis.Colors()->SetDominantColors(&lines);
  // Clearing the source after the setters leaves both copies holding "a\r\nb\r\n".
  lines.Clear();
  EXPECT_EQ(analysis.Tags()->Text(), "a\r\nb\r\n");
  EXPECT_EQ(analysis.Colors()->DominantColors()->Text(), "a\r\nb\r\n");
  analysis.Faces()->Add();
  // The new list is made with the analysis as its owner, which Owner() confirms once the list is
  // installed.
  auto faces = std::make_unique<VUZComputerVisionFaces>(&analysis);
  faces->Add()->Age = 7;
  faces->Add();
  VUZComputerVisionFaces* given = faces.get();
  // The list's ownership moves to the analysis, and the face added earlier is dropped, so the
  // count is 2, not 3.
  analysis.SetFaces(std::move(faces));
  EXPECT_EQ(analysis.Faces(), given);
  EXPECT_EQ(analysis.Faces()->Count(), 2);
  EXPECT_EQ(analysis.Faces()->Items(0)->Age, 7);
  EXPECT_EQ(analysis.Faces()->Owner(), &analysis);
  // A null list is ignored: the list installed before stays.
  analysis.SetFaces(nullptr);
  EXPECT_EQ(analysis.Faces(), given);
}

// App is the component's own settings object: Location comes only from another cognitive
// settings object; each component names the service and its documentation site.
TEST(CognitiveSettings, AppAssignDefaultsAndVersion) {
  auto vision = MakeComponent<TWexMSComputerVision>();
  auto emotion = MakeComponent<TWexMSEmotion>();
  for (VUZCognitiveCloudApp* app : {vision->App(), emotion->App()}) {
    EXPECT_EQ(app->ClassName(), "VUZCognitiveCloudApp");
    EXPECT_EQ(app->Location, calWestUS);
    EXPECT_EQ(app->Service, "Microsoft Cognitive Services");
    EXPECT_EQ(app->DevURL.rfind("https://", 0), 0u) << app->DevURL;
  }
  VUZCognitiveCloudApp* app = vision->App();
  emotion->App()->Location = calBrazilSouth;
  emotion->App()->SetKey("k");
  // The App pointer stays the same; the key and location are copied from the other cognitive
  // settings object into it.
  vision->SetApp(emotion->App());
  EXPECT_EQ(vision->App(), app);
  EXPECT_EQ(app->Location, calBrazilSouth);
  EXPECT_EQ(app->Key(), "k");
  TCloudApp plain;
  plain.SetKey("p");
  // A plain settings object supplies only its key, so the location set above stays calBrazilSouth.
  vision->SetApp(&plain);
  EXPECT_EQ(app->Key(), "p");
  EXPECT_EQ(app->Location, calBrazilSouth);
  // App is also reachable as a published property, and reading it that way gives the same object.
  const TPropInfo* prop = GetPropInfo(vision.get(), "App");
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(GetObjectProp(vision.get(), prop), app);

  EXPECT_EQ(vision->Version(), "1.0.2.0");
  EXPECT_EQ(emotion->Version(), "1.0.2.0");
}

}  // namespace
}  // namespace nephora::mscognitive
