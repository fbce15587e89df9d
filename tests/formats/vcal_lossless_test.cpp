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
#include "platform/Files.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/TimeZones.h"
#include "support/FixedClock.h"
#include "support/PythonScript.h"
#include "vcal_fixtures.h"

namespace nephora {
namespace {

using vcaltest::Save;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::unique_ptr<TWexvCalendar> Load(const std::string& text) {
  auto cal = MakeComponent<TWexvCalendar>();
  TStringStream stream(text);
  cal->LoadFromStream(stream);
  // Written back in the version it was read in.
  cal->vCalendarVersion = text.find("VERSION:1.0") != std::string::npos ? vv1 : vv2;
  return cal;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string Calendar(const std::vector<std::string>& body) {
  std::vector<std::string> lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//EN"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("END:VCALENDAR");
  return Crlf(lines);
}

std::vector<std::string> LogicalLines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  std::vector<std::string> physical;
  for (int i = 0; i < list.Count(); ++i) physical.push_back(list.Strings(i));
  return internal::UnfoldLines(physical);
}

bool HasLine(const std::string& text, const std::string& line) {
  const auto lines = LogicalLines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A content line as a comparable key: name, parameters in order of name (without the
// transfer encoding), and the decoded value.
std::string LineKey(const std::string& line) {
  internal::TContentLine cl;
  if (!internal::ParseContentLine(line, cl)) return "";
  std::vector<std::string> params;
  for (const auto& p : cl.Params) {
    const std::string name = UpperCase(p.Name);
    if (name == "ENCODING" || name == "CHARSET" ||
        (name.empty() && SameText(p.Value, "QUOTED-PRINTABLE")))
      continue;
    params.push_back(name + "=" + p.Value);
  }
  std::sort(params.begin(), params.end());
  std::string value = Trim(cl.Value);
  if (cl.IsQuotedPrintable())
    value = internal::CharsetToUTF8(internal::DecodeQuotedPrintable(value), cl.Charset());
  std::string key = UpperCase(cl.Group.empty() ? cl.Name : cl.Group + "." + cl.Name);
  for (const auto& p : params) key += ";" + p;
  return key + ":" + value;
}

// Lines of the input missing from the output (DTSTAMP, PRODID and VERSION are the writer's).
std::vector<std::string> MissingLines(const std::string& input, const std::string& output) {
  std::set<std::string> have;
  for (const auto& l : LogicalLines(output)) have.insert(LineKey(l));
  std::vector<std::string> missing;
  for (const auto& l : LogicalLines(input)) {
    const std::string key = LineKey(l);
    if (key.empty() || StartsStr("DTSTAMP", key) || StartsStr("PRODID", key) ||
        StartsStr("VERSION", key))
      continue;
    if (!have.count(key)) missing.push_back(l);
  }
  return missing;
}

std::string Ms(TDateTime t) {
  return IntToStr(DateTimeToUnixMs(t));
}

std::string Joined(const std::vector<std::string>& lines, bool skipStamps = false) {
  std::string out;
  for (const auto& l : lines)
    if (!skipStamps || !StartsText("DTSTAMP", l)) out += l + "|";
  return out;
}

std::string Joined(const TStrings& lines) {
  std::string out;
  for (int i = 0; i < lines.Count(); ++i) out += lines.Strings(i) + "|";
  return out;
}

// Every value the records model, and what the calendar keeps besides.
std::string Modelled(const TWexvCalendar& cal) {
  std::ostringstream out;
  for (const TvEvent* e : *cal.vEvents()) {
    out << "event " << Ms(e->DTStart) << " " << Ms(e->DTEnd) << " p" << e->Priority << " s"
        << e->Status << " t" << e->Transp << " c" << e->Classification << " cat"
        << EventCategoriesToBits(e->Categories) << " mod" << Ms(e->LastModified) << " alarm"
        << Ms(e->AlarmTime) << e->AlarmMessage << "\n summary " << e->Summary << "\n url " << e->URL
        << "\n uid " << e->UID << "\n location " << e->Location << "\n rule " << e->Recurrency
        << "\n description " << Joined(*e->Description()) << "\n resources "
        << Joined(*e->Resources()) << "\n exdates";
    for (const TDateTime d : e->ExDates()) out << " " << Ms(d);
    for (const TvAlarm& a : e->Alarms())
      out << "\n alarm " << a.Description << "/" << a.Action << "/" << a.TriggerParams << ":"
          << a.Trigger << "/" << Joined(a.OtherLines);
    out << "\n kept " << Joined(e->OtherLines, true) << "\n";
  }
  return out.str();
}

// The calendar's own lines come back in order; zones the writer generated may follow them.
bool KeptInOrder(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  return after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
}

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
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  const auto files = RoundTripFiles();
  ASSERT_GE(files.size(), 30u);
  for (const char* zone : {"Asia/Kolkata", "America/New_York"}) {
    test::ScopedTimeZone tz(zone);
    for (const auto& path : files) {
      SCOPED_TRACE(std::string(zone) + " " + path.filename().string());
      const std::string input = ReadFile(path);
      auto first = Load(input);
      const std::string out1 = Save(*first);
      auto second = Load(out1);
      EXPECT_EQ(Modelled(*second), Modelled(*first));
      EXPECT_TRUE(KeptInOrder(first->OtherLines, second->OtherLines))
          << Joined(first->OtherLines) << "\n"
          << Joined(second->OtherLines);
      EXPECT_EQ(Joined(MissingLines(input, out1)), "");
      const std::string out2 = Save(*second);
      const std::string out3 = Save(*Load(out2));
      EXPECT_EQ(out3, out2);
    }
  }
}

std::string PythonValues(const std::string& path, int& status) {
  return test::RunPythonScript("vcal/ics_values.py", path, status);
}

// An independent reader finds in the output every value it found in the input, instants of
// recurring events in zones with daylight saving included.
TEST(vCalendarLossless, IndependentReaderFindsTheSameValues) {
  if (!FileExists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  test::FixedClock clock(EncodeDateTime(2024, 3, 10, 8, 0, 0, 0));
  test::ScopedTimeZone tz("Asia/Kolkata");
  const std::string out = GetTempFolder() + "/vcal-lossless-" + IntToStr(getpid()) + ".ics";
  int compared = 0, occurrences = 0;
  for (const auto& path : RoundTripFiles()) {
    SCOPED_TRACE(path.filename().string());
    int status = 0;
    const std::string before = PythonValues(path.string(), status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || before.empty()) continue;
    auto cal = MakeComponent<TWexvCalendar>();
    cal->LoadFromFile(path.string());
    cal->vCalendarVersion = ReadFile(path).find("VERSION:1.0") != std::string::npos ? vv1 : vv2;
    cal->SaveToFile(out);
    const std::string after = PythonValues(out, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << after;
    std::set<std::string> afterLines;
    std::istringstream a(after);
    for (std::string l; std::getline(a, l);) afterLines.insert(l);
    std::istringstream b(before);
    for (std::string l; std::getline(b, l);) {
      EXPECT_TRUE(afterLines.count(l)) << l;
      occurrences += l.find(" OCCURRENCE ") != std::string::npos;
    }
    ++compared;
  }
  DeleteFile(out);
  EXPECT_GE(compared, 15);
  EXPECT_GE(occurrences, 60);  // the two weekly events in Zurich, 30 each
}

// The VTIMEZONE block of a TZID in the text, unfolded.
std::vector<std::string> ZoneBlock(const std::string& text, const std::string& tzid) {
  std::vector<std::string> block;
  bool in = false;
  for (const auto& l : LogicalLines(text)) {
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
  test::ScopedTimeZone tz("UTC");
  const std::string out = Save(*Load(
      ReadFile(std::string(NEPHORA_TEST_DATA) + "/vcal/lossless/zone_without_definition.ics")));
  EXPECT_TRUE(HasLine(out, "DTSTART;TZID=Europe/Zurich:20161028T140000"));
  EXPECT_FALSE(ZoneBlock(out, "/mozilla.org/20050126_1/America/New_York").empty());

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tzid);
    std::vector<std::string> body = ZoneBlock(out, c.tzid);
    ASSERT_FALSE(body.empty()) << out;
    std::replace(body.begin(), body.end(), std::string("TZID:") + c.tzid,
                 std::string("TZID:Generated/Copy"));
    for (const auto& wall : c.walls)
      for (const std::string& l :
           {std::string("BEGIN:VEVENT"), "DTSTART;TZID=Generated/Copy:" + wall,
            std::string("END:VEVENT")})
        body.push_back(l);
    auto cal = Load(Calendar(body));
    ASSERT_EQ(cal->vEvents()->Count(), static_cast<int>(c.walls.size()));
    const auto zone = TTimeZone::FindByName(c.iana);
    for (std::size_t i = 0; i < c.walls.size(); ++i) {
      SCOPED_TRACE(c.walls[i]);
      EXPECT_EQ(Ms(cal->vEvents()->Items(static_cast<int>(i))->DTStart),
                Ms(zone->LocalToUTC(StrToEventDateTime(c.walls[i]), rtFirst)));
    }
  }
}

}  // namespace
}  // namespace nephora
