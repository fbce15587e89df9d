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

// Each instance is named by its component ("Google/SignInConformance/GMail").
NEPHORA_CONFORMANCE_AS(Google, SignInConformance, GAnalytics,
                       GoogleSignInTraits<ganalytics::TWexGAnalytics>);
NEPHORA_CONFORMANCE_AS(Google, SignInConformance, GPlaces,
                       GoogleSignInTraits<gplaces::TWexGPlaces>);
NEPHORA_CONFORMANCE_AS(Google, SignInConformance, GMail, GMailSignIn);
NEPHORA_CONFORMANCE_AS(Google, SignInConformance, GTasks, GoogleSignInTraits<gtasks::TWexGTasks>);
NEPHORA_CONFORMANCE_AS(Google, SignInConformance, GContacts,
                       GoogleSignInTraits<gcontacts::TWexGContacts>);

NEPHORA_CONFORMANCE_AS(Live, WindowSignInConformance, LiveContacts,
                       LiveWindowSignInTraits<livecontacts::TWexLiveContacts>);
NEPHORA_CONFORMANCE_AS(Live, WindowSignInConformance, LiveCalendar,
                       LiveWindowSignInTraits<livecalendar::TWexLiveCalendar>);

NEPHORA_CONFORMANCE_AS(Outlook, WindowSignInConformance, OutlookCalendar,
                       OutlookWindowSignInTraits<outlookcalendar::TWexOutlookCalendar>);
NEPHORA_CONFORMANCE_AS(Outlook, WindowSignInConformance, OutlookMail,
                       OutlookWindowSignInTraits<outlookmail::TWexOutlookMail>);
NEPHORA_CONFORMANCE_AS(Outlook, WindowSignInConformance, OutlookContacts,
                       OutlookWindowSignInTraits<outlookcontacts::TWexOutlookContacts>);

}  // namespace nephora::test
