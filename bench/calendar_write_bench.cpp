// Writing a calendar of 5,000 events (two zones, a rule, a description and an alarm each)
// and an address book of 5,000 contacts, read once before, against libical (Debian package
// libical-dev, used when the build finds it) writing the same calendar parsed by itself.
// Each program's best CPU time of one write is reported ("best_ms"), with the bytes it wrote;
// the library's rows carry "pace_vs_libical": libical's best time over the library's
// (calendar), or the bytes a second over libical's calendar bytes a second (cards, which
// libical does not write; libical writes its calendar in the same iterations, in turn with
// the cards, and its best there is "libical_best_ms"). The goal is 1 or more.
//
// Run: calendar_write_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench_texts.h"
#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"

#ifdef NEPHORA_HAVE_LIBICAL
#include <libical/ical.h>
#endif

namespace nephora {
namespace {

double gLibicalSeconds = 0;  // best time of one calendar write by libical
double gLibicalBytes = 0;    // what it wrote

// Before runs ahead of each timed write, outside its time.
template <class Write, class Before = void (*)()>
double BestOf(
    benchmark::State& state, Write&& write, std::size_t& bytes, Before&& before = [] {}) {
  double best = 1e9;
  for (auto _ : state) {
    before();
    const double start = bench::ThreadCpuSeconds();
    bytes = write();
    best = std::min(best, bench::ThreadCpuSeconds() - start);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["best_ms"] = best * 1e3;
  state.counters["bytes"] = static_cast<double>(bytes);
  return best;
}

// The bytes of the component's SaveToStream into a memory stream.
template <class Component>
std::size_t Save(Component& component) {
  TMemoryStream out;
  component.SaveToStream(out);
  return static_cast<std::size_t>(out.Size());
}

// The best time of the component's SaveToStream into a memory stream.
template <class Component>
double BestSave(benchmark::State& state, Component& component, std::size_t& bytes) {
  return BestOf(
      state, [&] { return Save(component); }, bytes);
}

#ifdef NEPHORA_HAVE_LIBICAL
void BM_WriteCalendar_Libical(benchmark::State& state) {
  icalcomponent* calendar = icalparser_parse_string(bench::CalendarText().c_str());
  if (!calendar) return state.SkipWithError("libical could not read the calendar");
  std::size_t bytes = 0;
  gLibicalSeconds = BestOf(
      state,
      [&] {
        char* text = icalcomponent_as_ical_string_r(calendar);
        const std::size_t n = std::char_traits<char>::length(text);
        benchmark::DoNotOptimize(text);
        std::free(text);
        return n;
      },
      bytes);
  gLibicalBytes = static_cast<double>(bytes);
  icalcomponent_free(calendar);
}
BENCHMARK(BM_WriteCalendar_Libical)->Unit(benchmark::kMillisecond);
#endif

void BM_WriteCalendar_Nephora(benchmark::State& state) {
  auto calendar = MakeComponent<TWexvCalendar>();
  TStringStream in(bench::CalendarText());
  calendar->LoadFromStream(in);
  calendar->vCalendarVersion = vv2;
  if (calendar->vEvents()->Count() != bench::kCalendarEvents)
    return state.SkipWithError("events lost");
  std::size_t bytes = 0;
  const double best = BestSave(state, *calendar, bytes);
  if (gLibicalSeconds > 0) state.counters["pace_vs_libical"] = gLibicalSeconds / best;
}
BENCHMARK(BM_WriteCalendar_Nephora)->Unit(benchmark::kMillisecond);

// The cards' pace is taken against libical writing its calendar in the same iterations, one
// write of each in turn, so that a machine whose load changes between the benchmarks does not
// favour either side. With the argument 1 the application asked for every contact's
// records before (a contact makes them from its read lines on first use, and writes the
// lines of those never asked for as they stand).
void BM_WriteCards_Nephora(benchmark::State& state) {
  auto cards = MakeComponent<TWexvCard>();
  TStringStream in(bench::CardText());
  cards->LoadFromStream(in);
  if (cards->vContacts()->Count() != bench::kCards) return state.SkipWithError("contacts lost");
  if (state.range(0) == 1) {
    for (TvContact* c : *cards->vContacts()) {
      c->Emails();
      c->PhoneNumbers();
      c->Addresses();
      c->Categories();
      c->Note();
    }
  }
#ifdef NEPHORA_HAVE_LIBICAL
  icalcomponent* calendar = icalparser_parse_string(bench::CalendarText().c_str());
  if (!calendar) return state.SkipWithError("libical could not read the calendar");
  double libicalBest = 1e9;
  std::size_t libicalBytes = 0;
#endif
  std::size_t bytes = 0;
  const double best = BestOf(
      state, [&] { return Save(*cards); }, bytes,
      [&] {
#ifdef NEPHORA_HAVE_LIBICAL
        const double start = bench::ThreadCpuSeconds();
        char* text = icalcomponent_as_ical_string_r(calendar);
        libicalBytes = std::char_traits<char>::length(text);
        benchmark::DoNotOptimize(text);
        std::free(text);
        libicalBest = std::min(libicalBest, bench::ThreadCpuSeconds() - start);
#endif
      });
#ifdef NEPHORA_HAVE_LIBICAL
  icalcomponent_free(calendar);
  state.counters["libical_best_ms"] = libicalBest * 1e3;
  state.counters["pace_vs_libical"] =
      (static_cast<double>(bytes) / best) / (static_cast<double>(libicalBytes) / libicalBest);
#endif
}
BENCHMARK(BM_WriteCards_Nephora)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
