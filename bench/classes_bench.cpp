// Cost of emptying the platform's containers: clearing and destroying a collection, a
// contact with many phone lines, a calendar's events, and an owner with many components.
// Filling happens outside the timed part; the argument is the number of items.

#include <benchmark/benchmark.h>

#include <memory>

#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCardRecords.h"
#include "platform/Classes.h"

namespace {

using namespace nephora;

template <class C>
void Fill(C& collection, benchmark::State& state) {
  for (int64_t i = 0; i < state.range(0); ++i) collection.Add();
}

void BM_CollectionClear(benchmark::State& state) {
  TCollection items;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(items, state);
    state.ResumeTiming();
    items.Clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CollectionDestroy(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto items = std::make_unique<TCollection>();
    Fill(*items, state);
    state.ResumeTiming();
    items.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ContactWithPhoneLinesDestroy(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto contact = std::make_unique<TvContact>();
    Fill(*contact->PhoneNumbers(), state);
    state.ResumeTiming();
    contact.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CalendarEventsClear(benchmark::State& state) {
  TvEventCollection events(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    Fill(events, state);
    state.ResumeTiming();
    events.Clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListClear(benchmark::State& state) {
  TList list;
  TObject object;
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t i = 0; i < state.range(0); ++i) list.Add(&object);
    state.ResumeTiming();
    list.Clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every component freed by its owner is announced to the siblings still alive (they may hold
// a reference to it), so this one grows with the square of the count by design.
void BM_OwnerWithComponentsDestroy(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto owner = MakeComponent<TComponent>();
    for (int64_t i = 0; i < state.range(0); ++i) CreateComponent<TComponent>(owner.get());
    state.ResumeTiming();
    owner.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CollectionClear)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionDestroy)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactWithPhoneLinesDestroy)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarEventsClear)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListClear)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnerWithComponentsDestroy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
