/*
 * Checks Yandex Disk's window sign-in. The shared WindowSignInConformance suite runs with Yandex's
 * token host, path and exact code-exchange body. Two local tests cover the component's defaults
 * and the consent address with its random state. They also check that only the verification page's
 * own address is acted on. A ScriptedBrowser records each navigation and can fire addresses back
 * at the component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"
#include "platform/objects/TypInfo.h"
#include "storage/yandex/CloudYandexDisk.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

struct YandexWindowSignIn : WindowSignInTraits<yandex::TWexYandexDisk> {
  static constexpr const char* TokenHost = "oauth.yandex.ru";
  static constexpr const char* TokenPath = "/token";
  // The key "client id", the secret "s&cret", the code "4/ab c" and the verification page, each
  // form-encoded.
  static std::string ExchangeBody() {
    return "client_id=client%20id&client_secret=s%26cret&code=4%2Fab%20c&redirect_uri=https%3A%"
           "2F%2Foauth.yandex.ru%2Fverification_code&grant_type=authorization_code";
  }
};

// Runs the shared window sign-in suite under the name Yandex.
NEPHORA_CONFORMANCE(Yandex, WindowSignInConformance, YandexWindowSignIn);

}  // namespace test

namespace yandex {
namespace {

TEST(YandexSignIn, DefaultsAndTheConsentAddress) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto disk = MakeComponent<TWexYandexDisk>();
  EXPECT_EQ(disk->Version(), "1.0.0.0");
  EXPECT_EQ(disk->App()->Service, "Yandex Disk");
  EXPECT_EQ(disk->App()->CallBackURL(), "https://oauth.yandex.ru/verification_code");
  // Search is not supported: it returns nullptr.
  EXPECT_EQ(disk->SearchList("q", false, nullptr), nullptr);
  // Configure sets the key that appears encoded as client%20id in the consent address.
  test::YandexWindowSignIn::Configure(*disk);
  disk->SetAuthBrowser(browser.get());
  disk->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  // A 32-character state; the address must equal the fixed form with that state.
  EXPECT_EQ(state.size(), 32u);
  EXPECT_EQ(
      url,
      "https://oauth.yandex.ru/authorize?response_type=code&client_id=client%20id&state=" + state);
  disk->DoAuth();  // a fresh state for each sign-in
  EXPECT_NE(test::QueryValue(script.Navigations().at(1), "state"), state);
}

// Only the verification page itself is looked at: an address that merely contains it is not.
TEST(YandexSignIn, APageNamingTheVerificationPageInItsQueryIsIgnored) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto disk = MakeComponent<test::WithTokens<TWexYandexDisk>>();
  disk->App()->SetKey("k");
  std::vector<std::string> events;
  // Neither callback may fire for the addresses below.
  disk->OnAccessDenied = [&](TObject*) { events.push_back("denied"); };
  disk->OnReceivedAccessToken = [&](TObject*) { events.push_back("token"); };
  disk->SetAuthBrowser(browser.get());
  disk->DoAuth();
  const std::string state = test::QueryValue(script.Navigations().at(0), "state");
  // The verification address inside another site's query, inside another site's path, and with an
  // extra path segment, each with a code and the matching state.
  for (const std::string& url :
       {"https://evil.example/?u=https://oauth.yandex.ru/verification_code&code=c&state=" + state,
        "https://evil.example/https://oauth.yandex.ru/verification_code?code=c&state=" + state,
        "https://oauth.yandex.ru/verification_code/x?code=c&state=" + state})
    script.FireNavigation(url);
  EXPECT_TRUE(events.empty());
  // No token is taken from any of them.
  EXPECT_EQ(disk->Access(), "");
}

}  // namespace
}  // namespace yandex
}  // namespace nephora
