// The YouTube component signs in through the Google account base: the loopback sign-in suite.

#include <gtest/gtest.h>

#include "social/youtube/CloudYouTube.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"

namespace nephora::test {
using YouTubeSignIn = GoogleSignInTraits<youtube::TWexYouTube>;
NEPHORA_CONFORMANCE(YouTube, SignInConformance, YouTubeSignIn);
}  // namespace nephora::test
