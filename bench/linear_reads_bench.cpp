// Inputs whose reading must grow linearly with their size, at 1x, 10x and 100x:
// - a JSON string of ill-formed UTF-8 bytes (0xFF) before an escape, read by the pull reader
//   (10,000 to 1,000,000 bytes);
// - one card with a property on many lines: CATEGORIES lines (2,000 to 200,000) and ADR
//   lines each with its LABEL line (800 to 80,000 pairs), read, asked for and written;
// - a logged reply (10,000 to 1,000,000 bytes: JSON with escapes, percent escapes, XML
//   references, short lines) echoing secrets now and then, masked by the values of 8 and of
//   48 secrets held.
// After the runs it prints how the CPU time of each family grows per tenfold size (the goal:
// at most x15, so nothing quadratic). Each size is read once before the timed runs, and the
// allocator is told to keep the memory freed between runs: otherwise the larger sizes time
// the kernel handing out pages (and taking them back after every run), which is not the
// reading.
//
// Run: linear_reads_bench [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "core/base/CloudLog.h"
#include "formats/CloudvCard.h"
#include "persistence/CloudJSONReader.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

constexpr double kGoal = 15;

// ["<Bytes times 0xFF>\n"]: every byte is an ill-formed sequence, the escape comes last.
std::string IllFormedJSON(std::int64_t Bytes) {
  return "[\"" + std::string(static_cast<std::size_t>(Bytes), '\xFF') + "\\n\"]";
}

void BM_JSONIllFormedBeforeEscape(benchmark::State& state) {
  const std::string doc = IllFormedJSON(state.range(0));
  // One U+FFFD (three bytes) per byte, then the line feed.
  const std::size_t expected = 3 * static_cast<std::size_t>(state.range(0)) + 1;
  const auto read = [&] {
    TStringStream source(doc);
    TCloudJSONReader reader(source);
    reader.ReadBeginArray();
    const std::string text = reader.ReadString();
    if (text.size() != expected) state.SkipWithError("wrong text");
    benchmark::DoNotOptimize(text.data());
  };
  read();
  for (auto _ : state) read();
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JSONIllFormedBeforeEscape)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

std::string CardOf(const std::vector<std::string>& Lines) {
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Many Lines\r\n";
  for (const std::string& line : Lines) text += line + "\r\n";
  return text + "END:VCARD\r\n";
}

// The card read, the property asked for, the card written.
void ReadAskWrite(benchmark::State& state, const std::string& text, bool categories, int expected) {
  const auto run = [&] {
    auto card = MakeComponent<TWexvCard>();
    TStringStream in(text);
    card->LoadFromStream(in);
    const TvContact* contact = card->vContacts()->Items(0);
    const int count = categories ? contact->Categories()->Count() : contact->Addresses()->Count();
    if (count != expected) state.SkipWithError("values lost");
    const std::string written = card->SaveToString();
    benchmark::DoNotOptimize(written.data());
  };
  run();
  for (auto _ : state) run();
}

void BM_vCardCategoriesLines(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  const std::string text = CardOf(std::vector<std::string>(lines, "CATEGORIES:a,b"));
  ReadAskWrite(state, text, true, 2 * lines);
  state.SetComplexityN(lines);
}
BENCHMARK(BM_vCardCategoriesLines)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

void BM_vCardAddressLabelPairs(benchmark::State& state) {
  const auto pairs = static_cast<int>(state.range(0));
  std::vector<std::string> lines;
  for (int i = 0; i < pairs; ++i) {
    lines.push_back("ADR;TYPE=WORK:;;" + std::to_string(i) + " Main St;Town;;12345;Land");
    lines.push_back("LABEL;TYPE=WORK:" + std::to_string(i) + " Main St\\nTown");
  }
  ReadAskWrite(state, CardOf(lines), false, pairs);
  state.SetComplexityN(pairs);
}
BENCHMARK(BM_vCardAddressLabelPairs)
    ->Arg(800)
    ->Arg(8000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

// A reply of about Bytes bytes in lines of about 70, escapes of every kind the masking reads,
// and one of Secrets, percent-encoded, every 10,000 bytes.
std::string LoggedReply(std::int64_t Bytes, const std::vector<std::string>& Secrets) {
  static const std::string kLine =
      "{\"name\":\"a\\/b \\u003cc\\u003e\",\"href\":\"%2Fx%20y\",\"t\":\"&amp;&#43;\"},\r\n";
  std::string text;
  std::size_t next = 0;
  while (text.size() < static_cast<std::size_t>(Bytes)) {
    text += kLine;
    if (text.size() / 10000 > next) {
      const std::string& secret = Secrets[next++ % Secrets.size()];
      for (const char c : secret) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        text += '%';
        text += kHex[static_cast<unsigned char>(c) >> 4];
        text += kHex[c & 15];
      }
    }
  }
  return text;
}

void BM_LogMaskSecretValues(benchmark::State& state, int Held) {
  std::vector<std::string> secrets;
  for (int i = 0; i < Held; ++i)
    secrets.push_back("ya29.S3cret/" + std::to_string(i) + "+Tok=en<&>" + std::to_string(i * 7));
  const std::string text = LoggedReply(state.range(0), secrets);
  const auto run = [&] {
    const std::string masked = internal::MaskSecretValues(text, secrets);
    if (masked.find("S3cret") != std::string::npos) state.SkipWithError("a secret left");
    benchmark::DoNotOptimize(masked.data());
  };
  run();
  for (auto _ : state) run();
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_LogMaskSecretValues, 8_held, 8)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LogMaskSecretValues, 48_held, 48)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

int main(int argc, char** argv) {
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  nephora::bench::TGrowthReporter reporter(true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGrowth("linear reads", nephora::kGoal);
  benchmark::Shutdown();
  return 0;
}
