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

#include "bench_texts.h"
#include "formats/CloudvCal.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

constexpr int kEvents = bench::kCalendarEvents;

using bench::CalendarText;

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
