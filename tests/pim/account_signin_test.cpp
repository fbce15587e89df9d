// The productivity components that sign in through an account base run that base's suite:
// the loopback sign-in of the Google base, the window sign-ins of the Live and Outlook bases.

#include <gtest/gtest.h>

#include "pim/ganalytics/CloudGAnalytics.h"
#include "pim/gcontacts/CloudGContacts.h"
#include "pim/gmail/CloudGMail.h"
#include "pim/gplaces/CloudGPlaces.h"
#include "pim/gtasks/CloudGTasks.h"
#include "pim/livecalendar/CloudLiveCalendar.h"
#include "pim/livecontacts/CloudLiveContacts.h"
#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "pim/outlookmail/CloudOutlookMail.h"
#include "support/AccountSignIn.h"
#include "support/FakePresets.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"
#include "support/SignInTraits.h"
#include "support/WindowSignInConformance.h"

namespace nephora::test {

// Gmail reads the user's profile once signed in, from the API host.
struct GMailSignIn : GoogleSignInTraits<gmail::TWexGMail> {
  static FakeService::Options ApiHosts() { return GMailPreset::Options(); }
  static void ServeApi(FakeService& Fake) {
    Fake.On("GET", GMailPreset::UserInfo).Serve([](const RecordedRequest&) {
      return FakeReply::Json(200, R"({"id":"1","email":"a@example.com","name":"A"})");
    });
  }
};

// One list per account base; each instance is named by its component ("Google/.../GMail").
using GoogleSignIns = ::testing::Types<GoogleSignInTraits<ganalytics::TWexGAnalytics>,
                                       GoogleSignInTraits<gplaces::TWexGPlaces>, GMailSignIn,
                                       GoogleSignInTraits<gtasks::TWexGTasks>,
                                       GoogleSignInTraits<gcontacts::TWexGContacts>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Google, SignInConformance, GoogleSignIns, ComponentTypeNames);

using LiveSignIns = ::testing::Types<LiveWindowSignInTraits<livecontacts::TWexLiveContacts>,
                                     LiveWindowSignInTraits<livecalendar::TWexLiveCalendar>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Live, WindowSignInConformance, LiveSignIns, ComponentTypeNames);

using OutlookSignIns =
    ::testing::Types<OutlookWindowSignInTraits<outlookcalendar::TWexOutlookCalendar>,
                     OutlookWindowSignInTraits<outlookmail::TWexOutlookMail>,
                     OutlookWindowSignInTraits<outlookcontacts::TWexOutlookContacts>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Outlook, WindowSignInConformance, OutlookSignIns,
                               ComponentTypeNames);

}  // namespace nephora::test
