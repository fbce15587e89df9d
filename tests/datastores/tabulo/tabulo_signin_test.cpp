// The Tabulo sign-in: the conformance suite of loopback sign-ins, the login address with its
// parameters in the fragment, the callback off the loopback host, the token replies the
// service gives, the listener's life after each outcome and the palette registration.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {

struct TabuloSignIn : test::LoopbackSignInTraits<TWexTabulo> {
  static constexpr const char* TokenHost = "api.tabulo.io";
  static constexpr const char* TokenPath = test::TabuloPreset::Token;
  static constexpr bool ExchangeOnListener = true;
  static constexpr bool KeepsRefreshToken = false;
  // No redirect address: the service does not take one in the exchange.
  static std::string ExchangeBody(int /*Port*/) {
    return "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret&grant_type=authorization_"
           "code";
  }
};

namespace {

using test::FakeReply;
using test::FakeService;
using test::LoopbackGet;
using test::QueryValue;
using test::TabuloPreset;

class TabuloSignInTest : public test::SignInTest<test::WithTokens<TWexTabulo>> {
 protected:
  void SetUp() override {
    test::SignInTest<test::WithTokens<TWexTabulo>>::SetUp();
    TabuloSignIn::Configure(*component_, port_);
    component_->ExternalBrowser = true;
  }

  // The login address DoAuth opened for State on the callback port.
  std::string LoginAddress(const std::string& State) const {
    return "https://api.tabulo.io/login.html#?client_id=client%20id&redirect_uri=http%3A%2F%2F127."
           "0.0.1%3A" +
           std::to_string(port_) + "&response_type=code&scope=&state=" + State;
  }
  std::string State(std::size_t Opened) const { return QueryValue(opened_.at(Opened), "state"); }
};

TEST(TabuloSignInDefaults, ANewComponentListensOnTheLoopbackPort8888) {
  auto fresh = MakeComponent<TWexTabulo>();
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
  EXPECT_EQ(fresh->App()->CallBackURL(), "http://127.0.0.1:8888");
  EXPECT_FALSE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->BaseURL, "https://api.tabulo.io");
}

TEST_F(TabuloSignInTest, TheLoginPageTakesItsParametersInTheFragment) {
  component_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  const std::string state = State(0);
  EXPECT_EQ(state.size(), 32u);
  EXPECT_EQ(opened_[0], LoginAddress(state));
  EXPECT_TRUE(ListenerActive());

  // A key with characters of the address's syntax stays one parameter.
  component_->App()->SetKey("k&state=x#y");
  component_->DoAuth();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_NE(State(1), state);
  EXPECT_EQ(opened_[1].substr(0, opened_[1].find("&redirect_uri=")),
            "https://api.tabulo.io/login.html#?client_id=k%26state%3Dx%23y");
}

// Only a callback address whose host is the loopback host gets a listener; with another one
// the login page still opens and the application catches the redirect itself.
TEST_F(TabuloSignInTest, ACallbackOffTheLoopbackHostStartsNoListener) {
  for (const char* callback :
       {"https://app.example.com/tabulo/done", "https://app.example.com/?back=127.0.0.1",
        "https://localhost.example.com/done"}) {
    SCOPED_TRACE(callback);
    component_->App()->SetCallBackURL(callback);
    opened_.clear();
    component_->DoAuth();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_NE(opened_[0].find("&redirect_uri=" + URLEncode(callback) + "&"), std::string::npos);
    EXPECT_FALSE(ListenerActive());
    EXPECT_EQ(LoopbackGet(port_, "/?state=" + State(0) + "&code=c"), "<no connection>");
  }
  // A listener left from a loopback sign-in stops when the next one needs none.
  TabuloSignIn::Configure(*component_, port_);
  component_->DoAuth();
  EXPECT_TRUE(ListenerActive());
  component_->App()->SetCallBackURL("https://app.example.com/tabulo/done");
  component_->DoAuth();
  EXPECT_FALSE(ListenerActive());
  CheckSynchronize(20);
  EXPECT_TRUE(events_.empty());
}

// What the token endpoint answers decides the outcome: an access token signs in (a refresh
// token beside it is not kept: the service has no refresh), an object without one or a
// reply that is no JSON denies, with the failure page for the system browser.
TEST_F(TabuloSignInTest, TheTokenReplyDecidesTheOutcome) {
  struct Case {
    const char* name;
    FakeReply reply;
    const char* access;  // nullptr: denied
  } const cases[] = {
      {"access token", FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"),
       "AT"},
      {"object around text", FakeReply::Text(200, R"(cb({"access_token":"A2"});)"), "A2"},
      {"object without access token", FakeReply::Json(200, R"({"token_type":"bearer"})"),
       nullptr},
      {"empty access token", FakeReply::Json(200, R"({"access_token":""})"), nullptr},
      {"not JSON", FakeReply::Text(200, "<html>sign-in failed</html>", "text/html"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(TabuloPreset::Options());
    fake.On("POST", TabuloPreset::Token).Reply(c.reply);
    events_.clear();
    redirect_ = [](const std::string& s) { return "/?state=" + s + "&code=4%2Fab+c"; };
    component_->DoAuth();
    Pump(c.access ? 2 : 1);
    const std::vector<std::string> expected =
        c.access ? std::vector<std::string>{"token", "connected"} : std::vector<std::string>{"denied"};
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(page_, c.access ? test::kSignInAnswerOK : test::kSignInAnswerFailed);
    EXPECT_EQ(component_->Access(), c.access ? c.access : "");
    EXPECT_EQ(component_->Refresh(), "");
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Request(0).RequestLine, "POST /oauth/token HTTP/1.0");
    EXPECT_EQ(fake.Request(0).Body, TabuloSignIn::ExchangeBody(port_));
    EXPECT_EQ(fake.Request(0).Header("Authorization"), "");
    EXPECT_FALSE(ListenerActive());
  }
}

// The listener serves one sign-in: once the sign-in has ended, granted or denied, its
// redirect cannot be played again, and only a new DoAuth listens again, with a new state.
TEST_F(TabuloSignInTest, TheListenerEndsWithEachSignIn) {
  FakeService fake(TabuloPreset::Options());
  fake.On("POST", TabuloPreset::Token).Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));

  // Denied at the redirect: no exchange, one event, no page without ExternalBrowser.
  component_->ExternalBrowser = false;
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  component_->SetAuthBrowser(browser.get());
  component_->DoAuth();  // returns at once
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string first = QueryValue(script.Navigations()[0], "state");
  EXPECT_EQ(script.Navigations()[0], LoginAddress(first));
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(ListenerActive());
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + first + "&error=access_denied"), "");
  Pump(1);
  EXPECT_EQ(events_, std::vector<std::string>{"denied"});
  EXPECT_FALSE(ListenerActive());
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + first + "&code=c"), "<no connection>");

  // A new sign-in listens again; the old state is refused, the new one signs in.
  component_->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 2u);
  const std::string second = QueryValue(script.Navigations()[1], "state");
  EXPECT_NE(second, first);
  EXPECT_TRUE(ListenerActive());
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + first + "&code=c"), "");
  CheckSynchronize(20);
  EXPECT_EQ(fake.RequestCount(), 0u);
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + second + "&code=c"), "");
  Pump(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"denied", "token", "connected"}));
  EXPECT_EQ(component_->Access(), "AT");
  EXPECT_FALSE(ListenerActive());
  EXPECT_EQ(LoopbackGet(port_, "/?state=" + second + "&code=c"), "<no connection>");
  EXPECT_EQ(fake.RequestCount(), 1u);
  component_->SetAuthBrowser(nullptr);
}

TEST(TabuloRegistration, TheClassesMadeByNameHaveTheirDefaults) {
  const TClass* cls = FindClass("TWexTabulo");
  ASSERT_NE(cls, nullptr);
  std::unique_ptr<TObject> made = cls->Create();
  auto* tabulo = dynamic_cast<TWexTabulo*>(made.get());
  ASSERT_NE(tabulo, nullptr);
  EXPECT_EQ(tabulo->App()->CallBackPort, 8888);
  EXPECT_FALSE(tabulo->ExternalBrowser);
}

}  // namespace
}  // namespace nephora::tabulo

namespace nephora::test {
NEPHORA_CONFORMANCE(Tabulo, SignInConformance, nephora::tabulo::TabuloSignIn);
}  // namespace nephora::test
