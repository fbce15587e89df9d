#pragma once
// The fixtures of the Google Calendar tests: the component with its readers and writers in
// reach, JSON fixtures, and a signed-in component against the Google API fake whose every
// request must carry the token as a bearer token, never in its address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "pim/gcalendar/CloudGCalendar.h"
#include "platform/markup/Json.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::gcalendar {

/// The component with its protected readers and writers made public.
class TGCalendarProbe : public test::WithTokens<TWexGCalendar> {
 public:
  using test::WithTokens<TWexGCalendar>::WithTokens;
  using TWexCustomGCalendar::GetCalendarData;
  using TWexCustomGCalendar::ParseCalendar;
  using TWexCustomGCalendar::ParseCalendarItem;
  using TWexCustomGCalendar::ParseCalendarListEntry;
  using TWexCustomGCalendar::ParseColor;
};

/// Text parsed as a JSON object; fails the test when it is none.
inline std::unique_ptr<TJSONObject> GCalJson(std::string_view Text) {
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  auto* object = dynamic_cast<TJSONObject*>(value.get());
  EXPECT_NE(object, nullptr) << Text;
  if (object == nullptr) return std::make_unique<TJSONObject>();
  value.release();
  return std::unique_ptr<TJSONObject>(object);
}

/// Lines joined with CR LF, none after the last: a body as the writers lay it out.
inline std::string CrLfLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (std::size_t i = 0; i < Lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + Lines[i];
  return text;
}

class GCalendarTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  inline static const std::vector<std::string_view> kServiceHeaders = {"Authorization",
                                                                       "Content-Type"};

  void SetUp() override { FCal->SetTokens(kToken, "ref"); }

  void TearDown() override { test::ExpectBearerFirst(FFake, kToken, kServiceHeaders); }

  /// The header lines the service sets, in the order received.
  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  test::FakeService FFake{test::GCalendarPreset::Options()};
  std::unique_ptr<TGCalendarProbe> FCal = MakeComponent<TGCalendarProbe>();
};

}  // namespace nephora::gcalendar
