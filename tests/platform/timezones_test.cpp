/*
 * Tests TTimeZone against the system C library and the zone files. The tests cover name validation
 * and lookup, every offset change across three centuries, turning wall-clock seconds back into
 * instants with two readings for skipped and repeated times, the zone chosen from TZ, POSIX rule
 * strings, and TZif bytes parsed from memory. ScopedTimeZone sets TZ for a scope so localtime_r
 * can act as the oracle. Hand-built TZif blocks cover version-1 files, files with only a footer,
 * and malformed input.
 */
#include "platform/values/TimeZones.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/FixedClock.h"

namespace nephora {
namespace {

using test::ScopedTimeZone;

// UTC and Asia/Kolkata are the two zones exempted from the change-count check in the offset sweep.
const char* const kZones[] = {"UTC", "Europe/Brussels", "Asia/Kolkata", "America/St_Johns",
                              "Australia/Lord_Howe"};

// What localtime_r reports at one instant: the offset in seconds east of UTC, the DST flag and the
// abbreviation.
struct CLocal {
  long Offset;
  bool Dst;
  std::string Abbr;
};

// The C library's reading of the zone named by TZ: the oracle.
CLocal CLibraryAt(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // localtime_r reads the TZ set by ScopedTimeZone; tm_gmtoff and tm_zone are glibc/BSD extensions
  // to struct tm.
  localtime_r(&tt, &tm);
  // A null tm_zone becomes an empty string so that it can be compared.
  return {tm.tm_gmtoff, tm.tm_isdst > 0, tm.tm_zone ? tm.tm_zone : ""};
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// valid means IsValidName accepts the text, and found means a zone file by that name exists.
// "Europe" is a well-formed name, but it names a folder, so lookup fails.
TEST(TimeZoneNames, ValidationAndLookup) {
  struct Case {
    const char* name;
    bool valid;
    bool found;
  } const cases[] = {
      {"Europe/Brussels", true, true},
      {"America/Argentina/Buenos_Aires", true, true},
      {"Etc/GMT+5", true, true},
      {"UTC", true, true},
      {"Europe", true, false},  // a folder, not a zone file
      {"Nowhere/Land", true, false},
      {"", false, false},
      {"../../etc/passwd", false, false},
      {"Europe/../Europe/Brussels", false, false},
      {"/usr/share/zoneinfo/UTC", false, false},
      {"Europe//Brussels", false, false},
      {"Europe/Brussels/", false, false},
      {"Europe/Brus sels", false, false},
      {"(GMT +01:00)", false, false},
      {"mozilla.org/Europe/Brussels", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TTimeZone::IsValidName(c.name), c.valid);
    const auto zone = TTimeZone::FindByName(c.name);
    EXPECT_EQ(zone != nullptr, c.found);
    if (zone) {
      // A found zone reports exactly the name it was asked for.
      EXPECT_EQ(zone->Name(), c.name);
    }
  }
  // Two lookups of the same name return the same object.
  EXPECT_EQ(TTimeZone::FindByName("Europe/Brussels"), TTimeZone::FindByName("Europe/Brussels"));
}

// Sweeps 1850-2150 and, at every change the C library shows, pins the exact second.
TEST(TimeZoneOffsets, AgreeWithTheCLibrary) {
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    const auto zone = TTimeZone::FindByName(name);
    ASSERT_NE(zone, nullptr);
    ScopedTimeZone tz(name);
    int changes = 0, mismatches = 0;
    // Compares all three fields; only the first five mismatches are reported, so one wrong zone
    // cannot flood the output.
    auto check = [&](std::int64_t t) {
      const CLocal expected = CLibraryAt(t);
      const TZoneOffsetInfo got = zone->OffsetAt(t);
      if (got.UTCOffset != expected.Offset || got.IsDST != expected.Dst ||
          got.Abbreviation != expected.Abbr) {
        if (++mismatches <= 5)
          ADD_FAILURE() << "at " << t << ": " << got.UTCOffset << " " << got.IsDST << " "
                        << got.Abbreviation << " expected " << expected.Offset << " "
                        << expected.Dst << " " << expected.Abbr;
      }
    };
    const std::int64_t start = -3786825600;  // 1850
    const std::int64_t end = 5679792000;     // 2150
    // Five days plus 3607 seconds, so each sample falls about an hour later in the day than the
    // last, and the sweep covers all times of day.
    const std::int64_t step = 5 * 86400 + 3607;
    CLocal prev = CLibraryAt(start);
    for (std::int64_t t = start; t < end; t += step) {
      check(t);
      const CLocal now = CLibraryAt(t);
      // A change of abbreviation alone does not start a bisection.
      if (now.Offset != prev.Offset || now.Dst != prev.Dst) {
        std::int64_t lo = t - step, hi = t;  // offset(lo) == prev, offset(hi) == now
        // Bisection keeps lo on the old offset and hi on the new until they are one second apart,
        // so both sides of the exact change are then checked.
        while (hi - lo > 1) {
          const std::int64_t mid = lo + (hi - lo) / 2;
          const CLocal m = CLibraryAt(mid);
          (m.Offset == prev.Offset && m.Dst == prev.Dst ? lo : hi) = mid;
        }
        check(lo);
        check(hi);
        ++changes;
      }
      prev = now;
    }
    // These two zones are exempt; every other zone must show more than 100 changes between 1850
    // and 2150.
    if (std::string(name) != "UTC" && std::string(name) != "Asia/Kolkata") {
      EXPECT_GT(changes, 100);
    }
  }
}

TEST(TimeZoneWallClock, SkippedAndRepeatedTimes) {
  struct Case {
    const char* name;
    const char* zone;
    std::int64_t wall;  // wall-clock time counted as UTC seconds
    // standard is the result with rtStandard and first the result with rtFirst. They are equal for
    // skipped times and differ by the DST amount for repeated ones, for example 1729992600 minus
    // 1729989000 is 3600 in Brussels, and 1800 for Lord Howe.
    std::int64_t standard, first;
  } const cases[] = {
      // 2024-03-31 02:30 does not exist: read with +01:00, so it lands at 03:30 CEST.
      {"Brussels skipped", "Europe/Brussels", 1711852200, 1711848600, 1711848600},
      // 2024-10-27 02:30 happens twice: standard time (+01:00) or the first, summer reading.
      {"Brussels repeated", "Europe/Brussels", 1729996200, 1729992600, 1729989000},
      {"Brussels summer", "Europe/Brussels", 1719835200, 1719828000, 1719828000},
      // Lord Howe moves by 30 minutes.
      {"Lord Howe skipped", "Australia/Lord_Howe", 1728180900, 1728143100, 1728143100},
      {"Lord Howe repeated", "Australia/Lord_Howe", 1712454300, 1712416500, 1712414700},
      {"St Johns skipped", "America/St_Johns", 1710037800, 1710050400, 1710050400},
      {"St Johns repeated", "America/St_Johns", 1730597400, 1730610000, 1730606400},
      {"Kolkata", "Asia/Kolkata", 1704087000, 1704067200, 1704067200},
      {"UTC", "UTC", 1704087000, 1704087000, 1704087000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zone = TTimeZone::FindByName(c.zone);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->WallToUnix(c.wall, rtStandard), c.standard);
    EXPECT_EQ(zone->WallToUnix(c.wall, rtFirst), c.first);
  }
}

TEST(TimeZoneWallClock, EveryInstantComesBackFromItsWallTime) {
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    const auto zone = TTimeZone::FindByName(name);
    ASSERT_NE(zone, nullptr);
    // Sweeps every three days plus 1799 seconds, so the sampled time of day shifts each step.
    for (std::int64_t t = -2208988800; t < 4102444800; t += 86400 * 3 + 1799) {
      // Both readings must map back to the same wall time, and the original instant must be one of
      // them, because in a repeated hour t may be the reading that was not chosen.
      const std::int64_t wall = zone->UnixToWall(t);
      const std::int64_t a = zone->WallToUnix(wall, rtStandard);
      const std::int64_t b = zone->WallToUnix(wall, rtFirst);
      ASSERT_EQ(zone->UnixToWall(a), wall) << t;
      ASSERT_EQ(zone->UnixToWall(b), wall) << t;
      ASSERT_TRUE(t == a || t == b) << t;
    }
  }
}

TEST(TimeZoneWallClock, DateTimeForms) {
  const auto zone = TTimeZone::FindByName("Asia/Kolkata");
  ASSERT_NE(zone, nullptr);
  // Kolkata is +05:30, so 09:30 UTC is 15:00 local, and the 250 ms must come through both ways.
  const TDateTime utc = EncodeDateTime(2024, 3, 15, 9, 30, 0, 250);
  EXPECT_EQ(zone->UTCToLocal(utc), EncodeDateTime(2024, 3, 15, 15, 0, 0, 250));
  EXPECT_EQ(zone->LocalToUTC(EncodeDateTime(2024, 3, 15, 15, 0, 0, 250)), utc);
}

// Covers the TZ forms: a zone name, a colon prefix, an absolute path, POSIX rules and an
// angle-bracket name. An empty or unknown TZ falls back to UTC, and the name is the TZ text
// without the leading colon.
TEST(TimeZoneLocal, FollowsTheEnvironment) {
  const std::int64_t winter = 1704067200;  // 2024-01-01 00:00 UTC
  const std::int64_t summer = 1719792000;  // 2024-07-01 00:00 UTC
  struct Case {
    const char* tz;
    std::int32_t winter, summer;
    const char* name;
  } const cases[] = {
      {"Europe/Brussels", 3600, 7200, "Europe/Brussels"},
      {":Asia/Kolkata", 19800, 19800, "Asia/Kolkata"},
      {"/usr/share/zoneinfo/America/St_Johns", -12600, -9000,
       "/usr/share/zoneinfo/America/St_Johns"},
      {"XYZ-1ABC,M3.5.0,M10.5.0/3", 3600, 7200, "XYZ-1ABC,M3.5.0,M10.5.0/3"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 39600, 36000, "AEST-10AEDT,M10.1.0,M4.1.0/3"},
      {"<+0530>-5:30", 19800, 19800, "<+0530>-5:30"},
      {"", 0, 0, "UTC"},
      {"No/Such_Zone", 0, 0, "UTC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    ScopedTimeZone tz(c.tz);
    const auto zone = TTimeZone::Local();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->Name(), c.name);
    EXPECT_EQ(zone->OffsetAt(winter).UTCOffset, c.winter);
    EXPECT_EQ(zone->OffsetAt(summer).UTCOffset, c.summer);
  }
}

// For 2025 to 2030, sampled every 7 hours 13 seconds, each rule must match its database zone in
// offset and DST flag; abbreviations are not compared.
TEST(TimeZonePosixRules, AgreeWithTheDatabase) {
  struct Case {
    const char* rule;
    const char* zone;
  } const cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Brussels"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", "Australia/Sydney"},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "Australia/Lord_Howe"},
      {"NST3:30NDT,M3.2.0,M11.1.0", "America/St_Johns"},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "America/Nuuk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const auto rule = TTimeZone::FromPosixRule(c.rule);
    const auto zone = TTimeZone::FindByName(c.zone);
    ASSERT_NE(rule, nullptr);
    ASSERT_NE(zone, nullptr);
    for (std::int64_t t = 1735689600; t < 1893456000; t += 3600 * 7 + 13) {  // 2025-2030
      ASSERT_EQ(rule->OffsetAt(t).UTCOffset, zone->OffsetAt(t).UTCOffset) << t;
      ASSERT_EQ(rule->OffsetAt(t).IsDST, zone->OffsetAt(t).IsDST) << t;
    }
  }
}

TEST(TimeZonePosixRules, JulianDaysAndBadTexts) {
  // Summer time from 1 March (J60 skips 29 February) to day 300 counted from 0.
  const auto rule = TTimeZone::FromPosixRule("AAA0BBB,J60/0,300/0");
  ASSERT_NE(rule, nullptr);
  EXPECT_FALSE(rule->OffsetAt(1709164799).IsDST);  // 2024-02-28 23:59:59
  EXPECT_FALSE(rule->OffsetAt(1709251199).IsDST);  // 2024-02-29 23:59:59
  EXPECT_TRUE(rule->OffsetAt(1709251200).IsDST);   // 2024-03-01 00:00
  EXPECT_EQ(rule->OffsetAt(1709251200).Abbreviation, "BBB");
  EXPECT_TRUE(rule->OffsetAt(1729814399).IsDST);   // 2024-10-24 23:59:59 (day 297 is 24 Oct)
  EXPECT_FALSE(rule->OffsetAt(1730073600).IsDST);  // 2024-10-28 00:00
  // Summer time all year round (a version 3 rule).
  const auto always = TTimeZone::FromPosixRule("EST5EDT,0/0,J365/25");
  ASSERT_NE(always, nullptr);
  // Samples 2024 and 2025 every 11 days plus 3 seconds; the offset must stay -4 hours, that is
  // EST's -5 hours plus the default one hour of DST.
  for (std::int64_t t = 1704067200; t < 1767225600; t += 86400 * 11 + 3) {
    ASSERT_EQ(always->OffsetAt(t).UTCOffset, -4 * 3600) << t;
  }

  // Each text is broken in one way, for example no offset, an offset of 25 hours, month 13, a
  // missing end rule, weekday 7, a 200-hour time, an unclosed bracket or trailing text.
  const char* const bad[] = {"",
                             "AB-1",
                             "CET",
                             "CET-25",
                             "CET-1CEST,M13.1.0,M10.5.0",
                             "CET-1CEST,M3.5.0",
                             "CET-1CEST,M3.5.7,M10.5.0",
                             "CET-1CEST,M3.5.0,M10.5.0/200",
                             "<AB-1",
                             "CET-1 trailing"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TTimeZone::FromPosixRule(text), nullptr);
  }
}

// A TZif file built by hand: one block with 32-bit (version 1) or 64-bit times.
std::string Be32(std::uint32_t v) {
  std::string s;
  // Writes v as four bytes, most significant first.
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string Be64(std::uint64_t v) {
  // The high half goes first, then the low half, giving eight big-endian bytes.
  return Be32(static_cast<std::uint32_t>(v >> 32)) + Be32(static_cast<std::uint32_t>(v));
}

// One local-time type as written to the file: offset in seconds, DST flag and the index of its
// abbreviation in chars.
struct TzType {
  std::int32_t off;
  bool dst;
  std::uint8_t abbr;
};

std::string Block(char version, const std::vector<std::int64_t>& times,
                  const std::vector<std::uint8_t>& idx, const std::vector<TzType>& types,
                  const std::string& chars, bool wide) {
  std::string s = "TZif";
  s += version;
  // Fifteen zero bytes follow the version byte, before the six counts.
  s += std::string(15, '\0');
  // The first three counts are zero, so the block has no UT/local indicators, no standard/wall
  // indicators and no leap seconds.
  s += Be32(0) + Be32(0) + Be32(0) + Be32(static_cast<std::uint32_t>(times.size())) +
       Be32(static_cast<std::uint32_t>(types.size())) +
       Be32(static_cast<std::uint32_t>(chars.size()));
  for (auto t : times)
    s += wide ? Be64(static_cast<std::uint64_t>(t)) : Be32(static_cast<std::uint32_t>(t));
  for (auto i : idx) s += static_cast<char>(i);
  for (const auto& t : types) {
    s += Be32(static_cast<std::uint32_t>(t.off));
    s += static_cast<char>(t.dst ? 1 : 0);
    // The abbreviation index is a byte offset into chars, for example 4 points at "BBB" in
    // "AAA\0BBB\0".
    s += static_cast<char>(t.abbr);
  }
  s += chars;
  return s;
}

TEST(TimeZoneFiles, VersionOneAndFooterOnlyFiles) {
  // Version 1: +01:00 "AAA" until t=1000, then +02:00 "BBB".
  const std::string v1 = Block('\0', {1000}, {1}, {{3600, false, 0}, {7200, true, 4}},
                               std::string("AAA\0BBB\0", 8), false);
  const auto zone = TTimeZone::FromTZif(v1, "v1");
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->OffsetAt(999).UTCOffset, 3600);
  EXPECT_EQ(zone->OffsetAt(999).Abbreviation, "AAA");
  EXPECT_EQ(zone->OffsetAt(1000).UTCOffset, 7200);
  // Past the last transition, with no footer, the last type (DST "BBB") stays in force.
  EXPECT_TRUE(zone->OffsetAt(5000000000).IsDST);

  // Version 2 with no transitions: the footer's rule holds everywhere.
  const std::string empty1 = Block('2', {}, {}, {{0, false, 0}}, std::string("UTC\0", 4), false);
  // A version-2 file is a 32-bit block, a 64-bit block and a newline-framed rule. The January
  // result of 3600 shows that the 64-bit block and the footer are used, not the first block's UTC
  // type.
  const std::string v2 = empty1 +
                         Block('2', {}, {}, {{3600, false, 0}}, std::string("CET\0", 4), true) +
                         "\nCET-1CEST,M3.5.0,M10.5.0/3\n";
  const auto footer = TTimeZone::FromTZif(v2, "v2");
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->OffsetAt(1704067200).UTCOffset, 3600);  // January 2024
  EXPECT_EQ(footer->OffsetAt(1719792000).UTCOffset, 7200);  // July 2024
  EXPECT_EQ(footer->OffsetAt(1719792000).Abbreviation, "CEST");
}

TEST(TimeZoneFiles, MalformedBytesAreRefused) {
  const std::string good = Block('\0', {1000}, {1}, {{3600, false, 0}, {7200, true, 4}},
                                 std::string("AAA\0BBB\0", 8), false);
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"empty", ""},
      {"bad magic", "TZiX" + good.substr(4)},
      {"type index out of range", Block('\0', {1000}, {2}, {{3600, false, 0}, {7200, true, 4}},
                                        std::string("AAA\0BBB\0", 8), false)},
      {"abbreviation index out of range",
       Block('\0', {1000}, {1}, {{3600, false, 0}, {7200, true, 9}}, std::string("AAA\0BBB\0", 8),
             false)},
      {"times not ascending", Block('\0', {1000, 500}, {1, 0}, {{3600, false, 0}, {7200, true, 4}},
                                    std::string("AAA\0BBB\0", 8), false)},
      {"offset beyond a day",
       Block('\0', {}, {}, {{100000, false, 0}}, std::string("AAA\0", 4), false)},
      {"no types", Block('\0', {}, {}, {}, std::string("AAA\0", 4), false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TTimeZone::FromTZif(c.bytes, "x"), nullptr);
  }
  // Every truncation of a real file is refused or read without harm.
  const std::string real = ReadFile("/usr/share/zoneinfo/Europe/Brussels");
  ASSERT_GT(real.size(), 100u);
  // Every seventh prefix length, from empty up; each must either be refused or give a zone whose
  // lookup completes.
  for (std::size_t n = 0; n < real.size(); n += 7) {
    const auto zone = TTimeZone::FromTZif(real.substr(0, n), "cut");
    if (zone) zone->OffsetAt(1719792000);
  }
}

}  // namespace
}  // namespace nephora
