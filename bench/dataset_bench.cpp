// Loops over a whole in-memory data set: appending, inserting each row at the top, deleting
// every row from the front, visiting every row by bookmark, locating the last row, ordering
// the rows by an index, and appending with a SUM aggregate read after each post. Each loop
// runs at 1,000, 10,000 and 100,000 rows (the ordering also at 1,000,000, where it must grow
// as n log n: at most 15 times per tenfold rows); the time of one loop is reported, so that
// a per-call cost that grows with the table shows as a square in the figures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/data/DBClient.h"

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

}  // namespace

BENCHMARK_MAIN();
