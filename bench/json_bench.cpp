// Throughput of the JSON pull reader and stream writer against RapidJSON and nlohmann-json on
// the documents of bench/data/json-bench. Every run reads every token and value; MB/s counts
// the bytes of the source document (1 MB = 10^6 bytes). The pull reader's peer at equal work
// is RapidJSON's SAX reader (BM_Read_RapidJSONSax: every event handled, names and strings
// taken as text, numbers as exact doubles); its whole-document parse (BM_Read_RapidJSON)
// builds a tree besides. simdjson's On Demand walk (BM_Read_SimdjsonOnDemand, when Debian's
// libsimdjson-dev is installed) does the same work as the SAX walk. The object model
// (ParseJSONValue and ToString) is measured against nlohmann's own tree: parse
// (BM_Read_Nlohmann) and dump (BM_Write_Nlohmann).
//
// Without --benchmark_repetitions the program runs every benchmark ten times, interleaved
// in random order, and ends with a table of ratios (peer time / ours, above 1 means faster)
// from the minimum and the median of the repetitions.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#if NEPHORA_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include "persistence/CloudJSONReader.h"
#include "persistence/CloudJSONWriter.h"
#include "platform/markup/Json.h"
#include "platform/objects/Streams.h"

namespace {

using nephora::TCloudJSONReader;
using nephora::TCloudJSONWriter;
using nephora::TMemoryStream;

// The index into this table is each benchmark's first argument (DenseRange(0, 2)) and the column
// index in PrintRatios, so the cache in Document and the column loop both assume exactly these
// three entries.
const char* const kFiles[] = {"twitter.json", "citm_catalog.json", "canada.json"};

// Loads each document on first use and keeps it in a function-local static, so every later call,
// including later rows and repetitions, returns the same string without touching the file again;
// the reference stays valid until the program ends.
const std::string& Document(int index) {
  static std::string docs[3];
  std::string& doc = docs[index];
  // An empty string marks a document not yet loaded, so a file that reads as empty throws below
  // instead of being cached.
  if (doc.empty()) {
    std::ifstream in(std::string(NEPHORA_BENCH_DATA) + "/json-bench/" + kFiles[index],
                     std::ios::binary);
    doc.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A missing or unreadable file leaves the stream failed and the string empty, which ends the
    // run with the file's name.
    if (doc.empty()) throw std::runtime_error(std::string("cannot read ") + kFiles[index]);
  }
  return doc;
}

// With kIsRate the counter is divided by the elapsed seconds, so 50 iterations of a 2,000,000-byte
// document in one second show 100 MB/s; only the source size counts, never what a writer produced.
void Report(benchmark::State& state, std::size_t bytes) {
  state.SetLabel(kFiles[state.range(0)]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e6,
                                              benchmark::Counter::kIsRate);
}

// Reads every token, every name and string as text, every number as a double.
std::size_t WalkAll(TCloudJSONReader& r) {
  // Each token adds to the sum so its value is really produced; DoNotOptimize on the result keeps
  // the compiler from dropping the reads.
  std::size_t sum = 0;
  // Every case consumes exactly the token Peek reported, so each pass moves the reader forward;
  // jstoEOF is the only exit.
  for (;;) {
    switch (r.Peek()) {
      case nephora::jstoBeginObject:
        r.ReadBeginObject();
        break;
      case nephora::jstoEndObject:
        r.ReadEndObject();
        break;
      case nephora::jstoBeginArray:
        r.ReadBeginArray();
        break;
      case nephora::jstoEndArray:
        r.ReadEndArray();
        break;
      case nephora::jstoName:
        sum += r.ReadName().size();
        break;
      case nephora::jstoText:
        sum += r.ReadString().size();
        break;
      case nephora::jstoNumber:
        // A number adds 1 only when nonzero, which forces the double to be converted without
        // letting its size skew the sum.
        sum += static_cast<std::size_t>(r.ReadDouble() != 0);
        break;
      case nephora::jstoBoolean:
        sum += r.ReadBoolean();
        break;
      case nephora::jstoNull:
        r.ReadNull();
        break;
      case nephora::jstoEOF:
        return sum;
    }
  }
}

void BM_Read_Nephora(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  TMemoryStream source;
  // The document is copied into the memory stream once, outside the timed loop; each iteration
  // only rewinds it.
  source.WriteBuffer(doc.data(), static_cast<std::int64_t>(doc.size()));
  for (auto _ : state) {
    // Rewinding before building a fresh reader makes every iteration read the whole document from
    // its first byte.
    source.SetPosition(0);
    TCloudJSONReader reader(source);
    benchmark::DoNotOptimize(WalkAll(reader));
  }
  Report(state, doc.size());
}

void BM_Read_RapidJSON(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(doc.data(), doc.size());
    // A failed parse marks the row as an error, and TRatioReporter then drops its times.
    if (d.HasParseError()) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(d);
  }
  Report(state, doc.size());
}

// The work WalkAll does, as SAX events: names and strings as text, numbers as doubles.
struct TSaxWalk : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TSaxWalk> {
  // Mirrors WalkAll's sum so both walks do and keep the same work.
  std::size_t Sum = 0;
  bool Null() { return true; }
  bool Bool(bool b) {
    Sum += b;
    return true;
  }
  // All four integer callbacks funnel into Double, so every number is counted as a double, as
  // WalkAll's ReadDouble does; the casts on the 64-bit forms may round, which leaves the nonzero
  // test unchanged.
  bool Int(int i) { return Double(i); }
  bool Uint(unsigned u) { return Double(u); }
  bool Int64(std::int64_t i) { return Double(static_cast<double>(i)); }
  bool Uint64(std::uint64_t u) { return Double(static_cast<double>(u)); }
  bool Double(double d) {
    Sum += static_cast<std::size_t>(d != 0);
    return true;
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    // Copying into a std::string makes each string cost a copy, so the handler takes the text
    // rather than just a pointer into the source.
    Sum += std::string(s, n).size();
    return true;
  }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return String(s, n, copy); }
  bool StartObject() { return true; }
  bool EndObject(rapidjson::SizeType) { return true; }
  bool StartArray() { return true; }
  bool EndArray(rapidjson::SizeType) { return true; }
};

// Exact doubles (kParseFullPrecisionFlag), as the pull reader gives; range 1 of the second
// argument takes RapidJSON's default, faster and not always exact, number parsing.
void BM_Read_RapidJSONSax(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  // Second argument 0 selects full-precision numbers and 1 the default parsing; the ArgsProduct
  // registration produces both.
  const bool exact = state.range(1) == 0;
  for (auto _ : state) {
    rapidjson::Reader reader;
    rapidjson::StringStream in(doc.c_str());
    TSaxWalk walk;
    const bool ok = exact ? !reader.Parse<rapidjson::kParseFullPrecisionFlag>(in, walk).IsError()
                          : !reader.Parse(in, walk).IsError();
    if (!ok) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(walk.Sum);
  }
  Report(state, doc.size());
  // Runs after Report so this label replaces the plain file name Report set.
  if (!exact) state.SetLabel(std::string(kFiles[state.range(0)]) + " (default numbers)");
}

#if NEPHORA_HAVE_SIMDJSON
// The work WalkAll does, through simdjson's On Demand front end.
std::size_t SimdWalk(simdjson::ondemand::value v) {
  std::size_t sum = 0;
  // Recurses once per nesting level, and each field's value is walked before the loop advances, as
  // the On Demand front end consumes the document in order.
  switch (v.type()) {
    case simdjson::ondemand::json_type::object:
      for (auto field : v.get_object()) {
        sum += std::string(std::string_view(field.unescaped_key())).size();
        sum += SimdWalk(field.value());
      }
      break;
    case simdjson::ondemand::json_type::array:
      for (auto element : v.get_array()) sum += SimdWalk(element.value());
      break;
    case simdjson::ondemand::json_type::string:
      sum += std::string(std::string_view(v.get_string())).size();
      break;
    case simdjson::ondemand::json_type::number:
      sum += static_cast<std::size_t>(double(v.get_double()) != 0);
      break;
    case simdjson::ondemand::json_type::boolean:
      sum += bool(v.get_bool());
      break;
    case simdjson::ondemand::json_type::null:
      // Adds nothing for a null, but the is_null call still consumes the value.
      sum += v.is_null() ? 0 : 1;
      break;
  }
  return sum;
}

void BM_Read_SimdjsonOnDemand(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  // simdjson needs padding after the input, so the document is copied into a padded_string once,
  // outside the timing.
  const simdjson::padded_string padded(doc);
  // The parser is reused by every iteration, so its internal buffers are allocated once rather
  // than timed.
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    try {
      // Errors surface as simdjson_error exceptions; the handler below marks the row and leaves
      // the loop.
      simdjson::ondemand::document d = parser.iterate(padded);
      benchmark::DoNotOptimize(SimdWalk(d.get_value()));
    } catch (const simdjson::simdjson_error& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  Report(state, doc.size());
}
#endif

void BM_Read_Nlohmann(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(doc);
    benchmark::DoNotOptimize(j);
  }
  Report(state, doc.size());
}

void BM_Parse_NephoraDOM(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A null result means the parse failed and marks the row as an error.
    std::unique_ptr<nephora::TJSONValue> v = nephora::ParseJSONValue(doc);
    if (!v) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(v.get());
  }
  Report(state, doc.size());
}

void BM_Dump_NephoraDOM(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  // The tree is built once outside the loop, so only ToString is timed.
  const std::unique_ptr<nephora::TJSONValue> v = nephora::ParseJSONValue(doc);
  if (!v) state.SkipWithError("parse error");
  std::size_t written = 0;
  for (auto _ : state) {
    const std::string out = v->ToString();
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // The size of the last output is kept so the writers' outputs can be compared row by row.
  state.counters["out_bytes"] = static_cast<double>(written);
  Report(state, doc.size());
}

// The writers all write the same parsed tree, walked the same way.
void WriteValue(TCloudJSONWriter& w, const rapidjson::Value& v) {
  // Walks the parsed RapidJSON tree depth-first, so every writer receives the same sequence of
  // calls.
  switch (v.GetType()) {
    case rapidjson::kNullType:
      w.WriteNull();
      break;
    case rapidjson::kFalseType:
      w.WriteBoolean(false);
      break;
    case rapidjson::kTrueType:
      w.WriteBoolean(true);
      break;
    case rapidjson::kObjectType:
      w.WriteBeginObject();
      for (const auto& m : v.GetObject()) {
        w.WriteName(std::string_view(m.name.GetString(), m.name.GetStringLength()));
        WriteValue(w, m.value);
      }
      w.WriteEndObject();
      break;
    case rapidjson::kArrayType:
      w.WriteBeginArray();
      for (const auto& e : v.GetArray()) WriteValue(w, e);
      w.WriteEndArray();
      break;
    case rapidjson::kStringType:
      w.WriteString(std::string_view(v.GetString(), v.GetStringLength()));
      break;
    case rapidjson::kNumberType:
      // Integers that fit in 64 signed bits go through WriteInteger; fractions, exponents and
      // larger unsigned values go through WriteDouble.
      if (v.IsInt64())
        w.WriteInteger(v.GetInt64());
      else
        w.WriteDouble(v.GetDouble());
      break;
  }
}

void BM_Write_Nephora(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  rapidjson::Document d;
  d.Parse(doc.data(), doc.size());
  std::size_t written = 0;
  for (auto _ : state) {
    // A fresh stream for each iteration, so the growth of its buffer is part of the timed work.
    TMemoryStream target;
    {
      // The writer is destroyed at the end of this block, before the stream's size is read, so
      // whatever its destruction writes is counted.
      TCloudJSONWriter writer(target);
      WriteValue(writer, d);
    }
    written = static_cast<std::size_t>(target.Size());
    benchmark::DoNotOptimize(target.Memory());
  }
  state.counters["out_bytes"] = static_cast<double>(written);
  Report(state, doc.size());
}

void BM_Write_RapidJSON(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  rapidjson::Document d;
  d.Parse(doc.data(), doc.size());
  std::size_t written = 0;
  for (auto _ : state) {
    // A new buffer and writer per iteration, matching the fresh stream BM_Write_Nephora uses.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    written = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.counters["out_bytes"] = static_cast<double>(written);
  Report(state, doc.size());
}

void BM_Write_Nlohmann(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  const nlohmann::json j = nlohmann::json::parse(doc);
  std::size_t written = 0;
  for (auto _ : state) {
    const std::string out = j.dump();
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["out_bytes"] = static_cast<double>(written);
  Report(state, doc.size());
}

// DenseRange(0, 2) gives one row per file in kFiles, named with its index, the form PrintRatios's
// patterns expect.
BENCHMARK(BM_Read_Nephora)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Rows are named BM_Read_RapidJSONSax/file/mode, where mode 0 is exact and 1 is default numbers.
BENCHMARK(BM_Read_RapidJSONSax)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_RapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#if NEPHORA_HAVE_SIMDJSON
BENCHMARK(BM_Read_SimdjsonOnDemand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Read_Nlohmann)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_NephoraDOM)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Nephora)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_RapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Nlohmann)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump_NephoraDOM)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every repetition, and prints the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only single-repetition iteration rows are kept, not aggregates, failed rows or empty ones;
  // GetAdjustedRealTime is per-iteration time in the row's unit, milliseconds for every row here,
  // so ratios carry no unit.
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
        FTimes[run.run_name.str()].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(reports);
  }

  // For example, a peer minimum of 12 ms against ours of 8 ms prints min 1.50, ours being faster;
  // a pair with no times on either side prints "-", as when simdjson is not built.
  void PrintRatios() {
    struct TPair {
      const char* Label;
      const char* Ours;
      const char* Peer;
    };
    static const TPair kPairs[] = {
        {"pull reader / RapidJSON SAX (exact)", "BM_Read_Nephora/%d", "BM_Read_RapidJSONSax/%d/0"},
        {"pull reader / RapidJSON SAX (default)", "BM_Read_Nephora/%d",
         "BM_Read_RapidJSONSax/%d/1"},
        {"pull reader / simdjson On Demand", "BM_Read_Nephora/%d", "BM_Read_SimdjsonOnDemand/%d"},
        {"object model parse / nlohmann", "BM_Parse_NephoraDOM/%d", "BM_Read_Nlohmann/%d"},
        {"object model dump / nlohmann", "BM_Dump_NephoraDOM/%d", "BM_Write_Nlohmann/%d"},
    };
    std::printf("\nRatios: peer time / ours (above 1: ours is faster), min and median of %s\n",
                "the repetitions");
    std::printf("%-40s", "");
    for (const char* file : kFiles) std::printf(" %24s", file);
    std::printf("\n");
    for (const TPair& pair : kPairs) {
      std::printf("%-40s", pair.Label);
      for (int i = 0; i < 3; ++i) {
        // Times fills the file index into the %d of each pattern.
        const std::vector<double>* ours = Times(pair.Ours, i);
        const std::vector<double>* peer = Times(pair.Peer, i);
        if (ours == nullptr || peer == nullptr) {
          std::printf(" %24s", "-");
          continue;
        }
        char cell[64];
        std::snprintf(cell, sizeof cell, "min %.2f  median %.2f", Min(*peer) / Min(*ours),
                      Median(*peer) / Median(*ours));
        std::printf(" %24s", cell);
      }
      std::printf("\n");
    }
  }

 private:
  // The boundary must be a "/", so a name such as BM_Read_Nephora/1 does not take the times of
  // BM_Read_Nephora/12; the map is searched in key order and the first match wins.
  const std::vector<double>* Times(const char* pattern, int file) const {
    char name[96];
    std::snprintf(name, sizeof name, pattern, file);
    // Repetitions add a suffix to the run name; match on the prefix.
    for (const auto& [key, values] : FTimes)
      if (key == name || key.rfind(std::string(name) + "/", 0) == 0) return &values;
    return nullptr;
  }
  // Never sees an empty vector: entries exist only after a first push_back in ReportRuns.
  static double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
  // Takes its argument by value, so sorting leaves the stored times in order; {4, 1, 3, 2} sorts
  // to {1, 2, 3, 4} and gives (2 + 3) / 2 = 2.5.
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  // Per-iteration times of every repetition, keyed by run name.
  std::map<std::string, std::vector<double>> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  // Copies argv so default flags can be appended without touching the caller's array.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  // A prefix test catches --benchmark_repetitions=N in any form; when the user gives it, none of
  // the three defaults are added, interleaving included.
  for (int i = 1; i < argc; ++i)
    repetitionsGiven |= std::string_view(argv[i]).starts_with("--benchmark_repetitions");
  // These strings live until main returns, which keeps the pointers pushed into args valid while
  // the library reads them.
  std::string repetitions = "--benchmark_repetitions=10";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Keeps per-repetition rows flowing to ReportRuns; with aggregates only, no iteration rows would
  // reach the ratio table.
  std::string aggregates = "--benchmark_report_aggregates_only=false";
  if (!repetitionsGiven) {
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
    args.push_back(aggregates.data());
  }
  // The count excludes the null terminator added next, following the argv convention.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Initialize removes the flags it recognises and lowers count; anything left over is unknown and
  // ends the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Printed only after every benchmark and repetition has reported.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
