// The Picasa component on the Google account base: defaults, scopes and the loopback
// sign-in suite.

#include <gtest/gtest.h>

#include <string>

#include "social/picasa/CloudPicasa.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"

namespace nephora::picasa {
namespace {

// Checks the defaults of a freshly made component, then checks that the authorization address asks
// for the four scopes in this order.
TEST(PicasaComponent, DefaultsAndTheConsentAddressScopes) {
  auto picasa = MakeComponent<TWexPicasa>();
  EXPECT_EQ(picasa->Version(), "1.0.2.0");
  EXPECT_EQ(picasa->App()->Service, "Google Picasa");
  EXPECT_EQ(picasa->App()->CallBackPort, 8888);
  EXPECT_TRUE(picasa->ExternalBrowser);
  // The album list reports the component as its owner. The search results report no owner.
  EXPECT_EQ(picasa->Albums()->Owner(), picasa.get());
  EXPECT_EQ(picasa->SearchResults()->Owner(), nullptr);
  const std::string url = picasa->AuthorizationURL();
  // The scopes are percent-encoded and joined by "+". The leading "?" and the trailing "&" show
  // that scope is the first query parameter and that another follows it.
  EXPECT_NE(url.find("?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.profile+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fgmail.send+"
                     "https%3A%2F%2Fpicasaweb.google.com%2Fdata%2F&"),
            std::string::npos)
      << url;
}

}  // namespace
}  // namespace nephora::picasa

namespace nephora::test {
using PicasaSignIn = GoogleSignInTraits<picasa::TWexPicasa>;
// Runs the shared sign-in conformance suite against the Picasa component through the Google
// sign-in traits.
NEPHORA_CONFORMANCE(Picasa, SignInConformance, PicasaSignIn);
}  // namespace nephora::test
