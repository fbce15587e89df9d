// The Trello sign-in: the kit's OAuth 1.0a conformance suite (with a state in the callback
// address, the answer page for every browser, other requests closing the window), and what
// is Trello's own: the authorization address, odd callback and scope values, Connect through
// the window, the tokens kept while a sign-in runs, the registration and the defaults.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pim/DeclaredDefaults.h"
#include "pim/trello/CloudTrello.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Forms.h"
#include "support/FakePresets.h"
#include "support/OAuth1SignInConformance.h"

namespace nephora::test {

struct TrelloOAuth1SignIn {
  using Component = trello::TWexTrello;
  static FakeService::Options Hosts() { return TrelloPreset::Options(); }
  static constexpr const char* RequestTokenPath = TrelloPreset::RequestToken;
  static constexpr const char* AccessTokenPath = TrelloPreset::AccessToken;
  static void Configure(Component& C, int Port) {
    C.App()->SetKey(kOAuth1AppKey);
    C.App()->SetSecret(kOAuth1AppSecret);
    C.App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(Port));
  }
  static void SetExternalBrowser(Component& C, bool Value) { C.ExternalBrowser = Value; }
  static constexpr bool ChecksKey = false;
  static constexpr bool CallbackState = true;
  static constexpr bool DenyWithoutRequestToken = true;
  static constexpr bool AnswerEveryBrowser = true;
  static constexpr bool SilentWithoutAccessToken = true;
  static std::string Refusal(const std::string&) { return "/?error=access_denied"; }
};

NEPHORA_CONFORMANCE(Trello, OAuth1SignInConformance, TrelloOAuth1SignIn);

namespace {

using TrelloSignIn = OAuth1SignInConformance<TrelloOAuth1SignIn>;

TEST_F(TrelloSignIn, TheAuthorizationAddressCarriesTheTokenAndTheScopes) {
  FakeService fake(TrelloPreset::Options());
  fake.On("GET", TrelloPreset::RequestToken)
      .Reply(OAuth1FormReply(200, "oauth_token=R%2BT&oauth_token_secret=RSec"));
  Component()->Scopes()->Add("");
  Component()->Scopes()->Add("a~b+c d \xC3\xA9");
  SignIn(osSystemBrowser, nullptr);
  const std::string expected =
      "https://trello.com/1/OAuthAuthorizeToken?oauth_token=R%2BT"
      "&scope=read,write,account,a%7Eb%2Bc%20d%20%C3%A9";
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], expected);
  EXPECT_EQ(Component()->AuthorizeURL(), expected);
}

// A callback address with "~", "+", blanks and UTF-8 in its query goes out signed with the
// state added; the service's redirect to it, with the state, signs in.
TEST_F(TrelloSignIn, AnOddCallbackAddressIsSignedAndCarriesTheState) {
  const std::string callback =
      "http://127.0.0.1:" + std::to_string(port_) + "/cb?app=a~b+c d \xC3\xA9";
  Component()->App()->SetCallBackURL(callback);
  FakeService fake(TrelloPreset::Options());
  ScriptRequestToken(fake);
  ScriptAccessToken(fake, OAuth1FormReply(200, "oauth_token_secret=S%2B1&oauth_token=A%201"));
  std::string state;
  SignIn(osSystemBrowser, [&state, this](const std::string& t) {
    state = QueryValue(Component()->RequestParams()->Values("oauth_callback"), "state");
    return "/cb?app=x&state=" + state + "&oauth_token=" + t + "&oauth_verifier=v%201";
  });
  Pump(2);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(page_, kSignInAnswerOK);
  EXPECT_EQ(Component()->Access(), "A 1") << "read by name, decoded";
  EXPECT_EQ(Component()->AccessSecret(), "S+1");
  EXPECT_EQ(state.size(), 32u);

  const auto verdicts =
      OAuthLibVerify(fake.Requests(), {{kOAuth1AppSecret, ""}, {kOAuth1AppSecret, "RSec"}});
  ASSERT_EQ(verdicts.size(), 2u) << "python3-oauthlib did not answer";
  EXPECT_TRUE(verdicts[0].Ok) << verdicts[0].Base;
  EXPECT_EQ(verdicts[0].Param("oauth_callback"), callback + "&state=" + state);
  EXPECT_TRUE(verdicts[1].Ok) << verdicts[1].Base;
  EXPECT_EQ(verdicts[1].Param("oauth_token"), "RT");
  EXPECT_EQ(verdicts[1].Param("oauth_verifier"), "v 1");
  EXPECT_EQ(verdicts[1].OAuth.count("oauth_callback"), 0u);
}

// The stored tokens stay while a sign-in runs; a refusal leaves them too.
TEST_F(TrelloSignIn, StoredTokensStayUntilANewAccessTokenReplacesThem) {
  Component()->SetTokens("kept");
  Component()->SetAccessSecret("kept too");
  FakeService fake(TrelloPreset::Options());
  ScriptRequestToken(fake);
  SignIn(osSystemBrowser, nullptr);
  EXPECT_TRUE(ListenerActive());
  EXPECT_EQ(Component()->Access(), "kept");
  EXPECT_EQ(Component()->AccessSecret(), "kept too");
  EXPECT_EQ(LoopbackGet(port_, WithState("/?error=access_denied")), kSignInAnswerFailed);
  Pump(1);
  EXPECT_EQ(events_, std::vector<std::string>{"denied"});
  EXPECT_EQ(Component()->Access(), "kept");
  EXPECT_FALSE(ListenerActive());
}

// In the window, requests that decide nothing (an icon, another token, an error without the
// state) get the failure page and leave the window open; the real callback then signs in,
// and the browser's icon request after it finds the sign-in decided.
TEST_F(TrelloSignIn, OtherRequestsLeaveTheWindowOpen) {
  FakeService fake(TrelloPreset::Options());
  ScriptRequestToken(fake);
  ScriptAccessToken(fake, Granted());
  std::vector<std::string> pages;
  on_page_ = [this, &pages] {
    TThread::Queue([this, &pages] {
      for (const std::string& stray :
           {std::string("/favicon.ico"), WithState("/?oauth_token=RX&oauth_verifier=v"),
            std::string("/?error=x"), WithState("/?oauth_token=RT")}) {
        pages.push_back(LoopbackGet(port_, stray));
        CheckSynchronize(20);
        EXPECT_NE(Screen->ActiveModalForm(), nullptr) << stray;
      }
      EXPECT_TRUE(events_.empty());
      pages.push_back(LoopbackGet(port_, WithState("/?oauth_token=RT&oauth_verifier=v")));
      LoopbackGet(port_, "/favicon.ico");  // the browser's icon, once the sign-in is decided
    });
  };
  SignIn(osWindow, nullptr);
  on_page_ = nullptr;
  ExpectEvents({"closed", "token", "connected"});
  EXPECT_EQ(pages, (std::vector<std::string>{"", kSignInAnswerFailed, kSignInAnswerFailed,
                                             kSignInAnswerFailed, kSignInAnswerOK}));
  EXPECT_FALSE(ListenerActive());
  EXPECT_EQ(fake.RequestCount(), 2u);
}

// With neither ExternalBrowser nor AuthBrowser, Connect returns once the window has closed;
// the outcome events follow in a step of their own.
TEST_F(TrelloSignIn, ConnectThroughTheWindowReturnsAfterItClosed) {
  FakeService fake(TrelloPreset::Options());
  // The token test, before and after the (absent) refresh, with whatever token was stored.
  fake.OnPrefix("GET", "/1/tokens/").Reply(FakeReply::Text(401, "invalid token")).Repeat();
  ScriptRequestToken(fake);
  ScriptAccessToken(fake, Granted());
  Component()->ExternalBrowser = false;
  script_.OnNavigate = [this](TWebBrowser&, const std::string& Url) {
    RedirectLater(WithState("/?oauth_token=" + QueryValue(Url, "oauth_token") +
                            "&oauth_verifier=v"));
  };
  {
    ModalWatchdog watchdog;
    Component()->Connect();
  }
  JoinBrowser();
  EXPECT_EQ(page_, kSignInAnswerOK);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.front(), "closed");
  PumpEvents(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"closed", "token", "connected"}));
  EXPECT_EQ(Component()->Access(), "AT");
}

TEST(TrelloRegistration, TheClassMadeByNameAsksForItsScopes) {
  std::unique_ptr<TObject> made = FindClass("TWexTrello")->Create();
  auto* trello = dynamic_cast<trello::TWexTrello*>(made.get());
  ASSERT_NE(trello, nullptr);
  EXPECT_EQ(trello->Scopes()->CommaText(), "read,write,account");
}

TEST(TrelloComponent, SignInDefaults) {
  const auto trello = MakeComponent<trello::TWexTrello>();
  EXPECT_TRUE(trello->ExternalBrowser);
  EXPECT_EQ(trello->Listener(), nullptr);
  EXPECT_EQ(trello->App()->CallBackPort, 80);
  EXPECT_EQ(trello->Version(), "1.0.1.1");
  EXPECT_EQ(trello->ClassName(), "TWexTrello");
  ExpectDeclaredDefaultsHeld(*trello);
}

}  // namespace
}  // namespace nephora::test
