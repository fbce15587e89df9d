// Loading 5,000 cards and 5,000 events once in a fresh process, as an application does at
// start-up, against the steady figure of the same load repeated in one process. The program
// runs itself for each one-shot load (reading the text from a file, so that nothing warmed
// the heap before) and takes the median of the children's times; "times_steady" is that
// median over the steady best (the goal: 2 or less). Times are CPU seconds of the loading
// thread (page faults included), which a busy machine does not inflate.
//
// Only the load is timed: the program's start, the loading of the libraries and the reading
// of the file come before it. What a one-shot load pays beyond the steady one is the first
// touch of the heap pages it fills: "oneshot_faults" counts them (the loading thread's minor
// page faults) and "us_per_fault" is the difference of the two times over that count. On a
// virtual machine a page fault may cost tens of microseconds, so that figure tells the
// machine's share from the reader's.
//
// Run: oneshot_load_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

constexpr int kChildren = 7;
std::string gSelf;  // this program's path

// The minor page faults of the calling thread so far.
long ThreadFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// One load of the text into a new component; its seconds, or -1 when records were lost.
template <class Component, class Count>
double TimedLoad(const std::string& Text, int Expected, Count count, long& Faults) {
  TStringStream in(Text);
  auto component = MakeComponent<Component>();
  const long faults = ThreadFaults();
  const double start = bench::ThreadCpuSeconds();
  component->LoadFromStream(in);
  const double s = bench::ThreadCpuSeconds() - start;
  Faults = ThreadFaults() - faults;
  return count(*component) == Expected ? s : -1;
}

double LoadOnce(bool Cards, const std::string& Text, long& Faults) {
  if (Cards)
    return TimedLoad<TWexvCard>(
        Text, bench::kCards, [](TWexvCard& c) { return c.vContacts()->Count(); }, Faults);
  return TimedLoad<TWexvCalendar>(
      Text, bench::kCalendarEvents, [](TWexvCalendar& c) { return c.vEvents()->Count(); }, Faults);
}

// The child's part: one load of the file, its seconds and page faults printed.
int OneShot(const char* Kind, const char* File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  long faults = 0;
  const double s = LoadOnce(std::strcmp(Kind, "cards") == 0, bytes.str(), faults);
  std::printf("%.9f %ld\n", s, faults);
  return s < 0 ? 1 : 0;
}

struct TOneShot {
  double Seconds = -1;  // negative when a child failed
  long Faults = 0;
};

// The median of the children's one-shot times, with that child's page faults.
TOneShot OneShotMedian(const char* Kind, const std::string& File) {
  std::vector<TOneShot> runs;
  for (int i = 0; i < kChildren; ++i) {
    const std::string command = gSelf + " --one-shot " + Kind + " " + File;
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      std::array<char, 64> buffer{};
      while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), p)) out += buffer.data();
      if (::pclose(p) != 0) out.clear();
    }
    if (out.empty()) return {};
    char* end = nullptr;
    TOneShot run;
    run.Seconds = std::strtod(out.c_str(), &end);
    run.Faults = std::strtol(end, nullptr, 10);
    runs.push_back(run);
  }
  std::sort(runs.begin(), runs.end(),
            [](const TOneShot& a, const TOneShot& b) { return a.Seconds < b.Seconds; });
  return runs[runs.size() / 2];
}

void Load(benchmark::State& state, bool Cards) {
  const std::string& text = Cards ? bench::CardText() : bench::CalendarText();
  const char* kind = Cards ? "cards" : "events";
  const std::string file =
      "/tmp/nephora-oneshot-" + std::to_string(::getpid()) + (Cards ? ".vcf" : ".ics");
  std::ofstream(file, std::ios::binary) << text;
  double steady = 1e9;
  long faults = 0;
  // The steady figure is that of a load repeated in this process: the first one, which
  // takes the heap pages, is not counted (with one run only it would be the whole figure).
  if (LoadOnce(Cards, text, faults) < 0) return state.SkipWithError("records lost");
  for (auto _ : state) {
    const double s = LoadOnce(Cards, text, faults);
    if (s < 0) return state.SkipWithError("records lost");
    steady = std::min(steady, s);
  }
  const TOneShot oneShot = OneShotMedian(kind, file);
  std::remove(file.c_str());
  if (oneShot.Seconds < 0) return state.SkipWithError("a one-shot load failed");
  state.counters["steady_ms"] = steady * 1e3;
  state.counters["oneshot_ms"] = oneShot.Seconds * 1e3;
  state.counters["times_steady"] = oneShot.Seconds / steady;
  state.SetLabel(oneShot.Seconds / steady <= 2 ? "goal <= 2x steady: ok"
                                               : "goal <= 2x steady: above");
  state.counters["oneshot_faults"] = static_cast<double>(oneShot.Faults);
  if (oneShot.Faults > 0)
    state.counters["us_per_fault"] =
        (oneShot.Seconds - steady) * 1e6 / static_cast<double>(oneShot.Faults);
}

void BM_LoadCards(benchmark::State& state) {
  Load(state, true);
}
void BM_LoadEvents(benchmark::State& state) {
  Load(state, false);
}
BENCHMARK(BM_LoadCards)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEvents)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one-shot") == 0)
    return nephora::OneShot(argv[2], argv[3]);
  std::array<char, 4096> self{};
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  nephora::gSelf = n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : argv[0];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
