// Cost of emptying the platform's containers: clearing and destroying a collection, a
// contact with many phone lines, a calendar's events, a list, and an owner with many
// components. Filling happens outside the timed part; the argument is the number of items.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCardRecords.h"
#include "platform/objects/Classes.h"

namespace {

using namespace nephora;

// Times Empty on a container that Make filled with state.range(0) items.
template <class Make, class Empty>
void Measure(benchmark::State& state, Make make, Empty empty) {
  for (auto _ : state) {
    state.PauseTiming();
    auto container = make(state.range(0));
    state.ResumeTiming();
    empty(container);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class C>
std::unique_ptr<C> Filled(std::unique_ptr<C> collection, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) collection->Add();
  return collection;
}

auto Clear = [](auto& container) { container->Clear(); };
auto Destroy = [](auto& container) { container.reset(); };

void BM_CollectionClear(benchmark::State& state) {
  Measure(
      state, [](std::int64_t n) { return Filled(std::make_unique<TCollection>(), n); }, Clear);
}

void BM_CollectionDestroy(benchmark::State& state) {
  Measure(
      state, [](std::int64_t n) { return Filled(std::make_unique<TCollection>(), n); }, Destroy);
}

void BM_ContactWithPhoneLinesDestroy(benchmark::State& state) {
  Measure(
      state,
      [](std::int64_t n) {
        auto contact = std::make_unique<TvContact>();
        for (std::int64_t i = 0; i < n; ++i) contact->PhoneNumbers()->Add();
        return contact;
      },
      Destroy);
}

void BM_CalendarEventsClear(benchmark::State& state) {
  Measure(
      state, [](std::int64_t n) { return Filled(std::make_unique<TvEventCollection>(nullptr), n); },
      Clear);
}

void BM_ListClear(benchmark::State& state) {
  static TObject object;
  Measure(
      state,
      [](std::int64_t n) {
        auto list = std::make_unique<TList>();
        for (std::int64_t i = 0; i < n; ++i) list->Add(&object);
        return list;
      },
      Clear);
}

// Every component freed by its owner is announced to the siblings still alive (they may hold
// a reference to it and need not have asked for FreeNotification), so this one still grows
// with the square of the count.
void BM_OwnerWithComponentsDestroy(benchmark::State& state) {
  Measure(
      state,
      [](std::int64_t n) {
        auto owner = MakeComponent<TComponent>();
        for (std::int64_t i = 0; i < n; ++i) CreateComponent<TComponent>(owner.get());
        return owner;
      },
      Destroy);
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
