// Inputs whose reading must grow linearly with their size, at 1x, 10x and 100x:
// - a JSON string of ill-formed UTF-8 bytes (0xFF) before an escape, read by the pull reader
//   (10,000 to 1,000,000 bytes);
// - one card with a property on many lines: CATEGORIES lines (2,000 to 200,000) and ADR
//   lines each with its LABEL line (800 to 80,000 pairs), read, asked for and written;
// - a logged reply (10,000 to 1,000,000 bytes: JSON with escapes, percent escapes, XML
//   references, short lines) echoing secrets now and then, masked by the values of 8 and of
//   48 secrets held.
// Two more families whose cost must not grow with the length of a secret held:
// - 1 MB of a logged reply masked while one secret of 40, 400 or 2,000 characters is held (a
//   JWT is that long): plain, and with that secret echoed one character a line, the case where
//   every line starts with the end of it (goal: each row within x10 of plain text);
// - ErrorTextOf over a reply of 64 KiB and of 10 MB echoing a 2,000-character token now and
//   then (goal: the 10 MB reply within x2 of the 64 KiB one: only what is kept is masked).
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
#include "core/base/CloudBase.h"
#include "core/base/CloudLog.h"
#include "core/rpc/CloudRpc.h"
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

// A token of Length characters as a JWT writes them (base64url and dots).
std::string LongToken(std::int64_t Length) {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string token = "eyJ";
  std::uint32_t seed = 12345;
  while (token.size() < static_cast<std::size_t>(Length)) {
    seed = seed * 1103515245 + 12345;
    token += token.size() % 97 == 96 ? '.' : kChars[(seed >> 16) & 63];
  }
  return token;
}

constexpr std::int64_t kMaskedBytes = 1 << 20;

// 1 MB masked while a secret of state.range(0) characters is held: a plain reply, or the
// secret echoed one character a line, over and over.
void BM_LogMaskHeldSecret(benchmark::State& state, bool EchoedByLines) {
  const std::vector<std::string> secrets = {LongToken(state.range(0))};
  std::string text;
  if (EchoedByLines) {
    while (text.size() < static_cast<std::size_t>(kMaskedBytes))
      for (const char c : secrets.front()) (text += c) += "\r\n";
  } else {
    text = LoggedReply(kMaskedBytes, {"no secret of this reply"});
  }
  const auto run = [&] {
    const std::string masked = internal::MaskSecretValues(text, secrets);
    if (EchoedByLines && masked.find("***") == std::string::npos)
      state.SkipWithError("the echo left");
    benchmark::DoNotOptimize(masked.data());
  };
  run();
  for (auto _ : state) run();
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * kMaskedBytes);
}
BENCHMARK_CAPTURE(BM_LogMaskHeldSecret, plain, false)
    ->Arg(40)
    ->Arg(400)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LogMaskHeldSecret, echoed_a_character_a_line, true)
    ->Arg(40)
    ->Arg(400)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

// A component that holds a long token, as a service signed in with a JWT does.
class TTokenHolder : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TTokenHolder"; }
  void SetToken(const std::string& Token) { FToken_Access = Token; }
};

// The error text of a reply of state.range(0) bytes that echoes a 2,000-character token,
// percent-encoded, every 10,000 bytes.
void BM_ErrorTextOfHugeReply(benchmark::State& state) {
  auto holder = MakeComponent<TTokenHolder>();
  const std::string token = LongToken(2000);
  holder->SetToken(token);
  holder->App()->SetKey("an application key");
  const std::string reply = LoggedReply(state.range(0), {token});
  const auto run = [&] {
    const std::string text = ErrorTextOf(*holder, reply);
    if (text.size() > kMaxErrorText + kErrorTextCut.size() ||
        text.find(token.substr(0, 8)) != std::string::npos)
      state.SkipWithError("not cut or not masked");
    benchmark::DoNotOptimize(text.data());
  };
  run();
  for (auto _ : state) run();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ErrorTextOfHugeReply)->Arg(64 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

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
  // The cost of a secret's length: each row against plain text with the same secret held.
  std::printf("\nmasking 1 MB with a secret held (goal: within x10 of plain text)\n");
  for (const std::int64_t length : {40, 400, 2000}) {
    const double plain = reporter.Seconds("BM_LogMaskHeldSecret/plain", length);
    const double echoed =
        reporter.Seconds("BM_LogMaskHeldSecret/echoed_a_character_a_line", length);
    if (plain > 0 && echoed > 0)
      std::printf("%5lld characters: plain %.5f s, echoed a character a line %.5f s  x%.1f\n",
                  static_cast<long long>(length), plain, echoed, echoed / plain);
  }
  const double small = reporter.Seconds("BM_ErrorTextOfHugeReply", 64 << 10);
  const double huge = reporter.Seconds("BM_ErrorTextOfHugeReply", 10 << 20);
  if (small > 0 && huge > 0)
    std::printf("ErrorTextOf: 64 KiB %.5f s, 10 MB %.5f s  x%.1f (goal: at most x2)\n", small, huge,
                huge / small);
  benchmark::Shutdown();
  return 0;
}
