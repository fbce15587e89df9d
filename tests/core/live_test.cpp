/*
 * Tests the Live sign-in component against fake services and a scripted browser. The fixture
 * builds the component with its window sign-in configuration and a log. Each test sets tokens,
 * registers replies on a fake service for the profile or logout routes, then checks the sent
 * request target, the result and the logged text. Separate checks cover the consent address and
 * its per-sign-in state, the locale parameter table, and reading a profile from JSON.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/accounts/CloudLiveWin.h"
#include "platform/markup/Json.h"
#include "platform/values/DateUtils.h"
#include "support/AccountBaseTest.h"
#include "support/AccountSignIn.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

using LiveWindowSignIn = LiveWindowSignInTraits<TCloudLiveWin>;

// Runs the shared window sign-in conformance checks against the Live component, configured through
// the LiveWindowSignIn traits.
NEPHORA_CONFORMANCE(Live, WindowSignInConformance, LiveWindowSignIn);

}  // namespace test

namespace {

using live::TLiveProfile;
using test::FakeReply;
using test::FakeService;
using test::LivePreset;

class Live : public test::LoggedComponentTest<TCloudLiveWin, &test::LiveWindowSignIn::Configure> {
 protected:
  // A reference to the fixture's own pointer, so live_.reset() destroys the component while the
  // browser it was handed is still alive.
  std::unique_ptr<test::WithTokens<TCloudLiveWin>>& live_ = component_;
};

// The client id's blank is sent as %20, the scopes are joined with encoded commas (%2C) in the
// order added, and the redirect address is fully percent-encoded.
constexpr const char* kLiveConsent =
    "https://login.live.com/oauth20_authorize.srf?client_id=client%20id&response_type=code"
    "&scope=wl.signin%2Cwl.offline_access%2Cwl.contacts_create"
    "&redirect_uri=https%3A%2F%2Flogin.live.com%2Foauth20_desktop.srf";

TEST_F(Live, DefaultsConsentAddressAndLocaleTable) {
  EXPECT_EQ(live_->Version(), "1.0.3.0");
  EXPECT_EQ(live_->CallBackURL, "https://login.live.com/oauth20_desktop.srf");
  EXPECT_EQ(live_->APIBase, "https://apis.live.net/v5.0/");
  EXPECT_EQ(live_->Profile()->ID, "");

  for (const char* scope : {"wl.signin", "wl.offline_access", "wl.contacts_create"})
    live_->Scopes()->Add(scope);
  live_->Locale = lcGerman;  // the base's own address carries no locale
  EXPECT_EQ(live_->GetAuthURL(), kLiveConsent);

  // Each sign-in sends a fresh state right after the redirect address.
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  live_->SetAuthBrowser(browser.get());
  live_->DoAuth();
  live_->DoAuth();
  // Each DoAuth navigates once. rfind(prefix, 0) == 0 checks that the state parameter follows the
  // consent address directly and is 32 characters long.
  ASSERT_EQ(script.Navigations().size(), 2u);
  for (const std::string& url : script.Navigations()) {
    ASSERT_EQ(url.rfind(std::string(kLiveConsent) + "&state=", 0), 0u) << url;
    EXPECT_EQ(test::QueryValue(url, "state").size(), 32u);
  }
  // Two sign-ins must not reuse a state.
  EXPECT_NE(script.Navigations()[0], script.Navigations()[1]);
  live_.reset();

  auto fresh = MakeComponent<TCloudLiveWin>();
  const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt-pt",
                         "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  // Locale values 0 to 15 map by index to the codes above, and 0 gives no parameter. For example,
  // value 7 gives "&locale=pt-pt".
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    fresh->Locale = static_cast<TCloudLocale>(i);
    EXPECT_EQ(fresh->GetLocaleParam(), i == 0 ? std::string() : std::string("&locale=") + codes[i]);
  }
}

TEST_F(Live, TheTokenTestReadsMeWithTheTokenInTheAddress) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool ok;
  } const cases[] = {
      {"id and name", FakeReply::Json(200, R"({"id":"7","name":"Ann"})"), true},
      {"empty name", FakeReply::Json(200, R"({"id":"7","name":""})"), false},
      {"no id", FakeReply::Json(200, R"({"name":"Ann"})"), false},
      {"error object", FakeReply::Json(401, R"({"error":{"code":"request_token_invalid"}})"),
       false},
      {"not JSON", FakeReply::Text(502, "<html>bad gateway</html>"), false},
  };
  // The token holds +, / and =, which the address must carry as %2B, %2F and %3D.
  live_->SetTokens("Ew+A/b=", "R");
  // Only a 200 reply with an id and a non-empty name passes. A missing id, an empty name, an error
  // object or a non-JSON body each fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake per case makes Request(0) this case's own request.
    FakeService fake(LivePreset::Options());
    fake.On("GET", LivePreset::Me).Reply(c.reply);
    EXPECT_EQ(live_->TestTokens(), c.ok);
    EXPECT_EQ(fake.Request(0).Target, "/v5.0/me?access_token=Ew%2BA%2Fb%3D");
  }
  EXPECT_EQ(live_->SignURL("https://x/y?a=1&"), "https://x/y?a=1&access_token=Ew%2BA%2Fb%3D");
  // The log keeps the path but masks the token, even in its encoded form.
  EXPECT_EQ(Log().find("Ew%2B"), std::string::npos);
  EXPECT_NE(Log().find("/v5.0/me"), std::string::npos);
}

TEST_F(Live, RefreshSendsTheFormAndKeepsTheRefreshToken) {
  // The expected form encodes & in the secret as %26 and / as %2F. The log file name lets the
  // helper check what was logged.
  test::ExpectRefreshKeepsTheRefreshToken(
      *live_, LivePreset::Options(), LivePreset::Token,
      "client_id=client%20id&client_secret=s%26cret&code=4%2Fab%20c&redirect_uri=https%3A%2F%"
      "2Foauth.live.com%2Fdesktop&grant_type=refresh_token&refresh_token=R%2F1",
      live_->LogFileName);
}

TEST_F(Live, LogoutSendsOneGetAndKeepsTheTokens) {
  FakeService fake(LivePreset::Options());
  fake.On("GET", LivePreset::Logout).Reply(FakeReply::Text(200, "<html>bye</html>"));
  live_->SetTokens("A", "R");
  live_->Logout();
  // Logout sends exactly one GET to the logout page and clears neither token.
  EXPECT_EQ(fake.RequestCount(), 1u);
  EXPECT_EQ(fake.Request(0).Target, "/oauth20_logout.srf");
  EXPECT_EQ(live_->Access(), "A");
  EXPECT_EQ(live_->Refresh(), "R");
}

TEST_F(Live, ConnectWithoutTokensGivesAuthBrowserTheSignInHandlers) {
  FakeService fake(LivePreset::Options());
  // Tested, not refreshed (no refresh token), tested again.
  fake.On("GET", LivePreset::Me).Reply(FakeReply::Json(401, R"({"error":{"code":"x"}})")).Repeat();
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  // Placeholder handlers are set first, so the checks below show that Connect replaced them with
  // the component's own.
  browser->OnBeforeNavigate2 = [](TObject*, TObject*, const std::string&, int, const std::string&,
                                  const std::string&, const std::string&, bool&) {};
  browser->OnNavigateComplete2 = [](TObject*, TObject*, const std::string&) {};
  live_->SetAuthBrowser(browser.get());
  // The token test fails and there is no refresh token, so Connect returns false and opens the
  // consent page in the browser.
  EXPECT_FALSE(live_->Connect());
  TCloudLiveWin* component = live_.get();
  EXPECT_TRUE(browser->OnBeforeNavigate2 ==
              TWebBrowserBeforeNavigate2(component, &TCloudLiveWin::BeforeNavigate2));
  EXPECT_TRUE(browser->OnNavigateComplete2 ==
              TWebBrowserNavigateComplete2(component, &TCloudLiveWin::NavigateComplete2));
  ASSERT_EQ(script.Navigations().size(), 1u);
  EXPECT_EQ(script.Navigations()[0].rfind("https://login.live.com/oauth20_authorize.srf?", 0), 0u);
  live_.reset();
}

TEST(LiveProfile, FromJSON) {
  auto value = ParseJSONValue(R"({
    "id": "8c8ce076ca27823f", "name": "Roberto Tamburello", "first_name": "Roberto",
    "last_name": "Tamburello", "link": "https://profile.example/cid-8c8ce076ca27823f/",
    "birth_day": null, "birth_month": 4, "birth_year": 1980, "gender": "Female",
    "emails": {"preferred": "p@example.com", "account": "a@example.com"},
    "locale": "en_US", "updated_time": "2011-12-21T23:40:12+0000"})");
  TLiveProfile p;
  // FromJSON takes a JSON object, hence the cast of the parsed value.
  p.FromJSON(dynamic_cast<TJSONObject*>(value.get()));
  EXPECT_EQ(p.ID, "8c8ce076ca27823f");
  EXPECT_EQ(p.FullName, "Roberto Tamburello");
  EXPECT_EQ(p.FirstName, "Roberto");
  EXPECT_EQ(p.LastName, "Tamburello");
  EXPECT_EQ(p.Link, "https://profile.example/cid-8c8ce076ca27823f/");
  EXPECT_EQ(p.Locale, "en_US");
  // A null birth_day reads as 0.
  EXPECT_EQ(p.BirthDay, 0);
  EXPECT_EQ(p.BirthMonth, 4);
  EXPECT_EQ(p.BirthYear, 1980);
  EXPECT_EQ(p.Gender, live::geNotSpecified);  // only lower case counts
  // The account address is taken, not the preferred one.
  EXPECT_EQ(p.Email, "a@example.com");
  EXPECT_DOUBLE_EQ(p.Updated, EncodeDateTime(2011, 12, 21, 23, 40, 12, 0));

  struct Case {
    const char* json;
    live::TGender gender;
    const char* email;
  } const cases[] = {
      {R"({"gender":"female","emails":{"account":"x@y"}})", live::geFemale, "x@y"},
      {R"({"gender":"male","emails":{"preferred":"p@y"}})", live::geMale, "kept"},
      {R"({"gender":null,"emails":"x@y"})", live::geNotSpecified, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TLiveProfile q;
    // Presetting both fields shows which keys overwrite them. Email stays when emails is not an
    // object or lacks "account", but ID is cleared when absent.
    q.Email = "kept";
    q.ID = "kept";
    auto v = ParseJSONValue(c.json);
    q.FromJSON(dynamic_cast<TJSONObject*>(v.get()));
    EXPECT_EQ(q.Gender, c.gender);
    EXPECT_EQ(q.Email, c.email);
    EXPECT_EQ(q.ID, "");  // absent keys give empty text
  }
}

TEST_F(Live, GetUserInfoFillsTheProfile) {
  FakeService fake(LivePreset::Options());
  fake.On("GET", LivePreset::Me)
      .Reply(FakeReply::Json(200, R"({"id":"7","name":"Ann","birth_year":1980})"));
  // Only an access token is set. "A" needs no encoding, so it appears in the address as it stands.
  live_->SetTokens("A");
  live_->GetUserInfo();
  EXPECT_EQ(live_->Profile()->FullName, "Ann");
  EXPECT_EQ(live_->Profile()->BirthYear, 1980);
  EXPECT_EQ(fake.Request(0).Target, "/v5.0/me?access_token=A");
}

}  // namespace
}  // namespace nephora
