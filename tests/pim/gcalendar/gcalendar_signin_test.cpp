// The Google Calendar component on the Google account base: the loopback sign-in suite, the
// scopes and defaults, a connection with stored tokens, and the palette registration.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GCalendarTest.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Streams.h"
#include "platform/objects/TypInfo.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"

namespace nephora::gcalendar {
namespace {

using test::FakeReply;

// A new component's defaults are checked, and the consent address is built without a request.
TEST(GCalendarComponent, DefaultsAndTheConsentAddressScopes) {
  auto calendar = MakeComponent<TWexGCalendar>();
  EXPECT_EQ(calendar->Version(), "1.0.9.3");
  EXPECT_EQ(calendar->App()->Service, "Google Calendar");
  EXPECT_EQ(calendar->App()->CallBackPort, 8888);
  // The scopes appear URL-encoded, joined by '+', in the query of the consent address.
  const std::string url = calendar->AuthorizationURL();
  EXPECT_NE(url.find("?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.profile+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fgmail.send+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar&"),
            std::string::npos)
      << url;
}

TEST_F(GCalendarTest, ConnectWithStoredTokensPassesTheTokenTest) {
  // Only the settings address is faked. A connection with stored tokens must succeed with that one
  // request.
  FFake.On("GET", test::GCalendarPreset::Settings)
      .Reply(FakeReply::Json(200, R"({"kind": "calendar#settings", "items": []})"));
  FCal->App()->SetKey("client id");
  int connected = 0;
  // This counts how many times OnConnected fires during Connect.
  FCal->OnConnected = [&](TObject*) { ++connected; };
  EXPECT_TRUE(FCal->Connect());
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

TEST(GCalendarComponent, StreamedWithItsCalendars) {
  // A colour the service left unset (clNone) survives component streaming.
  auto form = MakeComponent<TComponent>();
  auto* calendar = CreateComponent<TWexGCalendar>(form.get());
  calendar->SetName("Calendar1");
  TGCalendar* stored = calendar->Calendars()->Add();
  stored->ID = "c1";
  // clNone differs from a new calendar's 0, so it must be written and read back rather than left
  // out as a default.
  stored->BackgroundColor = clNone;
  stored->ForeGroundColor = 0x1D1D1D;
  stored->Color = ccBoldBrown;
  TMemoryStream stream;
  // The component is written to memory and the stream is rewound before it is read back.
  TWriter(stream).WriteRootComponent(*calendar);
  stream.SetPosition(0);
  std::unique_ptr<TComponent> read = TReader(stream).ReadRootComponent();
  auto* copy = dynamic_cast<TWexGCalendar*>(read.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Calendars()->Count(), 1);
  EXPECT_EQ(copy->Calendars()->Items(0)->ID, "c1");
  EXPECT_EQ(copy->Calendars()->Items(0)->BackgroundColor, clNone);
  EXPECT_EQ(copy->Calendars()->Items(0)->ForeGroundColor, 0x1D1D1D);
  EXPECT_EQ(copy->Calendars()->Items(0)->Color, ccBoldBrown);
}

}  // namespace
}  // namespace nephora::gcalendar

namespace nephora::test {
using GCalendarSignIn = GoogleSignInTraits<gcalendar::TWexGCalendar>;
// This runs the shared sign-in conformance suite against the Google Calendar component through the
// Google sign-in traits.
NEPHORA_CONFORMANCE(GCalendar, SignInConformance, GCalendarSignIn);
}  // namespace nephora::test
