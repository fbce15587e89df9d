/*
 * Checks how TWexvCalendar reads vCalendar text. Each test builds calendar text in memory, loads
 * it through a TStringStream, and compares the resulting events, alarms, time zones and helper
 * results with expected values. The date tests rerun every row under each zone in kZones. Their
 * expected values are either wall times as written or UTC instants passed through UTCToLocal. Most
 * tests are tables that run in a loop, with SCOPED_TRACE naming the failing row and zone, so one
 * bad row does not hide the others.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCal_p.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "support/FixedClock.h"

namespace nephora {
namespace {

// Process zones that every date row is replayed under. Two of them have offsets that are not whole
// hours, so a conversion done with the wrong zone is off by a visible amount rather than by zero.
const char* const kZones[] = {"UTC", "Europe/Brussels", "Asia/Kolkata", "America/St_Johns"};

// Reads through LoadFromStream, which replaces existing events (ReadingGoesOnAndAppends shows
// this). The caller owns the returned calendar.
std::unique_ptr<TWexvCalendar> LoadCalendar(const std::string& text) {
  auto cal = MakeComponent<TWexvCalendar>();
  TStringStream stream(text);
  cal->LoadFromStream(stream);
  return cal;
}

// A calendar of the given version around the lines of one event (lines joined by CR LF).
std::string EventText(const char* version, const std::vector<std::string>& lines) {
  // The version string lands on the VERSION line, and that line decides whether 1.0 or 2.0 rules
  // apply to separators and escapes in PropertyLines.
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:" + std::string(version) + "\r\nBEGIN:VEVENT\r\n";
  // Each given line is copied verbatim with its own CR LF, so a row can supply folded continuation
  // lines that start with a blank.
  for (const auto& l : lines) text += l + "\r\n";
  return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Milliseconds are always zero. Results are TDateTime day counts, so CalAt(1899, 12, 31) is 1 (see
// the "one day" row).
TDateTime CalAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

// Dates: every row is read under several zones; "utc" rows expect the local time of that UTC
// instant, the others the value as written.
TEST(vCalendarReader, DatesUnderSeveralZones) {
  // One table row. When utc is true, expected is a UTC instant; otherwise it is the wall time as
  // written. Rows with invalid or out-of-range text expect 0.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    TDateTime expected;
    // Worked zone rows: 02:30 on 27 October 2024 in Brussels happens twice, and the first
    // occurrence is at +0200, giving 00:30 UTC. 02:30 on 31 March 2024 never happens, and the
    // offset before the change (+0100) gives 01:30 UTC.
    bool utc;
  } const cases[] = {
      {"UTC time", {"DTSTART:20240315T093000Z"}, CalAt(2024, 3, 15, 9, 30), true},
      {"floating time", {"DTSTART:20240315T093000"}, CalAt(2024, 3, 15, 9, 30), false},
      {"date", {"DTSTART;VALUE=DATE:20240315"}, CalAt(2024, 3, 15), false},
      {"date without parameter", {"DTSTART:20240315"}, CalAt(2024, 3, 15), false},
      {"zone by name",
       {"DTSTART;TZID=America/New_York:20240315T093000"},
       CalAt(2024, 3, 15, 13, 30),
       true},
      {"quoted zone name",
       {"DTSTART;TZID=\"Asia/Tokyo\":20240315T093000"},
       CalAt(2024, 3, 15, 0, 30),
       true},
      {"globally unique zone id",
       {"DTSTART;TZID=/example.org/20240101_1/Europe/Brussels:20240715T100000"},
       CalAt(2024, 7, 15, 8, 0),
       true},
      {"repeated hour: first occurrence",
       {"DTSTART;TZID=Europe/Brussels:20241027T023000"},
       CalAt(2024, 10, 27, 0, 30),
       true},
      {"skipped hour: offset before the change",
       {"DTSTART;TZID=Europe/Brussels:20240331T023000"},
       CalAt(2024, 3, 31, 1, 30),
       true},
      {"unknown zone stays as written",
       {"DTSTART;TZID=\"(GMT +01:00)\":20111028T160000"},
       CalAt(2011, 10, 28, 16, 0),
       false},
      {"month 13", {"DTSTART:20241315T093000"}, 0, false},
      {"30 February", {"DTSTART:20240230T100000"}, 0, false},
      {"hour 25", {"DTSTART:20240315T250000"}, 0, false},
      {"unset date as written", {"DTSTART:18991230"}, 0, false},
      {"one day", {"DTSTART:18991231"}, 1, false},
      {"year 1898", {"DTSTART:18981231"}, 0, false},
      {"empty", {"DTSTART:"}, 0, false},
  };
  // Floating values must come out the same under every process zone. Only rows with an absolute
  // instant change with the zone.
  for (const char* zone : kZones) {
    // The zone object lives for one pass of the outer loop, so every row in that pass reads under
    // the same zone.
    test::ScopedTimeZone tz(zone);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.name);
      auto cal = LoadCalendar(EventText("2.0", c.lines));
      ASSERT_EQ(cal->vEvents()->Count(), 1);
      // Example for the "zone by name" row: 09:30 in New York on 15 March 2024 is at -0400, so
      // 13:30 UTC. Under Europe/Brussels (+0100 on that date) the expected value becomes 14:30.
      const TDateTime expected = c.utc ? UTCToLocal(c.expected) : c.expected;
      // A tolerance of 1e-9 of a day is well under a millisecond. It absorbs floating-point error
      // from encoding but still catches a result that is off by a second.
      EXPECT_NEAR(cal->vEvents()->Items(0)->DTStart, expected, 1e-9);
    }
  }
}

// Zones defined in the file itself, with rules anchored in 1601 or 1970. They must be projected
// forward to 2024 through their RRULEs, independent of the process zone.
TEST(vCalendarReader, ZoneRulesFromTheFile) {
  // A zone tzdata does not know, with rules like central Europe's.
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
      "BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
      "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Fixed Plus Five\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\nDTSTART;TZID=W. Europe Standard Time:20240715T100000\r\n"
      "DTEND;TZID=W. Europe Standard Time:20240115T100000\r\n"
      "LAST-MODIFIED;TZID=Fixed Plus Five:20240115T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // Only the final conversion to local time depends on the process zone. The UTC instants being
  // checked are the same on every pass.
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    test::ScopedTimeZone tz(zone);
    auto cal = LoadCalendar(text);
    ASSERT_EQ(cal->vEvents()->Count(), 1);
    const TvEvent* ev = cal->vEvents()->Items(0);
    // July falls in the file's daylight part, 10:00 at +0200 giving 08:00 UTC. January falls in
    // the standard part at +0100, giving 09:00. The fixed +0500 zone turns 10:00 into 05:00.
    EXPECT_NEAR(ev->DTStart, UTCToLocal(CalAt(2024, 7, 15, 8, 0)), 1e-9);
    EXPECT_NEAR(ev->DTEnd, UTCToLocal(CalAt(2024, 1, 15, 9, 0)), 1e-9);
    EXPECT_NEAR(ev->LastModified, UTCToLocal(CalAt(2024, 1, 15, 5, 0)), 1e-9);
  }
}

// A zone defined after the events that use it (its lines in lower case), whose summer time
// stops after three years (COUNT); the events visit the years out of order, so that onsets
// worked out for one year serve the next event correctly. A definition of the same name
// inside an event (written "begin :vevent") defines nothing for the calendar.
TEST(vCalendarReader, ZoneRulesDefinedLaterAndLimitedInCount) {
  // Years are out of order, and 2019 and 2021 each appear twice, so onsets worked out for one year
  // are reused and revisited by later events.
  const int years[] = {2019, 2023, 2021, 2019, 2022, 2020, 2024, 2021};
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  for (const int year : years) {
    // True only on the first pass. The second 2019 entry is false because the text already
    // contains "VEVENT" by then.
    const bool first = year == years[0] && text.find("VEVENT") == std::string::npos;
    // The first event opens with a lower-case tag that has a blank before the colon, testing how
    // tolerant block tags are.
    text += std::string(first ? "begin :vevent" : "BEGIN:VEVENT") +
            "\r\nDTSTART;TZID=Three Summers:" + std::to_string(year) +
            "0701T100000\r\nDTEND;TZID=Three Summers:" + std::to_string(year) + "0115T100000\r\n";
    // The +0500 definition embedded in the first event must be ignored. If it applied, the first
    // 2019 event would read 05:00 instead of 09:00.
    if (first)
      text +=
          "BEGIN:VTIMEZONE\r\nTZID:Three Summers\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
          "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    text += "END:VEVENT\r\n";
  }
  // The calendar-level definition comes after all events and is written in lower case. Daylight
  // time starts in 2020 and lasts three occurrences (COUNT=3).
  text +=
      "begin:vtimezone\r\ntzid:Three Summers\r\n"
      "begin:standard\r\ndtstart:20000101T000000\r\n"
      "tzoffsetfrom:+0100\r\ntzoffsetto:+0100\r\nend:standard\r\n"
      "begin:daylight\r\ndtstart:20200329T020000\r\n"
      "rrule:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;COUNT=3\r\n"
      "tzoffsetfrom:+0100\r\ntzoffsetto:+0200\r\nend:daylight\r\n"
      "begin:standard\r\ndtstart:20201025T030000\r\nrrule:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
      "tzoffsetfrom:+0200\r\ntzoffsetto:+0100\r\nend:standard\r\nend:vtimezone\r\n"
      "END:VCALENDAR\r\n";
  // With UTC as the process zone, expected values are plain UTC times with no UTCToLocal step.
  test::ScopedTimeZone tz("UTC");
  auto cal = LoadCalendar(text);
  ASSERT_EQ(cal->vEvents()->Count(), static_cast<int>(std::size(years)));
  for (int i = 0; i < cal->vEvents()->Count(); ++i) {
    const int year = years[i];
    SCOPED_TRACE(year);
    const TvEvent* ev = cal->vEvents()->Items(i);
    // Summer offset applies only to 2020–2022. Example: 2021 gives 2, so 10:00 local is 08:00 UTC;
    // 2023 gives 1, so it is 09:00.
    const int summerOffset = year >= 2020 && year <= 2022 ? 2 : 1;
    EXPECT_NEAR(ev->DTStart, CalAt(year, 7, 1, 10 - summerOffset), 1e-9);
    // January is always standard time at +0100, so every year reads 09:00 UTC.
    EXPECT_NEAR(ev->DTEnd, CalAt(year, 1, 15, 9), 1e-9);
  }
}

// Times over four centuries in a zone of the file: more years than the zone keeps worked out.
TEST(vCalendarReader, ZoneRulesOverManyYears) {
  // Rules begin in 1900. The events cover 400 years, more than the zone keeps worked out at once.
  std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Old Europe\r\n"
      "BEGIN:STANDARD\r\nDTSTART:19001028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:19000325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
      "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
  // One event per year from 1901 to 2300. Each event has a July start and a January end, so both
  // the daylight and standard parts are used every year.
  for (int year = 1901; year <= 2300; ++year)
    text += "BEGIN:VEVENT\r\nDTSTART;TZID=Old Europe:" + std::to_string(year) +
            "0701T100000\r\nDTEND;TZID=Old Europe:" + std::to_string(year) +
            "0115T100000\r\nEND:VEVENT\r\n";
  text += "END:VCALENDAR\r\n";
  test::ScopedTimeZone tz("UTC");
  auto cal = LoadCalendar(text);
  ASSERT_EQ(cal->vEvents()->Count(), 400);
  for (int i = 0; i < 400; ++i) {
    const TvEvent* ev = cal->vEvents()->Items(i);
    // July is +0200, giving 08:00 UTC. The year is streamed into the failure message because there
    // is no SCOPED_TRACE here.
    EXPECT_NEAR(ev->DTStart, CalAt(1901 + i, 7, 1, 8), 1e-9) << 1901 + i;
    EXPECT_NEAR(ev->DTEnd, CalAt(1901 + i, 1, 15, 9), 1e-9) << 1901 + i;
  }
}

// Brussels is +0100 in January, which determines every converted exception date below.
TEST(vCalendarReader, ExceptionDates) {
  test::ScopedTimeZone tz("Europe/Brussels");
  struct Case {
    const char* line;
    // Expected dates come before the trailing 2025 entry that the second EXDATE line adds.
    // Examples: 10:00Z becomes 11:00 local; 10:00 in Kolkata is 04:30 UTC and 05:30 in Brussels.
    std::vector<TDateTime> dates;
  } const cases[] = {
      {"EXDATE:20240108T100000,20240115T100000", {CalAt(2024, 1, 8, 10), CalAt(2024, 1, 15, 10)}},
      {"EXDATE;VALUE=DATE:20240108", {CalAt(2024, 1, 8)}},
      {"EXDATE:20240108T100000Z", {CalAt(2024, 1, 8, 11)}},
      {"EXDATE;TZID=Asia/Kolkata:20240108T100000", {CalAt(2024, 1, 8, 5, 30)}},
      {"EXDATE:20240108,,20240109,", {CalAt(2024, 1, 8), 0, CalAt(2024, 1, 9)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A second EXDATE line appends to the same list rather than replacing it. The extra 2025 date
    // checks this.
    auto cal = LoadCalendar(EventText("2.0", {c.line, "EXDATE:20250101"}));
    // In the empty-item row, the middle empty item yields a 0 entry, but the trailing comma adds
    // nothing, so that row has three dates.
    std::vector<TDateTime> expected = c.dates;
    expected.push_back(CalAt(2025, 1, 1));
    const auto& got = cal->vEvents()->Items(0)->ExDates();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9);
  }
}

// One-line fixtures: each row reads one event and checks what the line gave.
TEST(vCalendarReader, PropertyLines) {
  using Check = std::function<void(const TvEvent&)>;
  // One row per property line. The version selects the parsing rules, and the check lambda
  // receives the only event read.
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> lines;
    Check check;
  } const cases[] = {
      {"status word",
       "2.0",
       {"STATUS:confirmed"},
       [](const TvEvent& e) { EXPECT_EQ(e.Status, esConfirmed); }},
      {"status with a blank",
       "1.0",
       {"STATUS:NEEDS ACTION"},
       [](const TvEvent& e) { EXPECT_EQ(e.Status, esNeedsAction); }},
      {"status the record cannot hold is kept",
       "2.0",
       {"STATUS:CANCELLED"},
       [](const TvEvent& e) {
         // The status enum has no value for this word and falls back to esNeedsAction. The raw
         // line is still reachable through the internal read form.
         EXPECT_EQ(e.Status, esNeedsAction);
         // The read form is built from the event. Find returns null when the name is absent, and
         // ASSERT_NE stops the lambda before any dereference.
         const internal::TReadForm form(e);
         const internal::TReadProperty* status = form.Find("STATUS");
         ASSERT_NE(status, nullptr);
         // Lines are compared as string views. The stored line is the full original text, name
         // included.
         EXPECT_EQ(std::vector<std::string_view>(status->Lines.begin(), status->Lines.end()),
                   std::vector<std::string_view>{"STATUS:CANCELLED"});
       }},
      {"transp 1", "1.0", {"TRANSP:1"}, [](const TvEvent& e) { EXPECT_EQ(e.Transp, etNotFree); }},
      {"transp 5", "1.0", {"TRANSP:5"}, [](const TvEvent& e) { EXPECT_EQ(e.Transp, etOther); }},
      {"opaque", "2.0", {"TRANSP:OPAQUE"}, [](const TvEvent& e) { EXPECT_EQ(e.Transp, etFree); }},
      {"transparent",
       "2.0",
       {"TRANSP:TRANSPARENT"},
       [](const TvEvent& e) { EXPECT_EQ(e.Transp, etNotFree); }},
      {"priority", "2.0", {"PRIORITY:-3x"}, [](const TvEvent& e) { EXPECT_EQ(e.Priority, -3); }},
      {"priority too large",
       "2.0",
       {"PRIORITY:99999999999"},
       [](const TvEvent& e) { EXPECT_EQ(e.Priority, 0); }},
      {"class",
       "2.0",
       {"CLASS:private"},
       [](const TvEvent& e) { EXPECT_EQ(e.Classification, ecPrivate); }},
      {"categories 1.0",
       "1.0",
       {"CATEGORIES:MEETING;PHONE CALL"},
       [](const TvEvent& e) {
         // Version 1.0 separates categories with semicolons and uses upper-case names, while 2.0
         // uses commas. Both rows must give the same set.
         EXPECT_TRUE(e.Categories == (TvEventCategories{caMeeting, caPhonecall}));
       }},
      {"categories 2.0",
       "2.0",
       {"CATEGORIES:Meeting,Phone Call"},
       [](const TvEvent& e) {
         EXPECT_TRUE(e.Categories == (TvEventCategories{caMeeting, caPhonecall}));
       }},
      {"resources 1.0 with a trailing separator",
       "1.0",
       {"RESOURCES:EASEL;PROJECTOR;"},
       [](const TvEvent& e) { EXPECT_EQ(e.Resources()->Text(), "EASEL\r\nPROJECTOR\r\n"); }},
      {"resources 1.0 keep commas",
       "1.0",
       {"RESOURCES:EASEL,PROJECTOR"},
       [](const TvEvent& e) { EXPECT_EQ(e.Resources()->Text(), "EASEL,PROJECTOR\r\n"); }},
      {"resources 2.0",
       "2.0",
       {"RESOURCES:A\\,B,C"},
       [](const TvEvent& e) { EXPECT_EQ(e.Resources()->Text(), "A,B\r\nC\r\n"); }},
      {"text escapes 2.0",
       "2.0",
       {"SUMMARY:a\\,b\\;c\\\\d\\ne"},
       [](const TvEvent& e) { EXPECT_EQ(e.Summary, "a,b;c\\d\r\ne"); }},
      {"no text escapes in 1.0",
       "1.0",
       {"SUMMARY:a\\,b"},
       [](const TvEvent& e) { EXPECT_EQ(e.Summary, "a\\,b"); }},
      {"quotes in a value",
       "2.0",
       {"SUMMARY:Meeting \"Alpha\" and \"Beta\""},
       [](const TvEvent& e) { EXPECT_EQ(e.Summary, "Meeting \"Alpha\" and \"Beta\""); }},
      {"value trimmed",
       "2.0",
       {"SUMMARY:  padded \t"},
       [](const TvEvent& e) { EXPECT_EQ(e.Summary, "padded"); }},
      {"folded description keeps its break",
       "2.0",
       {"DESCRIPTION:First\\n", " second"},
       [](const TvEvent& e) { EXPECT_EQ(e.Description()->Text(), "First\r\nsecond\r\n"); }},
      {"1.0 description break",
       "1.0",
       {"DESCRIPTION:a\\n", " b\\n", " c"},
       [](const TvEvent& e) { EXPECT_EQ(e.Description()->Strings(0), "a\r\nb\r\nc"); }},
      {"two descriptions",
       "2.0",
       {"DESCRIPTION:one", "DESCRIPTION:two"},
       [](const TvEvent& e) { EXPECT_EQ(e.Description()->Text(), "one\r\ntwo\r\n"); }},
      {"quoted-printable soft break",
       "1.0",
       {"SUMMARY;ENCODING=QUOTED-PRINTABLE:One=0D=0A=", "Two"},
       [](const TvEvent& e) { EXPECT_EQ(e.Summary, "One\r\nTwo"); }},
      {"quoted-printable with charset",
       "1.0",
       {"LOCATION;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Caf=E9 =3D here"},
       [](const TvEvent& e) { EXPECT_EQ(e.Location, "Caf\xC3\xA9 = here"); }},
      {"no decoding without the parameter",
       "1.0",
       {"SUMMARY:a=0D=0Ab"},
       [](const TvEvent& e) { EXPECT_EQ(e.Summary, "a=0D=0Ab"); }},
      {"no soft break without quoted-printable",
       "1.0",
       {"SUMMARY:Long=", "text"},
       [](const TvEvent& e) {
         // "=" joins the next line only under quoted-printable. Otherwise the following "text"
         // line has no colon and is dropped, leaving OtherLines empty.
         EXPECT_EQ(e.Summary, "Long=");
         EXPECT_TRUE(e.OtherLines.empty());
       }},
      {"url keeps its escapes",
       "2.0",
       {"URL;VALUE=URI:http://x/?a=1\\,2"},
       [](const TvEvent& e) { EXPECT_EQ(e.URL, "http://x/?a=1\\,2"); }},
      {"uid and rule",
       "2.0",
       {"UID:abc\\,1", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU"},
       [](const TvEvent& e) {
         // UID is unescaped, unlike the URL row with VALUE=URI. RRULE keeps its value text
         // unchanged after the first colon.
         EXPECT_EQ(e.UID, "abc,1");
         EXPECT_EQ(e.Recurrency, "FREQ=WEEKLY;BYDAY=MO,TU");
       }},
      {"names in any case",
       "2.0",
       {"summary:lower", "Location:mixed"},
       [](const TvEvent& e) {
         // Property names match regardless of case, so "summary" and "Location" fill the modelled
         // fields.
         EXPECT_EQ(e.Summary, "lower");
         EXPECT_EQ(e.Location, "mixed");
       }},
      {"block lines with blanks",
       "2.0",
       {"SUMMARY:x", "BEGIN : VALARM", "ACTION:AUDIO", "END:VALARM"},
       [](const TvEvent& e) { ASSERT_EQ(e.Alarms().size(), 1u); }},
      {"empty last-modified keeps the value",
       "2.0",
       {"LAST-MODIFIED:"},
       [](const TvEvent& e) { EXPECT_EQ(e.LastModified, 0); }},
      {"alarm block",
       "2.0",
       {"DESCRIPTION:event", "SUMMARY:event title", "BEGIN:VALARM", "TRIGGER;RELATED=END:-PT15M",
        "ACTION:EMAIL", "DESCRIPTION:Remind\\, please", "SUMMARY:Mail subject",
        "ATTENDEE:mailto:a@b", "END:VALARM"},
       [](const TvEvent& e) {
         // Lines inside VALARM belong to the alarm, and the event's own SUMMARY and DESCRIPTION
         // must come out unaffected.
         ASSERT_EQ(e.Alarms().size(), 1u);
         const TvAlarm& a = e.Alarms()[0];
         EXPECT_EQ(a.Trigger, "-PT15M");
         // Trigger parameters are kept as raw text with their leading semicolon, separate from the
         // trigger value.
         EXPECT_EQ(a.TriggerParams, ";RELATED=END");
         EXPECT_EQ(a.Action, "EMAIL");
         EXPECT_EQ(a.Description, "Remind, please");
         // Alarm lines that are not modelled go to the alarm's OtherLines, in order, and not to
         // the event's.
         EXPECT_EQ(a.OtherLines,
                   (std::vector<std::string>{"SUMMARY:Mail subject", "ATTENDEE:mailto:a@b"}));
         EXPECT_EQ(e.Summary, "event title");
         EXPECT_EQ(e.Description()->Text(), "event\r\n");
       }},
      {"alarm left open ends with the event",
       "2.0",
       {"BEGIN:VALARM", "ACTION:DISPLAY"},
       [](const TvEvent& e) {
         // END:VEVENT closes an alarm that was never ended, and the alarm still counts.
         ASSERT_EQ(e.Alarms().size(), 1u);
         EXPECT_EQ(e.Alarms()[0].Action, "DISPLAY");
       }},
      {"unmodelled lines kept unfolded and in order",
       "2.0",
       {"ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@exa", " mple.org", "SEQUENCE:3",
        "SUMMARY:s", "X-CUSTOM;X-P=1:value", "DTSTAMP:20240101T000000Z"},
       [](const TvEvent& e) {
         // The folded line is joined with its leading blank removed. The quoted comma in CN does
         // not split it, and the modelled SUMMARY line is absent.
         EXPECT_EQ(e.OtherLines,
                   (std::vector<std::string>{
                       "ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.org",
                       "SEQUENCE:3", "X-CUSTOM;X-P=1:value", "DTSTAMP:20240101T000000Z"}));
       }},
      {"nested component kept whole",
       "2.0",
       {"BEGIN:X-LOCATION", "NAME:Room", "BEGIN:X-INNER", "END:X-INNER", "END:X-LOCATION",
        "SUMMARY:after"},
       [](const TvEvent& e) {
         // An unknown nested component is kept as raw lines, inner BEGIN and END included. Reading
         // resumes after its END, so the SUMMARY that follows is still parsed.
         EXPECT_EQ(e.OtherLines,
                   (std::vector<std::string>{"BEGIN:X-LOCATION", "NAME:Room", "BEGIN:X-INNER",
                                             "END:X-INNER", "END:X-LOCATION"}));
         EXPECT_EQ(e.Summary, "after");
       }},
      {"lines without a colon are dropped",
       "2.0",
       {"garbage line", "SUMMARY:s"},
       [](const TvEvent& e) {
         // A line with no colon is neither modelled nor kept.
         EXPECT_TRUE(e.OtherLines.empty());
         EXPECT_EQ(e.Summary, "s");
       }},
  };
  // Each row gets a fresh calendar. ASSERT_EQ guarantees that Items(0) exists before the check
  // runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cal = LoadCalendar(EventText(c.version, c.lines));
    ASSERT_EQ(cal->vEvents()->Count(), 1);
    c.check(*cal->vEvents()->Items(0));
  }
}

// A zone block applies to events read after it. The event inside zone1 does not count as a
// calendar event, so three events are read.
TEST(vCalendarReader, TimeZoneBlocks) {
  const std::string zone1 =
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Brussels\r\nTZURL:http://tz.example/bru\r\n"
      "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
      "TZNAME:CET\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
      "TZNAME:CEST\r\nEND:DAYLIGHT\r\n"
      "BEGIN:VEVENT\r\nSUMMARY:inside the zone block\r\nEND:VEVENT\r\n"
      "END:VTIMEZONE\r\n";
  const std::string zone2 =
      "BEGIN:VTIMEZONE\r\nTZID:America/St_Johns\r\nBEGIN:STANDARD\r\nTZOFFSETTO:-0330\r\n"
      "END:STANDARD\r\nEND:VTIMEZONE\r\n";
  const std::string event = "BEGIN:VEVENT\r\nSUMMARY:e\r\nEND:VEVENT\r\n";
  auto cal = LoadCalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + zone1 + event + zone2 +
                          event + "END:VCALENDAR\r\n");
  ASSERT_EQ(cal->vEvents()->Count(), 3);
  // The first event precedes every zone block, so its zone has an empty ID.
  EXPECT_EQ(cal->vEvents()->Items(0)->vTimeZone()->ID, "");
  const TvTimeZone* second = cal->vEvents()->Items(1)->vTimeZone();
  EXPECT_EQ(second->ID, "Europe/Brussels");
  EXPECT_EQ(second->URL, "http://tz.example/bru");
  // Offsets are stored in minutes: +0200 becomes 120 and +0100 becomes 60.
  EXPECT_EQ(second->Standard()->OffsetFrom, 120);
  EXPECT_EQ(second->Standard()->OffsetTo, 60);
  EXPECT_EQ(second->Standard()->Name, "CET");
  EXPECT_EQ(second->Standard()->DTStart, CalAt(1970, 10, 25, 3));
  EXPECT_EQ(second->Daylight()->OffsetTo, 120);
  EXPECT_EQ(second->Daylight()->Name, "CEST");
  // A later block overwrites only the fields it names.
  const TvTimeZone* third = cal->vEvents()->Items(2)->vTimeZone();
  EXPECT_EQ(third->ID, "America/St_Johns");
  // zone2 has no TZURL or TZNAME, so the values from zone1 carry over while TZID and the standard
  // offset are replaced.
  EXPECT_EQ(third->URL, "http://tz.example/bru");
  EXPECT_EQ(third->Standard()->OffsetTo, -210);
  EXPECT_EQ(third->Standard()->Name, "CET");
  // After reading, the calendar's own zone holds the last block read.
  EXPECT_EQ(cal->vTimeZone()->Standard()->OffsetTo, -210);
  EXPECT_EQ(StrToOffset("+0000"), 0);
  EXPECT_EQ(StrToOffset("0530"), 330);
  // Seconds are dropped and the sign applies to the whole value: -(3·60+30) = -210. "0530" has no
  // sign and reads as +330.
  EXPECT_EQ(StrToOffset("-033015"), -210);
}

// Events read with the same zone share one copy of it until one is asked for its own: each
// still holds the zone as read, whatever is changed afterwards in another event or in the
// calendar, and an event copied from one keeps it too.
TEST(vCalendarReader, EventsReadWithOneZoneEachHoldIt) {
  const std::string event = "BEGIN:VEVENT\r\nSUMMARY:e\r\nEND:VEVENT\r\n";
  auto cal = LoadCalendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Europe/Brussels\r\n"
      "BEGIN:STANDARD\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
      event + event + event + "END:VCALENDAR\r\n");
  ASSERT_EQ(cal->vEvents()->Count(), 3);
  // Changing the calendar's zone after reading must not reach events that were read with it.
  cal->vTimeZone()->ID = "Changed/Later";
  // Writing through Items(0)'s zone gives that event its own copy, so only event 0 sees "Mine".
  cal->vEvents()->Items(0)->vTimeZone()->ID = "Mine";
  // The copy is appended at index 3 and assigned from event 2 before event 2's offset is changed.
  TvEvent* copy = cal->vEvents()->Add();
  copy->Assign(cal->vEvents()->Items(2));
  cal->vEvents()->Items(2)->vTimeZone()->Standard()->OffsetTo = 0;
  // Events 1 and 3 keep the ID and 60-minute offset as read, and their zone's owner is still the
  // calendar.
  for (int i : {1, 3}) {
    SCOPED_TRACE(i);
    const TvTimeZone* zone = cal->vEvents()->Items(i)->vTimeZone();
    EXPECT_EQ(zone->ID, "Europe/Brussels");
    EXPECT_EQ(zone->Standard()->OffsetTo, 60);
    EXPECT_EQ(zone->Owner(), cal.get());
  }
  EXPECT_EQ(cal->vEvents()->Items(0)->vTimeZone()->ID, "Mine");
  EXPECT_EQ(cal->vEvents()->Items(2)->vTimeZone()->Standard()->OffsetTo, 0);
  // Copying an event without a zone over one read with a zone blanks it.
  cal->vEvents()->Items(1)->Assign(cal->vEvents()->Add());
  EXPECT_EQ(cal->vEvents()->Items(1)->vTimeZone()->ID, "");
}

TEST(vCalendarReader, ReadingGoesOnAndAppends) {
  // The text holds an invalid date, a VTODO with an alarm, and a valid event, which together test
  // that reading carries on past each of them.
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
      "BEGIN:VEVENT\r\nDTSTART:20240230T100000\r\nSUMMARY:bad date\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nSUMMARY:a to-do\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nEND:VALARM\r\n"
      "END:VTODO\r\n"
      "BEGIN:VEVENT\r\nDTSTART:20240301T100000\r\nSUMMARY:good date\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  auto cal = MakeComponent<TWexvCalendar>();
  // Calendar fields are preset so the test can show that PRODID and VERSION in the text do not
  // overwrite them.
  cal->ProdID = "mine";
  cal->vCalendarVersion = vv2;
  TStringStream stream(text);
  cal->InsertFromStream(stream);
  ASSERT_EQ(cal->vEvents()->Count(), 2);
  // 30 February reads as 0, yet the event is kept along with its summary.
  EXPECT_EQ(cal->vEvents()->Items(0)->DTStart, 0);
  EXPECT_EQ(cal->vEvents()->Items(0)->Summary, "bad date");
  EXPECT_EQ(cal->vEvents()->Items(1)->DTStart, CalAt(2024, 3, 1, 10));
  // The VTODO and its alarm are skipped whole, so the alarm does not attach to the next event.
  EXPECT_TRUE(cal->vEvents()->Items(1)->Alarms().empty());
  // Calendar-level lines change nothing.
  EXPECT_EQ(cal->ProdID, "mine");
  EXPECT_EQ(cal->vCalendarVersion, vv2);
  EXPECT_TRUE(cal->TimeZone.empty());

  TStringStream again(text);
  // Insert appends two more events, making 4. The Load that follows replaces them all, leaving 2.
  cal->InsertFromStream(again);
  EXPECT_EQ(cal->vEvents()->Count(), 4);
  TStringStream third(text);
  cal->LoadFromStream(third);
  EXPECT_EQ(cal->vEvents()->Count(), 2);
}

TEST(vCalendarReader, EncodingOfTheText) {
  auto cal = MakeComponent<TWexvCalendar>();
  // A pre-existing event shows whether a failed read disturbs the calendar.
  cal->vEvents()->Add()->Summary = "kept";
  // Not UTF-8: the read fails before any line and the calendar stays as it was.
  for (const bool load : {true, false}) {
    SCOPED_TRACE(load ? "load" : "insert");
    // The summary contains a byte sequence that is not valid UTF-8.
    TStringStream bad(EventText("2.0", {"SUMMARY:caf\xE9"}));
    if (load)
      EXPECT_THROW(cal->LoadFromStream(bad), EConvertError);
    else
      EXPECT_THROW(cal->InsertFromStream(bad), EConvertError);
    // Both Load and Insert throw before changing anything, so the one old event stays with its
    // summary.
    ASSERT_EQ(cal->vEvents()->Count(), 1);
    EXPECT_EQ(cal->vEvents()->Items(0)->Summary, "kept");
  }

  // A byte-order mark is skipped; lone CR and lone LF end lines too; reading starts at the
  // stream's position.
  TStringStream bom(
      "junk\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\rBEGIN:VEVENT\nSUMMARY:caf\xC3\xA9\r\n"
      "END:VEVENT\rEND:VCALENDAR");
  // Position 4 skips "junk", so reading starts at the byte-order mark.
  bom.SetPosition(4);
  // The text has no VERSION line and mixes line endings, yet the event is still read.
  cal->LoadFromStream(bom);
  ASSERT_EQ(cal->vEvents()->Count(), 1);
  EXPECT_EQ(cal->vEvents()->Items(0)->Summary, "caf\xC3\xA9");
}

TEST(vCalendarReader, DateTextHelpers) {
  // Fixed-position reading: a trailing Z and junk are ignored, any separator character stands in
  // for T, and missing seconds read as zero.
  EXPECT_EQ(StrToEventDateTime("20240315T093005Zjunk"), CalAt(2024, 3, 15, 9, 30, 5));
  EXPECT_EQ(StrToEventDateTime("20240315X0930"), CalAt(2024, 3, 15, 9, 30));
  // A one-digit day part "1" reads as day 1, giving 1 March.
  EXPECT_EQ(StrToEventDateTime("2024031"), CalAt(2024, 3, 1));  // a short day part reads as it is
  // StrToEventDate drops the time part. The dashed form does not fit the fixed positions and gives
  // 0.
  EXPECT_EQ(StrToEventDate("20240315T093005"), CalAt(2024, 3, 15));
  EXPECT_EQ(StrToEventDate("2024-03-15"), 0);
  // Status words match regardless of case. IN-PROCESS is not recognised and falls back to
  // esNeedsAction.
  EXPECT_EQ(StrToStatus("Delegated"), esDelegated);
  EXPECT_EQ(StrToStatus("IN-PROCESS"), esNeedsAction);
  EXPECT_EQ(StrToClass("Confidential"), ecConfidential);
  // Only recognised category names count, and the unknown "xyz" adds nothing to the set.
  EXPECT_TRUE(StrToCategories("sick day/special occasion, xyz") ==
              (TvEventCategories{caSickDay, caSpecialOccasion}));
}

}  // namespace
}  // namespace nephora
