// Filling the sync storage: N calendar items handed to an in-memory TWexWebDavStorage the way
// a synchronisation hands each listed item (SynchronizeItem of an item the listing marked as
// changed on the server: the look-up, then the insert), at 1,000, 10,000 and 100,000 items.
// After the runs it prints how the time grows per tenfold items (the goal: at most x12, so no
// quadratic look-up) and the time of 100,000 items (the goal: under a second in a Release
// build).
//
// Run: storage_bench [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "platform/objects/Classes.h"
#include "webdav/caldav/CloudCalDavItems.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora {
namespace {

using namespace nephora::webdav;

const char* const kService = "CALDAV;/calendars/alice/work/";

std::string EventText(std::int64_t I) {
  const std::string n = std::to_string(I);
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:event-" + n +
         "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\n"
         "DTEND:20260310T100000Z\r\nSUMMARY:Event " +
         n + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The items a listing of Count members leaves for the storage, made once per size (the text
// is set without parsing it: the storage keeps the text only).
const TCalDavItemCollection& Listed(std::int64_t Count) {
  static std::map<std::int64_t, std::unique_ptr<TCalDavItemCollection>> made;
  std::unique_ptr<TCalDavItemCollection>& items = made[Count];
  if (items) return *items;
  items = std::make_unique<TCalDavItemCollection>(nullptr, nullptr);
  for (std::int64_t i = 0; i < Count; ++i) {
    TCalDavItem* item = items->Add();
    item->SetReferer("/calendars/alice/work/Event-" + std::to_string(i) + ".ics");
    item->TWebDavItem::SetStringData(EventText(i));
    item->SetETag("\"e" + std::to_string(i) + "\"");
    item->SetContentType("text/calendar; charset=utf-8");
    item->SetItemState(wdisUpdatedInServer);
  }
  return *items;
}

void BM_StorageFill(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const TCalDavItemCollection& listed = Listed(count);
  for (auto _ : state) {
    state.PauseTiming();
    auto storage = MakeComponent<TWexWebDavStorage>();
    storage->StorageTargets()->Add()->SupportedComponents = TWDComponentTypes{wdctCalDav};
    state.ResumeTiming();
    for (int i = 0; i < listed.Count(); ++i)
      storage->SynchronizeItem(kService, "alice", listed.Items(i));
    state.PauseTiming();
    const TWdSyncCategoryCollection* categories = storage->StorageTargets()->Items(0)->Categories();
    if (categories->Count() != 1 || categories->Items(0)->Items()->Count() != count)
      state.SkipWithError("items lost or stored twice");
    storage.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StorageFill)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  nephora::bench::TGrowthReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGrowth("storage fill", 12);
  std::printf("100,000 items: %.4f s (goal under 1 s)\n",
              reporter.Seconds("BM_StorageFill", 100000));
  benchmark::Shutdown();
  return 0;
}
