// Opening the WebDAV data set over a storage whose calendar holds 1,000, 10,000 and 100,000
// events (a third of them in a zone their text defines, the rest in UTC), as an application
// opens it: Active set, the accounts and folders asked of the storage, one record per stored
// item. The storage hands its items over through its query event, so that the figures are
// the data set's own. Reported: the time of one open, the CPU microseconds per row
// ("us_per_row", which a busy machine does not inflate) and the fitted growth; the goal is
// 100,000 rows in under 2 s ("goal_pace": that pace over the measured one, 1 or more meets
// it).
//
// Run: webdav_dataset_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora {
namespace {

using namespace nephora::webdav;

const char* const kFolder = "CALDAV;/cal/alice/work/";

std::string Two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string EventText(int i) {
  const std::string day = "2026" + Two(1 + i % 12) + Two(1 + i % 28);
  const std::string n = std::to_string(i);
  std::string t = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Nephora//bench//EN\r\n";
  const bool zoned = i % 3 == 0;
  if (zoned)
    t += "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
         "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
         "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
         "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
         "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
         "END:VTIMEZONE\r\n";
  t += "BEGIN:VEVENT\r\nUID:event-" + n + "@bench.example\r\nDTSTAMP:20260101T000000Z\r\n";
  if (zoned)
    t += "DTSTART;TZID=Europe/Berlin:" + day + "T090000\r\nDTEND;TZID=Europe/Berlin:" + day +
         "T100000\r\n";
  else
    t += "DTSTART:" + day + "T090000Z\r\nDTEND:" + day + "T100000Z\r\n";
  t += "SUMMARY:Meeting " + n + "\r\nLOCATION:Room " + std::to_string(i % 40) +
       "\r\nDESCRIPTION:Agenda for meeting " + n +
       "\\nsecond line\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  return t;
}

// The stored items of one folder, made once per size.
const std::vector<std::string>& Texts(int rows) {
  static std::vector<std::string> texts;
  while (static_cast<int>(texts.size()) < rows)
    texts.push_back(EventText(static_cast<int>(texts.size())));
  return texts;
}

void BM_OpenCalendarDataSet(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::vector<std::string>& texts = Texts(rows);
  auto storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* target = storage->StorageTargets()->Add();
  target->SupportedComponents = TWDComponentTypes{wdctCalDav};
  {
    auto dav = MakeComponent<TWexCalDav>();
    dav->SetUsername("alice");
    dav->SetPrincipalPath("/principals/alice/");
    TCalDavCalendar* calendar = dav->Calendars()->Add();
    calendar->Referer = "/cal/alice/work/";
    calendar->DisplayText = "work";
    storage->SaveCalDav(dav.get());
  }
  target->OnDataSetQueryItems = [&](TObject*, const std::string& Service, const std::string&,
                                    TWebDavDataSetItemCollection* Items, bool& Handled) {
    Handled = true;
    if (Service != kFolder) return;
    for (int i = 0; i < rows; ++i) {
      TWebDavDataSetItem* item = Items->Add();
      item->Data = texts[static_cast<std::size_t>(i)];
      item->Referer = "/cal/alice/work/event-" + std::to_string(i) + ".ics";
      item->SetWDContentType(ctvCalendar);
      item->ComponentType = wdctCalDav;
    }
  };
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dataSet = MakeComponent<TWexWebDavDataSet>();
    dataSet->SetStorage(storage.get());
    state.ResumeTiming();
    const double start = bench::ThreadCpuSeconds();
    dataSet->Open();
    seconds += bench::ThreadCpuSeconds() - start;
    if (dataSet->RecordCount() != rows) state.SkipWithError("rows lost");
    state.PauseTiming();
    dataSet.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(rows);
  const double perRow =
      seconds / (static_cast<double>(rows) * static_cast<double>(state.iterations()));
  state.counters["us_per_row"] = perRow * 1e6;
  // The goal's pace (100,000 rows in 2 s) over this one: 1 or more meets it.
  state.counters["goal_pace"] = (2.0 / 100000) / perRow;
}
BENCHMARK(BM_OpenCalendarDataSet)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
