/*
 * Tests the Outlook contacts component's sign-in through a scripted browser and a fake service.
 * The first test checks the component's defaults, then has DoAuth open the consent address and
 * reads its scope and market values. The second saves tokens to a file, clears them in memory, and
 * checks that Connect reads them back, passes the token test, fires OnConnected once and sends the
 * stored access token.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::outlookcontacts {
namespace {

using test::FakeReply;
using test::FakeService;
using test::OutlookPreset;

TEST(OutlookContactsSignIn, DefaultsAndTheScopesOfTheConsentAddress) {
  // The navigation that DoAuth makes through the browser is recorded by script and read back after
  // the call.
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto contacts = MakeComponent<TWexOutlookContacts>();
  EXPECT_EQ(contacts->ClassName(), "TWexOutlookContacts");
  EXPECT_EQ(contacts->Version(), "1.0.1.0");
  EXPECT_EQ(contacts->App()->Service, "Microsoft Outlook Contacts");
  EXPECT_EQ(contacts->App()->DevURL,
            "https://msdn.microsoft.com/office/office365/api/contacts-rest-operations");
  EXPECT_EQ(contacts->Locale, lcDefault);
  EXPECT_EQ(contacts->Items()->Count(), 0);
  EXPECT_EQ(contacts->Items()->GetOwner(), contacts.get());
  // The key and the French locale are set before DoAuth so the consent address carries them;
  // lcFrench shows as the mkt value "fr".
  contacts->App()->SetKey("client id");
  contacts->Locale = lcFrench;
  contacts->SetAuthBrowser(browser.get());
  contacts->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  // rfind(prefix, 0) == 0 holds only when the address starts with the authorize endpoint, so it is
  // a prefix test.
  EXPECT_EQ(url.rfind("https://login.microsoftonline.com/common/oauth2/v2.0/authorize?", 0), 0u);
  // The scope value is percent-encoded: contacts read-write, then offline_access, with the space
  // sent as %20.
  EXPECT_EQ(test::QueryValue(url, "scope"),
            "https%3A%2F%2Foutlook.office.com%2Fcontacts.readwrite%20offline_access");
  EXPECT_EQ(test::QueryValue(url, "mkt"), "fr");
}

TEST(OutlookContactsSignIn, ConnectWithStoredTokensPassesTheTokenTest) {
  test::TempConfigFolder config("nephora-outlookcontacts-tokens");
  FakeService fake(OutlookPreset::Options());
  fake.On("GET", OutlookPreset::Me)
      .Reply(FakeReply::Json(200, R"({"Id": "u1@t1", "EmailAddress": "ann@example.com"})"));
  auto contacts = MakeComponent<test::WithTokens<TWexOutlookContacts>>();
  contacts->App()->SetKey("client id");
  // The tokens persist to an ini file in the test's own folder, so they never touch a real
  // configuration.
  contacts->PersistTokens()->Key = config.Path("outlook.ini");
  contacts->PersistTokens()->Section = "contacts";
  contacts->SetTokens("STORED", "R");
  contacts->SaveTokens();
  // The tokens are cleared after saving, so Connect can pass only by reading the saved pair back
  // from the file.
  contacts->SetTokens("", "");
  int connected = 0;
  contacts->OnConnected = [&](TObject*) { ++connected; };
  EXPECT_TRUE(contacts->Connect());
  EXPECT_EQ(connected, 1);
  // The first request the fake saw is the token test, and it carries the stored access token, not
  // an empty one.
  EXPECT_EQ(fake.Request(0).Header("Authorization"), "Bearer STORED");
}

}  // namespace
}  // namespace nephora::outlookcontacts
