/*
 * Tests the Google account component against fake services. It checks the defaults of a new
 * component and the authorization address built from them. It runs the token test, refresh,
 * profile and logout calls in one scripted sequence, checked through the requests the fake
 * records, and checks how a profile reads its JSON. The Google fixture takes its component and
 * port from the shared sign-in fixture, and the shared sign-in conformance checks run with the
 * same traits.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/accounts/CloudGoogleWin.h"
#include "platform/markup/Json.h"
#include "platform/net/HttpServer.h"
#include "platform/system/Threads.h"
#include "support/FakeService.h"
#include "support/GoogleSignIn.h"
#include "support/ServiceTest.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;

using GoogleSignIn = test::GoogleSignInTraits<TCloudGoogleWin>;

// Its google_ member is a reference to the base fixture's component_, so both names reach the same
// component.
class Google : public test::SignInTest<test::WithTokens<TCloudGoogleWin>> {
 protected:
  // The base SetUp runs first; Configure then applies the Google settings to that component for
  // port_.
  void SetUp() override {
    test::SignInTest<test::WithTokens<TCloudGoogleWin>>::SetUp();
    GoogleSignIn::Configure(*google_, port_);
  }
  std::unique_ptr<test::WithTokens<TCloudGoogleWin>>& google_ = component_;
};

TEST_F(Google, DefaultsAuthorizationAddressAndLocaleTable) {
  auto fresh = MakeComponent<TCloudGoogleWin>();
  EXPECT_EQ(fresh->Scopes()->Count(), 3);
  EXPECT_EQ(fresh->Scopes()->Strings(2), "https://www.googleapis.com/auth/gmail.send");
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
  EXPECT_EQ(fresh->App()->CallBackURL(), "http://127.0.0.1:8888/");
  EXPECT_TRUE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->Version(), "1.0.2.0");

  // Codes are indexed by the ordinal of TCloudLocale, and index 0 adds no parameter, so i = 8 must
  // give "&hl=el", the same code lcGreek puts at the end of the address below.
  const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                         "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    fresh->Locale = static_cast<TCloudLocale>(i);
    EXPECT_EQ(fresh->GetLocaleParam(), i == 0 ? std::string() : std::string("&hl=") + codes[i]);
  }
  fresh->Locale = lcGreek;
  // Scopes are percent-encoded and joined with '+'. The state and client_id stay empty because a
  // fresh component has no key, and the locale parameter comes last.
  const std::string url = fresh->AuthorizationURL();
  EXPECT_EQ(
      url,
      "https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%"
      "2Fuserinfo.profile+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email+https%3A%2F%"
      "2Fwww.googleapis.com%2Fauth%2Fgmail.send&state=&redirect_uri=http%3A%2F%2F127.0.0.1%"
      "3A8888%2F&response_type=code&client_id=&approval_prompt=force&access_type=offline&hl=el");
}

// Each route answers its replies in order, so each pair of calls sees a success and then a
// failure. Seven requests result: two token tests, two refreshes, two profile reads and the
// logout, since the first RefreshAccess sends nothing.
TEST_F(Google, TokenTestRefreshProfileAndLogout) {
  FakeService fake(FakeService::Options{{"accounts.google.com", "www.googleapis.com"}, true});
  fake.On("GET", "/calendar/v3/users/me/settings")
      .Reply(FakeReply::Json(200, R"({"kind":"calendar#settings"})"))
      .Reply(FakeReply::Json(401, R"({"error":{"code":401}})"));
  fake.On("POST", "/o/oauth2/token")
      .Reply(FakeReply::Json(200, R"({"access_token":"NEW"})"))
      .Reply(FakeReply::Json(400, R"({"error":"invalid_grant"})"));
  fake.On("GET", "/oauth2/v1/userinfo")
      .Reply(FakeReply::Json(
          200, R"({"id":"7","name":"A B","gender":"female","verified_email":true,"email":"a@b"})"))
      .Reply(FakeReply::Json(200, R"({"error":{"code":401}})"));
  fake.On("GET", "/logout").Reply(FakeReply::Text(200, "bye"));

  EXPECT_FALSE(google_->RefreshAccess());  // no refresh token: nothing sent
  EXPECT_TRUE(google_->TestTokens());
  EXPECT_FALSE(google_->TestTokens());

  google_->SetTokens("", "R/1");  // a refresh token, as a sign-in leaves it
  EXPECT_TRUE(google_->RefreshAccess());
  EXPECT_FALSE(google_->RefreshAccess());

  google_->GetUserInfo();
  EXPECT_EQ(google_->Profile()->ID, "7");
  EXPECT_EQ(google_->Profile()->Gender, ggFemale);
  EXPECT_TRUE(google_->Profile()->Verified);
  google_->GetUserInfo();  // an error reply leaves the profile alone
  EXPECT_EQ(google_->Profile()->FullName, "A B");
  google_->Logout();

  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 7u);
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer");  // an empty token
  // The refresh form percent-encodes every value, a blank as %20 and & as %26, so the secret's &
  // cannot split the form.
  EXPECT_EQ(
      requests[2].Body,
      "client_id=client%20id&client_secret=s%26cret&refresh_token=R%2F1&grant_type=refresh_token");
  // The failed second refresh left the access token from the first, so the profile request still
  // carries NEW.
  EXPECT_EQ(requests[4].Header("Authorization"), "Bearer NEW");
  EXPECT_EQ(requests[4].Target, "/oauth2/v1/userinfo");
  EXPECT_EQ(requests[6].Target, "/logout");
}

// A missing verified_email leaves Verified as it was, while a value that is not a JSON boolean
// sets it false. A gender other than female or male, or no gender, gives ggNone.
TEST(GoogleProfile, FromJSON) {
  struct Case {
    const char* name;
    const char* json;
    bool verifiedBefore, verified;
    TGoogleGender gender;
  } const cases[] = {
      {"female verified", R"({"gender":"female","verified_email":true})", false, true, ggFemale},
      {"other gender", R"({"gender":"other","verified_email":false})", true, false, ggNone},
      {"verified absent", R"({"gender":"male"})", true, true, ggMale},
      {"verified as text", R"({"verified_email":"true"})", true, false, ggNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGoogleProfile p;
    p.Verified = c.verifiedBefore;
    auto v = ParseJSONValue(c.json);
    p.FromJSON(dynamic_cast<TJSONObject*>(v.get()));
    EXPECT_EQ(p.Verified, c.verified);
    EXPECT_EQ(p.Gender, c.gender);
  }
}

}  // namespace
}  // namespace nephora

namespace nephora::test {
NEPHORA_CONFORMANCE(Google, SignInConformance, GoogleSignIn);
}  // namespace nephora::test
