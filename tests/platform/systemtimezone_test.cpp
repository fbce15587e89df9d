/*
 * Checks that SystemTimeZoneOf turns a named zone at a given instant into a record holding the
 * base bias, the daylight bias, the standard and daylight transition rules in force that year, the
 * current state and both abbreviations. It also checks that GetSystemTimeZone follows the process
 * zone and the time from an injected clock. Biases are minutes added to local time to reach UTC,
 * so zones east of UTC are negative: Brussels -60, Kolkata -330, St. John's +210.
 */
#include "platform/values/SystemTimeZone.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/values/DateUtils.h"
#include "platform/values/TimeZones.h"
#include "support/FixedClock.h"

namespace nephora {
namespace {

// Builds a Unix time for a calendar date at a whole hour, noon unless given.
std::int64_t UnixOf(int y, int m, int d, int h = 12) {
  return DateTimeToUnix(EncodeDateTime(y, m, d, h, 0, 0, 0));
}

// Spells out the rule fields, so a failed rule comparison shows readable values.
std::string Describe(const TTransitionRule& r) {
  return "month " + std::to_string(r.Month) + " dow " + std::to_string(r.DayOfWeek) + " occ " +
         std::to_string(r.Occurrence) + " at " + std::to_string(r.Hour) + ":" +
         std::to_string(r.Minute);
}

TEST(SystemTimeZone, DerivedFromTheZoneRulesOfTheYear) {
  // Rules: month, weekday (0 = Sunday), occurrence (5 = last), local hour and minute before
  // the change.
  struct Case {
    const char* name;
    const char* zone;
    std::int64_t now;
    int bias, daylightBias;
    // An empty rule {} means the zone has no such change in that year.
    TTransitionRule standardDate, daylightDate;
    TTimeZoneState state;
    const char* standardName;
    const char* daylightName;
  } const cases[] = {
      {"UTC", "UTC", UnixOf(2024, 7, 1), 0, 0, {}, {}, tzsUnknown, "UTC", "UTC"},
      {"Brussels in summer",
       "Europe/Brussels",
       UnixOf(2024, 7, 1),
       -60,
       -60,
       {0, 10, 0, 5, 3, 0, 0},
       {0, 3, 0, 5, 2, 0, 0},
       tzsDaylight,
       "CET",
       "CEST"},
      {"Brussels in winter",
       "Europe/Brussels",
       UnixOf(2024, 1, 15),
       -60,
       -60,
       {0, 10, 0, 5, 3, 0, 0},
       {0, 3, 0, 5, 2, 0, 0},
       tzsStandard,
       "CET",
       "CEST"},
      {"Kolkata, half-hour offset without daylight time",
       "Asia/Kolkata",
       UnixOf(2024, 7, 1),
       -330,
       0,
       {},
       {},
       tzsUnknown,
       "IST",
       "IST"},
      {"St. John's, second and first Sunday",
       "America/St_Johns",
       UnixOf(2024, 7, 1),
       210,
       -60,
       {0, 11, 0, 1, 2, 0, 0},
       {0, 3, 0, 2, 2, 0, 0},
       tzsDaylight,
       "NST",
       "NDT"},
      {"Sydney, southern hemisphere",
       "Australia/Sydney",
       UnixOf(2024, 7, 1),
       -600,
       -60,
       {0, 4, 0, 1, 3, 0, 0},
       {0, 10, 0, 1, 2, 0, 0},
       tzsStandard,
       "AEST",
       "AEDT"},
      {"Lord Howe, half an hour of daylight time",
       "Australia/Lord_Howe",
       UnixOf(2024, 1, 10),
       -630,
       -30,
       {0, 4, 0, 1, 2, 0, 0},
       {0, 10, 0, 1, 2, 0, 0},
       tzsDaylight,
       "+1030",
       "+11"},
      // Daylight saving ended on 2019-02-17 at midnight and never came back: only the end
      // rule is left.
      {"Sao Paulo in the year it gave up daylight time",
       "America/Sao_Paulo",
       UnixOf(2019, 6, 1),
       180,
       -60,
       {0, 2, 0, 3, 0, 0, 0},
       {},
       tzsStandard,
       "-03",
       "-02"},
      {"Sao Paulo a year later",
       "America/Sao_Paulo",
       UnixOf(2020, 6, 1),
       180,
       0,
       {},
       {},
       tzsUnknown,
       "-03",
       "-03"},
  };
  // StandardBias is 0 in every case; the daylight shift lives in DaylightBias: -60 in most zones,
  // -30 at Lord Howe, and 0 where there is no daylight time. State is tzsUnknown wherever both
  // rules are empty. Sao Paulo in 2019 still has a daylight bias and a daylight name, but only its
  // end rule.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto zone = TTimeZone::FindByName(c.zone);
    ASSERT_NE(zone, nullptr);
    const TSystemTimeZone tz = SystemTimeZoneOf(*zone, c.now);
    EXPECT_EQ(tz.Bias, c.bias);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightBias, c.daylightBias);
    EXPECT_EQ(tz.StandardDate, c.standardDate) << Describe(tz.StandardDate);
    EXPECT_EQ(tz.DaylightDate, c.daylightDate) << Describe(tz.DaylightDate);
    EXPECT_EQ(tz.State, c.state);
    EXPECT_EQ(tz.StandardName, c.standardName);
    EXPECT_EQ(tz.DaylightName, c.daylightName);
  }
}

TEST(SystemTimeZone, FollowsTheProcessZoneAndTheInjectedClock) {
  // GetSystemTimeZone reads the time from this fixed clock. SetUTC moves the time between calls,
  // so one zone reports daylight time in July and standard time in December.
  test::FixedClock clock(EncodeDateTime(2024, 7, 1, 12, 0, 0, 0));
  {
    // Sets the process zone for the rest of this block.
    test::ScopedTimeZone tz("Europe/Brussels");
    EXPECT_EQ(GetSystemTimeZone().State, tzsDaylight);
    clock.SetUTC(EncodeDateTime(2024, 12, 1, 12, 0, 0, 0));
    EXPECT_EQ(GetSystemTimeZone().State, tzsStandard);
    EXPECT_EQ(GetSystemTimeZone().Bias, -60);
  }
  {
    test::ScopedTimeZone tz("America/St_Johns");
    EXPECT_EQ(GetSystemTimeZone().Bias, 210);
  }
  {
    // A southern zone given as a POSIX rule text, changing at midnight.
    test::ScopedTimeZone tz("XST3XDT,M10.1.0/0,M3.1.0/0");
    // The previous block left the clock in December, so it is set back to July. In this zone text,
    // "3" means three hours west of UTC, giving a bias of 180. Daylight time runs from the first
    // Sunday of October to the first Sunday of March, so July is standard time here.
    clock.SetUTC(EncodeDateTime(2024, 7, 1, 12, 0, 0, 0));
    const TSystemTimeZone rec = GetSystemTimeZone();
    EXPECT_EQ(rec.Bias, 180);
    EXPECT_EQ(rec.DaylightBias, -60);
    EXPECT_EQ(rec.DaylightDate, (TTransitionRule{0, 10, 0, 1, 0, 0, 0}));
    EXPECT_EQ(rec.StandardDate, (TTransitionRule{0, 3, 0, 1, 0, 0, 0}));
    EXPECT_EQ(rec.State, tzsStandard);
  }
}

}  // namespace
}  // namespace nephora
