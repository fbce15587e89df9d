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

using GAnalyticsSignIn = GoogleSignInTraits<ganalytics::TWexGAnalytics>;
using GPlacesSignIn = GoogleSignInTraits<gplaces::TWexGPlaces>;
using GTasksSignIn = GoogleSignInTraits<gtasks::TWexGTasks>;
using GContactsSignIn = GoogleSignInTraits<gcontacts::TWexGContacts>;
INSTANTIATE_TYPED_TEST_SUITE_P(GAnalytics, SignInConformance, GAnalyticsSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(GPlaces, SignInConformance, GPlacesSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(GMail, SignInConformance, GMailSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(GTasks, SignInConformance, GTasksSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(GContacts, SignInConformance, GContactsSignIn);

using LiveContactsSignIn = LiveWindowSignInTraits<livecontacts::TWexLiveContacts>;
using LiveCalendarSignIn = LiveWindowSignInTraits<livecalendar::TWexLiveCalendar>;
INSTANTIATE_TYPED_TEST_SUITE_P(LiveContacts, WindowSignInConformance, LiveContactsSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(LiveCalendar, WindowSignInConformance, LiveCalendarSignIn);

using OutlookCalendarSignIn = OutlookWindowSignInTraits<outlookcalendar::TWexOutlookCalendar>;
using OutlookMailSignIn = OutlookWindowSignInTraits<outlookmail::TWexOutlookMail>;
using OutlookContactsSignIn = OutlookWindowSignInTraits<outlookcontacts::TWexOutlookContacts>;
INSTANTIATE_TYPED_TEST_SUITE_P(OutlookCalendar, WindowSignInConformance, OutlookCalendarSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(OutlookMail, WindowSignInConformance, OutlookMailSignIn);
INSTANTIATE_TYPED_TEST_SUITE_P(OutlookContacts, WindowSignInConformance, OutlookContactsSignIn);

}  // namespace nephora::test
