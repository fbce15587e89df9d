#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudUpload.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/system/Files.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "social/imgur/CloudImgur.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

struct ImgurWindowSignIn : WindowSignInTraits<imgur::TWexImgur> {
  static constexpr const char* TokenHost = "api.imgur.com";
  static constexpr const char* TokenPath = "/oauth2/token";
  static constexpr bool ForeignStateIgnored = true;
  static constexpr bool ChecksKey = false;
  static constexpr bool ClearsTokens = false;
  static constexpr bool QuietOnUnreadableReply = true;
  static std::string ExchangeBody() {
    return "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret"
           "&grant_type=authorization_code";
  }
};

NEPHORA_CONFORMANCE(Imgur, WindowSignInConformance, ImgurWindowSignIn);

}  // namespace test

namespace imgur {
namespace {

using test::FakeReply;

class ImgurSignIn : public test::SignInTest<test::WithTokens<TWexImgur>> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    test::ImgurWindowSignIn::Configure(*component_);
    component_->RecordSaves = true;
  }
  static std::string SitePage() { return "https://imgur.com/oauth2/authorize?client_id=x"; }

  test::ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> app_browser_ = MakeComponent<TWebBrowser>();
};

// DoAuth returns at once with AuthBrowser, asks for the consent page of the API host with a
// fresh state, keeps the stored tokens, and takes the code whether "state" comes before or
// after it.
TEST_F(ImgurSignIn, TheConsentAddressAndTheCodeWhereverItStands) {
  EXPECT_EQ(component_->App()->CallBackURL(), "http://127.0.0.1");
  component_->SetAuthBrowser(app_browser_.get());
  struct Case {
    const char* name;
    std::string query;  // with "STATE" for the state sent
  } const cases[] = {
      {"state first", "?state=STATE&code=AB%2Fc"},
      {"code first", "?code=AB%2Fc&state=STATE"},
      {"with a path and more", "/?lang=en&code=AB%2Fc&x=1&state=STATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(test::ImgurPreset::Options());
    fake.On("POST", test::ImgurPreset::Token)
        .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
    events_.clear();
    component_->SetTokens("stored", "old");
    component_->DoAuth();
    EXPECT_EQ(component_->Access(), "stored");
    const std::string url = script_.Navigations().back();
    const std::string state = test::QueryValue(url, "state");
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(url,
              "https://api.imgur.com/oauth2/authorize?client_id=client%20id"
              "&response_type=code&state=" +
                  state);
    std::string query = c.query;
    query.replace(query.find("STATE"), 5, state);
    script_.FireNavigation("http://127.0.0.1" + query);
    EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
    EXPECT_EQ(component_->Auth(), "AB/c");
    EXPECT_EQ(component_->Access(), "AT");
    EXPECT_EQ(component_->Refresh(), "RT");
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Request(0).Body,
              "code=AB%2Fc&client_id=client%20id&client_secret=s%26cret"
              "&grant_type=authorization_code");
  }
}

// Every Connect signs in anew: the stored token is never tested or refreshed.
TEST_F(ImgurSignIn, EveryConnectSignsIn) {
  component_->SetAuthBrowser(app_browser_.get());
  component_->SetTokens("stored");
  component_->Connect();
  component_->Connect();
  EXPECT_EQ(script_.Navigations().size(), 2u);
  EXPECT_EQ(component_->Access(), "stored");
}

// Landing on the site's own authorize page starts the sign-in over once per DoAuth, with a
// fresh state (the old one no longer answers); a second landing is left to the user. In the
// window the first window closes and a new one shows the consent page, and DoAuth returns
// once the last window has closed.
TEST_F(ImgurSignIn, TheSiteAuthorizePageRestartsOncePerDoAuth) {
  for (const bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "window" : "AuthBrowser");
    test::FakeService fake(test::ImgurPreset::Options());
    fake.On("POST", test::ImgurPreset::Token)
        .Reply(FakeReply::Json(200, R"({"access_token":"AT"})"));
    component_->SetAuthBrowser(inWindow ? nullptr : app_browser_.get());
    events_.clear();
    const std::size_t before = script_.Navigations().size();
    std::vector<std::string> states;
    int windows = 0;
    // Each consent page answers with the site's page: the first restarts, the second stays.
    auto onConsent = [&](const std::string& Url) {
      states.push_back(test::QueryValue(Url, "state"));
      if (states.size() == 1) {
        script_.FireNavigation(SitePage());
        return;
      }
      script_.FireNavigation(SitePage());
      EXPECT_EQ(events_,
                inWindow ? std::vector<std::string>{"closed"} : std::vector<std::string>{});
      script_.FireNavigation("http://127.0.0.1/?code=c&state=" + states[0]);  // the old state
      EXPECT_EQ(fake.RequestCount(), 0u);
      script_.FireNavigation("http://127.0.0.1/?code=c&state=" + states[1]);
    };
    script_.OnNavigate = [&](TWebBrowser&, const std::string& Url) {
      if (Url.find("api.imgur.com/oauth2/authorize") == std::string::npos) return;
      if (inWindow) {
        ++windows;
        TThread::Queue([&, Url] { onConsent(Url); });
      }
    };
    {
      test::ModalWatchdog watchdog;
      component_->DoAuth();
      if (!inWindow) {
        onConsent(script_.Navigations().back());
        // The restart navigated the same browser again.
        onConsent(script_.Navigations().back());
      }
    }
    test::DrainMainQueue();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NE(states[0], states[1]);
    EXPECT_EQ(script_.Navigations().size() - before, 2u);
    EXPECT_EQ(windows, inWindow ? 2 : 0);
    EXPECT_EQ(events_, inWindow
                           ? (std::vector<std::string>{"closed", "closed", "token", "connected"})
                           : (std::vector<std::string>{"token", "connected"}));
    EXPECT_EQ(fake.RequestCount(), 1u);
    script_.OnNavigate = nullptr;
  }
}

// The site's page reached at another host, or the API host's own consent page, restarts
// nothing.
TEST_F(ImgurSignIn, OnlyTheSitePageRestarts) {
  component_->SetAuthBrowser(app_browser_.get());
  component_->DoAuth();
  const std::size_t shown = script_.Navigations().size();
  for (const std::string& url :
       {std::string("https://imgur.com.evil.example/oauth2/authorize"),
        std::string("http://imgur.com/oauth2/authorize"),
        std::string("https://evil.example/?u=https://imgur.com/oauth2/authorize"),
        script_.Navigations().back()}) {
    SCOPED_TRACE(url);
    script_.FireNavigation(url);
  }
  EXPECT_EQ(script_.Navigations().size(), shown);
  EXPECT_TRUE(events_.empty());
}

class ImgurUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pause_ = UploadPauseHook;
    UploadPauseHook = nullptr;
    imgur_->SetTokens("UT");
  }
  void TearDown() override { UploadPauseHook = saved_pause_; }

  TUploadPauseProc saved_pause_ = nullptr;
  test::TempFolder folder_{"nephora-imgur"};
  std::unique_ptr<test::WithTokens<TWexImgur>> imgur_ =
      MakeComponent<test::WithTokens<TWexImgur>>();
};

// The body as it travels: the file part's header with the file's name (without its folder)
// in UTF-8, a double quote escaped, then the file's bytes; "data" "link" is the result.
TEST_F(ImgurUpload, TheBodyByteForByteAndTheLink) {
  struct Case {
    const char* name;
    std::string file;    // made in the folder
    std::string quoted;  // the filename parameter as sent
  } const cases[] = {
      {"plain", "cat.png", "\"cat.png\""},
      {"letters beyond ASCII", "Bücher é.jpg", "\"Bücher é.jpg\""},
      {"a double quote", "say \"hi\".gif", "\"say \\\"hi\\\".gif\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.Path(c.file);
    WriteFileAtomic(path, std::string("PNG\0\r\nbytes", 12), 0600);
    test::FakeService fake(test::ImgurPreset::Options());
    fake.On("POST", test::ImgurPreset::Upload)
        .Reply(FakeReply::Json(
            200, R"({"data":{"id":"x1","link":"https://i.imgur.com/x1.png"},"success":true})"));
    EXPECT_EQ(imgur_->UploadImage(path), "https://i.imgur.com/x1.png");
    ASSERT_EQ(fake.RequestCount(), 1u);
    const test::RecordedRequest r = fake.Request(0);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Header("Authorization"), "Bearer UT");
    const std::string boundary = test::MultipartBoundary(r);
    EXPECT_TRUE(test::IsRequestBoundary(boundary)) << boundary;
    EXPECT_EQ(r.Body, test::WithBoundary(
                          "--AaB03x\r\nContent-Disposition: form-data; "
                          "name=\"image\"; filename=" +
                              c.quoted + "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                              std::string("PNG\0\r\nbytes", 12) + "\r\n--AaB03x--\r\n",
                          boundary));
  }
}

// An empty name and a missing file send nothing; a refusal, an empty reply and a reply
// whose "data" is no object answer empty text.
TEST_F(ImgurUpload, NothingSentOrNoLinkGivesEmptyText) {
  test::FakeService fake(test::ImgurPreset::Options());
  EXPECT_EQ(imgur_->UploadImage(""), "");
  EXPECT_EQ(imgur_->UploadImage(folder_.Path("missing.png")), "");
  EXPECT_EQ(fake.RequestCount(), 0u);
  const std::string path = folder_.Path("a.png");
  WriteFileAtomic(path, "PNG", 0600);
  for (const FakeReply& reply : {
           FakeReply::Json(400,
                           R"({"data":{"error":"Bad image","request":"/3/image"},"status":400})"),
           FakeReply::Text(200, ""),
           FakeReply::Json(200, R"({"data":"https://i.imgur.com/x1.png"})"),
           FakeReply::Json(200, R"(["https://i.imgur.com/x1.png"])"),
       }) {
    SCOPED_TRACE(reply.Body);
    fake.On("POST", test::ImgurPreset::Upload).Reply(reply);
    EXPECT_EQ(imgur_->UploadImage(path), "");
  }
}

struct ImgurUploadTraits {
  using Component = test::WithTokens<TWexImgur>;
  static test::FakeService::Options Fake() { return test::ImgurPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("UT"); }
  static void ScriptUpload(test::FakeService& Fake) {
    Fake.On("POST", test::ImgurPreset::Upload)
        .Reply(FakeReply::Json(200, R"({"data":{"link":"L"}})"));
  }
  static void Upload(Component& C, const std::string& File, const std::string& /*Caption*/) {
    EXPECT_EQ(C.UploadImage(File), "L");
  }
  static std::string FilePart() { return "image"; }
};

TEST(ImgurComponent, VersionAndSettings) {
  auto imgur = MakeComponent<TWexImgur>();
  EXPECT_EQ(imgur->Version(), "1.0.0.0");
  EXPECT_EQ(imgur->App()->Service, "Imgur");
  EXPECT_EQ(imgur->App()->DevURL, "https://api.imgur.com/");
}

}  // namespace
}  // namespace imgur

namespace test {
NEPHORA_CONFORMANCE(Imgur, MultipartConformance, nephora::imgur::ImgurUploadTraits);
}  // namespace test

}  // namespace nephora
