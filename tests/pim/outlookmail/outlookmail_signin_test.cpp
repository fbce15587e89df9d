/*
 * Tests the Outlook mail component's defaults and the consent address its DoAuth opens through a
 * scripted browser. The test checks the mail read-write and send scopes along with offline_access.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pim/outlookmail/CloudOutlookMail.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "support/ScriptedBrowser.h"
#include "support/SignInTest.h"

namespace nephora::outlookmail {
namespace {

TEST(OutlookMailSignIn, DefaultsAndTheScopesOfTheConsentAddress) {
  test::ScriptedBrowser script;
  auto browser = MakeComponent<TWebBrowser>();
  auto mail = MakeComponent<TWexOutlookMail>();
  EXPECT_EQ(mail->ClassName(), "TWexOutlookMail");
  EXPECT_EQ(mail->Version(), "1.0.1.0");
  EXPECT_EQ(mail->App()->Service, "Microsoft Outlook Mail");
  EXPECT_EQ(mail->App()->DevURL,
            "https://msdn.microsoft.com/office/office365/APi/mail-rest-operations");
  // The key is set before DoAuth so the consent address can carry it; the component keeps its
  // default locale.
  mail->App()->SetKey("client id");
  mail->SetAuthBrowser(browser.get());
  mail->DoAuth();
  ASSERT_EQ(script.Navigations().size(), 1u);
  const std::string url = script.Navigations()[0];
  EXPECT_EQ(url.rfind("https://login.microsoftonline.com/common/oauth2/v2.0/authorize?", 0), 0u);
  // The three scopes are joined by percent-encoded spaces, with mail.readwrite before mail.send.
  EXPECT_EQ(test::QueryValue(url, "scope"),
            "https%3A%2F%2Foutlook.office.com%2Fmail.readwrite%20https%3A%2F%2Foutlook.office.com%"
            "2Fmail.send%20offline_access");
}

}  // namespace
}  // namespace nephora::outlookmail
