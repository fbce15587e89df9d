// The Google Drive sign-in: the conformance suite of loopback sign-ins, the consent address,
// the callback off the loopback host and the palette registration.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"
#include "storage/gdrive/CloudGDrive.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::gdrive {
namespace {

using GDriveSignIn = test::GoogleSignInTraits<TWexGDrive>;

// Each test starts from the shared sign-in fixture over a component with settable tokens.
// Configure then sets that component up for a loopback callback on port_, which the redirect_uri
// in the consent address below shows.
class GDriveSignInTest : public test::SignInTest<test::WithTokens<TWexGDrive>> {
 protected:
  void SetUp() override {
    test::SignInTest<test::WithTokens<TWexGDrive>>::SetUp();
    // The base SetUp runs first, so Configure works on the component_ and port_ that the base
    // prepared.
    GDriveSignIn::Configure(*component_, port_);
  }
};

TEST_F(GDriveSignInTest, ConsentAddressAndLocaleTable) {
  // This component is built here and never passes through Configure, so it shows the defaults:
  // external browser on and no listener running.
  auto fresh = MakeComponent<TWexGDrive>();
  EXPECT_TRUE(fresh->ExternalBrowser);
  EXPECT_EQ(fresh->Listener(), nullptr);
  // The index is the TCloudLocale value. Index 0 adds no parameter, and any other index adds
  // "&hl=" and its code; for example, 2 gives "&hl=nl".
  const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                         "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    fresh->Locale = static_cast<TCloudLocale>(i);
    EXPECT_EQ(fresh->GetLocaleParam(), i == 0 ? std::string() : std::string("&hl=") + codes[i]);
  }

  component_->Locale = lcPortuguese;
  component_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  // The state value changes with each sign-in, so the test reads it back from the address, checks
  // only that it has at least 16 characters, and splices it into the expected text.
  const std::string state = test::QueryValue(opened_[0], "state");
  EXPECT_GE(state.size(), 16u);
  EXPECT_EQ(opened_[0],
            "https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2F"
            "auth%2Fdrive+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file+https%3A%2F%2Fwww."
            "googleapis.com%2Fauth%2Fuserinfo.profile+https%3A%2F%2Fwww.googleapis.com%2Fauth%"
            "2Fuserinfo.email&state=" +
                state + "&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + std::to_string(port_) +
                "%2F&response_type=code&client_id=client%20id&approval_prompt=force&access_"
                "type=offline&hl=pt");
  // A loopback callback makes DoAuth start a listener on port_, which is also the port named in
  // redirect_uri.
  ASSERT_NE(component_->Listener(), nullptr);
  // The listener answers a path other than the callback, and that answer holds no "Authorization"
  // text.
  EXPECT_EQ(test::LoopbackGet(port_, "/favicon.ico").find("Authorization"), std::string::npos);
  EXPECT_TRUE(events_.empty()) << "an icon request changes nothing";
}

TEST_F(GDriveSignInTest, ACallbackOffTheLoopbackHostStartsNoListener) {
  // With a callback off the loopback host, redirect_uri carries that address percent-encoded, no
  // listener starts, and nothing accepts a connection on port_.
  component_->App()->SetCallBackURL("https://app.example.com/google/done");
  component_->DoAuth();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_NE(opened_[0].find("redirect_uri=https%3A%2F%2Fapp.example.com%2Fgoogle%2Fdone"),
            std::string::npos);
  EXPECT_EQ(component_->Listener(), nullptr);
  EXPECT_EQ(test::LoopbackGet(port_, "/?state=x&code=y"), "<no connection>");

  // A listener left from a loopback sign-in stops when the next one needs none.
  GDriveSignIn::Configure(*component_, port_);
  // Configure puts the loopback callback back, so this DoAuth starts a listener again.
  component_->DoAuth();
  ASSERT_NE(component_->Listener(), nullptr);
  component_->App()->SetCallBackURL("https://app.example.com/google/done");
  // The second DoAuth has a remote callback, and it must stop the listener the first one left
  // running: port_ refuses the connection afterwards.
  component_->DoAuth();
  EXPECT_EQ(test::LoopbackGet(port_, "/?state=x&code=y"), "<no connection>");
  EXPECT_TRUE(events_.empty());
}

TEST(GDriveRegistration, TheClassMadeByNameHasItsDefaults) {
  // The class is found through the registry by its name, and Create builds a default instance with
  // no other setup.
  const TClass* cls = FindClass("TWexGDrive");
  ASSERT_NE(cls, nullptr);
  std::unique_ptr<TObject> made = cls->Create();
  auto* drive = dynamic_cast<TWexGDrive*>(made.get());
  ASSERT_NE(drive, nullptr);
  EXPECT_TRUE(drive->ExternalBrowser);
  // The default callback port is 8889.
  EXPECT_EQ(drive->App()->CallBackPort, 8889);
  ASSERT_NE(dynamic_cast<TGDriveItems*>(drive->Drive()), nullptr);
}

}  // namespace
}  // namespace nephora::gdrive

namespace nephora::test {
// Runs the shared sign-in conformance suite with the Google traits for this component.
NEPHORA_CONFORMANCE(GDrive, SignInConformance, nephora::gdrive::GDriveSignIn);
}  // namespace nephora::test
