/*
 * Tests the Outlook account component against a fake service and a scripted browser: the consent
 * address and market parameter, the bearer-token check, the refresh form, logout and profile
 * reading. The shared window sign-in suite runs on it first, and each fixture test gets a
 * component set up by the same Configure hook, with its log readable through Log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/accounts/CloudOutlookWin.h"
#include "platform/markup/Json.h"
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

using OutlookWindowSignIn = OutlookWindowSignInTraits<TCloudOutlookWin>;

// Runs the shared window sign-in checks on TCloudOutlookWin with the Outlook traits.
NEPHORA_CONFORMANCE(Outlook, WindowSignInConformance, OutlookWindowSignIn);

}  // namespace test

namespace {

using outlook::TOutlookProfile;
using test::FakeReply;
using test::FakeService;
using test::OutlookPreset;

class Outlook
    : public test::LoggedComponentTest<TCloudOutlookWin, &test::OutlookWindowSignIn::Configure> {
 protected:
  // A reference to the fixture's component, so resetting outlook_ resets component_ itself.
  std::unique_ptr<test::WithTokens<TCloudOutlookWin>>& outlook_ = component_;
};

// The consent address the configured component should build, with the client id percent-encoded
// and the scopes joined by a blank.
constexpr const char* kOutlookConsent =
    "https://login.microsoftonline.com/common/oauth2/v2.0/authorize?client_id=client%20id"
    "&response_type=code&scope=openid%20https%3A%2F%2Foutlook.office.com%2Fmail.read"
    "&redirect_uri=https%3A%2F%2Flogin.microsoftonline.com%2Fcommon%2Foauth2%2Fnativeclient";

TEST_F(Outlook, DefaultsConsentAddressAndMarketTable) {
  EXPECT_EQ(outlook_->Version(), "1.0.1.0");
  EXPECT_EQ(outlook_->App()->CallBackURL(),
            "https://login.microsoftonline.com/common/oauth2/nativeclient");
  EXPECT_EQ(outlook_->APIBase, "https://outlook.office.com/api/v2.0/");
  EXPECT_EQ(outlook_->Scopes()->Count(), 0);

  outlook_->Scopes()->Add("openid");
  outlook_->Scopes()->Add("https://outlook.office.com/mail.read");
  const std::string tail = "&access_type=offline&approval_prompt=force";
  EXPECT_EQ(outlook_->GetAuthURL(), kOutlookConsent + tail);
  outlook_->Locale = lcPortuguese;
  EXPECT_EQ(outlook_->GetAuthURL(), kOutlookConsent + tail + "&mkt=pt");

  // The state goes right after the redirect address; the pinned ending stays.
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  outlook_->SetAuthBrowser(browser.get());
  // DoAuth navigates the attached browser once; the 32-character state read back from that address
  // must sit between the redirect and the pinned ending.
  outlook_->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  EXPECT_EQ(state.size(), 32u);
  EXPECT_EQ(url, kOutlookConsent + ("&state=" + state) + tail + "&mkt=pt");
  outlook_.reset();

  // A fresh component checks the market table for all sixteen locale values, where value zero adds
  // no parameter.
  auto fresh = MakeComponent<TCloudOutlookWin>();
  const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                         "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    fresh->Locale = static_cast<TCloudLocale>(i);
    EXPECT_EQ(fresh->GetLocaleParam(), i == 0 ? std::string() : std::string("&mkt=") + codes[i]);
  }
}

TEST_F(Outlook, TheTokenTestSendsTheBearerHeader) {
  struct Case {
    const char* name;
    const char* token;
    FakeReply reply;
    bool ok;
  } const cases[] = {
      {"id and address", "T.1",
       FakeReply::Json(200, R"({"Id":"x@y","EmailAddress":"a@b","DisplayName":"Ann"})"), true},
      {"empty address", "T.1", FakeReply::Json(200, R"({"Id":"x@y","EmailAddress":""})"), false},
      {"empty token", "",
       FakeReply::Json(401, R"({"error":{"code":"InvalidAuthenticationToken"}})"), false},
      {"not JSON", "T.1", FakeReply::Text(503, "<html>"), false},
      {"an array", "T.1", FakeReply::Json(200, R"([{"Id":"x","EmailAddress":"a"}])"), false},
  };
  // Every case, even an empty token or a failing reply, must send a GET to /api/v2.0/me with a
  // Bearer header line; only an object with a non-empty EmailAddress counts as valid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(OutlookPreset::Options());
    fake.On("GET", OutlookPreset::Me).Reply(c.reply);
    outlook_->SetTokens(c.token);
    EXPECT_EQ(outlook_->TestTokens(), c.ok);
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Target, "/api/v2.0/me");
    EXPECT_NE(r.RawHead.find("\r\nAuthorization: Bearer " + std::string(c.token) + "\r\n"),
              std::string::npos)
        << r.RawHead;
  }
  EXPECT_EQ(Log().find("T.1"), std::string::npos);
}

TEST_F(Outlook, RefreshSendsTheFormAndKeepsTheRefreshToken) {
  // The expected body encodes blanks as %20 and '&' and '/' inside values as %26 and %2F.
  test::ExpectRefreshKeepsTheRefreshToken(
      *outlook_, OutlookPreset::Options(), OutlookPreset::Token,
      "client_id=client%20id&client_secret=s%26cret&code=4%2Fab%20c&redirect_uri=https%3A%2F%"
      "2Flogin.microsoftonline.com%2Fcommon%2Foauth2%2Fnativeclient&grant_type=refresh_token&"
      "refresh_token=R%2F1",
      outlook_->LogFileName);
}

TEST_F(Outlook, LogoutUsesTheAccountHostAndKeepsTheTokens) {
  FakeService fake(OutlookPreset::Options());
  fake.On("GET", OutlookPreset::Logout).Reply(FakeReply::Text(200, "bye"));
  outlook_->SetTokens("A", "R");
  outlook_->Logout();
  ASSERT_EQ(fake.RequestCount(), 1u);
  // Logout goes to the account host, not the API host, and leaves the access token in place.
  EXPECT_EQ(fake.Request(0).Header("Host"), "login.live.com");
  EXPECT_EQ(outlook_->Access(), "A");
}

TEST_F(Outlook, GetUserInfoFillsTheProfileFromAnObjectOnly) {
  FakeService fake(OutlookPreset::Options());
  fake.On("GET", OutlookPreset::Me)
      .Reply(FakeReply::Json(200,
                             "\xEF\xBB\xBF"
                             R"({"Id":"7","EmailAddress":"a@b","DisplayName":"Zoë"})"))
      .Reply(FakeReply::Text(500, "<html>"));
  outlook_->SetTokens("A");
  outlook_->GetUserInfo();
  const TOutlookProfile& p = *outlook_->Profile();
  EXPECT_EQ(p.ID, "7");
  EXPECT_EQ(p.Email, "a@b");
  EXPECT_EQ(p.DisplayName, "Zoë");
  // The second reply is an HTML error page, which leaves the fields from the first reply in the
  // same profile object.
  outlook_->GetUserInfo();  // not an object: the profile stays
  EXPECT_EQ(p.DisplayName, "Zoë");
}

}  // namespace
}  // namespace nephora
