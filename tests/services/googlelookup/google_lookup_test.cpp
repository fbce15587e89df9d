// The Google lookup providers against loopback fakes: the suggestion service's XML in its
// declared encodings and its failures, place descriptions and coordinates from JSON, the
// encoded request addresses, and the key kept out of the log.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "services/googlelookup/CloudGoogleLookup.h"
#include "support/FakePresets.h"
#include "support/FormatScope.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::test {
namespace {

using googlelookup::TGeoLocation;
using googlelookup::TWexGoogleLocationLookupProvider;
using googlelookup::TWexGoogleLookupProvider;

// Copies the list's strings in index order, so a whole list, with its order and any empty strings,
// can be compared with EXPECT_EQ against a vector.
std::vector<std::string> Lines(const TStringList& List) {
  std::vector<std::string> lines;
  for (int i = 0; i < List.Count(); ++i) lines.push_back(List.Strings(i));
  return lines;
}

// Four CompleteSuggestion children. The UTF-8 case expects three values from them. The childless
// element adds nothing. The element whose only child is not a suggestion adds an empty string. The
// escaped ampersand comes back unescaped.
constexpr const char* kToolbarReply =
    "<?xml version=\"1.0\"?><toplevel>"
    "<CompleteSuggestion><suggestion data=\"caf\xC3\xA9\"/><num_queries int=\"1\"/>"
    "</CompleteSuggestion>"
    "<CompleteSuggestion/>"
    "<CompleteSuggestion><other/></CompleteSuggestion>"
    "<CompleteSuggestion><suggestion data=\"cafe &amp; bar\"/></CompleteSuggestion>"
    "</toplevel>";

TEST(GoogleSuggestions, OneValuePerChildWithChildrenInDocumentOrder) {
  struct Case {
    const char* Name;
    std::string Body;
    const char* ContentType;
    std::vector<std::string> Values;
  } const cases[] = {
      {"UTF-8", kToolbarReply, "text/xml; charset=UTF-8", {"caf\xC3\xA9", "", "cafe & bar"}},
      {"declared ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><toplevel><CompleteSuggestion>"
       "<suggestion data=\"caf\xE9\"/></CompleteSuggestion></toplevel>",
       "text/xml",
       {"caf\xC3\xA9"}},
      {"an empty reply", "", "text/xml", {}},
      {"an empty root", "<toplevel/>", "text/xml", {}},
  };
  // An empty body and an empty root both add nothing and raise nothing, unlike the malformed
  // documents in the next test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh fake, so each lookup sees only its own reply.
    FakeService fake{GoogleLookupPreset::Plain()};
    fake.On("GET", GoogleLookupPreset::Suggest).Reply(FakeReply::Text(200, c.Body, c.ContentType));
    auto provider = MakeComponent<TWexGoogleLookupProvider>();
    TStringList values;
    values.Add("kept");  // the provider adds; the caller clears
    provider->Lookup("caf", &values);
    std::vector<std::string> expected{"kept"};
    // The expected list is "kept" followed by the case's values, so a provider that cleared the
    // list or inserted before it would fail.
    expected.insert(expected.end(), c.Values.begin(), c.Values.end());
    EXPECT_EQ(Lines(values), expected);
  }
}

// The typed text holds query delimiters, a space, a hash, a plus, a slash and non-ASCII bytes. The
// target shows each of them percent-encoded, byte by byte for the UTF-8 pair ('&' as %26, ' ' as
// %20), so all of it stays one q value after output=toolbar.
TEST(GoogleSuggestions, TheTypedTextIsOneEncodedQueryValueOverPlainHTTP) {
  FakeService fake{GoogleLookupPreset::Plain()};
  fake.On("GET", GoogleLookupPreset::Suggest)
      .Reply(FakeReply::Text(200, "<toplevel/>", "text/xml"));
  auto provider = MakeComponent<TWexGoogleLookupProvider>();
  TStringList values;
  provider->Lookup("a&b #c\xC3\xA9+/?", &values);
  const RecordedRequest request = fake.Request(0);
  EXPECT_EQ(request.Method, "GET");
  EXPECT_FALSE(request.Tls);
  EXPECT_EQ(request.Target, "/complete/search?output=toolbar&q=a%26b%20%23c%C3%A9%2B%2F%3F");
  // The Host header names the service's host, though the fake answers the request.
  EXPECT_EQ(request.Header("Host"), "www.google.com");
}

// A 200 with a malformed document, or with one declaring an external entity, must raise
// EXmlParseError. A 503 with a non-XML body must return without raising.
TEST(GoogleSuggestions, ABadDocumentRaisesTheParsersErrorAndAServiceErrorGivesNothing) {
  struct Case {
    const char* Name;
    int Status;
    std::string Body;
    bool Raises;
  } const cases[] = {
      {"malformed", 200, "<toplevel><CompleteSuggestion></toplevel>", true},
      {"an external entity", 200,
       "<?xml version=\"1.0\"?><!DOCTYPE toplevel [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<toplevel><CompleteSuggestion><suggestion data=\"&x;\"/></CompleteSuggestion></toplevel>",
       true},
      {"a service error", 503, "<html>unavailable", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeService fake{GoogleLookupPreset::Plain()};
    fake.On("GET", GoogleLookupPreset::Suggest)
        .Reply(FakeReply::Text(c.Status, c.Body, "text/xml"));
    auto provider = MakeComponent<TWexGoogleLookupProvider>();
    TStringList values;
    if (c.Raises)
      EXPECT_THROW(provider->Lookup("x", &values), EXmlParseError);
    else
      EXPECT_NO_THROW(provider->Lookup("x", &values));
    // This holds for raising and non-raising cases alike: no value reaches the list.
    EXPECT_EQ(values.Count(), 0);
  }
  // The parser's error quotes the declared encoding: a reply that names the key there does
  // not get it into the message.
  FakeService fake{GoogleLookupPreset::Plain()};
  fake.On("GET", GoogleLookupPreset::Suggest)
      .Reply(FakeReply::Text(
          200, "<?xml version=\"1.0\" encoding=\"K3yOfTheApp-2024\"?><toplevel/>", "text/xml"));
  auto provider = MakeComponent<TWexGoogleLookupProvider>();
  provider->App()->SetKey("K3yOfTheApp-2024");
  TStringList values;
  try {
    provider->Lookup("x", &values);
    // This is reached only if Lookup returns normally, which an unsupported declared encoding must
    // not do.
    ADD_FAILURE() << "no error";
  } catch (const EXmlParseError& e) {
    // The search is for the key's prefix, so a partly quoted key also fails the check.
    EXPECT_EQ(e.Message().find("K3yOfTheApp"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("is not supported"), std::string::npos) << e.Message();
  }
}

// Both fakes exist in every test. In the tests below, autocomplete goes to Secure and geocoding to
// Plain.
class GooglePlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Provider = MakeComponent<TWexGoogleLocationLookupProvider>();
    // The ampersand in the key must appear as %26 in the autocomplete target, so the key stays one
    // query value.
    Provider->App()->SetKey("K3y&secret");
  }
  FakeService Secure{GoogleLookupPreset::Secure()};
  FakeService Plain{GoogleLookupPreset::Plain()};
  std::unique_ptr<TWexGoogleLocationLookupProvider> Provider;
};

TEST_F(GooglePlacesTest, PredictionsAreAddedInOrderWithTheirOwnLetters) {
  EXPECT_EQ(Provider->Language, "en");
  // The four queued replies are consumed in order: the first lookup takes the first reply, and the
  // loop below takes the other three.
  Secure.On("GET", GoogleLookupPreset::Places)
      .Reply(FakeReply::Json(200,
                             R"({"predictions": [{"description": "M\u00fcnchen, Deutschland"},)"
                             R"( {"description": "M\u00fcnster"}, {"id": "no description"}],)"
                             R"( "status": "OK"})"))
      .Reply(FakeReply::Json(200, R"({"error_message": "denied", "status": "REQUEST_DENIED"})"))
      .Reply(FakeReply::Json(200, R"({"predictions": "not a list"})"))
      .Reply(FakeReply::Text(200, "no json here"));
  // A space and an ampersand in the language become %20 and %26, so the language cannot add a
  // query parameter of its own.
  Provider->Language = "pt BR&x";
  TStringList values;
  Provider->Lookup("M\xC3\xBCn #1", &values);
  EXPECT_EQ(Lines(values),
            (std::vector<std::string>{"M\xC3\xBCnchen, Deutschland", "M\xC3\xBCnster", ""}));
  const RecordedRequest request = Secure.Request(0);
  EXPECT_TRUE(request.Tls);
  // The parameters come in a fixed order: input, types=geocode, language, sensor=true, and key
  // last.
  EXPECT_EQ(request.Target,
            "/maps/api/place/autocomplete/json?input=M%C3%BCn%20%231&types=geocode"
            "&language=pt%20BR%26x&sensor=true&key=K3y%26secret");

  // An error status, a member of another kind and a reply that is no JSON add nothing.
  for (int i = 0; i < 3; ++i) {
    // Each pass takes the next queued reply: REQUEST_DENIED, predictions as a string, then a body
    // that is no JSON.
    TStringList none;
    EXPECT_NO_THROW(Provider->Lookup("M", &none));
    EXPECT_EQ(none.Count(), 0);
  }
}

// Each lookup, its reply refused, cut short, not the list asked for or an empty object:
// Values keeps what it held and the failure is in LastError (a reply cut short raises the
// transport's error, as every transport failure).
TEST_F(GooglePlacesTest, ALookupThatFailsAddsNothing) {
  // The suggestion provider is used beside the fixture's location provider. Its replies are queued
  // on Plain, the places replies on Secure.
  auto suggestions = MakeComponent<TWexGoogleLookupProvider>();
  FakeReply cutPlaces = FakeReply::Json(200, R"({"predictions": [{"description": "Cut"}]})");
  // With CloseAfter set, the fake ends the connection before the whole body is sent. These cases
  // expect a raise rather than a LastError code.
  cutPlaces.CloseAfter = 10;
  FakeReply cutSuggestions = FakeReply::Text(
      200,
      "<toplevel><CompleteSuggestion><suggestion data=\"cut\"/></CompleteSuggestion></toplevel>",
      "text/xml");
  cutSuggestions.CloseAfter = 10;
  const struct {
    const char* Name;
    bool Places;
    FakeReply Reply;
    int Error;  // 0: raises
  } cases[] = {
      {"PlacesRefused", true, FakeReply::Json(500, R"({"predictions": [{"description": "x"}]})"),
       500},
      {"PlacesCut", true, cutPlaces, 0},
      {"PlacesNotAList", true, FakeReply::Json(200, R"({"predictions": {"description": "x"}})"),
       kInvalidServerResponse},
      {"PlacesEmptyObject", true, FakeReply::Json(200, "{}"), kInvalidServerResponse},
      {"PlacesAnElementIsNoObject", true,
       FakeReply::Json(200, R"({"predictions": [{"description": "x"}, "y"]})"),
       kInvalidServerResponse},
      {"SuggestionsRefused", false,
       FakeReply::Text(500,
                       "<toplevel><CompleteSuggestion><suggestion data=\"x\"/>"
                       "</CompleteSuggestion></toplevel>",
                       "text/xml"),
       500},
      {"SuggestionsCut", false, cutSuggestions, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cast gives both branches of ?: the common type TCloudBase&, so LastError can be read for
    // either provider.
    TCloudBase& provider = c.Places ? static_cast<TCloudBase&>(*Provider) : *suggestions;
    if (c.Places)
      Secure.On("GET", GoogleLookupPreset::Places).Reply(c.Reply);
    else
      Plain.On("GET", GoogleLookupPreset::Suggest).Reply(c.Reply);
    TStringList values;
    values.Add("kept");
    // Wrapping the call lets the same lookup go inside EXPECT_THROW or EXPECT_NO_THROW.
    const auto lookup = [&] {
      if (c.Places)
        Provider->Lookup("M", &values);
      else
        suggestions->Lookup("M", &values);
    };
    if (c.Error == 0) {
      EXPECT_THROW(lookup(), Exception);
    } else {
      EXPECT_NO_THROW(lookup());
      // A 500 leaves the status itself in LastError. A predictions member of the wrong shape
      // leaves kInvalidServerResponse.
      EXPECT_EQ(provider.LastError(), c.Error);
    }
    // Whether the lookup raised or not, only "kept" remains. For example, "x" is not added before
    // the non-object element "y" fails the reply.
    EXPECT_EQ(Lines(values), (std::vector<std::string>{"kept"}));
  }
}

// With detailed logging, no line may contain the key's prefix.
TEST_F(GooglePlacesTest, TheKeyNeverReachesTheLog) {
  test::TempFolder folder;
  Provider->LogFileName = folder.Path("lookup.log");
  Provider->Logging = true;
  Provider->LogLevel = llDetail;
  Secure.On("GET", GoogleLookupPreset::Places)
      .Reply(FakeReply::Json(200, R"({"predictions": []})"));
  TStringList values;
  Provider->Lookup("Rome", &values);
  const std::vector<std::string> log = LogLinesWithoutStamps(folder.Path("lookup.log"));
  ASSERT_FALSE(log.empty());
  bool sawRequest = false;
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("K3y"), std::string::npos) << line;
    sawRequest = sawRequest || line.find("/maps/api/place/autocomplete/json") != std::string::npos;
  }
  // Checking for the request line means an empty or unrelated log cannot pass the key check.
  EXPECT_TRUE(sawRequest);
}

TEST_F(GooglePlacesTest, TheFirstResultsCoordinatesWhateverTheDecimalSeparator) {
  // Comma decimals with dot thousands would misread 48.1371079 if the JSON numbers were parsed
  // through the current format settings.
  TFormatSettings comma = test::CurrentWithDecimal(',');
  comma.ThousandSeparator = '.';
  // The scope is held in an optional so it can end right after the first call, restoring the
  // settings before the assertions.
  std::optional<test::ScopedFormatSettings> scope(std::in_place, comma);
  Plain.On("GET", GoogleLookupPreset::Geocode)
      .Reply(FakeReply::Json(200, R"({"results": [{"geometry": {"location": {"lat": 48.1371079,)"
                                  R"( "lng": -11.5753822}}}, {"geometry": {"location":)"
                                  R"( {"lat": 1, "lng": 2}}}], "status": "OK"})"))
      .Reply(FakeReply::Json(200, R"({"results": [], "status": "ZERO_RESULTS"})"))
      .Reply(FakeReply::Json(200, R"({"results": [{"geometry": {"location": {"lat": 5}}}]})"))
      .Reply(FakeReply::Json(500, R"({"results": [{"geometry": {"location": {"lat": 5}}}]})"));
  // Only the first result is used, so the second result's 1 and 2 never appear.
  const TGeoLocation first = Provider->GetGeoLocation("Marienplatz 1 & 2 #3, M\xC3\xBCnchen");
  scope.reset();
  EXPECT_DOUBLE_EQ(first.Latitude, 48.1371079);
  EXPECT_DOUBLE_EQ(first.Longitude, -11.5753822);
  const RecordedRequest request = Plain.Request(0);
  EXPECT_FALSE(request.Tls);
  EXPECT_EQ(request.Header("Host"), "maps.googleapis.com");
  EXPECT_EQ(request.Target,
            "/maps/api/geocode/json?address=Marienplatz%201%20%26%202%20%233%2C%20M%C3%BCnchen"
            "&sensor=true");
  // The geocode target carries no key parameter, though the fixture set one.
  EXPECT_EQ(request.Target.find("key="), std::string::npos);

  // The ZERO_RESULTS reply gives 0 for both coordinates.
  const TGeoLocation none = Provider->GetGeoLocation("nowhere");
  EXPECT_EQ(none.Latitude, 0);
  EXPECT_EQ(none.Longitude, 0);
  // A location with only lat gives that latitude and 0 for the missing longitude.
  const TGeoLocation half = Provider->GetGeoLocation("half");
  EXPECT_EQ(half.Latitude, 5);
  EXPECT_EQ(half.Longitude, 0);
  // The 500 reply gives zeros and raises nothing.
  const TGeoLocation failed = Provider->GetGeoLocation("failed");
  EXPECT_EQ(failed.Latitude, 0);
}

TEST(GoogleLookupRegistration, TheLocationProviderPublishesLanguage) {
  // The class is made by its registered name, and Language is read through its published property
  // info rather than the member.
  std::unique_ptr<TObject> made = FindClass("TWexGoogleLocationLookupProvider")->Create();
  auto* provider = dynamic_cast<TWexGoogleLocationLookupProvider*>(made.get());
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(GetStrProp(provider, GetPropInfo(provider, "Language")), "en");
}

}  // namespace
}  // namespace nephora::test
