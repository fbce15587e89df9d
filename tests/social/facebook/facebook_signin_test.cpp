/*
 * Tests the Facebook sign-in component against a local fake of the Graph service: default settings
 * and the authorization address, error redirects, the token check, logout and ownership of the
 * album list. The FacebookSignIn fixture builds on the shared sign-in test base, whose port_,
 * opened_, redirect_, events_ and page_ members the tests drive and read. SetUp configures the
 * component through FacebookSignInTraits and sends a detailed log to a file under config_, which
 * tests scan to prove the token never reaches it. The same traits feed the shared sign-in
 * conformance suite instantiated at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FacebookGraphFake.h"
#include "core/signin/CloudListener.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "social/facebook/CloudFacebook.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"
#include "support/WithTokens.h"

namespace nephora::facebook {
namespace {

using test::FacebookPreset;
using test::FakeReply;

// Describes the Facebook token exchange to the conformance suite: a GET to the host and path
// below, with ExchangeBody giving the exact query expected for a listener on Port.
struct FacebookSignInTraits : test::LoopbackSignInTraits<TWexFacebook> {
  static constexpr const char* TokenHost = "graph.facebook.com";
  static constexpr const char* TokenPath = "/oauth/access_token";
  static constexpr const char* TokenMethod = "GET";
  static std::string ExchangeBody(int Port) {
    return "client_id=client%20id&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + std::to_string(Port) +
           "&client_secret=s%26cret&code=4%2Fab%20c";
  }
};

// The default scopes, compared as comma text for a fresh component and written unescaped inside
// the authorization address.
constexpr const char* kFacebookScopes =
    "manage_pages,user_friends,user_posts,user_photos,user_hometown,user_location,user_likes,"
    "user_birthday,user_gender,user_link,read_insights";

class FacebookSignIn : public test::SignInTest<test::WithTokens<TWexFacebook>> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    // Configure runs after the base SetUp, so the component receives the port_ the base chose for
    // the loopback listener.
    FacebookSignInTraits::Configure(*component_, port_);
    component_->Logging = true;
    // Detailed logging is switched on so that the token tests below check the most verbose log,
    // not a quiet one.
    component_->LogLevel = llDetail;
    component_->LogFileName = config_ + "/facebook.log";
  }
  // Reads the whole log file into one string so tests can search it for secrets.
  std::string LogText() const {
    std::stringstream log;
    log << std::ifstream(component_->LogFileName).rdbuf();
    return log.str();
  }
};

TEST_F(FacebookSignIn, DefaultsScopesAndTheAuthorizationAddress) {
  // A separate fresh component shows the defaults as they are before Configure touches anything.
  auto fresh = MakeComponent<TWexFacebook>();
  EXPECT_FALSE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->App()->CallBackPort, 80);
  EXPECT_EQ(fresh->App()->CallBackURL(), "");
  EXPECT_EQ(fresh->App()->Service, "Facebook");
  EXPECT_EQ(fresh->Version(), "1.4.0.0");
  EXPECT_EQ(fresh->Scopes()->CommaText(), kFacebookScopes);
  EXPECT_EQ(fresh->APIBase, "https://graph.facebook.com");
  // ExternalBrowser must be a published property that type info can find.
  ASSERT_NE(GetPropInfo(fresh.get(), "ExternalBrowser"), nullptr);

  // Two sign-ins in a row: one listener, restarted, and a fresh state each time.
  component_->ExternalBrowser = true;
  component_->DoAuth();
  TCloudListener* listener = component_->Listener();
  ASSERT_NE(listener, nullptr);
  // A second DoAuth reuses the same listener object and leaves it active instead of creating
  // another one.
  component_->DoAuth();
  EXPECT_EQ(component_->Listener(), listener);
  EXPECT_TRUE(listener->Active());
  ASSERT_EQ(opened_.size(), 2u);
  // Each sign-in draws its own 32-character state, so the two opened addresses must differ in it.
  const std::string state = test::QueryValue(opened_[1], "state");
  EXPECT_EQ(state.size(), 32u);
  EXPECT_NE(test::QueryValue(opened_[0], "state"), state);
  // The exact address, in this order: client_id, redirect_uri with the listener's port,
  // response_type=code, the unescaped scope list, then the state.
  EXPECT_EQ(opened_[1],
            "https://www.facebook.com/dialog/oauth?client_id=client%20id&redirect_uri=http%3A%2F%2F"
            "127.0.0.1%3A" +
                std::to_string(port_) + "&response_type=code&scope=" + kFacebookScopes +
                "&state=" + state);
}

// A redirect with the right state and "error" ends the sign-in as denied, whatever else it
// carries; nothing is exchanged.
TEST_F(FacebookSignIn, AnErrorRedirectIsADenialWhateverElseItCarries) {
  // Every suffix carries error; the last one also carries a code, which must still not be
  // exchanged.
  const char* const suffixes[] = {
      "&error=access_denied",
      "&error=access_denied&error_reason=user_denied&error_description=No",
      "&error=access_denied&code=c",
  };
  FacebookGraphFake graph;
  component_->ExternalBrowser = true;
  for (const char* suffix : suffixes) {
    SCOPED_TRACE(suffix);
    events_.clear();
    // The redirect is built from the live state, so the state always matches and only the suffix
    // varies.
    redirect_ = [suffix](const std::string& s) { return "/?state=" + s + suffix; };
    component_->DoAuth();
    Pump(1);
    EXPECT_EQ(events_, std::vector<std::string>{"denied"});
    EXPECT_EQ(page_, test::kSignInAnswerFailed);
    EXPECT_FALSE(component_->Listener()->Active());
  }
  // The fake is created once before the loop, so zero here covers all three runs: no token request
  // was made.
  EXPECT_EQ(graph.RequestCount(), 0u);
}

// A reply passes only when it is JSON without an error object. An error with status 200, HTML and
// an empty body all fail. The token goes only in the Bearer header, never in the query or the log.
TEST_F(FacebookSignIn, TestTokensSendsTheTokenInTheHeaderOnly) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool expected;
  } const cases[] = {
      {"a profile", FakeReply::Json(200, R"({"id":"1","name":"Ann"})"), true},
      {"an error object",
       FakeReply::Json(400, R"({"error":{"message":"expired","type":"OAuthException"}})"), false},
      {"an error with status 200", FakeReply::Json(200, R"({"error":{}})"), false},
      {"not JSON", FakeReply::Text(200, "<html>"), false},
      {"empty", FakeReply::Text(200, ""), false},
  };
  component_->SetTokens("T0k3n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case keeps RequestCount and Request(0) about that case alone.
    FacebookGraphFake graph;
    graph.On("GET", FacebookPreset::Me, c.reply);
    EXPECT_EQ(component_->TestTokens(), c.expected);
    ASSERT_EQ(graph.RequestCount(), 1u);
    EXPECT_EQ(graph.Request(0).Target, "/me");
    EXPECT_EQ(graph.Request(0).Header("Authorization"), "Bearer T0k3n");
  }
  // The token has been sent five times by now, yet the detailed log must not contain it.
  EXPECT_EQ(LogText().find("T0k3n"), std::string::npos);
}

// Logout asks the logout page with the token in its query, but it keeps both the callback address
// and the stored token.
TEST_F(FacebookSignIn, LogoutLeavesTheCallbackAndTheTokens) {
  FacebookGraphFake graph;
  graph.On("GET", FacebookPreset::Logout, FakeReply::Text(200, "bye"));
  component_->SetTokens("T0k3n");
  const std::string callback = component_->App()->CallBackURL();
  component_->Logout();
  ASSERT_EQ(graph.RequestCount(), 1u);
  // The next address is percent-encoded, and the token is appended after it.
  EXPECT_EQ(graph.Request(0).Target,
            "/logout.php?next=https%3A%2F%2Fwww.facebook.com%2F&access_token=T0k3n");
  EXPECT_EQ(component_->App()->CallBackURL(), callback);
  EXPECT_EQ(component_->Access(), "T0k3n");
  EXPECT_EQ(LogText().find("T0k3n"), std::string::npos);

  // A new sign-in goes through the same callback address.
  component_->ExternalBrowser = true;
  // After logout a new sign-in still redirects to the same loopback port.
  component_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_NE(opened_[0].find("redirect_uri=http%3A%2F%2F127.0.0.1%3A" + std::to_string(port_)),
            std::string::npos);
}

// SetAlbums takes ownership of the new list and frees the old one. A null argument leaves the
// current list in place.
TEST(FacebookComponent, AlbumsTakesTheListOverAndFreesTheOldOne) {
  auto fb = MakeComponent<TWexFacebook>();
  fb->Albums()->Add()->ID = "old";
  auto list = std::make_unique<TFacebookAlbumList>();
  list->Add()->ID = "new";
  TFacebookAlbumList* given = list.get();
  fb->SetAlbums(std::move(list));
  EXPECT_EQ(fb->Albums(), given);
  EXPECT_EQ(fb->Albums()->GetAlbumItem(0)->ID, "new");
  fb->SetAlbums(nullptr);
  // Still the list given before, because nullptr was ignored.
  EXPECT_EQ(fb->Albums(), given);
  // The owned lists start empty and the component frees them (AddressSanitizer checks).
  EXPECT_EQ(fb->FriendList()->Count(), 0);
  EXPECT_EQ(fb->PageList()->Count(), 0);
  EXPECT_EQ(fb->GroupList()->Count(), 0);
  EXPECT_EQ(fb->Profile()->ID, "");
}

}  // namespace
}  // namespace nephora::facebook

namespace nephora::test {
// Runs the shared sign-in conformance tests for Facebook with the traits above.
NEPHORA_CONFORMANCE(Facebook, SignInConformance, facebook::FacebookSignInTraits);
}  // namespace nephora::test
