// Loops over a whole in-memory data set: appending, inserting each row at the top, deleting
// every row from the front, visiting every row by bookmark, locating the last row, ordering
// the rows by an index, and appending with a SUM aggregate read after each post. Each loop
// runs at 1,000, 10,000 and 100,000 rows (the ordering also at 1,000,000, where it must grow
// as n log n: at most 15 times per tenfold rows); the time of one loop is reported, so that
// a per-call cost that grows with the table shows as a square in the figures.
//
// Then a cloud data set over Google Cloud Datastore, opened on a kind of 100,000 (and
// 250,000) entities that the loopback fake hands out 200 a page, refreshed once: the peak
// resident size during the refresh ("refresh_peak_MiB", the high-water mark reset before it),
// the process's peak ("peak_rss_MiB"), and the CPU seconds of the refresh, the client's thread
// alone ("client_cpu_s") and the whole process with the fake's threads ("cpu_s"). Run it on
// its own for the process peak:
//   dataset_bench --benchmark_filter=BM_DataStoreRefresh --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datastores/CloudDataAdapter.h"
#include "datastores/CloudDataSet.h"
#include "datastores/gdatastore/CloudCustomGDataStore.h"
#include "platform/data/DBClient.h"
#include "support/FakeService.h"

namespace {

using nephora::TBookmark;
using nephora::TClientDataSet;

std::unique_ptr<TClientDataSet> EmptyTable() {
  auto ds = nephora::MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", nephora::ftWideString, 40);
  ds->FieldDefs()->Add("N", nephora::ftInteger);
  ds->CreateDataSet();
  return ds;
}

std::unique_ptr<TClientDataSet> FilledTable(int rows) {
  auto ds = EmptyTable();
  for (int i = 0; i < rows; ++i) {
    ds->Append();
    ds->FieldByName("Name")->SetAsString("name " + std::to_string(i));
    ds->FieldByName("N")->SetAsInteger(i);
    ds->Post();
  }
  ds->First();
  return ds;
}

void BM_Append(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FilledTable(static_cast<int>(state.range(0))));
}

void BM_InsertAtTop(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto ds = EmptyTable();
    for (int i = 0; i < rows; ++i) {
      ds->First();
      ds->Insert();
      ds->FieldByName("N")->SetAsInteger(i);
      ds->Post();
    }
    benchmark::DoNotOptimize(ds->RecordCount());
  }
}

void BM_DeleteFromFront(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto ds = FilledTable(rows);
    state.ResumeTiming();
    while (!ds->IsEmpty()) ds->Delete();
  }
}

void BM_VisitByBookmark(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto ds = FilledTable(rows);
  std::vector<TBookmark> marks;
  for (ds->First(); !ds->Eof(); ds->Next()) marks.push_back(ds->GetBookmark());
  for (auto _ : state) {
    long long sum = 0;
    for (const TBookmark& b : marks) {
      if (!ds->BookmarkValid(b)) state.SkipWithError("bookmark lost");
      ds->GotoBookmark(b);
      sum += ds->RecNo();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_LocateLast(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto ds = FilledTable(rows);
  const std::string last = "NAME " + std::to_string(rows - 1);
  for (auto _ : state) {
    if (!ds->Locate("Name", {nephora::TFieldValue(last)}, {nephora::loCaseInsensitive}))
      state.SkipWithError("not found");
  }
}

// Orders rows of random names (some beginning with a non-ASCII letter) and numbers by two
// fields, from table order.
void BM_SortByIndexFieldNames(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto ds = EmptyTable();
  std::mt19937 random(7);
  const char* starts[] = {"a", "B", "é", "z", "Ö"};
  for (int i = 0; i < rows; ++i) {
    ds->Append();
    ds->FieldByName("Name")->SetAsString(starts[random() % 5] + std::to_string(random() % 5000));
    ds->FieldByName("N")->SetAsInteger(static_cast<int>(random() % 1000));
    ds->Post();
  }
  ds->First();
  for (auto _ : state) {
    ds->SetIndexFieldNames("Name;N");
    state.PauseTiming();
    ds->SetIndexFieldNames("");
    state.ResumeTiming();
  }
}

// Appends rows with a SUM aggregate in use and reads its value after every post.
void BM_SumAcrossAppends(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto ds = EmptyTable();
    nephora::TAggregate* sum = ds->Aggregates()->Add();
    sum->SetExpression("SUM(N)");
    sum->SetActive(true);
    ds->SetAggregatesActive(true);
    std::int64_t expected = 0;
    for (int i = 0; i < rows; ++i) {
      ds->Append();
      ds->FieldByName("N")->SetAsInteger(i);
      ds->Post();
      expected += i;
      if (sum->Value() != nephora::TFieldValue(expected)) state.SkipWithError("wrong sum");
    }
  }
}

void Rows(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

void SortRows(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Append)->Apply(Rows)->Iterations(1);
BENCHMARK(BM_InsertAtTop)->Apply(Rows)->Iterations(1);
BENCHMARK(BM_DeleteFromFront)->Apply(Rows)->Iterations(1);
BENCHMARK(BM_VisitByBookmark)->Apply(Rows)->Iterations(1);
BENCHMARK(BM_LocateLast)->Apply(Rows);
BENCHMARK(BM_SortByIndexFieldNames)->Apply(SortRows)->Iterations(3);
BENCHMARK(BM_SumAcrossAppends)->Apply(Rows)->Iterations(1);

// ---------------------------------------------------------------------------------------------
// A data-set refresh over Google Cloud Datastore

// A store whose columns are set here, so that opening asks only for the entities.
class TBenchDataStore : public nephora::gdatastore::TWexCustomGDataStore {
 public:
  using TWexCustomGDataStore::TWexCustomGDataStore;
  bool GetMetaData() override { return true; }
  void Setup() {
    FToken_Access = "bench";
    App()->SetKey("bench");
    Project = "bench";
    Database = "ns";
    SetTable("Orders");
    for (const char* name : {"name", "city", "qty"}) {
      nephora::TDataStoreMetaDataItem* item = MetaData()->Add();
      item->Kind = "Orders";
      item->PropertyName = name;
      item->DataType = name[0] == 'q' ? nephora::ftLargeint : nephora::ftWideString;
    }
  }
};

// The query page that starts at Start of a kind of Rows entities, 200 a page.
std::string DataStorePage(int Start, int Rows) {
  const int end = std::min(Start + 200, Rows);
  std::string page = R"({"batch": {"entityResults": [)";
  for (int i = Start; i < end; ++i) {
    const std::string n = std::to_string(i);
    page += (i > Start ? ", " : "");
    page += R"({"entity": {"key": {"partitionId": {"projectId": "bench", "namespaceId": "ns"}, )"
            R"("path": [{"kind": "Orders", "id": ")" +
            n +
            R"("}]}, "properties": {)"
            R"("name": {"stringValue": "customer )" +
            n +
            R"("}, )"
            R"("city": {"stringValue": "city )" +
            std::to_string(i % 97) +
            R"("}, )"
            R"("qty": {"integerValue": ")" +
            std::to_string(i % 1000) + R"("}}}})";
  }
  page += R"(], "endCursor": "c)" + std::to_string(end) + R"(", "moreResults": ")" +
          (end < Rows ? "NOT_FINISHED" : "NO_MORE_RESULTS") + R"("}})";
  return page;
}

double ProcessCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The process's resident high-water mark in MiB; Reset first sets it to the current size
// (Linux: /proc/self/clear_refs), answering 0.
double HighWaterMiB(bool Reset = false) {
  if (Reset) {
    std::ofstream("/proc/self/clear_refs") << "5";
    return 0;
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void BM_DataStoreRefresh(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  nephora::test::FakeService::Options options;
  options.Hosts = {"datastore.googleapis.com"};
  nephora::test::FakeService fake(options);
  fake.On("POST", "/v1/projects/bench:runQuery")
      .Serve([rows](const nephora::test::RecordedRequest& Request) {
        // The cursor is the index of the page's first entity.
        const std::size_t at = Request.Body.find("\"startCursor\"");
        int start = 0;
        if (at != std::string::npos) {
          const std::size_t c = Request.Body.find('c', Request.Body.find(':', at));
          start = std::stoi(Request.Body.substr(c + 1));
        }
        return nephora::test::FakeReply::Json(200, DataStorePage(start, rows));
      });
  auto store = nephora::MakeComponent<TBenchDataStore>();
  store->DoProcessMessages = false;
  store->Setup();
  auto adapter = nephora::MakeComponent<nephora::TCloudDataStoreAdapter>();
  auto dataSet = nephora::MakeComponent<nephora::TCloudDataSet>();
  adapter->SetCloudDataStore(store.get());
  dataSet->SetAdapter(adapter.get());
  if (dataSet->RecordCount() != rows) state.SkipWithError("the data set did not open whole");
  for (auto _ : state) {
    HighWaterMiB(true);
    const double cpu = ProcessCpuSeconds();
    const double client = ThreadCpuSeconds();
    dataSet->Refresh();
    state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
    state.counters["client_cpu_s"] = ThreadCpuSeconds() - client;
    state.counters["refresh_peak_MiB"] = HighWaterMiB();
  }
  if (dataSet->RecordCount() != rows) state.SkipWithError("the refresh did not read every row");
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_MiB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DataStoreRefresh)
    ->Arg(100000)
    ->Arg(250000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
