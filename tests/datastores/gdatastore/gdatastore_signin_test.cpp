// The Google Cloud Datastore sign-in: the conformance suite of loopback sign-ins, the
// consent address, the single-use state, the sign-out and the palette registration.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datastores/gdatastore/CloudGDataStore.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/GoogleSignIn.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::gdatastore {
namespace {

using GDataStoreSignIn = test::GoogleSignInTraits<TWexGDataStore>;
using test::FakeReply;
using test::GDataStorePreset;

class GDataStoreSignInTest : public test::SignInTest<test::WithTokens<TWexGDataStore>> {
 protected:
  void SetUp() override {
    test::SignInTest<test::WithTokens<TWexGDataStore>>::SetUp();
    GDataStoreSignIn::Configure(*component_, port_);
    component_->SetAuthBrowser(browser_.get());
  }
  void TearDown() override {
    // The browser is detached before the base teardown runs, because browser_ is a member of this
    // fixture and the component must not be left pointing at it.
    component_->SetAuthBrowser(nullptr);
    test::SignInTest<test::WithTokens<TWexGDataStore>>::TearDown();
  }

  test::ScriptedBrowser script_;
  std::unique_ptr<TWebBrowser> browser_ = MakeComponent<TWebBrowser>();
};

// A fresh component is checked first, so the defaults asserted here are not affected by what SetUp
// configured on component_.
TEST_F(GDataStoreSignInTest, ConsentAddress) {
  auto fresh = MakeComponent<TWexGDataStore>();
  EXPECT_FALSE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->AccountsHost, "accounts.google.com");
  EXPECT_EQ(fresh->Listener(), nullptr);
  fresh->Locale = lcGerman;
  EXPECT_EQ(fresh->GetLocaleParam(), "&hl=de");

  component_->Locale = lcGerman;
  component_->DoAuth();
  ASSERT_EQ(script_.Navigations().size(), 1u);
  const std::string consent = script_.Navigations()[0];
  // The state is random on each DoAuth, so it is read back from the single recorded navigation and
  // spliced into the expected address rather than fixed in the test.
  const std::string state = test::QueryValue(consent, "state");
  EXPECT_GE(state.size(), 16u);
  EXPECT_EQ(consent,
            "https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2F"
            "auth%2Fdatastore+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.profile+https%"
            "3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email&state=" +
                state + "&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + std::to_string(port_) +
                "%2F&response_type=code&client_id=client%20id&approval_prompt=force&access_"
                "type=offline&hl=de");
  // The listener stays open, waiting for the redirect. opened_ stays empty because the address
  // went only to the AuthBrowser.
  EXPECT_TRUE(ListenerActive());
  EXPECT_TRUE(opened_.empty());
}

// With AuthBrowser, DoAuth returns at once; the outcome comes later on the main thread, the
// browser gets no page, and the state cannot be played again.
TEST_F(GDataStoreSignInTest, AnAuthBrowserSignInEndsOnTheMainThreadOnce) {
  test::FakeService fake(GDataStorePreset::Options());
  fake.On("POST", GDataStorePreset::Token)
      .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
  // The thread id is captured here so that each callback can record whether it ran on the thread
  // that called DoAuth.
  const std::thread::id main = std::this_thread::get_id();
  std::vector<bool> onMain;
  component_->OnReceivedAccessToken = [&](TObject*) {
    onMain.push_back(std::this_thread::get_id() == main);
    events_.push_back("token");
  };
  component_->OnConnected = [&](TObject*) {
    onMain.push_back(std::this_thread::get_id() == main);
    events_.push_back("connected");
  };
  component_->DoAuth();
  // No event has fired yet, which shows DoAuth did not wait for the redirect.
  EXPECT_TRUE(events_.empty());
  // The code 4%2Fab+c is URL-encoded, so the token request must carry it decoded and re-encoded as
  // GDataStoreSignIn::ExchangeBody expects.
  const std::string redirect =
      "/?state=" + test::QueryValue(script_.Navigations().at(0), "state") + "&code=4%2Fab+c";
  RedirectLater(redirect);
  // ExpectEvents waits for both callbacks, in this order: the token before the connection.
  ExpectEvents({"token", "connected"});
  EXPECT_EQ(page_, "");
  EXPECT_EQ(onMain, std::vector<bool>({true, true}));
  EXPECT_EQ(component_->Access(), "AT");
  EXPECT_EQ(fake.Request(0).Body, GDataStoreSignIn::ExchangeBody(port_));

  // Once the sign-in has ended, the listener is closed. A replay of the same redirect finds no
  // connection.
  EXPECT_FALSE(ListenerActive());
  EXPECT_EQ(test::LoopbackGet(port_, redirect), "<no connection>");
  // Pumping the main-thread queue for another 50 confirms that no late second outcome arrives and
  // that no second token request is made.
  CheckSynchronize(50);
  EXPECT_EQ(events_.size(), 2u);
  EXPECT_EQ(fake.RequestCount(), 1u);
}

// Signing out asks Google's sign-out address and leaves no token behind, also when the
// request fails, so that the next Connect cannot sign in with the old ones.
TEST_F(GDataStoreSignInTest, LogoutClearsTheTokens) {
  FakeReply broken;
  // The raw reply is not valid HTTP, so Logout meets a transport error instead of a status code.
  broken.Raw = "not http\r\n\r\n";
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"signed out", FakeReply::Text(200, "<html>bye</html>", "text/html")},
      {"refused", FakeReply::Text(500, "oops")},
      {"broken reply", broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(GDataStorePreset::Options());
    fake.On("GET", GDataStorePreset::Logout).Reply(c.reply);
    // Each case restarts from stored tokens, with the save log emptied, so one case cannot satisfy
    // another's checks.
    component_->SetTokens("AT", "RT");
    component_->RecordSaves = true;
    component_->Saved.clear();
    try {
      component_->Logout();
    } catch (const Exception&) {
      // A transport error passes through; the tokens are gone all the same.
    }
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Request(0).Target, "/logout");
    // The sign-out request carries no Authorization header, even though tokens were set.
    EXPECT_EQ(fake.Request(0).Header("Authorization"), "");
    EXPECT_EQ(component_->Access(), "");
    EXPECT_EQ(component_->Refresh(), "");
    // Exactly one save happens, with both tokens empty; it is recorded as the bare '|' separator.
    EXPECT_EQ(component_->Saved, std::vector<std::string>({"|"}));
  }
}

// The class is created through the name registry rather than directly, so this test covers the
// registration and the entity type it supplies.
TEST(GDataStoreRegistration, TheClassMadeByNameHasItsEntities) {
  const TClass* cls = FindClass("TWexGDataStore");
  ASSERT_NE(cls, nullptr);
  std::unique_ptr<TObject> made = cls->Create();
  auto* store = dynamic_cast<TWexGDataStore*>(made.get());
  ASSERT_NE(store, nullptr);
  EXPECT_NE(dynamic_cast<TGDataStoreEntities*>(store->Entities()), nullptr);
}

}  // namespace
}  // namespace nephora::gdatastore

namespace nephora::test {
// The shared sign-in conformance suite runs against the Datastore traits, which supply the
// configuration and the exchange body used above.
NEPHORA_CONFORMANCE(GDataStore, SignInConformance,
                               nephora::gdatastore::GDataStoreSignIn);
}  // namespace nephora::test
