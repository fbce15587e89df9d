/*
 * Runs the Dropbox component's OAuth sign-in through a loopback listener on the test's own port.
 * The fixture gives it an app key with a space, a secret with an ampersand and that port as
 * callback; tests then call DoAuth and send the redirect back over HTTP. The tests check the
 * authorization address, the locale suffix taken from Language, the path through an embedded
 * browser, and that Logout leaves the tokens. Recorded events such as token and connected are
 * compared in order after Pump(2). The traits struct feeds the shared sign-in conformance suite
 * the token host, the token path and the exact form body expected for the code exchange.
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
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Browser.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "storage/dropbox/CloudDropBox.h"
#include "storage/dropbox/CloudDropBox_p.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"

namespace nephora::dropbox {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;

struct DropBoxSignInTraits : test::LoopbackSignInTraits<TWexDropBox> {
  static constexpr const char* TokenHost = "api.dropboxapi.com";
  static constexpr const char* TokenPath = "/oauth2/token";
  // The byte-exact form the code exchange must carry: the key and secret percent-encoded, the
  // redirect URI with the listener's Port, and a code holding a slash and a space, encoded as %2F
  // and %20.
  static std::string ExchangeBody(int Port) {
    return "client_id=client%20id&client_secret=s%26cret&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
           std::to_string(Port) + "&code=4%2Fab%20c&grant_type=authorization_code";
  }
};

const std::string& kOK = test::kSignInAnswerOK;

class DropBoxSignIn : public test::SignInTest<TWexDropBox> {
 protected:
  // Runs the base SetUp before box_ and port_ are used.
  void SetUp() override {
    test::SignInTest<TWexDropBox>::SetUp();
    box_->App()->SetKey("app key");
    box_->App()->SetSecret("s&cret");
    box_->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port_));
  }
  // A reference to the base's component_, so both names reach the same object.
  std::unique_ptr<TWexDropBox>& box_ = component_;
};

TEST_F(DropBoxSignIn, DefaultsAndAuthorizationAddress) {
  // A fresh component, not the fixture's configured one, so that its defaults can be read.
  auto fresh = MakeComponent<TWexDropBox>();
  EXPECT_FALSE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
  EXPECT_EQ(GetEnumProp(fresh.get(), GetPropInfo(fresh.get(), "Mode")), "dmRoot");
  ASSERT_NE(GetPropInfo(fresh.get(), "ExternalBrowser"), nullptr);
  fresh->App()->SetKey("k");
  // No Language is set, so no locale is appended. The state is empty in this address, whereas
  // DoAuth fills it with 32 characters.
  EXPECT_EQ(fresh->GetAuthURL(),
            "https://www.dropbox.com/oauth2/authorize?client_id=k&response_type=code"
            "&token_access_type=offline&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888&state=");

  fresh->App()->SetKey("");
  // The watchdog guards against a modal wait; DoAuth must throw before any listener is opened.
  test::ModalWatchdog watchdog;
  EXPECT_ANY_THROW(fresh->DoAuth());  // "Missing application key", before any listener
  EXPECT_EQ(fresh->Listener(), nullptr);
}

TEST_F(DropBoxSignIn, LanguageSuffixTable) {
  struct Case {
    TDropBoxLanguage language;
    const char* suffix;
  } const cases[] = {
      {dlDefault, ""},           {dlEnglish, "&locale=en"},    {dlGerman, "&locale=de"},
      {dlFrench, "&locale=fr"},  {dlIndonesian, "&locale="},   {dlChinese, "&locale=zh"},
      {dlItalian, "&locale=it"}, {dlJapanese, "&locale=ja"},   {dlPolish, "&locale=pl"},
      {dlRussian, "&locale=ru"}, {dlPortuguese, "&locale=pt"}, {dlSpanish, "&locale=es"},
      {dlKorean, "&locale=ko"},
  };
  for (const Case& c : cases) {
    // dlIndonesian gives an empty locale value, while dlDefault gives no suffix at all.
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(internal::LanguageSuffix(c.language), c.suffix);
  }
  // The suffix ends the address the browser opens.
  box_->ExternalBrowser = true;
  box_->Language = dlGerman;
  // With ExternalBrowser set, the address goes to the system browser, recorded in opened_.
  box_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].substr(opened_[0].size() - 10), "&locale=de");
  EXPECT_EQ(test::QueryValue(opened_[0], "state").size(), 32u);
}

TEST_F(DropBoxSignIn, AuthBrowserShowsTheConsentPage) {
  struct Case {
    const char* name;
    bool external;
    std::string page;
  } const cases[] = {
      {"AuthBrowser alone", false, ""},
      {"AuthBrowser before ExternalBrowser", true, kOK},
  };
  // One token reply is queued for each case on this host.
  FakeService fake(FakeService::Options{{"api.dropboxapi.com"}, true});
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  // The AuthBrowser takes precedence over ExternalBrowser: in both cases the scripted browser
  // navigates once and no system browser opens.
  box_->SetAuthBrowser(browser.get());
  box_->Language = dlFrench;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->ExternalBrowser = c.external;
    fake.On("POST", "/oauth2/token")
        .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
    events_.clear();
    const std::size_t before = script.Navigations().size();
    {
      test::ModalWatchdog watchdog;
      box_->DoAuth();  // returns at once: nothing modal runs
    }
    ASSERT_EQ(script.Navigations().size(), before + 1);
    const std::string url = script.Navigations().back();
    const std::string state = test::QueryValue(url, "state");
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(url,
              "https://www.dropbox.com/oauth2/authorize?client_id=app%20key&response_type=code"
              "&token_access_type=offline&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                  std::to_string(port_) + "&state=" + state + "&locale=fr");
    EXPECT_TRUE(opened_.empty());            // no system browser
    EXPECT_EQ(script.BrowsersCreated(), 1);  // no window with a browser of its own
    EXPECT_EQ(box_->Browser(), nullptr);
    EXPECT_TRUE(events_.empty());

    // The consent page redirects to the listener.
    page_ = test::LoopbackGet(port_, "/?state=" + state + "&code=c");
    // The answer page to the loopback request is checked per case: empty with the AuthBrowser
    // alone, and the OK page when ExternalBrowser is also set.
    Pump(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));  // no window closed
    EXPECT_EQ(page_, c.page);
  }
  // One token exchange per case.
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST_F(DropBoxSignIn, LogoutKeepsTheTokens) {
  // One fake serves the logout page host, the other the API token host.
  FakeService fake(FakeService::Options{{"www.dropbox.com"}, true});
  fake.On("GET", "/logout").Reply(FakeReply::Text(200, "bye"));
  // Tokens as a finished sign-in leaves them.
  FakeService api(FakeService::Options{{"api.dropboxapi.com"}, true});
  api.On("POST", "/oauth2/token")
      .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
  box_->ExternalBrowser = true;
  // The redirect sent back to the listener carries the state DoAuth generated, plus a code.
  redirect_ = [](const std::string& s) { return "/?state=" + s + "&code=c"; };
  box_->DoAuth();
  Pump(2);
  const std::string before = box_->TokensAsString();
  ASSERT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  // Logout sends one request, to /logout, and the tokens string stays as it was.
  box_->Logout();
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Request(0).Target, "/logout");
  EXPECT_EQ(box_->TokensAsString(), before);
}

}  // namespace
}  // namespace nephora::dropbox

namespace nephora::test {
// Instantiates the shared sign-in conformance tests for DropBox with these traits.
NEPHORA_CONFORMANCE(DropBox, SignInConformance, dropbox::DropBoxSignInTraits);
}  // namespace nephora::test
