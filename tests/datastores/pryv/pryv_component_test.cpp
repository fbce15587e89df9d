// The personal-data component: the access request, the return to the loopback listener and
// to a browser control, the stream tree in a tree view and the palette registration.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastores/pryv/CloudPryv.h"
#include "platform/markup/Json.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/TreeView.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ReturnSignInConformance.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::pryv {
namespace {

using test::FakeReply;
using test::LoopbackGet;
using test::PryvPreset;

// This is the page the fake's access reply names; the tests expect it to be opened or navigated
// to.
constexpr const char* kAccessPage = "https://sw.pryv.me/access/access.html?lang=en&key=K1";

// The fixture extends the shared sign-in test, which provides the component, the listener port,
// the opened pages and the recorded events.
class PryvSignIn : public test::SignInTest<test::WithTokens<TWexPryv>> {
 protected:
  void SetUp() override {
    test::SignInTest<test::WithTokens<TWexPryv>>::SetUp();
    // The quotes in the key check that it is escaped in the access request's JSON body.
    component_->App()->SetKey("app \"key\"");
    // The return address points at the port of this test's loopback listener.
    component_->App()->SetCallBackURL(Callback());
    // Tokens are saved to an INI file in the test's config folder; the listener test later loads
    // them again from there.
    component_->PersistTokens()->Location = plIniFile;
    component_->PersistTokens()->Key = config_ + "/pryv.ini";
    component_->PersistTokens()->Section = "Pryv";
  }
  // Every access request answers the page.
  void ServePage() {
    // Every access request gets the NEED_SIGNIN status and the page URL back, however many
    // sign-ins a test starts.
    fake_.On("POST", "/access").Serve([](const test::RecordedRequest&) {
      return FakeReply::Json(
          201, std::string(R"({"status": "NEED_SIGNIN", "url": ")") + kAccessPage + "\"}");
    });
  }
  std::string Callback() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?pryv"; }
  // The return address of the latest access request.
  std::string ReturnURL() const {
    // Reads the body of the latest recorded request, so a second DoAuth's return address replaces
    // the first one.
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(fake_.Requests().back().Body);
    const auto* object = dynamic_cast<const TJSONObject*>(body.get());
    return object != nullptr && object->GetValue("returnURL")
               ? object->GetValue("returnURL")->Value()
               : std::string();
  }
  std::string State() const { return test::QueryValue(ReturnURL(), "state"); }
  // The listener's target for the return address with Values after it.
  std::string Target(const std::string& Values) const {
    const std::string url = ReturnURL();
    return url.substr(url.find('/', std::string("http://").size())) + Values;
  }

  test::FakeService fake_{PryvPreset::Options()};
};

// The four values that follow the bare "pryv" on a return.
std::string Values(const std::string& User, const std::string& Token) {
  // Values("bob", "tok") gives "&prYvkey=K1&prYvstatus=ACCEPTED&prYvusername=bob&prYvtoken=tok".
  return "&prYvkey=K1&prYvstatus=ACCEPTED&prYvusername=" + User + "&prYvtoken=" + Token;
}

TEST(PryvDefaults, ANewComponentOpensTheSystemBrowser) {
  auto fresh = MakeComponent<TWexPryv>();
  EXPECT_EQ(fresh->ClassName(), "TWexPryv");
  // By default the sign-in page opens in the system browser rather than in a browser control.
  EXPECT_TRUE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->RegistrationHost, "reg.pryv.me");
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->App()->CallBackURL(), "http://127.0.0.1:8888/?pryv");
  // The callback port, 8888, is the one given in the default callback URL.
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
}

// The access request names the return address with a fresh state; DoAuth neither needs the
// key nor clears the stored tokens.
TEST_F(PryvSignIn, TheAccessRequestOpensThePageItAnswers) {
  ServePage();
  component_->SetTokens("kept");
  component_->DoAuth();
  ASSERT_EQ(fake_.RequestCount(), 1u);
  const test::RecordedRequest r = fake_.Requests().back();
  EXPECT_EQ(r.Method + " " + r.Target, "POST /access");
  // The access request goes to the registration host, not to a user's account host.
  EXPECT_EQ(r.Header("Host"), "reg.pryv.me");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  const std::string state = State();
  // The state is 32 characters long and is part of the return address.
  EXPECT_EQ(state.size(), 32u);
  // The body asks for manage permission on every stream (*). Its members are separated by \r, and
  // the key's quotes are escaped.
  EXPECT_EQ(r.Body,
            "{\r\"requestingAppId\": \"app \\\"key\\\"\",\r\"requestedPermissions\": [\r  {\r"
            "    \"streamId\": \"*\",\r    \"level\": \"manage\"\r  }\r],\r"
            "\"languageCode\": \"en\",\r\"returnURL\": \"" +
                Callback() + "&state=" + state + "\"\r}");
  EXPECT_EQ(opened_, std::vector<std::string>{kAccessPage});
  // Once the page is opened, the loopback listener waits for the return.
  EXPECT_TRUE(ListenerActive());
  // Starting a sign-in does not clear the token that is already stored.
  EXPECT_EQ(component_->Access(), "kept");

  component_->App()->SetKey("");
  // An empty key still sends an access request, and the second request carries a new state.
  component_->DoAuth();
  EXPECT_NE(State(), state);
  EXPECT_EQ(opened_.size(), 2u);
}

// Without a page to show nothing opens and no listener starts.
TEST_F(PryvSignIn, AReplyWithoutAPageOpensNothing) {
  const struct Case {
    const char* Name;
    FakeReply Reply;
  } cases[] = {
      {"no url", FakeReply::Json(201, R"({"status": "ERROR"})")},
      {"no JSON", FakeReply::Text(200, "<html>busy</html>", "text/html")},
      {"an error", FakeReply::Json(400, R"({"error": {"id": "x"}, "url": "https://a.b/"})")},
      {"no web page", FakeReply::Json(201, R"({"url": "file:///etc/passwd"})")},
  };
  test::FakeRoute& route = fake_.On("POST", "/access");
  // The replies are queued in order, one for each DoAuth in the loop below.
  for (const Case& c : cases) route.Reply(c.Reply);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    component_->DoAuth();
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(component_->Listener(), nullptr);
  }
  CheckSynchronize(20);
  // None of these replies leads to any outcome event.
  EXPECT_TRUE(events_.empty());
}

// Only the return to the callback path with this sign-in's state and five values besides
// it decides; it decides once, and the listener stops after the outcome.
TEST_F(PryvSignIn, TheListenerTakesTheReturnOfThisSignIn) {
  ServePage();
  component_->SetTokens("old");
  component_->DoAuth();
  const std::string state = State();
  const struct Stray {
    const char* Name;
    std::string Target;
    std::string Answer;
  } strays[] = {
      {"four values", Target("&prYvkey=K1&prYvusername=bob&prYvtoken=tok"), ""},
      {"six values", Target(Values("bob", "tok") + "&more=1"), ""},
      {"no state", "/?pryv" + Values("bob", "tok"), test::kSignInAnswerFailed},
      {"another state", "/?pryv&state=0123" + Values("bob", "tok"), test::kSignInAnswerFailed},
      {"another path", "/x?pryv&state=" + state + Values("bob", "tok"), ""},
  };
  for (const Stray& s : strays) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(LoopbackGet(port_, s.Target), s.Answer);
  }
  CheckSynchronize(50);
  EXPECT_TRUE(events_.empty());
  // None of the strays changed the token or stopped the listener.
  EXPECT_EQ(component_->Access(), "old");
  EXPECT_TRUE(ListenerActive());

  // The token arrives percent-encoded and is stored decoded, so t%2Bk becomes t+k.
  EXPECT_EQ(LoopbackGet(port_, Target(Values("bob", "t%2Bk"))), test::kSignInAnswerOK);
  // Two events are pumped: "token" and then "connected".
  Pump(2);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(component_->Access(), "t+k");
  EXPECT_EQ(component_->UserName(), "bob");
  EXPECT_FALSE(ListenerActive());
  // The listener stopped after the outcome, so a second return finds nothing to connect to.
  EXPECT_EQ(LoopbackGet(port_, Target(Values("eve", "tok2"))), "<no connection>");

  // The tokens went to the store with the user name.
  auto loaded = MakeComponent<test::WithTokens<TWexPryv>>();
  // A fresh component that reads the same INI settings loads the token and the user name written
  // by the sign-in.
  loaded->PersistTokens()->Assign(component_->PersistTokens());
  loaded->LoadTokens();
  EXPECT_EQ(loaded->Access(), "t+k");
  EXPECT_EQ(loaded->UserName(), "bob");
}

// A return without a token, or whose user name is no host label, is denied.
TEST_F(PryvSignIn, ADeniedReturnEmptiesTheToken) {
  ServePage();
  const struct Case {
    const char* Name;
    std::string Values;
  } cases[] = {
      {"empty token", Values("bob", "")},
      {"host in the user name", Values("evil.example.com%2Fx", "tok")},
      {"empty user name", Values("", "tok")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts again with an old token, so the test can see the denial clear it.
    component_->SetTokens("old");
    events_.clear();
    component_->DoAuth();
    EXPECT_EQ(LoopbackGet(port_, Target(c.Values)), test::kSignInAnswerFailed);
    Pump(1);
    EXPECT_EQ(events_, std::vector<std::string>{"denied"});
    // A denial clears both the token and the user name, not just the token.
    EXPECT_EQ(component_->Access(), "");
    EXPECT_EQ(component_->UserName(), "");
    EXPECT_FALSE(ListenerActive());
  }
}

// In a browser control the return is read from the navigations by the listener's rules; no
// listener runs.
TEST_F(PryvSignIn, ABrowserControlReturnsTheSameWay) {
  ServePage();
  test::ScriptedBrowser script;
  auto app_browser = MakeComponent<TWebBrowser>();
  // The first pass uses the application's browser control; the second passes nullptr, so the
  // component shows its own window.
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "AuthBrowser");
    events_.clear();
    component_->SetAuthBrowser(window ? nullptr : app_browser.get());
    component_->ExternalBrowser = false;
    const auto play = [this, &script] {
      const std::string state = State();
      const std::string back = ReturnURL();
      // These navigations must all be ignored: the bare return address, one without a status,
      // another state, another port, and https instead of http.
      for (const std::string& stray :
           {back, back + "&prYvkey=K1&prYvusername=bob&prYvtoken=tok",
            Callback() + "&state=0123" + Values("bob", "tok"),
            "http://127.0.0.1:1/?pryv&state=" + state + Values("bob", "tok"),
            "https://127.0.0.1:" + std::to_string(port_) + "/?pryv&state=" + state +
                Values("bob", "tok")})
        script.FireNavigateComplete(stray);
      EXPECT_TRUE(events_.empty());
      // Only the return to the right address, with this state and all five values, grants access.
      script.FireNavigateComplete(back + Values("carol", "tok3"));
    };
    script.OnNavigate = [&](TWebBrowser&, const std::string& Url) {
      EXPECT_EQ(Url, kAccessPage);
      // With its own window the script is queued to the main thread instead of run here; with the
      // application's browser it runs after DoAuth returns.
      if (window) TThread::Queue(play);
    };
    {
      // The watchdog guards this scope, so a window that never closes cannot hang the test.
      test::ModalWatchdog watchdog;
      component_->DoAuth();
    }
    if (!window) play();
    test::ModalWatchdog watchdog;
    test::DrainMainQueue();
    // The expected outcome events depend on whether the component showed its own window.
    EXPECT_EQ(events_, OutcomeEvents(window, {true}));
    EXPECT_EQ(component_->Access(), "tok3");
    EXPECT_EQ(component_->UserName(), "carol");
    // A sign-in through a browser control starts no loopback listener and opens no system browser.
    EXPECT_EQ(component_->Listener(), nullptr);
    EXPECT_TRUE(opened_.empty());
    script.OnNavigate = nullptr;
  }
  // The application's browser no longer calls into a freed component.
  component_->SetAuthBrowser(app_browser.get());
  component_->DoAuth();
  // DoAuth hooks the navigation event of the application's browser.
  EXPECT_TRUE(app_browser->OnNavigateComplete2.Assigned());
  component_.reset();
  // Destroying the component removes its handler from the browser that outlives it.
  EXPECT_FALSE(app_browser->OnNavigateComplete2.Assigned());
}

TEST(PryvTreeView, StreamsFillTheTreeDepthFirst) {
  auto pryv = MakeComponent<TWexPryv>();
  TPryvStreamItem* first = pryv->Streams()->Add();
  first->Summary = "Diary";
  TPryvStreamItem* sub = first->SubStreams()->Add();
  sub->Summary = "Moods";
  TPryvStreamItem* second = pryv->Streams()->Add();
  second->Summary = "Health";

  auto tree = MakeComponent<TTreeView>();
  // A stale node is selected before filling, so the test can check that the selection and the node
  // are both gone afterwards.
  TTreeNode* stale = tree->Items().AddChild(nullptr, "stale");
  tree->SetSelected(stale);
  pryv->FillTreeView(tree.get());
  // A null tree view is accepted and leaves the filled tree as it was.
  pryv->FillTreeView(nullptr);
  EXPECT_EQ(tree->Selected(), nullptr);
  // The stale node was removed; only the three stream nodes are left.
  ASSERT_EQ(tree->Items().Count(), 3);
  std::vector<std::string> shown;
  for (int i = 0; i < tree->Items().Count(); ++i) {
    const TTreeNode* node = tree->Items().Item(i);
    shown.push_back(std::to_string(node->Level()) + " " + node->Text);
  }
  // A child node follows its parent at one level deeper, before the next top-level stream.
  EXPECT_EQ(shown, (std::vector<std::string>{"0 Diary", "1 Moods", "0 Health"}));
  // Each node's Data points to the stream item it shows.
  EXPECT_EQ(tree->Items().Item(1)->Data, sub);
  EXPECT_EQ(tree->Items().Item(2)->Data, second);
}

}  // namespace
}  // namespace nephora::pryv

namespace nephora::test {

// The sign-in as a return sign-in: the token comes back to the return address that the
// latest access request named.
struct PryvReturnSignIn {
  using Component = pryv::TWexPryv;
  static FakeService::Options Hosts() { return PryvPreset::Options(); }
  static void Configure(Component& C, int Port) {
    C.App()->SetKey("app key");
    C.App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(Port) + "/?pryv");
    // The suite drives the sign-in through a browser control; SetExternalBrowser switches it when
    // a test needs the other mode.
    C.ExternalBrowser = false;
  }
  static void Serve(FakeService& Fake) {
    Fake.On("POST", "/access").Serve([](const RecordedRequest&) {
      return FakeReply::Json(
          201, std::string(R"({"status": "NEED_SIGNIN", "url": ")") + pryv::kAccessPage + "\"}");
    });
  }
  static void ServeStalled(FakeService& Fake) {
    FakeReply stalled =
        FakeReply::Json(201, std::string(R"({"url": ")") + pryv::kAccessPage + "\"}");
    // The access reply stalls, so no page URL ever arrives.
    stalled.StallAfter = 0;
    Fake.On("POST", "/access").Reply(stalled);
  }
  static void Start(Component& C) { C.DoAuth(); }
  static void Record(Component& C, std::function<void(const char*)> Event) {
    RecordSignInEvents(C, Event);
  }
  static std::vector<std::string> GrantedEvents() { return {"token", "connected"}; }
  // No page to show: nothing happens.
  static std::vector<std::string> StalledEvents() { return {}; }
  // The return address of the latest access request.
  static std::string ReturnURL(const FakeService& Fake) {
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(Fake.Requests().back().Body);
    const auto* object = dynamic_cast<const TJSONObject*>(body.get());
    return object != nullptr && object->GetValue("returnURL")
               ? object->GetValue("returnURL")->Value()
               : std::string();
  }
  static std::string Grant(const Component&, const FakeService& Fake) {
    // The return address of the latest access request plus carol's four values, which makes the
    // return that grants access.
    return ReturnURL(Fake) + pryv::Values("carol", "tok3");
  }
  // Another state, another port, scheme or path, and the return with values missing.
  static std::vector<std::string> Foreign(const Component& C, const FakeService& Fake) {
    const std::string back = ReturnURL(Fake);
    const std::string state = QueryValue(back, "state");
    const std::string port = std::to_string(C.App()->CallBackPort);
    // Each address has something wrong: values are missing, the state is wrong, or the port,
    // scheme, path or host is foreign. None of them may decide the sign-in.
    return {back,
            back + "&prYvkey=K1&prYvusername=bob&prYvtoken=tok",
            C.App()->CallBackURL() + "&state=0123" + pryv::Values("bob", "tok"),
            "http://127.0.0.1:1/?pryv&state=" + state + pryv::Values("bob", "tok"),
            "https://127.0.0.1:" + port + "/?pryv&state=" + state + pryv::Values("bob", "tok"),
            "http://127.0.0.1:" + port + "/x?pryv&state=" + state + pryv::Values("bob", "tok"),
            "https://evil.example/?pryv&state=" + state + pryv::Values("bob", "tok")};
  }
  static void SetExternalBrowser(Component& C, bool Value) { C.ExternalBrowser = Value; }
  static std::vector<std::pair<std::string, std::vector<std::string>>> ListenerOutcomes(
      const Component&, const FakeService& Fake) {
    const std::string url = ReturnURL(Fake);
    // Turns the return address into the path and query that the loopback listener receives, as
    // Target does in the fixture.
    const std::string target = url.substr(url.find('/', std::string("http://").size()));
    // A full return grants access, and the same return with an empty token is denied.
    return {{target + pryv::Values("bob", "tok"), {"token", "connected"}},
            {target + pryv::Values("bob", ""), {"denied"}}};
  }
};

// Runs the shared return sign-in conformance suite against the Pryv component, using
// PryvReturnSignIn as its adapter.
NEPHORA_CONFORMANCE(Pryv, ReturnSignInConformance, PryvReturnSignIn);

}  // namespace nephora::test
