/*
 * Checks, for the calendar and the contacts component, the fixed values each reports and the
 * authorization address its sign-in opens. Each case builds its component through a factory, gives
 * it a client key and a browser, and runs DoAuth, which must navigate exactly once; the recorded
 * address is then checked for its start and its scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pim/livecalendar/CloudLiveCalendar.h"
#include "pim/livecontacts/CloudLiveContacts.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"

namespace nephora {
namespace {

// The two Live components: their defaults and the scopes their sign-in asks for (in order,
// through the Live base's consent address).
TEST(LiveComponents, DefaultsAndScopes) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCloudLiveWin>()> make;
    const char* service;
    const char* scope;
  } const cases[] = {
      {"TWexLiveCalendar", [] { return MakeComponent<livecalendar::TWexLiveCalendar>(); },
       "Microsoft Live Calendar",
       "https%3A%2F%2Foutlook.office.com%2Fcalendars.read%2Cwl.basic%2Cwl.calendars%2C"
       "wl.calendars_update%2Cwl.contacts_calendars%2Cwl.offline_access"},
      {"TWexLiveContacts", [] { return MakeComponent<livecontacts::TWexLiveContacts>(); },
       "Microsoft Live Contacts",
       "wl.basic%2Cwl.contacts_birthday%2Cwl.contacts_create%2Cwl.emails%2Cwl.offline_access"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new script for each case, so the navigations checked below are only this component's.
    test::ScriptedBrowser script;
    auto browser = MakeComponent<TWebBrowser>();
    const std::unique_ptr<TCloudLiveWin> component = c.make();
    // The class name must be the exact text in the case, which is also the trace label.
    EXPECT_EQ(component->ClassName(), c.name);
    EXPECT_EQ(component->Version(), "1.0.3.0");
    EXPECT_EQ(component->App()->Service, c.service);
    EXPECT_EQ(component->App()->DevURL,
              "https://msdn.microsoft.com/en-us/library/live/hh243641.aspx");
    EXPECT_EQ(component->Locale, lcDefault);
    component->App()->SetKey("client id");
    component->SetAuthBrowser(browser.get());
    component->DoAuth();
    ASSERT_EQ(script.Navigations().size(), 1u);
    const std::string url = script.Navigations()[0];
    // rfind with a start of 0 can only match at the beginning, so this is a prefix test; the space
    // in the key "client id" must arrive as %20.
    EXPECT_EQ(url.rfind("https://login.live.com/oauth20_authorize.srf?client_id=client%20id&", 0),
              0u);
    // The scope is compared as the query carries it, still percent-encoded, so both the members
    // and their order count.
    EXPECT_EQ(test::QueryValue(url, "scope"), c.scope);
  }
}

}  // namespace
}  // namespace nephora
