#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastores/cloudkit/CloudCloudKit.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ReturnSignInConformance.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::cloudkit {
namespace {

using test::CloudKitPreset;
using test::FakeReply;
using test::FakeService;
using test::ScriptedBrowser;

using Component = test::WithTokens<TWexCloudKit>;

// The sign-in page the service names.
constexpr const char* kSignInPage = "https://idmsa.example.test/appleauth/auth/signin?ck=1";
// Where the sign-in page goes once the user has signed in.
constexpr const char* kDone = "https://api.apple-cloudkit.com/auth/done";

const std::string kUsersCurrent = std::string(CloudKitPreset::Base) + "users/current";

FakeReply SignInPageReply() {
  return FakeReply::Json(
      421, std::string(R"({"uuid":"u-1","serverErrorCode":"AUTHENTICATION_REQUIRED",)") +
               R"("redirectURL":")" + kSignInPage + R"("})");
}

class CloudKitSignIn : public test::SignInTest<Component> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    component_->App()->SetKey("api token");
    component_->Project = "iCloud.com.example.Notes";
    component_->App()->SetCallBackURL(kDone);
    component_->RecordSaves = true;
    app_browser_ = MakeComponent<TWebBrowser>();
  }
  void TearDown() override {
    component_.reset();
    test::DrainMainQueue();
    app_browser_.reset();
    SignInTest::TearDown();
  }

  // Starts a sign-in in AuthBrowser or in the window and plays Script once the sign-in page
  // is asked for: at once after DoAuth in AuthBrowser, inside the window's modal loop
  // otherwise; then runs the main-thread steps that follow.
  void SignIn(bool InWindow, const std::function<void(ScriptedBrowser&)>& Script) {
    component_->SetAuthBrowser(InWindow ? nullptr : app_browser_.get());
    script_.OnNavigate = [this, InWindow, Script](TWebBrowser&, const std::string&) {
      if (InWindow && Script) TThread::Queue([this, Script] { Script(script_); });
    };
    {
      test::ModalWatchdog watchdog;
      component_->DoAuth();
    }
    if (!InWindow && Script) Script(script_);
    test::ModalWatchdog watchdog;
    test::DrainMainQueue();
  }

  ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_;
};

// The sign-in page is asked for without a session token; the first navigation to the return
// address with a "ckSession" parameter decides, with that parameter's value alone, as it
// stands in the address: a token signs in, an empty one denies. Other navigations leave the
// sign-in waiting (the conformance suite below tries foreign ones), and none is cancelled.
// The window closes before the events.
TEST_F(CloudKitSignIn, TheSessionTokenOfANavigationDecides) {
  struct Case {
    const char* name;
    std::string address;
    const char* token;  // empty: denied
  } const cases[] = {
      {"ending the address", std::string(kDone) + "?ckSession=Tk%2B1/x%3D", "Tk%2B1/x%3D"},
      {"followed by parameters", std::string(kDone) + "?a=1&ckSession=Tk%2B1&lang=en&x=2",
       "Tk%2B1"},
      {"followed by a fragment", std::string(kDone) + "?ckSession=Tk%2B1#top", "Tk%2B1"},
      {"in the fragment", std::string(kDone) + "#ckSession=Tk.2&v=1", "Tk.2"},
      {"empty", std::string(kDone) + "?ckSession=", ""},
      {"empty before a parameter", std::string(kDone) + "?ckSession=&lang=en", ""},
  };
  for (const bool inWindow : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(inWindow ? "window: " : "AuthBrowser: ") + c.name);
      FakeService fake(CloudKitPreset::Options());
      fake.On("GET", kUsersCurrent).Reply(SignInPageReply());
      events_.clear();
      component_->Saved.clear();
      component_->SetTokens("OLD");
      const std::size_t navigations = script_.Navigations().size();
      SignIn(inWindow, [&](ScriptedBrowser& b) {
        for (const std::string& other :
             {std::string(kSignInPage), std::string(kDone) + "?cksession=lower",
              std::string(kDone) + "?ckSessionId=7", std::string("about:blank")}) {
          EXPECT_FALSE(b.FireNavigation(other));
          EXPECT_TRUE(events_.empty()) << other;
        }
        EXPECT_FALSE(b.FireNavigation(c.address));
        b.FireNavigation(std::string(kDone) + "?ckSession=LATER");  // the sign-in has ended
      });
      const bool granted = *c.token != '\0';
      EXPECT_EQ(events_, OutcomeEvents(inWindow, {granted}));
      EXPECT_EQ(component_->Access(), c.token);
      const std::vector<std::string> saved =
          granted ? std::vector<std::string>{"|", std::string(c.token) + "|"}
                  : std::vector<std::string>{"|"};
      EXPECT_EQ(component_->Saved, saved);
      EXPECT_EQ(component_->Browser(), nullptr);  // the window has closed
      ASSERT_EQ(script_.Navigations().size(), navigations + 1);
      EXPECT_EQ(script_.Navigations().back(), kSignInPage);
      ASSERT_EQ(fake.RequestCount(), 1u);
      const auto r = fake.Request(0);
      EXPECT_EQ(r.Method, "GET");
      EXPECT_EQ(r.Target, kUsersCurrent + "?ckAPIToken=api%20token");
    }
  }
}

// Without a sign-in page to show, the sign-in ends as denied at once: nothing is shown.
// Text around the reply's object does not hide the page.
TEST_F(CloudKitSignIn, WithoutASignInPageTheSignInIsDenied) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool shown;
  } const cases[] = {
      {"error without a page", FakeReply::Json(421, R"({"serverErrorCode":"BAD_REQUEST"})"), false},
      {"empty page", FakeReply::Json(200, R"({"redirectURL":""})"), false},
      {"not JSON", FakeReply::Text(503, "<html>busy</html>"), false},
      {"text around the object",
       FakeReply::Text(421, std::string("callback({\"redirectURL\":\"") + kSignInPage + "\"});"),
       true},
  };
  for (const bool inWindow : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(inWindow ? "window: " : "AuthBrowser: ") + c.name);
      FakeService fake(CloudKitPreset::Options());
      fake.On("GET", kUsersCurrent).Reply(c.reply);
      events_.clear();
      const std::size_t navigations = script_.Navigations().size();
      SignIn(inWindow,
             [](ScriptedBrowser& b) { b.FireNavigation(std::string(kDone) + "?ckSession=T"); });
      EXPECT_EQ(script_.Navigations().size(), navigations + (c.shown ? 1 : 0));
      EXPECT_EQ(events_, OutcomeEvents(inWindow && c.shown, {c.shown}));
      EXPECT_EQ(fake.RequestCount(), 1u);
    }
  }
}

// An application may free the component from the outcome event, also from the denial that
// ends DoAuth itself when there is no page to show.
TEST_F(CloudKitSignIn, AComponentFreedFromItsOutcomeEventIsNotTouchedAgain) {
  struct Case {
    const char* name;
    FakeReply reply;
    const char* event;
    bool inWindow;
  } const cases[] = {
      {"no page", FakeReply::Json(421, R"({"serverErrorCode":"X"})"), "denied", false},
      {"token in AuthBrowser", SignInPageReply(), "token", false},
      {"connected in the window", SignInPageReply(), "connected", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(CloudKitPreset::Options());
    fake.On("GET", kUsersCurrent).Reply(c.reply);
    if (!component_) {
      component_ = MakeComponent<Component>();
      component_->App()->SetKey("api token");
      component_->Project = "iCloud.com.example.Notes";
      component_->App()->SetCallBackURL(kDone);
      component_->RecordSaves = true;
    }
    events_.clear();
    FreeFromEvent(c.event);
    SignIn(c.inWindow,
           [](ScriptedBrowser& b) { b.FireNavigation(std::string(kDone) + "?ckSession=T"); });
    EXPECT_EQ(component_, nullptr);
    EXPECT_EQ(events_.back(), c.event);
  }
}

// With AuthBrowser set, DoAuth shows the page there and returns at once; the browser's
// handlers become the component's (the application's are not called) and go when the
// component is freed.
TEST_F(CloudKitSignIn, AuthBrowserHandlersAreReplaced) {
  FakeService fake(CloudKitPreset::Options());
  fake.On("GET", kUsersCurrent).Reply(SignInPageReply());
  int appCalls = 0;
  app_browser_->OnBeforeNavigate2 = [&](TObject*, TObject*, const std::string&, int,
                                        const std::string&, const std::string&, const std::string&,
                                        bool&) { ++appCalls; };
  app_browser_->OnNavigateComplete2 = [&](TObject*, TObject*, const std::string&) { ++appCalls; };
  component_->SetAuthBrowser(app_browser_.get());
  component_->DoAuth();
  EXPECT_EQ(script_.Navigations(), std::vector<std::string>{kSignInPage});
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(component_->Browser(), nullptr);  // no window
  script_.FireNavigation(kSignInPage, app_browser_.get());
  EXPECT_TRUE(events_.empty());
  script_.FireNavigation(std::string(kDone) + "?ckSession=T1", app_browser_.get());
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(appCalls, 0);
  EXPECT_TRUE(app_browser_->OnBeforeNavigate2.Assigned());  // left in place

  component_.reset();
  EXPECT_FALSE(app_browser_->OnBeforeNavigate2.Assigned());
  EXPECT_FALSE(app_browser_->OnNavigateComplete2.Assigned());
  script_.FireNavigation(std::string(kDone) + "?ckSession=T2", app_browser_.get());
}

TEST_F(CloudKitSignIn, AMissingKeyIsRefusedBeforeAnyRequest) {
  FakeService fake(CloudKitPreset::Options());
  component_->App()->SetKey("");
  component_->SetTokens("KEPT");
  component_->SetAuthBrowser(app_browser_.get());
  try {
    component_->DoAuth();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing application key");
  }
  EXPECT_EQ(component_->Access(), "KEPT");
  EXPECT_TRUE(script_.Navigations().empty());
  EXPECT_EQ(fake.RequestCount(), 0u);
}

}  // namespace
}  // namespace nephora::cloudkit

namespace nephora::test {

// The web sign-in as a return sign-in: the session comes back to the return address.
struct CloudKitReturnSignIn {
  using Component = cloudkit::TWexCloudKit;
  static FakeService::Options Hosts() { return CloudKitPreset::Options(); }
  static void Configure(Component& C, int) {
    C.App()->SetKey("api token");
    C.Project = "iCloud.com.example.Notes";
    C.App()->SetCallBackURL(cloudkit::kDone);
  }
  static void Serve(FakeService& Fake) {
    Fake.On("GET", cloudkit::kUsersCurrent).Serve([](const RecordedRequest&) {
      return cloudkit::SignInPageReply();
    });
  }
  static void ServeStalled(FakeService& Fake) {
    FakeReply stalled = cloudkit::SignInPageReply();
    stalled.StallAfter = 0;
    Fake.On("GET", cloudkit::kUsersCurrent).Reply(stalled);
  }
  static void Start(Component& C) { C.DoAuth(); }
  static void Record(Component& C, std::function<void(const char*)> Event) {
    RecordSignInEvents(C, Event);
  }
  static std::vector<std::string> GrantedEvents() { return {"token", "connected"}; }
  // No sign-in page to show: denied at once.
  static std::vector<std::string> StalledEvents() { return {"denied"}; }
  static std::string Grant(const Component& C, const FakeService&) {
    return C.App()->CallBackURL() + "?ckSession=T";
  }
  // Other hosts, schemes, ports and paths; the return address inside another's query; a
  // parameter whose name only ends in the session's, or that holds it in its value.
  static std::vector<std::string> Foreign(const Component& C, const FakeService&) {
    const std::string done = C.App()->CallBackURL();
    return {"https://evil.example/?ckSession=EVIL",
            "https://evil.example/auth/done?ckSession=EVIL",
            "https://evil.example/?next=" + done + "?ckSession=EVIL",
            "http://api.apple-cloudkit.com/auth/done?ckSession=EVIL",
            "https://api.apple-cloudkit.com:8443/auth/done?ckSession=EVIL",
            done + "x?ckSession=EVIL",
            done + "?x_ckSession=EVIL",
            done + "?next=a%26ckSession=EVIL&lang=en"};
  }
};

NEPHORA_CONFORMANCE(CloudKit, ReturnSignInConformance, CloudKitReturnSignIn);

}  // namespace nephora::test
