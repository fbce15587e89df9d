// Cost of the filter matchers as their input grows: a mask of many stars against a long
// value (Matches), and an expression of many masks joined by "|" (MatchStrEx), the forms a
// data set's filter takes per record. The argument is the input length in bytes; the cost
// per byte should stay flat from one size to the next.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "persistence/CloudUtils.h"

namespace {

using nephora::TCloudUtils;

// "*a*a...*a*b" against "aaa...a": every star tries the value's tails, and none ends in "b".
void BM_MatchesManyStars(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string mask;
  while (mask.size() + 2 < size) mask += "*a";
  mask += "*b";
  const std::string value(size, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(TCloudUtils::Matches(mask, value));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mask.size() + size));
}

// "x1*|x2*|...|a*" (the last mask matches) against a short value, without letter case.
void BM_MatchStrExManyMasks(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string expression;
  for (int i = 0; expression.size() < size; ++i) expression += "(x" + std::to_string(i) + "*)|";
  expression += "a*";
  for (auto _ : state)
    benchmark::DoNotOptimize(TCloudUtils::MatchStrEx(expression, "abcdef", false));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(expression.size()));
}

}  // namespace

BENCHMARK(BM_MatchesManyStars)->Arg(660)->Arg(6600)->Arg(66000);
BENCHMARK(BM_MatchStrExManyMasks)->Arg(2200)->Arg(22000)->Arg(220000);

BENCHMARK_MAIN();
