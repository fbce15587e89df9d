/*
 * Checks the date conversions in CloudDates. Writers turn a TDateTime into compact or delimited
 * ISO text, WL text or epoch seconds. Readers parse ISO, RFC 3339, epoch and long English dates,
 * and one test covers the daylight-saving shift. Values are built with DT and printed with Show,
 * so failures show readable fields. Each case picks its zone through ScopedTimeZone and, where the
 * current time matters, pins now with FixedClock. The zones mix whole-hour and half-hour offsets
 * and summer changes. Input that is rejected is expected to throw EConvertError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/convert/CloudDates.h"
#include "platform/objects/Exceptions.h"
#include "support/FixedClock.h"

namespace nephora {
namespace {

using test::FixedClock;
using test::ScopedTimeZone;

// Hour, minute, second and millisecond default to zero, so DT(2015, 6, 1) is midnight at the start
// of that day.
TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(y, m, d, h, n, s, ms);
}

// "YYYY-MM-DD HH:NN:SS.zzz", so that failures show readable values.
std::string Show(TDateTime v) {
  int y, m, d, h, n, s, ms;
  // DecodeDateTime fills all seven fields through its reference parameters.
  DecodeDateTime(v, y, m, d, h, n, s, ms);
  char buf[40];
  // %04d pads years below 1000, so year 99 shows as 0099. The result is 23 characters, well inside
  // the 40-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms);
  return buf;
}

// UTC, Brussels with a whole-hour summer change, Kolkata at +05:30 with no change, St Johns at
// −03:30/−02:30, Sydney with its summer in January, and Lord Howe whose summer change is half an
// hour (+11:00 against +10:30).
const char* const kZones[] = {"UTC",
                              "Europe/Brussels",
                              "Asia/Kolkata",
                              "America/St_Johns",
                              "Australia/Sydney",
                              "Australia/Lord_Howe"};

TEST(DateWriters, WriteTheValuesOwnClockInEveryZone) {
  struct Case {
    const char* name;
    std::string (*writer)(TDateTime);
    TDateTime value;
    const char* expected;
  } const cases[] = {
      {"compact stamp", DateTimeToIso, DT(2015, 6, 1, 9, 30, 5, 700), "20150601T093005"},
      {"compact stamp, padded", DateTimeToIso, DT(987, 3, 8, 7, 5, 9), "09870308T070509"},
      {"delimited with Z", DateTimeToIsoDelimited, DT(2015, 6, 1, 9, 30, 5, 700),
       "2015-06-01T09:30:05.000Z"},
      {"delimited without Z", DateTimeToIsoDelimitedNoMS, DT(2015, 6, 1, 23, 59, 59, 999),
       "2015-06-01T23:59:59"},
      {"date for the WL services", DateToWL, DT(2015, 6, 1, 9, 30), "2015-06-01T00:00:00Z"},
      {"date, year not padded", DateToWL, DT(99, 1, 2), "99-01-02T00:00:00Z"},
  };
  // The writers must not depend on the zone: every zone gives the same text. Milliseconds are
  // dropped or written as .000, and DateToWL writes midnight of the date with Z whatever the time
  // of day.
  for (const char* zone : kZones) {
    ScopedTimeZone tz(zone);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.name);
      EXPECT_EQ(c.writer(c.value), c.expected);
    }
  }
}

TEST(DateWriters, WLOffsetIsTheZonesAtTheWrittenDate) {
  // The clock stands in July: a January date still gets January's offset.
  FixedClock clock(DT(2015, 7, 1, 12));
  struct Case {
    const char* zone;
    TDateTime local;
    const char* expected;
  } const cases[] = {
      {"UTC", DT(2015, 1, 15, 10), "2015-01-15T10:00:00+00:00"},
      {"Europe/Brussels", DT(2015, 7, 15, 10), "2015-07-15T10:00:00+02:00"},
      {"Europe/Brussels", DT(2015, 1, 15, 10), "2015-01-15T10:00:00+01:00"},
      {"Asia/Kolkata", DT(2015, 1, 15, 10), "2015-01-15T10:00:00+05:30"},
      {"America/St_Johns", DT(2015, 1, 15, 10), "2015-01-15T10:00:00-03:30"},
      {"America/St_Johns", DT(2015, 7, 15, 10), "2015-07-15T10:00:00-02:30"},
      {"Australia/Sydney", DT(2015, 1, 15, 10), "2015-01-15T10:00:00+11:00"},
      {"Australia/Sydney", DT(2015, 7, 15, 10), "2015-07-15T10:00:00+10:00"},
      {"Australia/Lord_Howe", DT(2015, 1, 15, 10), "2015-01-15T10:00:00+11:00"},
      {"Australia/Lord_Howe", DT(2015, 7, 15, 10), "2015-07-15T10:00:00+10:30"},
  };
  // DateTimeToWL appends the offset the zone has on the written date, not the offset now. With the
  // clock fixed in July, Brussels still gives +01:00 for 15 January and +02:00 for 15 July.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.expected);
    // The guard lives for one iteration, so each case runs in its own zone.
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(DateTimeToWL(c.local), c.expected);
  }
}

TEST(DateNumbers, SecondsSince1970OfALocalTime) {
  // 2015-06-01 12:00 local in each zone; 2015-06-01 00:00 UTC is 1433116800.
  struct Case {
    const char* zone;
    const char* expected;
  } const cases[] = {
      {"UTC", "1433160000"},
      {"Europe/Brussels", "1433152800"},
      {"Asia/Kolkata", "1433140200"},
      {"America/St_Johns", "1433169000"},
      {"Australia/Sydney", "1433124000"},
      {"Australia/Lord_Howe", "1433122200"},
  };
  // Worked example: Brussels in June is UTC+2, so 12:00 local is 10:00 UTC, and 1433116800 + 10 ×
  // 3600 = 1433152800. Kolkata's +05:30 gives 06:30 UTC, which is 1433140200. Lord Howe in June is
  // +10:30, giving 01:30 UTC, which is 1433122200.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(DateTimeToMSec(DT(2015, 6, 1, 12)), c.expected);
  }
  ScopedTimeZone tz("Europe/Brussels");
  // Brussels in January is UTC+1, so 01:00 local on 1 January 1970 is the epoch itself.
  EXPECT_EQ(DateTimeToMSec(DT(1970, 1, 1, 1)), "0");
  // 600 ms rounds up to the next whole second rather than being cut off.
  EXPECT_EQ(DateTimeToMSec(DT(1970, 1, 1, 1, 0, 0, 600)), "1");  // rounded
  // 7258118400 is larger than 2^32, so the count must be kept and written in 64 bits.
  EXPECT_EQ(DateTimeToMSec(DT(2200, 1, 1, 1)), "7258118400");    // beyond 32 bits
}

TEST(DateNumbers, MillisecondsAndEpochSeconds) {
  struct MsCase {
    std::int64_t ms;
    const char* expected;  // nullptr: EConvertError
  } const msCases[] = {
      {0, "1970-01-01 00:00:00.000"},
      {1433151005700, "2015-06-01 09:30:05.700"},
      {-1, "1969-12-31 23:59:59.999"},
      {253402300799999, "9999-12-31 23:59:59.999"},
      {253402300800000, nullptr},
      {-62135596800000, "0001-01-01 00:00:00.000"},
      {-62135596800001, nullptr},
      {INT64_MAX, nullptr},
      {INT64_MIN, nullptr},
  };
  // MSecToTime accepts exactly the milliseconds from 0001-01-01 00:00:00.000 to 9999-12-31
  // 23:59:59.999 and throws one step past either end, including at both int64 limits, so no
  // overflow may wrap back into range. Negative values count back from 1970: −1 is the last
  // millisecond of 1969.
  for (const auto& c : msCases) {
    SCOPED_TRACE(c.ms);
    if (c.expected)
      EXPECT_EQ(Show(MSecToTime(c.ms)), c.expected);
    else
      EXPECT_THROW(MSecToTime(c.ms), EConvertError);
  }

  struct Case {
    const char* text;
    const char* expected;  // nullptr: EConvertError
  } const cases[] = {
      {"0", "1970-01-01 00:00:00.000"},
      {"1433151005", "2015-06-01 09:30:05.000"},
      {"4102444800", "2100-01-01 00:00:00.000"},  // past 2038
      {"-86400", "1969-12-31 00:00:00.000"},
      {"253402300799", "9999-12-31 23:59:59.000"},
      {"253402300800", nullptr},
      {"-62135596801", nullptr},
      {"9223372036854775807", nullptr},
      {"-9223372036854775808", nullptr},
      {"", nullptr},
      {"12x", nullptr},
      {"1.5", nullptr},
  };
  // EpochToTime takes whole signed seconds only. Empty text, trailing letters and a decimal point
  // throw, as do values outside the years 1 to 9999. 4102444800 checks that values past 32 bits
  // are read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedTimeZone tz("Australia/Lord_Howe");  // no zone conversion takes place
    if (c.expected)
      EXPECT_EQ(Show(EpochToTime(c.text)), c.expected);
    else
      EXPECT_THROW(EpochToTime(c.text), EConvertError);
  }
}

TEST(DateReaders, IsoTextWithoutRegardToItsZone) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: EConvertError
  } const cases[] = {
      {"2015-06-01T12:34:56.000Z", "2015-06-01 12:34:56.000"},
      {"2015-06-01T12:34:56+05:30", "2015-06-01 12:34:56.000"},
      {"2015-06-01T12:34:56.999-10:00", "2015-06-01 12:34:56.000"},
      {"2015-06-01", "2015-06-01 00:00:00.000"},
      {"", "0001-01-01 00:00:00.000"},
      {"0000-00-00T00:00:00", "0001-01-01 00:00:00.000"},
      {"2015-13-01T00:00:00", nullptr},
      {"2015-02-29T00:00:00", nullptr},
      {"2015-06-01T24:00:00", nullptr},
  };
  // The one-argument IsoToDateTime keeps the written clock and ignores any zone suffix and
  // fraction, so 12:34:56.999-10:00 reads as 12:34:56.000 in both local zones. Month 13, 29
  // February of a non-leap year and hour 24 throw.
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    ScopedTimeZone tz(zone);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.text);
      if (c.expected)
        EXPECT_EQ(Show(IsoToDateTime(c.text)), c.expected);
      else
        EXPECT_THROW(IsoToDateTime(c.text), EConvertError);
    }
  }
  // IsoToDate keeps only the date part and sets the time to midnight.
  EXPECT_EQ(Show(IsoToDate("2015-06-01T12:34:56Z")), "2015-06-01 00:00:00.000");
  EXPECT_EQ(Show(IsoToDate("")), "0001-01-01 00:00:00.000");
  EXPECT_THROW(IsoToDate("2015-00-32"), EConvertError);
}

TEST(DateReaders, RFC3339ToUTC) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: EConvertError
  } const cases[] = {
      {"2015-06-01T12:34:56Z", "2015-06-01 12:34:56.000"},
      {"2015-06-01T12:34:56", "2015-06-01 12:34:56.000"},
      {"2015-06-01T12:34:56+05:30", "2015-06-01 07:04:56.000"},
      {"2015-06-01T12:34:56+0530", "2015-06-01 07:04:56.000"},
      {"2015-06-01T12:34:56+05", "2015-06-01 07:34:56.000"},
      {"2015-06-01T12:34:56.123+05:30", "2015-06-01 07:04:56.000"},
      {"2015-06-01T12:34:56.123456Z", "2015-06-01 12:34:56.000"},
      {"2015-06-01T12:34:56-10:00", "2015-06-01 22:34:56.000"},
      {"2015-06-01T20:00:00-03:30", "2015-06-01 23:30:00.000"},
      {"2015-06-01T22:00:00-03:30", "2015-06-02 01:30:00.000"},
      {"2015-06-01T12:34:56+23:59", "2015-05-31 12:35:56.000"},
      {"2015-06-01T12:34:56 +05:30", "2015-06-01 12:34:56.000"},  // no offset after the seconds
      // Offsets that cannot be read must not pass as UTC.
      {"2015-06-01T12:34:56+5:30", nullptr},
      {"2015-06-01T12:34:56+24:00", nullptr},
      {"2015-06-01T12:34:56-05:60", nullptr},
      {"2015-06-01T12:34:56+05:3", nullptr},
      {"2015-06-01T12:34:56+053", nullptr},
      {"2015-06-01T12:34:56+", nullptr},
      // Moved out of the years 1 to 9999.
      {"9999-12-31T23:30:00-01:00", nullptr},
      {"0001-01-01T00:30:00+01:00", nullptr},
      {"9999-12-31T23:30:00+01:00", "9999-12-31 22:30:00.000"},
      {"0001-01-01T00:30:00-01:00", "0001-01-01 01:30:00.000"},
  };
  // With true, the offset is taken off to reach UTC: 12:34:56+05:30 becomes 07:04:56, and
  // 22:00-03:30 rolls into the next day at 01:30. +23:59 moves back to 12:35:56 the day before.
  // Offsets are read as +HH:MM, +HHMM or +HH. A malformed or out-of-range offset throws rather
  // than counting as zero, and so does a result outside the years 1 to 9999.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedTimeZone tz("Europe/Brussels");  // the local zone plays no part
    if (c.expected)
      EXPECT_EQ(Show(IsoToDateTime(c.text, true)), c.expected);
    else
      EXPECT_THROW(IsoToDateTime(c.text, true), EConvertError);
  }
}

TEST(DateReaders, RFC3339ToLocal) {
  struct Case {
    const char* zone;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"UTC", "2015-06-01T10:00:00+02:00", "2015-06-01 08:00:00.000"},
      {"Europe/Brussels", "2015-06-01T10:00:00Z", "2015-06-01 12:00:00.000"},
      {"Europe/Brussels", "2015-01-15T10:00:00+01:00", "2015-01-15 10:00:00.000"},
      {"Asia/Kolkata", "2015-06-01T10:00:00", "2015-06-01 15:30:00.000"},
      {"America/St_Johns", "2015-06-01T10:00:00.5Z", "2015-06-01 07:30:00.000"},
      {"Australia/Lord_Howe", "2015-01-15T00:00:00Z", "2015-01-15 11:00:00.000"},
      // Around the change to summer time the instant decides, not the written clock.
      {"Europe/Brussels", "2024-03-31T00:30:00Z", "2024-03-31 01:30:00.000"},
      {"Europe/Brussels", "2024-03-31T01:30:00Z", "2024-03-31 03:30:00.000"},
  };
  // With false, the text becomes an instant, and the result is the local clock at that instant.
  // 10:00Z is 12:00 in Brussels in June. Text without an offset counts as UTC, so Kolkata shows
  // 15:30. Fractions are dropped. On 31 March 2024, 00:30Z is still at +1 and 01:30Z already at
  // +2, so the local results skip from 01:30 to 03:30.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.text);
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(Show(IsoToDateTime(c.text, false)), c.expected);
  }
  // Local time past the last day that a date-time holds.
  ScopedTimeZone tz("Europe/Brussels");
  // 23:30Z plus Brussels' one hour falls in year 10000.
  EXPECT_THROW(IsoToDateTime("9999-12-31T23:30:00Z", false), EConvertError);
}

TEST(DateReaders, LongEnglishDate) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: EConvertError
  } const cases[] = {
      {"Wed Aug 27 13:08:45 +0000 2008", "2008-08-27 13:08:45.000"},
      {"Mon Dec 01 00:00:01 -0500 2014", "2014-12-01 00:00:01.000"},
      {"Wed aug 27 13:08:45 +0000 2008", "2008-01-27 13:08:45.000"},
      {"Sun Feb 03 23:59:59 +0100 2019", "2019-02-03 23:59:59.000"},
      {"Wed Aug 27 13:08:45 +0200 2008", "2008-08-27 13:08:45.000"},
      {"", nullptr},
      {"Wed Aug 27 1x:08:45 +0000 2008", nullptr},
      {"Wed Aug 27 13:61:45 +0000 2008", nullptr},
      {"Wed Aug 32 13:08:45 +0000 2008", nullptr},
      {"Wed Aug 27 13:08:45 +0000 20x8", nullptr},
  };
  // LongDateStrToDateTime reads the weekday, month name, day, time, offset and year, and keeps the
  // written clock: the +0200 offset does not move the result. Non-digits in the time or year,
  // minute 61 and day 32 throw.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.expected)
      EXPECT_EQ(Show(LongDateStrToDateTime(c.text)), c.expected);
    else
      EXPECT_THROW(LongDateStrToDateTime(c.text), EConvertError);
  }
}

TEST(DateDaylight, MovesAnHourWhenTheStateDiffersFromNow) {
  struct Case {
    const char* zone;
    TDateTime nowUTC;
    TDateTime value;
    const char* expected;
  } const cases[] = {
      {"Europe/Brussels", DT(2015, 7, 1, 12), DT(2015, 1, 15, 10, 0, 0, 700),
       "2015-01-15 11:00:00.000"},
      {"Europe/Brussels", DT(2015, 7, 1, 12), DT(2015, 8, 1, 10, 0, 0, 700),
       "2015-08-01 10:00:00.000"},
      {"Europe/Brussels", DT(2015, 1, 10, 12), DT(2015, 8, 1, 10), "2015-08-01 09:00:00.000"},
      {"Europe/Brussels", DT(2015, 1, 10, 12), DT(2015, 12, 1, 10), "2015-12-01 10:00:00.000"},
      // The rules give whole days: the day of the change counts as already changed.
      {"Europe/Brussels", DT(2015, 1, 10, 12), DT(2015, 3, 29, 0, 30), "2015-03-28 23:30:00.000"},
      {"Europe/Brussels", DT(2015, 1, 10, 12), DT(2015, 3, 28, 23, 30), "2015-03-28 23:30:00.000"},
      {"Australia/Sydney", DT(2015, 1, 10, 12), DT(2015, 7, 1, 10), "2015-07-01 11:00:00.000"},
      {"Australia/Sydney", DT(2015, 1, 10, 12), DT(2015, 12, 1, 10), "2015-12-01 10:00:00.000"},
      {"Australia/Lord_Howe", DT(2015, 7, 10, 12), DT(2015, 1, 1, 10), "2015-01-01 09:00:00.000"},
      {"America/St_Johns", DT(2015, 7, 10, 12), DT(2015, 2, 1, 10), "2015-02-01 11:00:00.000"},
      {"Asia/Kolkata", DT(2015, 7, 1, 12), DT(2015, 1, 15, 10, 0, 0, 700),
       "2015-01-15 10:00:00.000"},
      {"UTC", DT(2015, 7, 1, 12), DT(2015, 1, 15, 10, 0, 0, 700), "2015-01-15 10:00:00.000"},
  };
  // DateTimeToDaylightSavings compares the summer-time state on the value's date with the state at
  // the fixed now. When they differ, it moves the value by a whole hour. In Brussels with now in
  // July, a January value gains an hour; with now in January, an August value loses one. Lord Howe
  // also moves a full hour. When the states match, the clock stays but milliseconds are dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " now " + Show(c.nowUTC) + " value " + Show(c.value));
    ScopedTimeZone tz(c.zone);
    FixedClock clock(c.nowUTC);
    EXPECT_EQ(Show(DateTimeToDaylightSavings(c.value)), c.expected);
  }
}

}  // namespace
}  // namespace nephora
