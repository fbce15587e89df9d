/*
 * Round-trip tests for TWexvCalendar: calendars are built or loaded, written with vcaltest::Save
 * as vCalendar 1.0 (vv1) or 2.0 (vv2), read back into a fresh calendar through LoadRoundTrip, and
 * compared as text made by small show helpers. A table records for every property and version what
 * comes back. Further tests check that times read back the same after rewriting, that STATUS and
 * CLASS values the model does not name are kept until the fields change, that a corpus of .ics
 * files under NEPHORA_TEST_DATA loads and saves with known event counts, that randomly damaged
 * input either loads or raises EConvertError and can then be rewritten, and that an independent
 * Python parser reads the 2.0 output. Tests whose output depends on time run under a fixed clock
 * and a scoped time zone.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FixedClock.h"
#include "support/PythonScript.h"
#include "vcal_fixtures.h"

namespace nephora {
namespace {

using vcaltest::Save;

// Parses text into a new calendar, so events read back never mix with those of an existing one.
std::unique_ptr<TWexvCalendar> LoadRoundTrip(const std::string& text) {
  auto cal = MakeComponent<TWexvCalendar>();
  TStringStream stream(text);
  cal->LoadFromStream(stream);
  return cal;
}

// Gives a comparable text for a time: "0" for the unset value 0, otherwise the event time string
// plus "." and the milliseconds, so 09:30:05.250 reads "20240315T093005.250" and shows as
// "20240315T093005.0" once the milliseconds are lost.
std::string Stamp(TDateTime t) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  return t == 0 ? "0" : DateTimeToEventStr(t) + "." + IntToStr(ms);
}

// Shows CR and LF as \r and \n, so line breaks can be compared and printed within one message
// line.
std::string Visible(std::string s) {
  s = StringReplace(s, "\r", "\\r", rfReplaceAll);
  return StringReplace(s, "\n", "\\n", rfReplaceAll);
}

// Joins the lines of a list with "|" after making their breaks visible.
std::string CalLines(const TStrings& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += (i ? "|" : "") + Visible(list.Strings(i));
  return out;
}

// Joins lines with "|" as they are, without making breaks visible.
std::string RoundTripJoined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "|") + l;
  return out;
}

// Which properties survive writing and reading back, per version. A row whose expectation is
// nullptr comes back as it was set; any other text is what comes back instead. Changing this
// table is changing the file format.
TEST(vCalendarRoundTrip, WhatSurvives) {
  using Set = std::function<void(TvEvent&)>;
  using Show = std::function<std::string(const TvEvent&)>;
  // afterV1 and afterV2 hold what show must return after a round trip in that version; nullptr
  // means the value shown before saving.
  struct Case {
    const char* name;
    Set set;
    Show show;
    const char* afterV1;
    const char* afterV2;
  };
  const Show start = [](const TvEvent& e) { return Stamp(e.DTStart); };
  const Show summary = [](const TvEvent& e) { return Visible(e.Summary); };
  const Show description = [](const TvEvent& e) { return CalLines(*e.Description()); };
  const Show resources = [](const TvEvent& e) { return CalLines(*e.Resources()); };
  const Case cases[] = {
      {"start time", [](TvEvent& e) { e.DTStart = EncodeDateTime(2024, 3, 15, 9, 30, 5, 0); },
       start, nullptr, nullptr},
      {"milliseconds dropped",
       [](TvEvent& e) { e.DTStart = EncodeDateTime(2024, 3, 15, 9, 30, 5, 250); }, start,
       "20240315T093005.0", "20240315T093005.0"},
      {"start date", [](TvEvent& e) { e.DTStart = EncodeDate(2024, 3, 15); }, start, nullptr,
       nullptr},
      {"summer time", [](TvEvent& e) { e.DTStart = EncodeDateTime(2024, 7, 1, 23, 30, 0, 0); },
       start, nullptr, nullptr},
      {"end",
       [](TvEvent& e) {
         // A date-only start with an end that has a time on the next day; only the end is
         // compared.
         e.DTStart = EncodeDate(2024, 3, 15);
         e.DTEnd = EncodeDateTime(2024, 3, 16, 8, 0, 0, 0);
       },
       [](const TvEvent& e) { return Stamp(e.DTEnd); }, nullptr, nullptr},
      {"end unset", [](TvEvent& e) { e.DTStart = EncodeDate(2024, 3, 15); },
       [](const TvEvent& e) { return Stamp(e.DTStart) + " " + Stamp(e.DTEnd); }, nullptr, nullptr},
      {"priority", [](TvEvent& e) { e.Priority = 7; },
       [](const TvEvent& e) { return IntToStr(e.Priority); }, nullptr, nullptr},
      {"status", [](TvEvent& e) { e.Status = esTentative; },
       [](const TvEvent& e) { return EventStatusToString(e.Status); }, nullptr, nullptr},
      {"status needs action", [](TvEvent& e) { e.Status = esNeedsAction; },
       [](const TvEvent& e) { return EventStatusToString(e.Status); }, nullptr, nullptr},
      {"summary", [](TvEvent& e) { e.Summary = "Caf\xC3\xA9 \xE2\x98\x95"; }, summary, nullptr,
       nullptr},
      {"summary CR LF", [](TvEvent& e) { e.Summary = "one\r\ntwo"; }, summary, nullptr, nullptr},
      {"summary LF", [](TvEvent& e) { e.Summary = "one\ntwo"; }, summary, nullptr, "one\\r\\ntwo"},
      {"summary separators", [](TvEvent& e) { e.Summary = "a,b;c\\d=e\"f\""; }, summary, nullptr,
       nullptr},
      {"summary ending in =", [](TvEvent& e) { e.Summary = "sum="; }, summary, nullptr, nullptr},
      {"summary blanks trimmed", [](TvEvent& e) { e.Summary = "  padded  "; }, summary, "padded",
       "padded"},
      {"transp", [](TvEvent& e) { e.Transp = etNotFree; },
       [](const TvEvent& e) { return IntToStr(static_cast<int>(e.Transp)); }, nullptr, nullptr},
      {"transp other", [](TvEvent& e) { e.Transp = etOther; },
       [](const TvEvent& e) { return IntToStr(static_cast<int>(e.Transp)); }, nullptr, "0"},
      {"description lines joined",
       [](TvEvent& e) {
         // Three description lines come back as one line holding "a\r\nb\r\nc" in both versions.
         e.Description()->Add("a");
         e.Description()->Add("b");
         e.Description()->Add("c");
       },
       description, "a\\r\\nb\\r\\nc", "a\\r\\nb\\r\\nc"},
      {"description backslash", [](TvEvent& e) { e.Description()->Add("C:\\new"); }, description,
       nullptr, nullptr},
      {"description break", [](TvEvent& e) { e.Description()->Add("line\r\nbreak"); }, description,
       nullptr, nullptr},
      {"url", [](TvEvent& e) { e.URL = "https://example.org/a?b=1,2;c"; },
       [](const TvEvent& e) { return e.URL; }, nullptr, nullptr},
      {"url with a break", [](TvEvent& e) { e.URL = "http://x/\r\ny"; },
       [](const TvEvent& e) { return Visible(e.URL); }, nullptr, "http://x/%0D%0Ay"},
      {"uid", [](TvEvent& e) { e.UID = "id,1;2\\3"; }, [](const TvEvent& e) { return e.UID; },
       nullptr, nullptr},
      {"location", [](TvEvent& e) { e.Location = "Room 4, floor 2"; },
       [](const TvEvent& e) { return e.Location; }, nullptr, nullptr},
      {"class", [](TvEvent& e) { e.Classification = ecConfidential; },
       [](const TvEvent& e) { return EventClassToStr(e.Classification); }, nullptr, nullptr},
      {"categories", [](TvEvent& e) { e.Categories = BitsToEventCategories(0x0FFF); },
       [](const TvEvent& e) { return IntToStr(EventCategoriesToBits(e.Categories)); }, nullptr,
       nullptr},
      {"resources",
       [](TvEvent& e) {
         // Resources are written as one list; in 1.0 a resource holding ";" comes back split,
         // "A;B" as "A" and "B", while 2.0 keeps it whole.
         e.Resources()->Add("EASEL");
         e.Resources()->Add("PROJECTOR");
       },
       resources, nullptr, nullptr},
      {"resource with ;", [](TvEvent& e) { e.Resources()->Add("A;B"); }, resources, "A|B", nullptr},
      {"resource with ,", [](TvEvent& e) { e.Resources()->Add("A,B"); }, resources, nullptr,
       nullptr},
      {"leading empty resource",
       [](TvEvent& e) {
         // The empty resource is lost, so "" and "X" come back as just "X" in both versions.
         e.Resources()->Add("");
         e.Resources()->Add("X");
       },
       resources, "X", "X"},
      {"simple alarm",
       [](TvEvent& e) {
         // AlarmMessage and AlarmTime never come back as themselves: 1.0 keeps a DALARM line among
         // OtherLines, 2.0 turns it into a DISPLAY alarm block, and AlarmTime reads as 0 in both.
         e.AlarmMessage = "Wake up";
         e.AlarmTime = EncodeDateTime(2024, 3, 15, 9, 15, 0, 0);
       },
       [](const TvEvent& e) {
         std::string s = e.AlarmMessage + "@" + Stamp(e.AlarmTime);
         for (const auto& a : e.Alarms()) s += " alarm:" + a.Description + "/" + a.Action;
         // DTSTAMP lines are skipped, so the expectation does not depend on whether the writer
         // added one.
         for (const auto& l : e.OtherLines)
           if (!StartsStr("DTSTAMP", l)) s += " kept:" + l;
         return s;
       },
       "@0 kept:DALARM:20240315T091500;PT5M;2;Wake up", "@0 alarm:Wake up/DISPLAY"},
      {"recurrence", [](TvEvent& e) { e.Recurrency = "FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10"; },
       [](const TvEvent& e) { return e.Recurrency; }, nullptr, nullptr},
      {"event time zone", [](TvEvent& e) { e.vTimeZone()->ID = "Europe/Brussels"; },
       [](const TvEvent& e) { return e.vTimeZone()->ID; }, "", ""},
      {"last modified",
       [](TvEvent& e) { e.LastModified = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0); },
       [](const TvEvent& e) { return Stamp(e.LastModified); }, nullptr, nullptr},
      {"last modified at midnight", [](TvEvent& e) { e.LastModified = EncodeDate(2024, 3, 1); },
       [](const TvEvent& e) { return Stamp(e.LastModified); }, nullptr, nullptr},
      {"exception dates",
       [](TvEvent& e) {
         // An exception date with a time and one without both come back unchanged.
         e.ExDates() = {EncodeDateTime(2024, 3, 22, 9, 30, 0, 0), EncodeDate(2024, 3, 29)};
       },
       [](const TvEvent& e) {
         std::string s;
         for (const TDateTime d : e.ExDates()) s += Stamp(d) + " ";
         return s;
       },
       nullptr, nullptr},
      {"alarm blocks",
       [](TvEvent& e) {
         // An alarm with trigger parameters and extra lines comes back field for field in both
         // versions.
         e.Alarms().push_back(
             {"Soon, now", "DISPLAY", "-PT15M", ";RELATED=END", {"REPEAT:2", "DURATION:PT5M"}});
       },
       [](const TvEvent& e) {
         std::string s;
         for (const auto& a : e.Alarms())
           s += a.Description + "/" + a.Action + "/" + a.TriggerParams + ":" + a.Trigger + "/" +
                RoundTripJoined(a.OtherLines);
         return s;
       },
       nullptr, nullptr},
      {"alarm at a date-time",
       [](TvEvent& e) {
         // A date-time trigger comes back with ";VALUE=DATE-TIME" added to TriggerParams in 2.0
         // and unchanged in 1.0.
         e.Alarms().push_back({"d", "AUDIO", "20240315T091500Z", "", {}});
       },
       [](const TvEvent& e) { return e.Alarms()[0].TriggerParams + ":" + e.Alarms()[0].Trigger; },
       nullptr, ";VALUE=DATE-TIME:20240315T091500Z"},
      {"unmodelled lines",
       [](TvEvent& e) {
         // Unmodelled lines, a quoted comma included, are kept as written; in 2.0 a DTSTAMP line
         // comes before them, holding the fixed clock value 2024-03-10 08:00 as UTC in every zone.
         e.OtherLines = {"ATTENDEE;CN=\"Doe, Jane\":mailto:j@x.org", "X-A:b"};
       },
       [](const TvEvent& e) { return RoundTripJoined(e.OtherLines); }, nullptr,
       "DTSTAMP:20240310T080000Z|ATTENDEE;CN=\"Doe, Jane\":mailto:j@x.org|X-A:b"},
  };
  // Asia/Kolkata and America/St_Johns have offsets that include a half hour, so a conversion that
  // worked in whole hours would change the stamps.
  const char* const zones[] = {"UTC", "Europe/Brussels", "Asia/Kolkata", "America/St_Johns"};
  // One clock for the whole loop, so the DTSTAMP text is the same in every case and zone.
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  for (const char* zone : zones) {
    test::ScopedTimeZone tz(zone);
    for (const auto& c : cases) {
      for (const TvCalenderVersion version : {vv1, vv2}) {
        SCOPED_TRACE(std::string(zone) + " " + c.name + (version == vv1 ? " 1.0" : " 2.0"));
        auto cal = MakeComponent<TWexvCalendar>();
        cal->vCalendarVersion = version;
        TvEvent* ev = cal->vEvents()->Add();
        c.set(*ev);
        // Taken before saving; rows with a nullptr expectation must show this same text after
        // reading back.
        const std::string before = c.show(*ev);
        auto back = LoadRoundTrip(Save(*cal));
        ASSERT_EQ(back->vEvents()->Count(), 1);
        const char* expected = version == vv1 ? c.afterV1 : c.afterV2;
        EXPECT_EQ(c.show(*back->vEvents()->Items(0)), expected ? expected : before);
      }
    }
  }
}

// A time zone is the calendar's only where the reader keeps its block at calendar level,
// which is where the writer puts it out: a stray zone inside an event (behind a nested
// BEGIN/END:VEVENT too) gives no time its meaning, so what is written reads back to the same
// times, in both versions, with the start and end as they were (a start after the end too).
TEST(vCalendarRoundTrip, TimesReadBackTheSame) {
  // A zone block with only a STANDARD part at +0200.
  const std::string strayZone =
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Zurich\r\nBEGIN:STANDARD\r\nTZOFFSETTO:+0200\r\n"
      "END:STANDARD\r\nEND:VTIMEZONE\r\n";
  // The start is 10:00 in Europe/Zurich and the end 08:30 UTC, so whether the block's +0200 was
  // applied shows in the start alone: 08:00 UTC with it, 09:00 UTC when a one-hour offset was
  // applied instead.
  const std::string times =
      "DTSTART;TZID=Europe/Zurich:20240101T100000\r\nDTEND:20240101T083000Z\r\n";
  struct Case {
    const char* name;
    std::string text;
    TDateTime start, end;  // UTC, the local zone
  } const cases[] = {
      {"zone behind a nested event in a kept block",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + times +
           "BEGIN:X\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:X\r\n" + strayZone +
           "END:VEVENT\r\nEND:VCALENDAR\r\n",
       EncodeDateTime(2024, 1, 1, 9, 0, 0, 0), EncodeDateTime(2024, 1, 1, 8, 30, 0, 0)},
      {"zone inside an event",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + times + strayZone +
           "END:VEVENT\r\nEND:VCALENDAR\r\n",
       EncodeDateTime(2024, 1, 1, 9, 0, 0, 0), EncodeDateTime(2024, 1, 1, 8, 30, 0, 0)},
      {"zone after a nested event, which ends the event",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + times + "BEGIN:VEVENT\r\nEND:VEVENT\r\n" +
           strayZone + "END:VEVENT\r\nEND:VCALENDAR\r\n",
       EncodeDateTime(2024, 1, 1, 8, 0, 0, 0), EncodeDateTime(2024, 1, 1, 8, 30, 0, 0)},
      {"zone in a calendar-level block after the events",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + times + "END:VEVENT\r\n" + strayZone +
           "END:VCALENDAR\r\n",
       EncodeDateTime(2024, 1, 1, 8, 0, 0, 0), EncodeDateTime(2024, 1, 1, 8, 30, 0, 0)},
  };
  // The local zone is UTC, so the expected stamps are UTC times.
  test::ScopedTimeZone tz("UTC");
  test::FixedClock clock;
  for (const auto& c : cases) {
    for (const TvCalenderVersion version : {vv1, vv2}) {
      SCOPED_TRACE(std::string(c.name) + (version == vv1 ? " 1.0" : " 2.0"));
      auto cal = LoadRoundTrip(c.text);
      ASSERT_GE(cal->vEvents()->Count(), 1);
      const TvEvent* read = cal->vEvents()->Items(0);
      // The first read must already give the expected times; the cases where the block sits at
      // calendar level expect 08:00, the others 09:00.
      EXPECT_EQ(Stamp(read->DTStart), Stamp(c.start));
      EXPECT_EQ(Stamp(read->DTEnd), Stamp(c.end));
      cal->vCalendarVersion = version;
      const std::string first = Save(*cal);
      // Saving must not change the times held in memory.
      EXPECT_EQ(Stamp(read->DTStart), Stamp(c.start)) << "changed by the writer";
      auto again = LoadRoundTrip(first);
      ASSERT_EQ(again->vEvents()->Count(), cal->vEvents()->Count());
      EXPECT_EQ(Stamp(again->vEvents()->Items(0)->DTStart), Stamp(c.start)) << first;
      EXPECT_EQ(Stamp(again->vEvents()->Items(0)->DTEnd), Stamp(c.end)) << first;
      again->vCalendarVersion = version;
      // Saving the calendar read back gives text identical to the first save, so the output is
      // stable once written.
      EXPECT_EQ(Save(*again), first);
    }
  }
}

// STATUS:CANCELLED and CLASS:X-SECRET are written back as read, with no NEEDS-ACTION or PUBLIC
// default in their place; once the fields are set, the written values follow them and the old text
// is gone.
TEST(vCalendarRoundTrip, KeptStatusAndClassUntilChanged) {
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSTATUS:CANCELLED\r\n"
      "CLASS:X-SECRET\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  auto cal = LoadRoundTrip(text);
  cal->vCalendarVersion = vv2;
  std::string out = Save(*cal);
  EXPECT_NE(out.find("\r\nSTATUS:CANCELLED\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\nCLASS:X-SECRET\r\n"), std::string::npos);
  EXPECT_EQ(out.find("NEEDS-ACTION"), std::string::npos);
  EXPECT_EQ(out.find("PUBLIC"), std::string::npos);

  cal->vEvents()->Items(0)->Status = esConfirmed;
  cal->vEvents()->Items(0)->Classification = ecPrivate;
  out = Save(*cal);
  EXPECT_NE(out.find("\r\nSTATUS:CONFIRMED\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\nCLASS:PRIVATE\r\n"), std::string::npos);
  EXPECT_EQ(out.find("CANCELLED"), std::string::npos);
  EXPECT_EQ(out.find("X-SECRET"), std::string::npos);
}

// Sorted, so the files are always visited in the same order.
std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(NEPHORA_TEST_DATA) + "/icaljs"))
    if (entry.path().extension() == ".ics") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Reads the whole file as bytes, with no translation of line endings.
std::string ReadRoundTripFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(vCalendarCorpus, EveryFileLoadsAndSaves) {
  const auto files = CorpusFiles();
  // Fails if the data folder holds fewer than 20 files instead of passing with nothing to test.
  ASSERT_GE(files.size(), 20u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cal = MakeComponent<TWexvCalendar>();
    ASSERT_NO_THROW(cal->LoadFromFile(path.string()));
    const std::string name = path.filename().string();
    // component.ics holds 2 events and rfc.ics 1; every other corpus file must read as 0 events,
    // and saving in either version keeps that count.
    const int expected = name == "component.ics" ? 2 : name == "rfc.ics" ? 1 : 0;
    EXPECT_EQ(cal->vEvents()->Count(), expected);
    for (const TvCalenderVersion version : {vv1, vv2}) {
      cal->vCalendarVersion = version;
      EXPECT_EQ(LoadRoundTrip(Save(*cal))->vEvents()->Count(), expected);
    }
  }

  auto component = MakeComponent<TWexvCalendar>();
  component->LoadFromFile(std::string(NEPHORA_TEST_DATA) + "/icaljs/component.ics");
  ASSERT_EQ(component->vEvents()->Count(), 2);
  const TvEvent* first = component->vEvents()->Items(0);
  // The expected summary holds a literal backslash followed by n, not a line break.
  EXPECT_EQ(first->Summary, "foo \\nbar");
  ASSERT_EQ(first->Alarms().size(), 1u);
  // An alarm SUMMARY line is kept raw in OtherLines with its escapes still in place.
  EXPECT_EQ(first->Alarms()[0].OtherLines,
            std::vector<std::string>{"SUMMARY:escaped\\, comma and\\; semicolon\\nnewline"});
  EXPECT_EQ(component->vEvents()->Items(1)->Summary, "another");

  auto rfc = MakeComponent<TWexvCalendar>();
  rfc->LoadFromFile(std::string(NEPHORA_TEST_DATA) + "/icaljs/rfc.ics");
  ASSERT_EQ(rfc->vEvents()->Count(), 1);
  const TvEvent* planning = rfc->vEvents()->Items(0);
  EXPECT_EQ(planning->Summary, "Planning meeting");
  EXPECT_EQ(planning->UID, "4088E990AD89CB3DBB484909");
  // A date-only start reads as the date with no time part.
  EXPECT_EQ(planning->DTStart, EncodeDate(2008, 10, 6));
  // DTSTAMP is not modelled and is kept among OtherLines.
  EXPECT_EQ(planning->OtherLines, std::vector<std::string>{"DTSTAMP:20080205T191224Z"});
}

// Damaged copies of the corpus and of a full event: reading never crashes or hangs, and what
// was read can be written and read again.
TEST(vCalendarCorpus, DamagedInputIsReadSafely) {
  // Seeds are the corpus files plus one calendar of a filled event and an unusual one, saved in
  // both versions.
  std::vector<std::string> seeds;
  for (const auto& path : CorpusFiles()) seeds.push_back(ReadRoundTripFile(path));
  {
    auto cal = MakeComponent<TWexvCalendar>();
    vcaltest::FillEvent(*cal->vEvents()->Add());
    vcaltest::FillUnsafe(*cal->vEvents()->Add());
    cal->vCalendarVersion = vv1;
    seeds.push_back(Save(*cal));
    cal->vCalendarVersion = vv2;
    seeds.push_back(Save(*cal));
  }
  // A fixed seed makes the same damage every run, so a failure can be repeated.
  std::mt19937 rng(20240315);
  // Text pieces that hit the syntax: line breaks, a fold, separators, quotes, escapes, nested
  // BEGIN and END lines, parts of times, and one non-ASCII byte.
  const std::string inserts[] = {
      "\r\n",           "\n ",         ":",  ";", "\"", "=",   "\\", "BEGIN:VEVENT\r\n",
      "END:VALARM\r\n", "BEGIN:X\r\n", "=0", "T", "Z",  "\xC3"};
  int loaded = 0;
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 150; ++round) {
      std::string text = seed;
      // One to four edits each round, stopping early once the text is empty.
      const int edits = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t pos = rng() % text.size();
        // Replaces a byte with a random ASCII one, inserts a piece, erases up to 19 bytes, or cuts
        // the text off at pos.
        switch (rng() % 4) {
          case 0:
            text[pos] = static_cast<char>(rng() % 128);
            break;
          case 1:
            text.insert(pos, inserts[rng() % std::size(inserts)]);
            break;
          case 2:
            text.erase(pos, rng() % 20);
            break;
          default:
            text.resize(pos);
        }
      }
      auto cal = MakeComponent<TWexvCalendar>();
      try {
        // The temporary stream lives until the end of the full expression, so it outlasts the
        // load.
        cal->LoadFromStream(*std::make_unique<TStringStream>(text));
      } catch (const EConvertError&) {
        continue;  // not UTF-8 any more
      }
      ++loaded;
      for (const TvCalenderVersion version : {vv1, vv2}) {
        cal->vCalendarVersion = version;
        // Whatever was loaded must save and read back in both versions without throwing.
        ASSERT_NO_THROW(LoadRoundTrip(Save(*cal)));
      }
    }
  }
  // More than 1000 rounds must load, so the damage does not end in EConvertError so often that the
  // rewrite checks barely run.
  EXPECT_GT(loaded, 1000);
}

// Runs ics_summary.py on the file and returns its output; status receives the process wait status.
std::string RunIndependentCalParser(const std::string& file, int& status) {
  return test::RunPythonScript("vcal/ics_summary.py", file, status);
}

TEST(vCalendarInterop, IndependentParserReadsTheOutput) {
  // Skipped when no python3 is installed at that path.
  if (!FileExists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  test::ScopedTimeZone tz("Europe/Brussels");
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  auto cal = MakeComponent<TWexvCalendar>();
  cal->vCalendarVersion = vv2;
  vcaltest::FillEvent(*cal->vEvents()->Add());
  TvEvent* holiday = cal->vEvents()->Add();
  holiday->DTStart = EncodeDate(2024, 5, 1);
  holiday->DTEnd = EncodeDate(2024, 5, 2);
  // Separators, quotes, a backslash and a CR LF in a summary; the parser must read the CR LF as
  // one \n.
  holiday->Summary = "Holiday; fun, \"quoted\" \\ and more\r\nsecond line";
  // A description of more than 90 characters ending in a non-ASCII character, which the parser
  // must read back whole.
  holiday->Description()->Add(std::string(90, 'x') + " caf\xC3\xA9");
  holiday->Location = "Brussels, Belgium";

  const std::string path = GetTempFolder() + "/vcal-interop-test-" + IntToStr(getpid()) + ".ics";
  cal->SaveToFile(path);
  int status = 0;
  const std::string output = RunIndependentCalParser(path, status);
  DeleteFile(path);
  // Requires a normal exit with code 0 and prints the script output otherwise.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  // Times are written in UTC although the local zone is Brussels; date-only values stay dates; "-1
  // day, 23:45:00" is how Python prints a timedelta of minus 15 minutes.
  const std::string expected =
      "0.summary=\"Project review\"\n"
      "0.description=\"Agenda:\\n1. Numbers\\n2. Plans\"\n"
      "0.location=\"Room 4\"\n"
      "0.uid=\"uid-123@example.org\"\n"
      "0.status=\"CONFIRMED\"\n"
      "0.transp=\"TRANSPARENT\"\n"
      "0.dtstart=\"20240315T083005Z\"\n"
      "0.dtend=\"20240315T094500Z\"\n"
      "0.alarm0.action=\"DISPLAY\"\n"
      "0.alarm0.description=\"Soon\"\n"
      "0.alarm0.trigger=\"-1 day, 23:45:00\"\n"
      "0.alarm1.action=\"DISPLAY\"\n"
      "0.alarm1.description=\"Wake up\"\n"
      "0.alarm1.trigger=\"20240315T081500Z\"\n"
      "1.summary=\"Holiday; fun, \\\"quoted\\\" \\\\ and more\\nsecond line\"\n"
      "1.description=\"" +
      std::string(90, 'x') +
      " caf\\u00e9\"\n"
      "1.location=\"Brussels, Belgium\"\n"
      "1.dtstart=\"20240501\"\n"
      "1.dtend=\"20240502\"\n";
  EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace nephora
