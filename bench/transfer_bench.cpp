// Upload and download throughput of the core's request routines against the loopback fake
// service (TLS), next to the curl command-line tool against the same fake; the peak memory of
// a 1 GiB upload and of 1 GiB downloads (Dropbox Download, HttpsGet to a file); the client's
// CPU time per GiB of a 1 GiB download next to curl's.
//
// Run: transfer_bench --benchmark_counters_tabular=true
// The peak-memory figures read the process's high-water mark, so run each *PeakMemory
// benchmark on its own (--benchmark_filter=BM_DropBoxDownload1GiBPeakMemory, ...).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "core/base/CloudBase.h"
#include "platform/system/Files.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakeService.h"
#include "support/TestCA.h"

namespace nephora {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t kTransfer = 256 * kMiB;
constexpr std::int64_t kLarge = 1024 * kMiB;

class TBenchClient : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TBenchClient"; }
};

class TBenchDropBox : public dropbox::TWexCustomDropBox {
 public:
  using TWexCustomDropBox::TWexCustomDropBox;
  void SetAccessToken(const std::string& Token) { FToken_Access = Token; }
};

// A reply of Size bytes, scripted once: the fake moves it out of the script and frees it
// after sending, so that no copy of the body is made per request.
test::FakeReply LargeReply(std::int64_t size) {
  test::FakeReply reply;
  reply.Headers.emplace_back("Content-Type", "application/octet-stream");
  reply.Body = std::string(static_cast<std::size_t>(size), 'd');
  reply.PieceSize = static_cast<std::size_t>(kMiB);
  return reply;
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TSetup {
  std::string Dir;
  std::unique_ptr<test::FakeService> Fake;
  std::unique_ptr<TBenchClient> Client;
  bool DownloadRoute = false;

  TSetup() {
    char tmpl[] = "/tmp/nephora-bench-XXXXXX";
    Dir = ::mkdtemp(tmpl);
    test::FakeService::Options options;
    options.Hosts = {"bench.fake.test", "content.dropboxapi.com"};
    Fake = std::make_unique<test::FakeService>(options);
    Fake->On("PUT", "/sink").Sink().Reply(test::FakeReply::Text(200, "ok")).Repeat();
    Client = MakeComponent<TBenchClient>();
    Client->DoProcessMessages = false;
    UploadPauseHook = nullptr;  // a fixed 200 ms per file, not part of the throughput
  }
  ~TSetup() {
    Fake.reset();
    std::filesystem::remove_all(Dir);
  }

  // A file of Size bytes of a repeating pattern (written once).
  std::string File(const std::string& name, std::int64_t size) {
    const std::string path = Dir + "/" + name;
    if (FileExists(path)) return path;
    std::string block(static_cast<std::size_t>(kMiB), '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 % 253);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::int64_t left = size; left > 0; left -= kMiB)
      if (::write(fd, block.data(), block.size()) < 0) break;
    ::close(fd);
    return path;
  }

  void AddDownloadRoute() {
    if (DownloadRoute) return;
    test::FakeReply reply;
    reply.Headers.emplace_back("Content-Type", "application/octet-stream");
    reply.Body = std::string(static_cast<std::size_t>(kTransfer), 'd');
    reply.PieceSize = static_cast<std::size_t>(kMiB);
    Fake->On("GET", "/blob").Reply(std::move(reply)).Repeat();
    DownloadRoute = true;
  }

  std::string Url(const char* path) const { return Fake->Url(path); }

  // Runs the curl tool with Args against the fake; answers its exit status.
  int Curl(std::vector<std::string> args) const {
    std::vector<std::string> all = {
        "curl",
        "-sS",
        "--http1.1",
        "--cacert",
        test::TestCA::Instance().CAFile(),
        "--connect-to",
        "bench.fake.test:443:127.0.0.1:" + std::to_string(Fake->Port())};
    all.insert(all.end(), args.begin(), args.end());
    return bench::RunProgram(std::move(all));
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

double PeakRssMiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Runs first, before anything holds large buffers: the peak memory of a 1 GiB upload.
void BM_CoreUpload1GiBPeakMemory(benchmark::State& state) {
  TSetup& s = Setup();
  const std::string path = s.File("large.bin", kLarge);
  const double before = PeakRssMiB();
  for (auto _ : state) {
    const std::string reply = s.Client->HttpsPut(s.Url("/sink"), s.Dir, "large.bin", {},
                                                 "Content-Type: application/octet-stream\r\n\r\n",
                                                 static_cast<THTTPCommand>(state.range(0)));
    if (reply != "ok") state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(state.iterations() * kLarge);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  state.counters["rss_growth_MiB"] = PeakRssMiB() - before;
  (void)path;
}
BENCHMARK(BM_CoreUpload1GiBPeakMemory)
    ->Arg(hcPut)
    ->Arg(hcPutMultiPart)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_CoreUpload(benchmark::State& state) {
  TSetup& s = Setup();
  s.File("upload.bin", kTransfer);
  for (auto _ : state) {
    if (s.Client->HttpsPut(s.Url("/sink"), s.Dir, "upload.bin", {}, "", hcPut) != "ok")
      state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(state.iterations() * kTransfer);
}
BENCHMARK(BM_CoreUpload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlUpload(benchmark::State& state) {
  TSetup& s = Setup();
  const std::string path = s.File("upload.bin", kTransfer);
  for (auto _ : state) {
    if (s.Curl({"-T", path, "-o", "/dev/null", s.Url("/sink")}) != 0)
      state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kTransfer);
}
BENCHMARK(BM_CurlUpload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CoreDownload(benchmark::State& state) {
  TSetup& s = Setup();
  s.AddDownloadRoute();
  const std::string target = s.Dir + "/core-download.bin";
  for (auto _ : state) s.Client->HttpsGet(s.Url("/blob"), target, 0);
  if (FileSize(target) != kTransfer) state.SkipWithError("download incomplete");
  state.SetBytesProcessed(state.iterations() * kTransfer);
}
BENCHMARK(BM_CoreDownload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlDownload(benchmark::State& state) {
  TSetup& s = Setup();
  s.AddDownloadRoute();
  const std::string target = s.Dir + "/curl-download.bin";
  for (auto _ : state) {
    if (s.Curl({"-o", target, s.Url("/blob")}) != 0) state.SkipWithError("curl failed");
  }
  if (FileSize(target) != kTransfer) state.SkipWithError("download incomplete");
  state.SetBytesProcessed(state.iterations() * kTransfer);
}
BENCHMARK(BM_CurlDownload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Downloads a 1 GiB reply, scripted afresh on Method and Path for each iteration, with
// Download(target); Measure(start or not) reads the resource the benchmark reports, whose
// rise over the iterations goes to Counter (per iteration, or the largest with Peak).
template <class Download, class Measure>
void LargeDownload(benchmark::State& state, const char* Method, const char* Path,
                   const std::string& Name, Download download, Measure measure, const char* Counter,
                   bool Peak) {
  TSetup& s = Setup();
  const std::string target = s.Dir + "/" + Name;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Fake->On(Method, Path).Reply(LargeReply(kLarge));
    const double before = measure();
    state.ResumeTiming();
    if (!download(target)) state.SkipWithError("download failed");
    const double rise = measure() - before;
    total = Peak ? std::max(total, rise) : total + rise;
  }
  if (FileSize(target) != kLarge) state.SkipWithError("download incomplete");
  DeleteFile(target);
  state.counters[Counter] = Peak ? total : total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * kLarge);
}

// Peak memory of a 1 GiB download through the Dropbox component's Download.
void BM_DropBoxDownload1GiBPeakMemory(benchmark::State& state) {
  auto box = MakeComponent<TBenchDropBox>();
  box->DoProcessMessages = false;
  box->SetAccessToken("bench");
  LargeDownload(
      state, "POST", "/2/files/download", "dropbox-large.bin",
      [&](const std::string& target) { return box->Download("/large.bin", target); }, PeakRssMiB,
      "rss_growth_MiB", true);
}
BENCHMARK(BM_DropBoxDownload1GiBPeakMemory)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Peak memory of a 1 GiB download through HttpsGet to a file.
void BM_HttpsGetFile1GiBPeakMemory(benchmark::State& state) {
  LargeDownload(
      state, "GET", "/large", "get-large.bin",
      [](const std::string& target) {
        Setup().Client->HttpsGet(Setup().Url("/large"), target, 0);
        return true;
      },
      PeakRssMiB, "rss_growth_MiB", true);
}
BENCHMARK(BM_HttpsGetFile1GiBPeakMemory)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The client's CPU time per GiB of a 1 GiB download to a file (the library on this thread;
// the fake's threads are not counted), next to the curl tool's.
void BM_DownloadCpuPerGiB(benchmark::State& state) {
  LargeDownload(
      state, "GET", "/cpu", "cpu-large.bin",
      [](const std::string& target) {
        Setup().Client->HttpsGet(Setup().Url("/cpu"), target, 0);
        return true;
      },
      ThreadCpuSeconds, "cpu_s_per_GiB", false);
}
BENCHMARK(BM_DownloadCpuPerGiB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlDownloadCpuPerGiB(benchmark::State& state) {
  LargeDownload(
      state, "GET", "/curl-cpu", "curl-cpu-large.bin",
      [](const std::string& target) {
        return Setup().Curl({"-o", target, Setup().Url("/curl-cpu")}) == 0;
      },
      ChildrenCpuSeconds, "cpu_s_per_GiB", false);
}
BENCHMARK(BM_CurlDownloadCpuPerGiB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
