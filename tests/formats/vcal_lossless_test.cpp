// Saving what was loaded keeps it: calendar lines and components, parameters, the form of
// each value (DATE or DATE-TIME, UTC or a zone), and time zones read from any VTIMEZONE.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/internal/ContentLines.h"
#include "golden.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/TimeZones.h"
#include "support/FixedClock.h"
#include "support/PythonScript.h"
#include "vcal_fixtures.h"

namespace nephora {
namespace {

using vcaltest::Save;

// Reads the whole file as raw bytes, and binary mode keeps the CRLF line ends. Nothing is checked
// here, so a file that cannot be read gives whatever the stream yields, not a failure.
std::string ReadLosslessFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::unique_ptr<TWexvCalendar> LoadLossless(const std::string& text) {
  auto cal = MakeComponent<TWexvCalendar>();
  TStringStream stream(text);
  cal->LoadFromStream(stream);
  // Written back in the version it was read in.
  cal->vCalendarVersion = text.find("VERSION:1.0") != std::string::npos ? vv1 : vv2;
  return cal;
}

// Puts CRLF after each line, the last one included. For example, {"A","B"} gives "A\r\nB\r\n", and
// an empty list gives "".
std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Wraps body lines in a minimal 2.0 calendar with a fixed PRODID, so a case only lists its events
// and components. Because VERSION is 2.0, LoadLossless writes the result back as 2.0.
std::string Calendar(const std::vector<std::string>& body) {
  std::vector<std::string> lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//EN"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("END:VCALENDAR");
  return Crlf(lines);
}

// TStringList splits the text into physical lines. UnfoldLines then joins continuation lines, so a
// long value folded by the writer compares as one logical line.
std::vector<std::string> CalLogicalLines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  std::vector<std::string> physical;
  for (int i = 0; i < list.Count(); ++i) physical.push_back(list.Strings(i));
  return internal::UnfoldLines(physical);
}

// True only when a whole unfolded line matches exactly. A prefix, other parameters or a different
// case of the name do not count.
bool HasLine(const std::string& text, const std::string& line) {
  const auto lines = CalLogicalLines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A content line as a comparable key: name, parameters in order of name (without the
// transfer encoding), and the decoded value.
std::string LineKey(const std::string& line) {
  // A line that does not parse gets the empty key, and MissingLines skips empty keys.
  internal::TContentLine cl;
  if (!internal::ParseContentLine(line, cl)) return "";
  std::vector<std::string> params;
  for (const auto& p : cl.Params) {
    const std::string name = UpperCase(p.Name);
    // Transfer-encoding parameters are dropped, including the bare 1.0 form QUOTED-PRINTABLE that
    // has no name. An encoded input line can then match the writer's plain line.
    if (name == "ENCODING" || name == "CHARSET" ||
        (name.empty() && SameText(p.Value, "QUOTED-PRINTABLE")))
      continue;
    params.push_back(name + "=" + p.Value);
  }
  // Sorting makes the key independent of parameter order, so ;B=2;A=1 and ;A=1;B=2 give the same
  // key.
  std::sort(params.begin(), params.end());
  // The value is trimmed and, if it is quoted-printable, decoded and converted from its charset to
  // UTF-8. An encoded value then equals the same text written plainly.
  std::string value = Trim(cl.Value);
  if (cl.IsQuotedPrintable())
    value = internal::CharsetToUTF8(internal::DecodeQuotedPrintable(value), cl.Charset());
  // Only the group and the name are upper-cased. For example, summary;language=en:Hi gives the key
  // SUMMARY;LANGUAGE=en:Hi, with the parameter value and the value keeping their case.
  std::string key = UpperCase(cl.Group.empty() ? cl.Name : cl.Group + "." + cl.Name);
  for (const auto& p : params) key += ";" + p;
  return key + ":" + value;
}

// Lines of the input missing from the output (DTSTAMP, PRODID and VERSION are the writer's).
std::vector<std::string> MissingLines(const std::string& input, const std::string& output) {
  // The output's keys go into a set, so each input line is looked up wherever and however often
  // the output holds it.
  std::set<std::string> have;
  for (const auto& l : CalLogicalLines(output)) have.insert(LineKey(l));
  std::vector<std::string> missing;
  for (const auto& l : CalLogicalLines(input)) {
    const std::string key = LineKey(l);
    // StartsStr checks the start of the key. A DTSTAMP with parameters is skipped as well, but a
    // grouped key such as A.DTSTAMP is not.
    if (key.empty() || StartsStr("DTSTAMP", key) || StartsStr("PRODID", key) ||
        StartsStr("VERSION", key))
      continue;
    // The reported entry is the line as read, not its key, so a failure shows the input text.
    if (!have.count(key)) missing.push_back(l);
  }
  return missing;
}

// Milliseconds since the Unix epoch, as text. Instants then compare exactly, both in expectations
// and in the Modelled dump.
std::string Ms(TDateTime t) {
  return IntToStr(DateTimeToUnixMs(t));
}

// Puts '|' after each line, so {"A","B"} gives "A|B|" and no lines give "". With skipStamps, lines
// starting with DTSTAMP are left out, so a stamp the writer put in does not count as a difference.
std::string LosslessJoined(const std::vector<std::string>& lines, bool skipStamps = false) {
  std::string out;
  for (const auto& l : lines)
    if (!skipStamps || !StartsText("DTSTAMP", l)) out += l + "|";
  return out;
}

// The same '|' joining for a TStrings list, used for descriptions and resources.
std::string LosslessJoined(const TStrings& lines) {
  std::string out;
  for (int i = 0; i < lines.Count(); ++i) out += lines.Strings(i) + "|";
  return out;
}

// Every value the records model, and what the calendar keeps besides.
std::string Modelled(const TWexvCalendar& cal) {
  // Writes one block per event: instants as Unix milliseconds, enums as numbers and categories as
  // a bit set. Each text field follows on its own labelled line. Two calendars hold the same
  // modelled values exactly when these strings are equal.
  std::ostringstream out;
  for (const TvEvent* e : *cal.vEvents()) {
    out << "event " << Ms(e->DTStart) << " " << Ms(e->DTEnd) << " p" << e->Priority << " s"
        << e->Status << " t" << e->Transp << " c" << e->Classification << " cat"
        << EventCategoriesToBits(e->Categories) << " mod" << Ms(e->LastModified) << " alarm"
        << Ms(e->AlarmTime) << e->AlarmMessage << "\n summary " << e->Summary << "\n url " << e->URL
        << "\n uid " << e->UID << "\n location " << e->Location << "\n rule " << e->Recurrency
        << "\n description " << LosslessJoined(*e->Description()) << "\n resources "
        << LosslessJoined(*e->Resources()) << "\n exdates";
    // Exception dates are written in their stored order, so a reordering counts as a change.
    for (const TDateTime d : e->ExDates()) out << " " << Ms(d);
    for (const TvAlarm& a : e->Alarms())
      out << "\n alarm " << a.Description << "/" << a.Action << "/" << a.TriggerParams << ":"
          << a.Trigger << "/" << LosslessJoined(a.OtherLines);
    // DTSTAMP is left out of the kept lines, since the writer's own stamp can stand in place of
    // the one read.
    out << "\n kept " << LosslessJoined(e->OtherLines, true) << "\n";
  }
  return out.str();
}

// The calendar's own lines come back in order; zones the writer generated may follow them.
bool KeptInOrder(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Before must be a prefix of after. For example, before {A,B} passes with after {A,B} or
  // {A,B,Z}, but fails with {B,A} or {A}.
  return after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
}

// Collects the .ics and .vcs files directly inside three data folders, without going into
// subfolders. Sorting the paths gives the same order on every run, which the golden comparison
// depends on. A missing folder makes directory_iterator throw.
std::vector<std::filesystem::path> RoundTripFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"/vcal", "/vcal/lossless", "/icaljs"})
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(NEPHORA_TEST_DATA) + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".ics" || ext == ".vcs") files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  return files;
}

// Read, write, read: the same values, and every line of the input in the output. Read and
// write twice more: the second and third outputs are the same bytes.
TEST(vCalendarLossless, CorpusRoundTrips) {
  // A fixed clock makes every stamp the writer generates the same on each run.
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  const auto files = RoundTripFiles();
  // Makes sure a corpus that is empty or has shrunk cannot pass the loop without checking
  // anything.
  ASSERT_GE(files.size(), 30u);
  // Every file is checked under both local zones, because DTStart holds local time and a
  // conversion mistake shows up under only one offset.
  for (const char* zone : {"Asia/Kolkata", "America/New_York"}) {
    test::ScopedTimeZone tz(zone);
    for (const auto& path : files) {
      SCOPED_TRACE(std::string(zone) + " " + path.filename().string());
      const std::string input = ReadLosslessFile(path);
      auto first = LoadLossless(input);
      const std::string out1 = Save(*first);
      auto second = LoadLossless(out1);
      // The model of the reread output is compared with the first load, so every value survives
      // one write.
      EXPECT_EQ(Modelled(*second), Modelled(*first));
      EXPECT_TRUE(KeptInOrder(first->OtherLines, second->OtherLines))
          << LosslessJoined(first->OtherLines) << "\n"
          << LosslessJoined(second->OtherLines);
      // Every logical input line must have its key in out1, except lines that do not parse and the
      // lines the writer owns. The joined list is empty on success and names the lost lines
      // otherwise.
      EXPECT_EQ(LosslessJoined(MissingLines(input, out1)), "");
      const std::string out2 = Save(*second);
      // out2 is not compared with out1. The bytes only have to repeat from the second write on.
      const std::string out3 = Save(*LoadLossless(out2));
      EXPECT_EQ(out3, out2);
    }
  }
}

// Every file of the corpus written in both versions gives exactly the bytes kept in the
// golden file: a change of how the writer builds its text must not change what it writes.
TEST(vCalendarLossless, CorpusIsWrittenByteForByteAsBefore) {
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  // A fixed clock and a fixed local zone make the written bytes the same on every machine, stamps
  // and local conversions included.
  test::ScopedTimeZone tz("America/New_York");
  std::string written;
  for (const auto& path : RoundTripFiles()) {
    auto calendar = LoadLossless(ReadLosslessFile(path));
    // The same loaded calendar is written as 2.0 and then as 1.0. Each section is headed by the
    // file name and version, and all sections go into one text.
    for (const TvCalenderVersion version : {vv2, vv1}) {
      calendar->vCalendarVersion = version;
      written += "=== " + path.filename().string() + (version == vv2 ? " 2.0" : " 1.0") + "\n";
      written += Save(*calendar);
    }
  }
  // With NEPHORA_REGENERATE_GOLDEN=1 the text rewrites the golden file instead of being compared
  // with it.
  formatstest::ExpectGolden("vcal/written_corpus.golden", written);
}

// Runs the script on one file. status receives the raw wait status, which the caller decodes with
// WIFEXITED and WEXITSTATUS.
std::string PythonValues(const std::string& path, int& status) {
  return test::RunPythonScript("vcal/ics_values.py", path, status);
}

// An independent reader finds in the output every value it found in the input, instants of
// recurring events in zones with daylight saving included.
TEST(vCalendarLossless, IndependentReaderFindsTheSameValues) {
  // The test is skipped, not failed, when python3 is not installed at this path.
  if (!FileExists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  test::ScopedTimeZone tz("Asia/Kolkata");
  // The process id in the name keeps test runs in progress at the same time from sharing one
  // temporary file.
  const std::string out = GetTempFolder() + "/vcal-lossless-" + IntToStr(getpid()) + ".ics";
  int compared = 0, occurrences = 0;
  for (const auto& path : RoundTripFiles()) {
    SCOPED_TRACE(path.filename().string());
    int status = 0;
    const std::string before = PythonValues(path.string(), status);
    // Inputs the script fails on, or prints nothing for, are skipped and not counted in compared.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || before.empty()) continue;
    auto cal = MakeComponent<TWexvCalendar>();
    cal->LoadFromFile(path.string());
    // The version is chosen as in LoadLossless, because this file is loaded by path and not
    // through that helper.
    cal->vCalendarVersion =
        ReadLosslessFile(path).find("VERSION:1.0") != std::string::npos ? vv1 : vv2;
    cal->SaveToFile(out);
    const std::string after = PythonValues(out, status);
    // The script must read every written file without error. Its output is shown on failure.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << after;
    std::set<std::string> afterLines;
    std::istringstream a(after);
    // The values after the write form a set, so each value found before must appear, in any order,
    // and extra values are allowed.
    for (std::string l; std::getline(a, l);) afterLines.insert(l);
    std::istringstream b(before);
    for (std::string l; std::getline(b, l);) {
      EXPECT_TRUE(afterLines.count(l)) << l;
      // Counts the values found before that are recurrence instants.
      occurrences += l.find(" OCCURRENCE ") != std::string::npos;
    }
    ++compared;
  }
  DeleteFile(out);
  // The minimums make sure the comparison covered enough files and instants, and did not pass
  // because the script skipped most of them.
  EXPECT_GE(compared, 15);
  EXPECT_GE(occurrences, 60);  // the two weekly events in Zurich, 30 each
}

// The VTIMEZONE block of a TZID in the text, unfolded.
std::vector<std::string> ZoneBlock(const std::string& text, const std::string& tzid) {
  // Walks the unfolded lines, and each BEGIN:VTIMEZONE starts a new block. At END:VTIMEZONE the
  // block is returned if it holds exactly TZID:<tzid>; otherwise the search goes on. No match, or
  // only an unclosed block, gives an empty result.
  std::vector<std::string> block;
  bool in = false;
  for (const auto& l : CalLogicalLines(text)) {
    if (l == "BEGIN:VTIMEZONE") block.clear(), in = true;
    if (in) block.push_back(l);
    if (l == "END:VTIMEZONE") {
      in = false;
      if (std::find(block.begin(), block.end(), "TZID:" + tzid) != block.end()) return block;
    }
  }
  return {};
}

// A zone the file names but does not define gets a definition generated from tzdata, which
// gives tzdata's instants for the years the event spans (read again under another name, so
// that only the definition can give them).
TEST(vCalendarLossless, ZoneWithoutDefinitionIsGenerated) {
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  // Under the UTC local zone, local time equals UTC, so DTStart can be compared directly with the
  // tz database instant below.
  test::ScopedTimeZone tz("UTC");
  const std::string out = Save(*LoadLossless(ReadLosslessFile(
      std::string(NEPHORA_TEST_DATA) + "/vcal/lossless/zone_without_definition.ics")));
  // The event keeps its zone name and wall time as written.
  EXPECT_TRUE(HasLine(out, "DTSTART;TZID=Europe/Zurich:20161028T140000"));
  // The prefixed id also gets a definition block under its own full name.
  EXPECT_FALSE(ZoneBlock(out, "/mozilla.org/20050126_1/America/New_York").empty());

  // Each case gives the TZID to find in the output, the tz database zone that supplies the
  // expected instants, and wall times at and around changes of offset. For example, in New York
  // 20240310T013000 falls just before the spring change and 033000 just after it.
  struct Case {
    const char* tzid;
    const char* iana;
    std::vector<std::string> walls;
  } const cases[] = {
      {"Europe/Zurich",
       "Europe/Zurich",
       {"20161028T140000", "20161030T023000", "20161104T140000", "20170326T013000",
        "20170326T033000", "20171029T023000", "20250406T140000"}},
      {"/mozilla.org/20050126_1/America/New_York",
       "America/New_York",
       {"20240310T013000", "20240310T033000", "20241103T013000", "20240101T120000"}},
      {"America/New_York",
       "America/New_York",
       {"20050403T013000", "20050403T033000", "20051030T013000", "20060402T033000",
        "20070311T033000", "20071104T013000", "20150601T120000", "20240310T033000",
        "20251102T013000", "20301103T013000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tzid);
    // ZoneBlock matched this exact TZID line, so the replace below always finds a line to rename.
    std::vector<std::string> body = ZoneBlock(out, c.tzid);
    ASSERT_FALSE(body.empty()) << out;
    std::replace(body.begin(), body.end(), std::string("TZID:") + c.tzid,
                 std::string("TZID:Generated/Copy"));
    // Each wall time becomes an event of its own, appended after the renamed block.
    for (const auto& wall : c.walls)
      for (const std::string& l :
           {std::string("BEGIN:VEVENT"), "DTSTART;TZID=Generated/Copy:" + wall,
            std::string("END:VEVENT")})
        body.push_back(l);
    // The renamed block and its events, wrapped in a fresh 2.0 calendar.
    auto cal = LoadLossless(Calendar(body));
    ASSERT_EQ(cal->vEvents()->Count(), static_cast<int>(c.walls.size()));
    const auto zone = TTimeZone::FindByName(c.iana);
    for (std::size_t i = 0; i < c.walls.size(); ++i) {
      SCOPED_TRACE(c.walls[i]);
      // The expected instant is the wall time read in the tz database zone and resolved with
      // rtFirst. The same rule applies to repeated wall times such as 20241103T013000 in New York.
      EXPECT_EQ(Ms(cal->vEvents()->Items(static_cast<int>(i))->DTStart),
                Ms(zone->LocalToUTC(StrToEventDateTime(c.walls[i]), rtFirst)));
    }
  }
}

// What one event writes back, unchanged or changed by the application, under a zone east of
// UTC with a half-hour offset and one west of it with daylight saving.
TEST(vCalendarLossless, ValuesKeepTheirForm) {
  using Change = std::function<void(TvEvent&)>;
  // Gives the local time, the form DTStart holds, of a UTC wall time. For example, under
  // Asia/Kolkata at(2024,3,1,10,0) is 15:30 local, and it is written as 20240301T100000Z.
  const auto at = [](int y, int mo, int d, int h, int mi) {
    return UTCToLocal(EncodeDateTime(y, mo, d, h, mi, 0, 0));
  };
  // Each case loads its lines and applies its change, if any. It then checks the lines that must
  // appear and the prefixes no line may start with.
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // of the calendar, events included
    Change change;                   // nullptr: saved as loaded
    std::vector<std::string> present;
    std::vector<std::string> absent;  // prefixes of lines that must not be there
  } const cases[] = {
      {"no start",
       {"BEGIN:VEVENT", "UID:1", "SUMMARY:s", "END:VEVENT"},
       nullptr,
       {"SUMMARY:s"},
       {"DTSTART", "DTEND", "STATUS", "PRIORITY", "CLASS", "TRANSP"}},
      {"no summary read, none written",
       {"BEGIN:VEVENT", "UID:1", "LOCATION:here", "END:VEVENT"},
       [](TvEvent& e) { e.Location = "there"; },
       {"LOCATION:there"},
       {"SUMMARY"}},
      {"an empty summary read stays",
       {"BEGIN:VEVENT", "UID:1", "SUMMARY:", "LOCATION:here", "END:VEVENT"},
       [](TvEvent& e) { e.Location = "there"; },
       {"SUMMARY:"},
       {}},
      {"a summary set by the application",
       {"BEGIN:VEVENT", "UID:1", "END:VEVENT"},
       [](TvEvent& e) { e.Summary = "New"; },
       {"SUMMARY:New"},
       {}},
      {"unreadable start kept",
       {"BEGIN:VEVENT", "DTSTART:next tuesday", "END:VEVENT"},
       nullptr,
       {"DTSTART:next tuesday"},
       {"DTSTART;VALUE=DATE"}},
      {"unreadable start set by the application",
       {"BEGIN:VEVENT", "DTSTART:next tuesday", "END:VEVENT"},
       [&](TvEvent& e) { e.DTStart = at(2024, 3, 1, 10, 0); },
       {"DTSTART:20240301T100000Z"},
       {"DTSTART:next"}},
      {"UTC time at local midnight",
       {"BEGIN:VEVENT", "DTSTART:20220222T183000Z", "DTEND:20220222T193000Z", "END:VEVENT"},
       nullptr,
       {"DTSTART:20220222T183000Z", "DTEND:20220222T193000Z"},
       {"DTSTART;VALUE=DATE"}},
      {"UTC time moved to another local midnight",
       {"BEGIN:VEVENT", "DTSTART:20220222T183000Z", "DTEND:20220222T193000Z", "END:VEVENT"},
       [&](TvEvent& e) { e.DTStart = at(2022, 2, 23, 18, 30), e.DTEnd = at(2022, 2, 23, 19, 30); },
       {"DTSTART:20220223T183000Z", "DTEND:20220223T193000Z"},
       {"DTSTART;VALUE=DATE"}},
      {"date moved",
       {"BEGIN:VEVENT", "DTSTART;VALUE=DATE:20240110", "END:VEVENT"},
       [](TvEvent& e) { e.DTStart += 1; },
       {"DTSTART;VALUE=DATE:20240111"},
       {}},
      {"floating time moved",
       {"BEGIN:VEVENT", "DTSTART:20240110T000000", "END:VEVENT"},
       [](TvEvent& e) { e.DTStart += 1; },
       {"DTSTART:20240111T000000"},
       {"DTSTART;VALUE=DATE"}},
      {"zoned time",
       {"BEGIN:VEVENT", "DTSTART;TZID=Europe/Zurich:20161028T140000",
        "EXDATE;TZID=Europe/Zurich:20161111T140000", "RRULE:FREQ=WEEKLY;COUNT=30", "END:VEVENT"},
       nullptr,
       {"DTSTART;TZID=Europe/Zurich:20161028T140000", "EXDATE;TZID=Europe/Zurich:20161111T140000",
        "TZID:Europe/Zurich"},
       {"DTSTART:20161"}},
      {"zoned time moved across a change of offset",
       {"BEGIN:VEVENT", "DTSTART;TZID=Europe/Zurich:20161028T140000",
        "EXDATE;TZID=Europe/Zurich:20161111T140000", "END:VEVENT"},
       [&](TvEvent& e) {
         // 13:00 UTC is 14:00 in Zurich after the change to winter time on 30 October. The
         // expected line keeps the zone and shows the wall time 14:00.
         e.DTStart = at(2016, 11, 4, 13, 0);
         // The new exception is 13:00 UTC on 18 November. It must join the one read, in a single
         // EXDATE line written in Zurich wall time.
         e.ExDates().push_back(at(2016, 11, 18, 13, 0));
       },
       {"DTSTART;TZID=Europe/Zurich:20161104T140000",
        "EXDATE;TZID=Europe/Zurich:20161111T140000,20161118T140000", "TZID:Europe/Zurich"},
       {"DTSTART:20161"}},
      {"status cancelled",
       {"BEGIN:VEVENT", "STATUS:CANCELLED", "PRIORITY:0", "END:VEVENT"},
       nullptr,
       {"STATUS:CANCELLED", "PRIORITY:0"},
       {}},
      {"status changed",
       {"BEGIN:VEVENT", "STATUS:CANCELLED", "END:VEVENT"},
       [](TvEvent& e) { e.Status = esConfirmed; },
       {"STATUS:CONFIRMED"},
       {"STATUS:CANCELLED"}},
      {"status an event cannot carry in 2.0",
       {"BEGIN:VEVENT", "STATUS:TENTATIVE", "END:VEVENT"},
       [](TvEvent& e) { e.Status = esDeclined; },
       {},
       {"STATUS"}},
      {"free-text categories",
       {"BEGIN:VEVENT", "CATEGORIES:Meeting\\, John,Work\\, Sarah,Project", "CATEGORIES:Lecture",
        "END:VEVENT"},
       nullptr,
       {"CATEGORIES:Meeting\\, John,Work\\, Sarah,Project", "CATEGORIES:Lecture"},
       {}},
      {"free-text categories kept when the set changes",
       {"BEGIN:VEVENT", "CATEGORIES:Lecture,Work\\, Sarah,TRAVEL", "END:VEVENT"},
       [](TvEvent& e) { e.Categories = {caBusiness}; },
       {"CATEGORIES:Lecture,Work\\, Sarah,BUSINESS"},
       {}},
      {"parameters of a changed text",
       {"BEGIN:VEVENT", "SUMMARY;LANGUAGE=en-US:Hello",
        "DESCRIPTION;ALTREP=\"cid:part1@example.org\":Text", "END:VEVENT"},
       [](TvEvent& e) { e.Summary = "Bye"; },
       {"SUMMARY;LANGUAGE=en-US:Bye", "DESCRIPTION;ALTREP=\"cid:part1@example.org\":Text"},
       {}},
      // Lines the writer would make otherwise from the same value stay as read.
      {"text lines in a form of their own",
       {"BEGIN:VEVENT", "uid:abc", "SUMMARY:a\\Nb", "LOCATION:a\\:b", "CATEGORIES:TRAVEL,BUSINESS",
        "END:VEVENT"},
       nullptr,
       {"uid:abc", "SUMMARY:a\\Nb", "LOCATION:a\\:b", "CATEGORIES:TRAVEL,BUSINESS"},
       {}},
      {"a uid emptied by the application",
       {"BEGIN:VEVENT", "UID:abc", "SUMMARY:s", "END:VEVENT"},
       [](TvEvent& e) { e.UID.clear(), e.Summary.clear(); },
       {"SUMMARY:"},
       {"UID"}},
      {"calendar properties and components",
       {"METHOD:REQUEST", "X-WR-CALNAME:Team", "BEGIN:VTODO", "UID:t", "END:VTODO", "BEGIN:VEVENT",
        "UID:e", "END:VEVENT", "BEGIN:VJOURNAL", "UID:j", "END:VJOURNAL"},
       nullptr,
       {"METHOD:REQUEST", "X-WR-CALNAME:Team", "BEGIN:VTODO", "UID:t", "END:VTODO",
        "BEGIN:VJOURNAL", "UID:j", "END:VJOURNAL"},
       {}},
  };
  // One fixed clock for all cases keeps the writer's stamps stable.
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  for (const char* zone : {"Asia/Kolkata", "America/New_York"}) {
    test::ScopedTimeZone tz(zone);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(zone) + " " + c.name);
      // Each case must hold exactly one event, which the change then receives.
      auto cal = LoadLossless(Calendar(c.lines));
      ASSERT_EQ(cal->vEvents()->Count(), 1);
      // A case without a change checks saving exactly as loaded.
      if (c.change) c.change(*cal->vEvents()->Items(0));
      const std::string out = Save(*cal);
      for (const auto& line : c.present) EXPECT_TRUE(HasLine(out, line)) << line << "\n" << out;
      // Checks every unfolded output line against every forbidden prefix. For example, DTSTART
      // rejects DTSTART;VALUE=DATE:20240110 as well as a plain DTSTART line.
      for (const auto& line : CalLogicalLines(out))
        for (const auto& prefix : c.absent) EXPECT_FALSE(StartsStr(prefix, line)) << line;
      // Read again, the values are those the event had when saved.
      auto back = LoadLossless(out);
      // (a status 2.0 cannot carry is the one value that does not come back)
      if (c.name != std::string("status an event cannot carry in 2.0")) {
        // The reread model is compared with the changed event, not the loaded one, so a change
        // must survive the write.
        EXPECT_EQ(Modelled(*back), Modelled(*cal));
      }
    }
  }
}

// Zones defined in the file, whatever the shape of their observances, and zones named by a
// Windows name or a prefixed id, give the instants of the tz database.
TEST(vCalendarLossless, ZoneShapesGiveTzdataInstants) {
  // Each case gives a TZID, the tz database zone it must match, its observances, and wall times
  // around that zone's changes of offset.
  struct Case {
    const char* name;
    const char* tzid;
    const char* iana;
    std::vector<std::string> zone;  // the VTIMEZONE lines; none for a zone the file names only
    std::vector<std::string> walls;
  } const cases[] = {
      {"yearly rules by weekday",
       "Custom/Berlin",
       "Europe/Berlin",
       {"BEGIN:DAYLIGHT", "DTSTART:19700329T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
        "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "END:DAYLIGHT", "BEGIN:STANDARD",
        "DTSTART:19701025T030000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "TZOFFSETFROM:+0200",
        "TZOFFSETTO:+0100", "END:STANDARD"},
       {"20240115T120000", "20240331T013000", "20240331T023000", "20240331T033000",
        "20240715T120000", "20241027T023000", "20241027T033000"}},
      {"yearly rules by month day",
       "Custom/New York",
       "America/New_York",
       {"BEGIN:DAYLIGHT", "DTSTART:20070311T020000",
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14", "TZOFFSETFROM:-0500",
        "TZOFFSETTO:-0400", "END:DAYLIGHT", "BEGIN:STANDARD", "DTSTART:20071104T020000",
        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=SU;BYMONTHDAY=1,2,3,4,5,6,7", "TZOFFSETFROM:-0400",
        "TZOFFSETTO:-0500", "END:STANDARD"},
       {"20240310T013000", "20240310T033000", "20240601T120000", "20241103T013000",
        "20241103T023000", "20241201T120000"}},
      {"RDATE lists",
       "Custom/Paris",
       "Europe/Paris",
       {"BEGIN:STANDARD", "DTSTART:20221030T030000", "RDATE:20231029T030000,20241027T030000",
        "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "END:STANDARD", "BEGIN:DAYLIGHT",
        "DTSTART:20230326T020000", "RDATE:20240331T020000", "TZOFFSETFROM:+0100",
        "TZOFFSETTO:+0200", "END:DAYLIGHT"},
       {"20230101T120000", "20230601T120000", "20231201T120000", "20240601T120000",
        "20241101T120000"}},
      {"single observances",
       "Custom/Sydney",
       "Australia/Sydney",
       {"BEGIN:STANDARD", "DTSTART:20230402T030000", "TZOFFSETFROM:+1100", "TZOFFSETTO:+1000",
        "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:20231001T020000", "TZOFFSETFROM:+1000",
        "TZOFFSETTO:+1100", "END:DAYLIGHT", "BEGIN:STANDARD", "DTSTART:20240407T030000",
        "TZOFFSETFROM:+1100", "TZOFFSETTO:+1000", "END:STANDARD"},
       {"20230615T120000", "20231215T120000", "20240301T120000", "20240601T120000"}},
      {"equal offsets without rules",
       "Custom/Tokyo",
       "Asia/Tokyo",
       {"BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0900", "TZOFFSETTO:+0900",
        "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:19700101T000000", "TZOFFSETFROM:+0900",
        "TZOFFSETTO:+0900", "END:DAYLIGHT"},
       {"20240101T090000", "20240701T090000"}},
      {"half-hour offset",
       "Custom/Kolkata",
       "Asia/Kolkata",
       {"BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530",
        "END:STANDARD"},
       {"20240101T000000", "20240701T120000"}},
      {"Windows name with its definition",
       "W. Europe Standard Time",
       "Europe/Berlin",
       {"BEGIN:STANDARD", "DTSTART:16010101T030000", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100",
        "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10", "END:STANDARD", "BEGIN:DAYLIGHT",
        "DTSTART:16010101T020000", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200",
        "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3", "END:DAYLIGHT"},
       {"20240115T090000", "20240704T090000"}},
      {"Windows name", "Tokyo Standard Time", "Asia/Tokyo", {}, {"20240704T090000"}},
      {"Windows name with daylight saving",
       "W. Europe Standard Time",
       "Europe/Berlin",
       {},
       {"20240115T090000", "20240704T090000"}},
      {"Windows name in America",
       "Central Standard Time",
       "America/Chicago",
       {},
       {"20240115T090000", "20240704T090000"}},
      {"prefixed id",
       "/mozilla.org/20050126_1/America/New_York",
       "America/New_York",
       {},
       {"20240115T090000", "20240704T090000"}},
  };
  // Runs under two local zones, since DTStart holds local time and the conversion from UTC differs
  // between them.
  for (const char* local : {"Asia/Kolkata", "America/New_York"}) {
    test::ScopedTimeZone tz(local);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(local) + " " + c.name);
      std::vector<std::string> body;
      // A case with observances gets a VTIMEZONE under its own TZID. Otherwise the events only
      // name the zone.
      if (!c.zone.empty()) {
        body = {"BEGIN:VTIMEZONE", std::string("TZID:") + c.tzid};
        body.insert(body.end(), c.zone.begin(), c.zone.end());
        body.push_back("END:VTIMEZONE");
      }
      for (const auto& wall : c.walls)
        for (const std::string& l :
             {std::string("BEGIN:VEVENT"), "DTSTART;TZID=\"" + std::string(c.tzid) + "\":" + wall,
              std::string("END:VEVENT")})
          body.push_back(l);
      auto cal = LoadLossless(Calendar(body));
      ASSERT_EQ(cal->vEvents()->Count(), static_cast<int>(c.walls.size()));
      const auto zone = TTimeZone::FindByName(c.iana);
      // Stops the case when the host's tz data lacks this zone, instead of dereferencing a null
      // zone.
      ASSERT_TRUE(zone);
      for (std::size_t i = 0; i < c.walls.size(); ++i) {
        SCOPED_TRACE(c.walls[i]);
        // The tz instant is converted to the current local time, the form DTStart holds, before
        // the two are compared.
        EXPECT_EQ(Ms(cal->vEvents()->Items(static_cast<int>(i))->DTStart),
                  Ms(UTCToLocal(zone->LocalToUTC(StrToEventDateTime(c.walls[i]), rtFirst))));
      }
    }
  }
}

// Blocks kept inside an event or alarm are written back balanced, and a second load and save
// changes nothing; a trigger's encoding is undone once.
TEST(vCalendarLossless, KeptBlocksAndEncodingsAreStable) {
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  // Each case gives a calendar text and the number of events that every reload must find.
  struct Case {
    const char* name;
    std::string text;
    int events;
  } const cases[] = {
      {"events and calendars inside an unknown block",
       Calendar({"BEGIN:VEVENT", "UID:1", "BEGIN:X-WRAPPER", "BEGIN:VEVENT", "X-INNER:1",
                 "END:VEVENT", "BEGIN:VCALENDAR", "END:VCALENDAR", "END:X-WRAPPER", "END:VEVENT",
                 "BEGIN:VEVENT", "UID:2", "END:VEVENT"}),
       2},
      {"a time zone inside an unknown block",
       Calendar({"BEGIN:VEVENT", "UID:1", "BEGIN:X-WRAPPER", "BEGIN:VTIMEZONE", "TZID:X",
                 "END:VTIMEZONE", "END:X-WRAPPER", "END:VEVENT", "BEGIN:VEVENT", "UID:2",
                 "END:VEVENT"}),
       2},
      {"unclosed blocks inside an alarm",
       Calendar({"BEGIN:VEVENT", "UID:1", "BEGIN:VALARM", "ACTION:AUDIO", "TRIGGER:-PT5M",
                 "BEGIN:X-A", "BEGIN:X-B", "X-C:1", "END:VALARM", "END:VEVENT", "BEGIN:VEVENT",
                 "UID:2", "END:VEVENT"}),
       2},
      {"an END that closes nothing",
       Calendar({"BEGIN:VEVENT", "UID:1", "END:X-NOTHING", "BEGIN:X-A", "END:X-B", "END:X-A",
                 "END:VEVENT"}),
       1},
      {"quoted-printable trigger of 1.0",
       Crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT", "BEGIN:VALARM",
             "TRIGGER;ENCODING=QUOTED-PRINTABLE;RELATED=END:a=3D41", "END:VALARM", "END:VEVENT",
             "END:VCALENDAR"}),
       1},
  };
  for (const auto& c : cases) {
    for (const TvCalenderVersion version : {vv1, vv2}) {
      SCOPED_TRACE(std::string(c.name) + (version == vv1 ? " 1.0" : " 2.0"));
      // The text is loaded once per version and written in that version.
      auto cal = LoadLossless(c.text);
      cal->vCalendarVersion = version;
      // outputs[0] is the first write. Three load-and-save cycles follow and give outputs[1] to
      // outputs[3].
      std::vector<std::string> outputs{Save(*cal)};
      for (int cycle = 0; cycle < 3; ++cycle) {
        auto again = LoadLossless(outputs.back());
        again->vCalendarVersion = version;
        // A nested VEVENT or VCALENDAR inside a kept block must never count as an event of its
        // own.
        ASSERT_EQ(again->vEvents()->Count(), c.events) << outputs.back();
        // Each reload is compared with the first load, so no cycle may gain or lose a modelled
        // value.
        EXPECT_EQ(Modelled(*again), Modelled(*cal));
        for (const TvEvent* e : *again->vEvents())
          for (const TvAlarm& a : e->Alarms())
            if (!a.Trigger.empty() && a.Trigger != "-PT5M") {
              EXPECT_EQ(a.Trigger, "a=41");
              EXPECT_EQ(a.TriggerParams, ";RELATED=END");
            }
        outputs.push_back(Save(*again));
      }
      // outputs[1] is not compared with outputs[0]. Every write after the first reload must repeat
      // byte for byte.
      EXPECT_EQ(outputs[2], outputs[1]);
      EXPECT_EQ(outputs[3], outputs[2]);
      // Every block the output opens, it closes, in order.
      std::vector<std::string> open;
      for (const auto& l : CalLogicalLines(outputs.back())) {
        // Pushes the name after BEGIN: (6 characters) and pops on END: (4 characters). The popped
        // name must be the same, so the nesting is checked as a stack.
        if (StartsStr("BEGIN:", l)) open.push_back(l.substr(6));
        if (StartsStr("END:", l)) {
          ASSERT_FALSE(open.empty()) << l;
          EXPECT_EQ(open.back(), l.substr(4));
          open.pop_back();
        }
      }
      // No block may remain open at the end.
      EXPECT_TRUE(open.empty());
    }
  }
}

// A kept quoted-printable line is written on one line and reads back as it was read: no fold
// or last "=" that the reader would take for a soft line break.
TEST(vCalendarLossless, KeptQuotedPrintableLinesReadBackAsRead) {
  // The name and parameters take 30 characters, and 44 a's follow them. The = of =3D is therefore
  // the 75th character, where a fold at 75 octets would leave a trailing = that a reader takes for
  // a soft line break.
  const std::string equalsAtFold =
      "X-A;ENCODING=QUOTED-PRINTABLE:" + std::string(44, 'a') + "=3D" + std::string(40, 'b');
  const struct Case {
    const char* name;
    std::string text;
    std::string line;  // the kept line as every writing holds it
  } cases[] = {
      {"an \"=\" where 2.0 folds", Calendar({equalsAtFold}), equalsAtFold},
      {"a soft line break that ends the text",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-B;QUOTED-PRINTABLE:x=", "X-B;QUOTED-PRINTABLE:x=3D"},
  };
  for (const auto& c : cases) {
    for (const TvCalenderVersion version : {vv1, vv2}) {
      SCOPED_TRACE(std::string(c.name) + (version == vv1 ? " 1.0" : " 2.0"));
      auto cal = LoadLossless(c.text);
      cal->vCalendarVersion = version;
      const std::string first = Save(*cal);
      // The kept line must stand as a whole physical line between two CRLFs, so it was neither
      // folded nor split.
      EXPECT_NE(first.find("\r\n" + c.line + "\r\n"), std::string::npos) << first;
      auto again = LoadLossless(first);
      again->vCalendarVersion = version;
      // A second load and save gives the same bytes in both versions.
      EXPECT_EQ(Save(*again), first);
    }
  }
}

// Inserting a second file appends its events and components; what the calendar already
// holds (its properties, a time zone of the same TZID) is not kept twice. Loading starts
// afresh.
TEST(vCalendarLossless, InsertingKeepsCalendarLinesOnce) {
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  const std::string text =
      ReadLosslessFile(std::string(NEPHORA_TEST_DATA) + "/vcal/lossless/itip_request.ics");
  auto cal = LoadLossless(text);
  TStringStream again(text);
  // InsertFromStream adds the same file to what is already loaded, while LoadFromStream starts
  // afresh.
  cal->InsertFromStream(again);
  // Each copy adds its events, so the file's two events appear twice.
  EXPECT_EQ(cal->vEvents()->Count(), 4);
  const auto count = [&](const std::string& line) {
    // Counts exact matches among the calendar's kept lines.
    return std::count(cal->OtherLines.begin(), cal->OtherLines.end(), line);
  };
  EXPECT_EQ(count("METHOD:REQUEST"), 1);
  EXPECT_EQ(count("BEGIN:VTIMEZONE"), 1);
  EXPECT_EQ(count("BEGIN:VTODO"), 2);  // components are appended, as events are
  // The written text also holds METHOD and the zone only once.
  const auto lines = CalLogicalLines(Save(*cal));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "METHOD:REQUEST"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN:VTIMEZONE"), 1);
  TStringStream load(Calendar({"BEGIN:VEVENT", "END:VEVENT"}));
  // Loading discards what the insertion gathered. A calendar holding only an event leaves no kept
  // lines.
  cal->LoadFromStream(load);
  EXPECT_TRUE(cal->OtherLines.empty());
}

// A TZID made of many path pieces is looked up in time linear in its length (a very long one
// would otherwise take seconds); it names no zone, so the time stays as written.
TEST(vCalendarLossless, LongTzidIsReadAsWritten) {
  test::ScopedTimeZone tz("Asia/Kolkata");
  std::string tzid;
  // 200000 pieces of /a give a TZID of 400000 characters.
  for (int i = 0; i < 200000; ++i) tzid += "/a";
  auto cal = LoadLossless(
      Calendar({"BEGIN:VEVENT", "DTSTART;TZID=" + tzid + ":20240101T120000", "END:VEVENT"}));
  ASSERT_EQ(cal->vEvents()->Count(), 1);
  // 12:00 stays 12:00 under Asia/Kolkata, so no offset was applied to the wall time.
  EXPECT_EQ(cal->vEvents()->Items(0)->DTStart, EncodeDateTime(2024, 1, 1, 12, 0, 0, 0));
}

}  // namespace
}  // namespace nephora
