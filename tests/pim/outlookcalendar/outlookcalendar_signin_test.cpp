/*
 * Tests the Outlook calendar component's sign-in. The first test checks its fixed defaults and the
 * consent address that DoAuth opens in the browser. The second test saves tokens to a temporary
 * config file, clears them, and checks that Connect reloads them and proves them with a GET of the
 * Me endpoint.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::outlookcalendar {
namespace {

using test::FakeReply;
using test::FakeService;
using test::OutlookPreset;

TEST(OutlookCalendarSignIn, DefaultsAndTheScopesOfTheConsentAddress) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto cal = MakeComponent<TWexOutlookCalendar>();
  EXPECT_EQ(cal->ClassName(), "TWexOutlookCalendar");
  EXPECT_EQ(cal->Version(), "1.0.1.0");
  EXPECT_EQ(cal->App()->Service, "Microsoft Outlook Calendar");
  EXPECT_EQ(cal->App()->DevURL,
            "https://msdn.microsoft.com/office/office365/api/calendar-rest-operations");
  EXPECT_EQ(cal->TimeZone, "");
  EXPECT_EQ(cal->Locale, lcDefault);
  cal->App()->SetKey("client id");
  // Locale is set before DoAuth so that it reaches the address: lcGerman must turn into mkt=de.
  cal->Locale = lcGerman;
  cal->SetAuthBrowser(browser.get());
  // DoAuth must navigate exactly once; the scripted browser records each address it is sent to.
  cal->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  // rfind with position 0 is a prefix test, so the authorize endpoint must open the address.
  EXPECT_EQ(url.rfind("https://login.microsoftonline.com/common/oauth2/v2.0/authorize?", 0), 0u);
  EXPECT_EQ(test::QueryValue(url, "scope"),
            "https%3A%2F%2Foutlook.office.com%2Fcalendars.readwrite%20offline_access");
  EXPECT_EQ(test::QueryValue(url, "mkt"), "de");
}

TEST(OutlookCalendarSignIn, ConnectWithStoredTokensPassesTheTokenTest) {
  test::TempConfigFolder config("nephora-outlookcalendar-tokens");
  FakeService fake(OutlookPreset::Options());
  fake.On("GET", OutlookPreset::Me)
      .Reply(FakeReply::Json(200, R"({"Id": "u1@t1", "EmailAddress": "ann@example.com"})"));
  auto cal = MakeComponent<test::WithTokens<TWexOutlookCalendar>>();
  cal->App()->SetKey("client id");
  cal->PersistTokens()->Key = config.Path("outlook.ini");
  cal->PersistTokens()->Section = "calendar";
  // After the tokens are saved and then cleared in memory, Connect can only succeed by reading
  // them back from outlook.ini.
  cal->SetTokens("STORED", "R");
  cal->SaveTokens();
  cal->SetTokens("", "");
  int connected = 0;
  cal->OnConnected = [&](TObject*) { ++connected; };
  // OnConnected must fire exactly once, and the reloaded access token must go out as a Bearer
  // header on the first request.
  EXPECT_TRUE(cal->Connect());
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(cal->Access(), "STORED");
  EXPECT_EQ(fake.Request(0).Header("Authorization"), "Bearer STORED");
}

}  // namespace
}  // namespace nephora::outlookcalendar
