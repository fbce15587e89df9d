/*
 * Checks the date and time helpers against fixed cases. A date is a serial day count from
 * 1899-12-30, and the time of day is its fraction. The tests cover round trips through encode and
 * decode, calendar steps, and Unix seconds and milliseconds. They also cover the clock and zone
 * functions, which read the instant and zone set by test::FixedClock and test::ScopedTimeZone.
 * Table tests loop under SCOPED_TRACE so a failure names its case, and decoded values go through
 * Parts so one EXPECT_EQ compares all seven fields.
 */
#include "platform/values/DateUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include "platform/objects/Exceptions.h"
#include "support/FixedClock.h"

namespace nephora {
namespace {

struct Parts {
  int y, m, d, h, n, s, ms;
  bool operator==(const Parts&) const = default;
};

// p starts zeroed, so a value that DecodeDateTime cannot decode, such as NaN or one before year 1,
// compares equal to all zeros in the cases below.
Parts Decode(TDateTime v) {
  Parts p{};
  DecodeDateTime(v, p.y, p.m, p.d, p.h, p.n, p.s, p.ms);
  return p;
}

// gtest finds this overload by argument lookup and uses it in failure output and in PrintToString
// for the traces.
void PrintTo(const Parts& p, std::ostream* os) {
  *os << p.y << "-" << p.m << "-" << p.d << " " << p.h << ":" << p.n << ":" << p.s << "." << p.ms;
}

// 1970-01-01 is 25569 days after day zero, so it encodes as 25569. Dates before day zero are
// negative, down to -693593 for 0001-01-01. 1900-02-29 must throw because 1900 is not a leap year.
TEST(EncodeDate, SerialNumbersAndErrors) {
  struct Case {
    const char* name;
    int y, m, d;
    bool ok;
    double serial;
  } const cases[] = {
      {"day zero", 1899, 12, 30, true, 0},         {"unix epoch", 1970, 1, 1, true, 25569},
      {"leap day 2000", 2000, 2, 29, true, 36585}, {"first day", 1, 1, 1, true, -693593},
      {"last day", 9999, 12, 31, true, 2958465},   {"before day zero", 1800, 1, 1, true, -36522},
      {"1900 is not leap", 1900, 2, 29, false, 0}, {"month 13", 2023, 13, 1, false, 0},
      {"month 0", 2023, 0, 1, false, 0},           {"day 0", 2023, 1, 0, false, 0},
      {"day 31 of April", 2023, 4, 31, false, 0},  {"year 0", 0, 1, 1, false, 0},
      {"year 10000", 10000, 1, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    } else {
      try {
        EncodeDate(c.y, c.m, c.d);
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
      }
    }
  }
}

// A time is a fraction of a day: 12:00 is 12/24 = 0.5. Each field one past its range throws, and
// so does a negative hour.
TEST(EncodeTime, RangesAndErrors) {
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  struct Case {
    int h, n, s, ms;
  } const bad[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const Case& c : bad) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.n << ":" << c.s << "." << c.ms);
    try {
      EncodeTime(c.h, c.n, c.s, c.ms);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
  // EncodeDateTime validates the date part too, so February 30 throws.
  EXPECT_THROW(EncodeDateTime(2023, 2, 30, 0, 0, 0, 0), EConvertError);
}

// Cases include a millisecond past day zero, a time on the day before it and both ends of the
// supported range; none may drift by even a millisecond.
TEST(DecodeDateTime, RoundTripsToTheMillisecond) {
  const Parts cases[] = {
      {2015, 6, 1, 9, 30, 5, 700},     {2023, 12, 31, 23, 59, 59, 999}, {1899, 12, 30, 0, 0, 0, 1},
      {1899, 12, 29, 6, 0, 0, 0},      {1800, 1, 1, 23, 59, 59, 999},   {1, 1, 1, 0, 0, 0, 0},
      {9999, 12, 31, 23, 59, 59, 999}, {2000, 2, 29, 12, 34, 56, 789},
  };
  for (const Parts& p : cases) {
    SCOPED_TRACE(testing::PrintToString(p));
    EXPECT_EQ(Decode(EncodeDateTime(p.y, p.m, p.d, p.h, p.n, p.s, p.ms)), p);
  }
}

// Negative serials keep the time as the magnitude of the fraction. So -1.25 is day -1 (1899-12-29)
// at 06:00, not 18:00 on the 28th. Decoding rounds to the millisecond: 1 - 1e-10 becomes midnight
// of day 1, and -2 + 1e-10 is day -1 at almost 24:00, which carries to 1899-12-30. Also 45000 +
// 0.1 + 0.2 lands exactly on 07:12:00.000 despite the float error in the sum.
TEST(DecodeDateTime, ReadsNegativeValuesAndRoundsWithoutDrift) {
  struct Case {
    const char* name;
    double value;
    Parts parts;
  } const cases[] = {
      {"negative: fraction is the time of day", -1.25, {1899, 12, 29, 6, 0, 0, 0}},
      {"between -1 and 0 is day zero", -0.5, {1899, 12, 30, 12, 0, 0, 0}},
      {"just below midnight rounds to next day", 1.0 - 1e-10, {1899, 12, 31, 0, 0, 0, 0}},
      {"negative just below midnight", -1.0 - (1.0 - 1e-10), {1899, 12, 30, 0, 0, 0, 0}},
      {"sum of steps stays on the millisecond", 45000.0 + 0.1 + 0.2, {2023, 3, 15, 7, 12, 0, 0}},
      {"before year 1", -700000, {0, 0, 0, 0, 0, 0, 0}},
      {"nan", std::nan(""), {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.value), c.parts);
  }
}

// Sunday is 1 and Saturday is 7; day zero fell on a Saturday. 1899-12-24 18:00 encodes as -6.75.
// Its day is -6, a Sunday, where flooring to -7 would give Saturday.
TEST(DayOfWeek, SundayIsOne) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 8)), 2);
  EXPECT_EQ(DayOfWeek(EncodeDateTime(1899, 12, 24, 18, 0, 0, 0)), 1);
}

// The Inc functions step through the calendar, not the raw number. 0.25 minus 7/24 is about
// -0.042, which decodes as 01:00 on day zero, yet IncHour gives 23:00 on 1899-12-29. IncMonth
// clamps to the end of a shorter month, so January 31 becomes February 29.
TEST(IncAndParts, FollowTheCalendarAcrossDayZero) {
  const TDateTime sixAm = EncodeDateTime(1899, 12, 30, 6, 0, 0, 0);  // 0.25
  EXPECT_EQ(Decode(IncDay(sixAm, -1)), (Parts{1899, 12, 29, 6, 0, 0, 0}));
  EXPECT_EQ(Decode(IncHour(sixAm, -7)), (Parts{1899, 12, 29, 23, 0, 0, 0}));
  EXPECT_EQ(Decode(IncSecond(EncodeDateTime(2023, 12, 31, 23, 59, 59, 0))),
            (Parts{2024, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Decode(IncMinute(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0), -1)),
            (Parts{2024, 2, 29, 23, 59, 0, 0}));
  EXPECT_EQ(Decode(IncMonth(EncodeDateTime(2024, 1, 31, 8, 0, 0, 0))),
            (Parts{2024, 2, 29, 8, 0, 0, 0}));
  EXPECT_EQ(Decode(IncMonth(EncodeDate(2024, 1, 15), -13)), (Parts{2022, 12, 15, 0, 0, 0, 0}));
  const TDateTime t = EncodeDateTime(1850, 5, 6, 7, 8, 9, 10);
  EXPECT_EQ(Decode(DateOf(t)), (Parts{1850, 5, 6, 0, 0, 0, 0}));
  EXPECT_EQ(Decode(TimeOf(t)), (Parts{1899, 12, 30, 7, 8, 9, 10}));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

// Counts are 64-bit, so values past 2^31 - 1 and before 1900 convert both ways. Each case also
// checks that encoding the decoded fields gives the count back.
TEST(UnixTime, BothWaysIn64Bits) {
  struct Case {
    const char* name;
    std::int64_t seconds;
    Parts parts;
  } const cases[] = {
      {"epoch", 0, {1970, 1, 1, 0, 0, 0, 0}},
      {"past 2038", 2147483648LL, {2038, 1, 19, 3, 14, 8, 0}},
      {"2100", 4102444800LL, {2100, 1, 1, 0, 0, 0, 0}},
      {"before day zero", -2208988800LL, {1900, 1, 1, 0, 0, 0, 0}},
      {"last second", 253402300799LL, {9999, 12, 31, 23, 59, 59, 0}},
      {"one second before epoch", -1, {1969, 12, 31, 23, 59, 59, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDateTime v = UnixToDateTime(c.seconds);
    EXPECT_EQ(Decode(v), c.parts);
    EXPECT_EQ(DateTimeToUnix(v), c.seconds);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(c.parts.y, c.parts.m, c.parts.d, c.parts.h, c.parts.n,
                                            c.parts.s, 0)),
              c.seconds);
  }
  // DateTimeToUnix rounds to the nearest second: 1.499 s gives 1 and 1.5 s gives 2.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 1, 0, 0, 1, 499)), 1);
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 1, 0, 0, 1, 500)), 2);
  EXPECT_EQ(DateTimeToUnixMs(UnixMsToDateTime(4102444800123LL)), 4102444800123LL);
  EXPECT_EQ(DateTimeToUnix(UnixDateDelta), 0);
}

// At the 64-bit extremes, the Try forms return false and leave the output at 42. The plain forms
// and the Inc steps yield a value that lies beyond the sign of n instead of wrapping round.
TEST(UnixTime, LimitsOf64BitsNeitherWrapNorPassAsDates) {
  const std::int64_t limits[] = {INT64_MIN, INT64_MIN + 1, INT64_MAX - 1, INT64_MAX};
  for (const std::int64_t n : limits) {
    SCOPED_TRACE(n);
    TDateTime v = 42;
    EXPECT_FALSE(TryUnixMsToDateTime(n, v));
    EXPECT_FALSE(TryUnixToDateTime(n, v));
    EXPECT_EQ(v, 42);
    // Far outside the years 1 to 9999, on the side the count points to.
    EXPECT_EQ(Decode(UnixMsToDateTime(n)).y, 0);
    EXPECT_EQ(UnixToDateTime(n) > 0, n > 0);
    const TDateTime day = EncodeDate(2024, 1, 1);
    EXPECT_EQ(Decode(IncMilliSecond(day, n)).y, 0);
    EXPECT_EQ(IncSecond(day, n) > day, n > 0);
    EXPECT_EQ(IncMinute(day, n) > day, n > 0);
    EXPECT_EQ(IncHour(day, n) > day, n > 0);
    EXPECT_EQ(IncDay(day, n) > day, n > 0);
  }
  // Exact edges in milliseconds: 253402300799999 is 9999-12-31 23:59:59.999 and -62135596800000 is
  // 0001-01-01 00:00. One past either edge is refused, and values inside the range round trip
  // exactly.
  struct Case {
    std::int64_t ms;
    bool inRange;
  } const cases[] = {
      {253402300799999, true},
      {253402300800000, false},
      {-62135596800000, true},
      {-62135596800001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    TDateTime v = 0;
    EXPECT_EQ(TryUnixMsToDateTime(c.ms, v), c.inRange);
    if (c.inRange) {
      EXPECT_EQ(DateTimeToUnixMs(v), c.ms);
    }
  }
}

// The FixedClock holds a UTC instant. Now shifts it by the zone in scope, while NowUTC ignores the
// zone. In Brussels, 23:30 UTC on December 31 is already 00:30 on New Year's Day. Advance moves
// the held instant, so one hour on, NowUTC reads 00:30.
TEST(Now, FollowsTheFixedClockAndTheZone) {
  test::FixedClock clock(EncodeDateTime(2015, 6, 1, 9, 30, 5, 250));
  {
    test::ScopedTimeZone tz("UTC");
    EXPECT_EQ(Decode(Now()), (Parts{2015, 6, 1, 9, 30, 5, 250}));
    EXPECT_EQ(Now(), NowUTC());
  }
  {
    test::ScopedTimeZone tz("Europe/Brussels");
    EXPECT_EQ(Decode(Now()), (Parts{2015, 6, 1, 11, 30, 5, 250}));  // daylight time, +2
    EXPECT_EQ(Decode(NowUTC()), (Parts{2015, 6, 1, 9, 30, 5, 250}));
    EXPECT_EQ(Decode(Date()), (Parts{2015, 6, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Decode(Time()), (Parts{1899, 12, 30, 11, 30, 5, 250}));
    clock.SetUTC(EncodeDateTime(2015, 12, 31, 23, 30, 0, 0));
    EXPECT_EQ(Decode(Now()), (Parts{2016, 1, 1, 0, 30, 0, 0}));  // standard time, +1
    clock.Advance(std::chrono::hours(1));
    EXPECT_EQ(Decode(NowUTC()), (Parts{2016, 1, 1, 0, 30, 0, 0}));
  }
}

// LocalToUTC must settle local times that the spring change skips or the autumn change repeats.
// 02:30 on March 29 does not exist; it maps to 01:30 UTC, which reads back as 03:30 local. The
// repeated 02:30 in October takes the one-hour offset. In 1850 the offset is 1050 seconds, so
// local noon is 11:42:30 UTC.
TEST(LocalAndUTC, CorrectAcrossDaylightChanges) {
  test::ScopedTimeZone tz("Europe/Brussels");
  struct Case {
    const char* name;
    Parts local;
    Parts utc;
    int offsetSeconds;  // at the UTC instant
  } const cases[] = {
      {"winter", {2015, 1, 15, 12, 0, 0, 0}, {2015, 1, 15, 11, 0, 0, 0}, 3600},
      {"summer", {2015, 7, 15, 12, 0, 0, 500}, {2015, 7, 15, 10, 0, 0, 500}, 7200},
      {"before spring change", {2015, 3, 29, 1, 59, 0, 0}, {2015, 3, 29, 0, 59, 0, 0}, 3600},
      {"skipped hour moves on", {2015, 3, 29, 2, 30, 0, 0}, {2015, 3, 29, 1, 30, 0, 0}, 7200},
      {"repeated hour is standard time",
       {2015, 10, 25, 2, 30, 0, 0},
       {2015, 10, 25, 1, 30, 0, 0},
       3600},
      {"after autumn change", {2015, 10, 25, 3, 0, 0, 0}, {2015, 10, 25, 2, 0, 0, 0}, 3600},
      {"past 2038", {2040, 7, 1, 12, 0, 0, 0}, {2040, 7, 1, 10, 0, 0, 0}, 7200},
      {"before day zero", {1850, 1, 1, 12, 0, 0, 0}, {1850, 1, 1, 11, 42, 30, 0}, 1050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parts& l = c.local;
    const TDateTime utc = LocalToUTC(EncodeDateTime(l.y, l.m, l.d, l.h, l.n, l.s, l.ms));
    EXPECT_EQ(Decode(utc), c.utc);
    EXPECT_EQ(UTCOffsetSecondsAt(utc), c.offsetSeconds);
  }
  // UTC to local is a plain function; the repeated hour shows up twice.
  EXPECT_EQ(Decode(UTCToLocal(EncodeDateTime(2015, 10, 25, 0, 30, 0, 0))),
            (Parts{2015, 10, 25, 2, 30, 0, 0}));
  EXPECT_EQ(Decode(UTCToLocal(EncodeDateTime(2015, 10, 25, 1, 30, 0, 0))),
            (Parts{2015, 10, 25, 2, 30, 0, 0}));
  // 01:00 UTC on March 29 is the instant the clocks jump, so the local result is 03:00, not a time
  // inside the skipped hour.
  EXPECT_EQ(Decode(UTCToLocal(EncodeDateTime(2015, 3, 29, 1, 0, 0, 0))),
            (Parts{2015, 3, 29, 3, 0, 0, 0}));
}

}  // namespace
}  // namespace nephora
