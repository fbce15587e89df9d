// The HiDrive sign-in: the kit's conformance suite, and what is particular to the service
// (defaults, the authorization address, the stored tokens kept, the answer page for every
// browser, the palette registration).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "storage/hidrive/CloudHiDrive.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/SignInTraits.h"
#include "support/WithTokens.h"

namespace nephora::hidrive {
namespace {

using test::FakeReply;
using test::FakeService;

struct HiDriveSignInTraits : test::LoopbackSignInTraits<TWexHiDrive> {
  static constexpr const char* TokenHost = "my.hidrive.com";
  static constexpr const char* TokenPath = "/oauth2/token";
  static constexpr bool AnswerEveryBrowser = true;
  static std::string ExchangeBody(int) {
    return "code=4%2Fab%20c&client_id=client%20id&client_secret=s%26cret"
           "&grant_type=authorization_code";
  }
};

using TSignInHiDrive = test::WithTokens<TWexHiDrive>;

class HiDriveSignIn : public test::SignInTest<TSignInHiDrive> {
 protected:
  void SetUp() override {
    test::SignInTest<TSignInHiDrive>::SetUp();
    component_->App()->SetKey("app/key");
    component_->App()->SetSecret("s&cret");
    // The default callback address, on a free high port: 127.0.0.1 and ::1 both listen.
    component_->App()->SetCallBackURL("http://localhost/");
  }
};

TEST_F(HiDriveSignIn, DefaultsAndAuthorizationAddress) {
  auto fresh = MakeComponent<TWexHiDrive>();
  EXPECT_EQ(fresh->ClassName(), "TWexHiDrive");
  EXPECT_EQ(fresh->Version(), "1.1.0.1");
  EXPECT_FALSE(fresh->ExternalBrowser);
  ASSERT_NE(GetPropInfo(fresh.get(), "ExternalBrowser"), nullptr);
  EXPECT_EQ(fresh->Listener(), nullptr);
  EXPECT_EQ(fresh->App()->CallBackURL(), "http://localhost/");
  EXPECT_EQ(fresh->App()->CallBackPort, 80);
  EXPECT_EQ(fresh->App()->Service, "HiDrive");
  EXPECT_EQ(fresh->APIHost(), "api.hidrive.strato.com");
  EXPECT_NE(dynamic_cast<THiDriveItems*>(fresh->Drive()), nullptr);

  component_->ExternalBrowser = true;
  component_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  const std::string state = test::QueryValue(opened_[0], "state");
  EXPECT_EQ(state.size(), 32u);
  EXPECT_EQ(opened_[0],
            "https://my.hidrive.com/oauth2/authorize?client_id=app%2Fkey&response_type=code"
            "&scope=admin,rw&state=" +
                state);
}

// DoAuth checks no key and keeps the stored tokens until a sign-in replaces them; the
// code is taken once, while the sign-in waits, with its state.
TEST_F(HiDriveSignIn, StoredTokensStayAndACodeCountsOnce) {
  FakeService fake(test::HiDrivePreset::Options());
  fake.On("POST", "/oauth2/token")
      .Reply(FakeReply::Json(200, R"({"access_token":"AT","refresh_token":"RT"})"));
  component_->App()->SetKey("");
  component_->SetTokens("kept", "kept too");
  component_->ExternalBrowser = true;
  component_->DoAuth();
  EXPECT_EQ(component_->Access(), "kept");
  EXPECT_EQ(component_->Refresh(), "kept too");

  const std::string state = test::QueryValue(opened_.at(0), "state");
  const std::string redirect = "/?state=" + state + "&code=c1";
  EXPECT_EQ(test::LoopbackGet(port_, redirect), test::kSignInAnswerOK);
  Pump(2);
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(component_->Access(), "AT");
  // The same code again, or any code now that no sign-in waits, changes nothing.
  EXPECT_EQ(test::LoopbackGet(port_, redirect), "<no connection>");
  CheckSynchronize(20);
  EXPECT_EQ(events_.size(), 2u);
  EXPECT_EQ(fake.RequestCount(), 1u);
}

// The answer page goes to every browser: the consent page shown in AuthBrowser gets it too.
TEST_F(HiDriveSignIn, AuthBrowserGetsTheAnswerPage) {
  FakeService fake(test::HiDrivePreset::Options());
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  component_->SetAuthBrowser(browser.get());
  {
    test::ModalWatchdog watchdog;
    component_->DoAuth();
  }
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string state = test::QueryValue(script.Navigations()[0], "state");
  EXPECT_EQ(test::LoopbackGet(port_, "/?state=" + state +
                                         "&error=access_denied"
                                         "&error_description=no"),
            test::kSignInAnswerFailed);
  Pump(1);
  EXPECT_EQ(events_, std::vector<std::string>{"denied"});
  EXPECT_EQ(fake.RequestCount(), 0u);
}

TEST(HiDriveRegistration, TheClassMadeByNameRunsTheInheritedConstructionStep) {
  std::unique_ptr<TObject> made = FindClass("TWexHiDrive")->Create();
  auto* drive = dynamic_cast<TWexHiDrive*>(made.get());
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->App()->CallBackPort, 80);  // the inherited construction step ran
}

}  // namespace
}  // namespace nephora::hidrive

namespace nephora::test {
NEPHORA_CONFORMANCE(HiDrive, SignInConformance, hidrive::HiDriveSignInTraits);
}  // namespace nephora::test
