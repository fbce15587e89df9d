// The Firebase component signs in through the Google account base: the loopback sign-in
// suite.

#include <gtest/gtest.h>

#include "datastores/firebase/CloudFirebase.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"

namespace nephora::test {
using FirebaseSignIn = GoogleSignInTraits<firebase::TWexFirebase>;
NEPHORA_CONFORMANCE(Firebase, SignInConformance, FirebaseSignIn);
}  // namespace nephora::test
