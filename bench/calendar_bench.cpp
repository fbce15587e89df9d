// Loading a calendar file against python-icalendar (Debian package python3-icalendar, run with
// /usr/bin/python3) on the same generated file: 5,000 events in two time zones (their
// VTIMEZONE definitions included), each with a recurrence rule, a description and an alarm.
// BM_Load_Nephora times LoadFromStream; BM_Load_PythonICalendar times Calendar.from_ical
// inside one Python process (the interpreter's start is not counted) and reports the ratio
// of its time to the library's best time as the counter "times_slower" (the goal: 30 or more).
//
// Run: calendar_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "formats/CloudvCal.h"
#include "platform/Classes.h"
#include "platform/Streams.h"

namespace nephora {
namespace {

constexpr int kEvents = 5000;

std::string Two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// The calendar: zones first, then the events, lines ended by CR LF.
const std::string& CalendarText() {
  static const std::string text = [] {
    std::string t =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Nephora//bench//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
        "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
        "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\n"
        "DTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\n"
        "DTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n";
    static const char* const rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=20",
                                        "FREQ=DAILY;INTERVAL=2;UNTIL=20261231T000000Z",
                                        "FREQ=MONTHLY;BYMONTHDAY=15", "FREQ=YEARLY;COUNT=5"};
    for (int i = 0; i < kEvents; ++i) {
      const std::string zone = i % 3 ? "Europe/Berlin" : "America/New_York";
      const std::string day = "2026" + Two(1 + i % 12) + Two(1 + i % 28);
      const std::string hour = Two(8 + i % 10);
      t += "BEGIN:VEVENT\r\nUID:event-" + std::to_string(i) +
           "@bench.example\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=" + zone + ":" + day + "T" +
           hour + "0000\r\nDTEND;TZID=" + zone + ":" + day + "T" + hour +
           "3000\r\nSUMMARY:Meeting " + std::to_string(i) + " with the team\r\nLOCATION:Room " +
           std::to_string(i % 40) +
           "\r\nDESCRIPTION:Agenda:\\n1. Status\\n2. Plans\\, risks and questions\r\n"
           "CATEGORIES:BUSINESS\r\nRRULE:" +
           rules[i % 4] +
           "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\n"
           "END:VALARM\r\nEND:VEVENT\r\n";
    }
    return t + "END:VCALENDAR\r\n";
  }();
  return text;
}

double gBestNephoraSeconds = 0;

// A fresh calendar each time, freed outside the timing (Python's parse is timed the same
// way: the calendar read before is dropped first).
void BM_Load_Nephora(benchmark::State& state) {
  const std::string& text = CalendarText();
  double best = 1e9;
  for (auto _ : state) {
    auto calendar = MakeComponent<TWexvCalendar>();
    const auto start = std::chrono::steady_clock::now();
    TStringStream in(text);
    calendar->LoadFromStream(in);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (calendar->vEvents()->Count() != kEvents) state.SkipWithError("events lost");
    state.PauseTiming();
    calendar.reset();
    state.ResumeTiming();
  }
  gBestNephoraSeconds = best;
  state.counters["events"] = kEvents;
  state.counters["best_ms"] = best * 1e3;
}

// python-icalendar's best of three parses of the file, in seconds; negative when it failed.
double PythonSeconds(const std::string& FileName) {
  const std::string script =
      "import sys, time\n"
      "from icalendar import Calendar\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "best = 1e9\n"
      "cal = None\n"
      "for _ in range(3):\n"
      "    cal = None\n"
      "    t = time.perf_counter()\n"
      "    cal = Calendar.from_ical(data)\n"
      "    best = min(best, time.perf_counter() - t)\n"
      "assert sum(1 for c in cal.walk('VEVENT')) == " +
      std::to_string(kEvents) +
      "\n"
      "print(best)\n";
  const std::string scriptFile = FileName + ".py";
  std::ofstream(scriptFile) << script;
  const std::string command =
      "timeout 600 /usr/bin/python3 " + scriptFile + " " + FileName + " 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 128> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), p)) out += buffer.data();
    if (::pclose(p) != 0) out.clear();
  }
  std::remove(scriptFile.c_str());
  return out.empty() ? -1 : std::strtod(out.c_str(), nullptr);
}

void BM_Load_PythonICalendar(benchmark::State& state) {
  const std::string file = "/tmp/nephora-calendar-bench-" + std::to_string(::getpid()) + ".ics";
  std::ofstream(file, std::ios::binary) << CalendarText();
  double seconds = -1;
  for (auto _ : state) {
    seconds = PythonSeconds(file);
    if (seconds < 0) {
      state.SkipWithError("python-icalendar failed (is python3-icalendar installed?)");
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::remove(file.c_str());
  if (seconds < 0) return;
  state.counters["best_ms"] = seconds * 1e3;
  if (gBestNephoraSeconds > 0) state.counters["times_slower"] = seconds / gBestNephoraSeconds;
}

BENCHMARK(BM_Load_Nephora)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_PythonICalendar)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
