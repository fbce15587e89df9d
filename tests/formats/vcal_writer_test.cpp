/*
 * Checks the vCalendar writer of TWexvCalendar: golden files for versions 1.0 and 2.0, values
 * holding line breaks that must not add properties, description lines that survive a load and
 * save, start and end times written as held, and the status words each version accepts. Each test
 * builds a calendar with MakeComponent, sets vCalendarVersion, fills its events and turns it into
 * text with vcaltest::Save. The golden and round-trip checks compare that text byte for byte, so a
 * fixed clock pins any time the writer takes from the present.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/internal/ContentLines.h"
#include "golden.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "support/FixedClock.h"
#include "vcal_fixtures.h"

namespace nephora {
namespace {

using vcaltest::FillEvent;
using vcaltest::Save;

// Golden files of this suite sit under a vcal/ prefix, so the case full_v2.ics is compared with
// vcal/full_v2.ics.
void ExpectGolden(const std::string& name, const std::string& text) {
  formatstest::ExpectGolden("vcal/" + name, text);
}

TEST(vCalendarWriter, GoldenFiles) {
  // The zone and the clock are fixed for the whole loop, so the golden text depends on neither the
  // machine's zone nor the time of the run.
  test::ScopedTimeZone tz("Europe/Brussels");
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  struct Case {
    const char* file;
    TvCalenderVersion version;
    // A plain function pointer: only lambdas without captures convert to it, so each fill can
    // touch nothing but the calendar it is given.
    void (*fill)(TWexvCalendar&);
  } const cases[] = {
      {"empty_v1.ics", vv1, [](TWexvCalendar&) {}},
      {"header_v2.ics", vv2,
       [](TWexvCalendar& c) {
         c.ProdID = "-//Example Corp//Calendar 1.0//EN";
         c.TimeZone = "+01:00";
       }},
      {"summary_only_v1.ics", vv1,
       [](TWexvCalendar& c) { c.vEvents()->Add()->Summary = "Just a title"; }},
      {"summary_only_v2.ics", vv2,
       [](TWexvCalendar& c) { c.vEvents()->Add()->Summary = "Just a title"; }},
      {"full_v1.ics", vv1, [](TWexvCalendar& c) { FillEvent(*c.vEvents()->Add()); }},
      {"full_v2.ics", vv2, [](TWexvCalendar& c) { FillEvent(*c.vEvents()->Add()); }},
      {"unsafe_v1.ics", vv1, [](TWexvCalendar& c) { vcaltest::FillUnsafe(*c.vEvents()->Add()); }},
      {"unsafe_v2.ics", vv2, [](TWexvCalendar& c) { vcaltest::FillUnsafe(*c.vEvents()->Add()); }},
      {"long_v2.ics", vv2,
       [](TWexvCalendar& c) {
         TvEvent* e = c.vEvents()->Add();
         e->DTStart = EncodeDate(2024, 5, 1);
         e->DTEnd = EncodeDate(2024, 5, 2);
         // Each round adds 11 bytes of mostly non-ASCII text, so twelve rounds give a 132-byte
         // summary that must be folded in 2.0; the golden file shows where the folds fall among
         // multi-byte characters.
         for (int i = 0; i < 12; ++i) e->Summary += "Caf\xC3\xA9 \xF0\x9F\x8D\xB0 ";
         // A 100-byte line, an empty line and a short one record in the golden file how a long
         // description line and an empty middle line are written.
         e->Description()->Add(std::string(100, 'x'));
         e->Description()->Add("");
         e->Description()->Add("end");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto cal = MakeComponent<TWexvCalendar>();
    cal->vCalendarVersion = c.version;
    c.fill(*cal);
    ExpectGolden(c.file, Save(*cal));
  }
}

// Whatever the texts hold, every physical line is a property of its own: no value can start
// a line, end the event or add a property.
TEST(vCalendarWriter, UnsafeValuesStayInsideTheirLines) {
  for (const TvCalenderVersion version : {vv1, vv2}) {
    SCOPED_TRACE(version == vv1 ? "1.0" : "2.0");
    auto cal = MakeComponent<TWexvCalendar>();
    cal->vCalendarVersion = version;
    // Both header values carry a line break followed by text shaped like a property; if the writer
    // let them through, a line starting X-EVIL would appear.
    cal->ProdID = "-//x//EN\r\nX-EVIL:1";
    cal->TimeZone = "+01:00\nX-EVIL:2";
    vcaltest::FillUnsafe(*cal->vEvents()->Add());
    const std::string text = Save(*cal);

    TFileStringList lines;
    lines.SetText(text);
    int begins = 0, ends = 0;
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string line = lines.Strings(i);
      EXPECT_FALSE(StartsStr("X-EVIL", line)) << line;
      if (line == "BEGIN:VEVENT") ++begins;
      if (line == "END:VEVENT") ++ends;
      // Only 2.0 is held to 75 bytes per physical line; 1.0 output may keep longer lines.
      if (version == vv2) {
        EXPECT_LE(line.size(), 75u) << line;
      }
    }
    // Exactly one event block: a value that added its own BEGIN:VEVENT or END:VEVENT line would
    // change one of these counts.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    std::vector<std::string> physical;
    for (int i = 0; i < lines.Count(); ++i) physical.push_back(lines.Strings(i));
    // Unfolding joins each continuation line to the line before it, so this also catches a
    // property name that only forms once the folds are removed.
    for (const auto& logical : internal::UnfoldLines(physical))
      EXPECT_FALSE(StartsStr("X-EVIL", logical)) << logical;
    // CR LF after every line and nowhere else.
    for (std::size_t p = text.find('\r'); p != std::string::npos; p = text.find('\r', p + 1))
      ASSERT_EQ(text[p + 1], '\n');
    for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 1))
      ASSERT_EQ(text[p - 1], '\r');
  }
}

// A description's lines, however they hold their breaks (CR LF, CR or LF inside a line) and
// NULs, come out the same way again once read back, in both versions; no NUL is written.
TEST(vCalendarWriter, DescriptionsReadBackWriteTheSameLines) {
  // The clock is fixed so that any time the writer adds is the same in the two saves compared
  // below.
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  } const cases[] = {
      {"breaks inside lines", {"one\rtwo", "three\nfour\r\nfive"}},
      {"empty lines", {"", "a", "", ""}},
      {"NUL", {std::string("a\0b", 3), "c"}},
      {"long line", {std::string(100, 'x') + "\r" + std::string(90, 'y')}},
      {"backslash", {"C:\\new"}},
  };
  for (const TvCalenderVersion version : {vv1, vv2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (version == vv1 ? " 1.0" : " 2.0"));
      auto cal = MakeComponent<TWexvCalendar>();
      cal->vCalendarVersion = version;
      TvEvent* event = cal->vEvents()->Add();
      for (const std::string& line : c.lines) event->Description()->Add(line);
      const std::string first = Save(*cal);
      // Whatever the description held, no NUL byte may reach the written text.
      EXPECT_EQ(first.find('\0'), std::string::npos);
      auto again = MakeComponent<TWexvCalendar>();
      TStringStream in(first);
      again->LoadFromStream(in);
      // The version is set again after loading, so both saves compared are in the same version
      // whatever the load left.
      again->vCalendarVersion = version;
      // The second save is compared with the first, not with the input lines: the first write may
      // rewrite breaks and NULs, but reading it back must change nothing more.
      EXPECT_EQ(Save(*again), first);
    }
  }
}

// The writer never reorders the times: what it writes reads back to the values held.
TEST(vCalendarWriter, StartAfterEndIsWrittenAsItStands) {
  auto cal = MakeComponent<TWexvCalendar>();
  TvEvent* reversed = cal->vEvents()->Add();
  reversed->DTStart = EncodeDateTime(2024, 3, 15, 10, 0, 0, 0);
  // The end is an hour before the start; the writer must write this pair in the order held.
  reversed->DTEnd = EncodeDateTime(2024, 3, 15, 9, 0, 0, 0);
  TvEvent* openEnded = cal->vEvents()->Add();
  openEnded->DTStart = EncodeDateTime(2024, 3, 15, 10, 0, 0, 0);
  const std::string text = Save(*cal);
  EXPECT_NE(text.find("DTSTART:20240315T100000\r\nDTEND:20240315T090000\r\n"), std::string::npos);
  EXPECT_EQ(reversed->DTStart, EncodeDateTime(2024, 3, 15, 10, 0, 0, 0));
  EXPECT_EQ(reversed->DTEnd, EncodeDateTime(2024, 3, 15, 9, 0, 0, 0));
  // An unset end is no end: the start stays the start, and no end is written.
  const std::size_t start = text.rfind("DTSTART:20240315T100000\r\n");
  ASSERT_NE(start, std::string::npos);
  // 25 is the length of the start line with its CR LF (8 for DTSTART:, 15 for the time, 2 for CR
  // LF); rfind finds the second event's start, so this looks at the line right after it.
  EXPECT_NE(text.compare(start + 25, 6, "DTEND:"), 0);
  // DateTimeToEventStr gives 18991230 for 0 (checked at the end of the next test), so its absence
  // shows the unset end was not written as a date.
  EXPECT_EQ(text.find("18991230"), std::string::npos);
  EXPECT_EQ(openEnded->DTStart, EncodeDateTime(2024, 3, 15, 10, 0, 0, 0));
  EXPECT_EQ(openEnded->DTEnd, 0);
}

TEST(vCalendarWriter, StreamIsReplacedAndWords) {
  auto cal = MakeComponent<TWexvCalendar>();
  // The stream starts with 1000 bytes and its position in the middle; the expected string shows
  // that the save replaces the whole content, neither writing from position 500 nor appending.
  TStringStream stream(std::string(1000, 'z'));
  stream.SetPosition(500);
  cal->SaveToStream(stream);
  // An empty calendar still gets a PRODID and version 1.0 around no events.
  EXPECT_EQ(stream.DataString(),
            "BEGIN:VCALENDAR\r\nPRODID:-//DEDERIRED//EN\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n");

  // A status the application set is written; the default (needs action) is not, and 2.0
  // gives an event only the words it allows there.
  struct Case {
    TvEventStatus status;
    const char* word;
    const char* v1;
    // nullptr means no STATUS line is expected in that version.
    const char* v2;
  } const cases[] = {
      {esAccepted, "ACCEPTED", "ACCEPTED", nullptr},
      {esNeedsAction, "NEEDS ACTION", nullptr, nullptr},
      {esSent, "SENT", "SENT", nullptr},
      {esTentative, "TENTATIVE", "TENTATIVE", "TENTATIVE"},
      {esConfirmed, "CONFIRMED", "CONFIRMED", "CONFIRMED"},
      {esDeclined, "DECLINED", "DECLINED", nullptr},
      {esCompleted, "COMPLETED", "COMPLETED", nullptr},
      {esDelegated, "DELEGATED", "DELEGATED", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // StatusToStr is checked apart from the writer: needs action has its word even though the
    // writer leaves it out.
    EXPECT_EQ(StatusToStr(c.status), c.word);
    // Clearing first leaves one event per case, so any STATUS found in the text comes from this
    // status alone.
    cal->vEvents()->Clear();
    cal->vEvents()->Add()->Status = c.status;
    for (const TvCalenderVersion version : {vv1, vv2}) {
      cal->vCalendarVersion = version;
      const char* expected = version == vv1 ? c.v1 : c.v2;
      const std::string text = Save(*cal);
      // The match includes the CR LF before STATUS, so the word must start a line of its own.
      if (expected)
        EXPECT_NE(text.find(std::string("\r\nSTATUS:") + expected + "\r\n"), std::string::npos);
      else
        EXPECT_EQ(text.find("STATUS"), std::string::npos);
    }
  }
  // Values outside the enumeration: 9 gives an empty status word, and 7 falls back to PUBLIC for
  // the class.
  EXPECT_EQ(StatusToStr(static_cast<TvEventStatus>(9)), "");
  EXPECT_EQ(ClassToStr(static_cast<TvEventClass>(7)), "PUBLIC");
  EXPECT_EQ(DateTimeToEventStr(0), "18991230");
  // Milliseconds are dropped: 09:30:05 plus 999 ms is written as 093005.
  EXPECT_EQ(DateTimeToEventStr(EncodeDateTime(2024, 3, 15, 9, 30, 5, 999)), "20240315T093005");
  // A date with no time part is written as the date alone, with no T.
  EXPECT_EQ(DateTimeToEventStr(EncodeDate(2024, 3, 15)), "20240315");
}

}  // namespace
}  // namespace nephora
