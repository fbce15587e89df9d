/*
 * Checks the OneDrive sign-in in a browser window: the shared conformance suite with the token
 * endpoint, implicit tokens and a form body that carries the client id and secret, then the
 * component's defaults with the exact consent address, and finally that without a callback address
 * no redirect is taken up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"
#include "platform/objects/TypInfo.h"
#include "storage/onedrive/CloudWinLive.h"
#include "support/FakePresets.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

// Traits for the window sign-in conformance: the token endpoint, that tokens may arrive
// implicitly, and the exact exchange body.
struct OneDriveWindowSignIn : AppCallBackWindowSignInTraits<onedrive::TWexOneDrive> {
  static constexpr const char* TokenHost = "login.live.com";
  static constexpr const char* TokenPath = "/oauth20_token.srf";
  static constexpr bool ImplicitTokens = true;
  // The exchange sends client_id and client_secret in the form body, the secret's & encoded as
  // %26.
  static std::string ExchangeBody() {
    return "client_id=client%20id&client_secret=s%26cret&code=4%2Fab%20c&redirect_uri=" +
           kAppCallBackEncoded + "&grant_type=authorization_code";
  }
};

NEPHORA_CONFORMANCE(OneDrive, WindowSignInConformance, OneDriveWindowSignIn);

}  // namespace test

namespace onedrive {
namespace {

TEST(OneDriveSignIn, DefaultsAndTheConsentAddress) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto drive = MakeComponent<TWexOneDrive>();
  EXPECT_EQ(drive->Version(), "1.4.3.0");
  EXPECT_EQ(drive->App()->Service, "Microsoft OneDrive");
  // Configure sets the key and the callback address that the consent address shows encoded.
  test::OneDriveWindowSignIn::Configure(*drive);
  drive->SetAuthBrowser(browser.get());
  drive->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  const std::string state = test::QueryValue(url, "state");
  EXPECT_EQ(state.size(), 32u);
  // The parameters come in the order client_id, response_type, scope, redirect_uri, state, and the
  // 32-character state is read back from the address itself.
  EXPECT_EQ(url,
            "https://login.live.com/oauth20_authorize.srf?client_id=client%20id&response_type="
            "code&scope=wl.signin%2Cwl.basic%2Cwl.offline_access%2Cwl.skydrive%2Cwl.skydrive_"
            "update%2Cwl.offline_access&redirect_uri=https%3A%2F%2Fapp.example%2Fcb&state=" +
                state);
}

// Without a callback address no redirect is recognised: the sign-in never completes.
TEST(OneDriveSignIn, AnEmptyCallBackAddressRecognisesNothing) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto drive = MakeComponent<test::WithTokens<TWexOneDrive>>();
  drive->App()->SetKey("k");
  drive->App()->SetCallBackURL("");
  std::vector<std::string> events;
  drive->OnAccessDenied = [&](TObject*) { events.push_back("denied"); };
  drive->OnReceivedAccessToken = [&](TObject*) { events.push_back("token"); };
  drive->SetAuthBrowser(browser.get());
  drive->DoAuth();
  const std::string state = test::QueryValue(script.Navigations().at(0), "state");
  // Tried are a full callback with a code, a bare query, and a desktop-page fragment with a token;
  // none raises an event or sets a token.
  for (const std::string& url :
       {"https://app.example/cb?code=c&state=" + state, "?code=c&state=" + state,
        "https://login.live.com/oauth20_desktop.srf#access_token=A&state=" + state})
    script.FireNavigation(url);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(drive->Access(), "");
}

}  // namespace
}  // namespace onedrive
}  // namespace nephora
