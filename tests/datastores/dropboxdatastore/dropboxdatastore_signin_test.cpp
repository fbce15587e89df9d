/*
 * Tests Dropbox sign-in in an embedded browser. The shared window sign-in suite runs with
 * Dropbox's token endpoint and its expected exchange body, and the tests below drive a scripted
 * browser through the token-in-redirect flow. DataStoreSignIn wires a client to the browser,
 * records each denied, token and connected event in order, starts sign-in and returns the state
 * from the first navigation. A redirect counts only when it is the callback address itself, and
 * the token is then read from its fragment without any request to the service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datastores/dropboxdatastore/CloudDropBoxDataStore.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/WindowSignInConformance.h"
#include "support/WithTokens.h"

namespace nephora {

namespace test {

struct DropBoxDataStoreWindowSignIn : WindowSignInTraits<dropboxdatastore::TWexDropBoxDataStore> {
  static constexpr const char* TokenHost = "api.dropbox.com";
  static constexpr const char* TokenPath = "/1/oauth2/token";
  // Marks the flow as one that returns tokens in the redirect, which the tests below show with
  // response_type=token.
  static constexpr bool ImplicitTokens = true;
  // The body the suite expects, with the code, client id, secret and callback each
  // percent-encoded.
  static std::string ExchangeBody() {
    return "code=4%2Fab%20c&grant_type=authorization_code&client_id=client%20id&client_secret=s%"
           "26cret&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888";
  }
};

NEPHORA_CONFORMANCE(DropBoxDataStore, WindowSignInConformance,
                               DropBoxDataStoreWindowSignIn);

}  // namespace test

namespace dropboxdatastore {
namespace {

using Client = test::WithTokens<TWexDropBoxDataStore>;

struct DataStoreSignIn {
  test::ScriptedBrowser script;
  std::unique_ptr<TWebBrowser> browser = MakeComponent<TWebBrowser>();
  std::unique_ptr<Client> client = MakeComponent<Client>();
  std::vector<std::string> events;

  std::string Start() {
    client->App()->SetKey("client id");
    // RecordSaves makes the client keep each token save in Saved, where the tests check it.
    client->RecordSaves = true;
    client->OnAccessDenied = [this](TObject*) { events.push_back("denied"); };
    client->OnReceivedAccessToken = [this](TObject*) {
      events.push_back("token " + client->Access());
    };
    client->OnConnected = [this](TObject*) { events.push_back("connected"); };
    client->SetAuthBrowser(browser.get());
    client->DoAuth();
    // at(0) throws if sign-in opened no page.
    return test::QueryValue(script.Navigations().at(0), "state");
  }
};

TEST(DropBoxDataStoreSignIn, DefaultsAndTheAuthorizeAddress) {
  DataStoreSignIn run;
  EXPECT_EQ(run.client->Version(), "1.0.0.5");
  EXPECT_EQ(run.client->App()->Service, "Dropbox");
  EXPECT_EQ(run.client->App()->CallBackURL(), "http://127.0.0.1:8888");
  EXPECT_EQ(run.client->App()->CallBackPort, 8888);
  const std::string state = run.Start();
  // The state must be at least 16 characters long.
  EXPECT_GE(state.size(), 16u);
  // The authorize address asks for a token directly, with the callback percent-encoded.
  EXPECT_EQ(run.script.Navigations()[0],
            "https://www.dropbox.com/1/oauth2/authorize?client_id=client%20id&response_type=token"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888&state=" +
                state);
}

// The token is read from the fragment by name, followed by other values or ending the
// address; only the callback address itself counts.
TEST(DropBoxDataStoreSignIn, TheTokenOfTheFragmentSignsIn) {
  struct Case {
    const char* name;
    std::string fragment;  // after the state
    const char* token;
  } const cases[] = {
      {"followed by other values", "&access_token=AT%2Fx&token_type=bearer&uid=12", "AT/x"},
      {"ending the address", "&uid=12&access_token=AT2", "AT2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(test::DropBoxDataStorePreset::Options());
    DataStoreSignIn run;
    const std::string state = run.Start();
    // A different path on the callback host, and a foreign address that carries the callback only
    // in its query, must both be ignored.
    run.script.FireNavigation("http://127.0.0.1:8888/other#state=" + state + c.fragment);
    run.script.FireNavigation("http://evil.example/?http://127.0.0.1:8888#state=" + state +
                              c.fragment);
    EXPECT_TRUE(run.events.empty());
    run.script.FireNavigation("http://127.0.0.1:8888/#state=" + state + c.fragment);
    // The token is percent-decoded, so AT%2Fx becomes AT/x, and connected follows it.
    EXPECT_EQ(run.events, (std::vector<std::string>{std::string("token ") + c.token, "connected"}));
    // Two saves: the first with empty tokens, then one holding the token.
    EXPECT_EQ(run.client->Saved, (std::vector<std::string>{"|", std::string(c.token) + "|"}));
    // The fake records no request, because this flow needs no code exchange.
    EXPECT_EQ(fake.RequestCount(), 0u);
  }
}

TEST(DropBoxDataStoreSignIn, ARedirectWithoutATokenOrABlankPageDenies) {
  for (const bool blank : {false, true}) {
    SCOPED_TRACE(blank ? "about:blank" : "no token");
    DataStoreSignIn run;
    const std::string state = run.Start();
    run.script.FireNavigation(blank ? std::string("about:blank")
                                    : "http://127.0.0.1:8888/#state=" + state + "&uid=12");
    // Only denied fires, and no token is kept.
    EXPECT_EQ(run.events, (std::vector<std::string>{"denied"}));
    EXPECT_EQ(run.client->Access(), "");
  }
}

TEST(DropBoxDataStoreSignIn, TheSystemBrowserIsRefusedBeforeAnythingOpens) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto client = MakeComponent<Client>();
  client->App()->SetKey("client id");
  client->SetTokens("KEPT");
  client->SetAuthBrowser(browser.get());
  // ExternalBrowser makes DoAuth throw before any page opens, and the tokens already set stay.
  client->ExternalBrowser = true;
  EXPECT_THROW(client->DoAuth(), Exception);
  EXPECT_TRUE(script.Navigations().empty());
  EXPECT_EQ(client->Access(), "KEPT");
}

}  // namespace
}  // namespace dropboxdatastore
}  // namespace nephora
