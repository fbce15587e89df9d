// A large PROPFIND reply through the WebDAV client: a Depth 1 listing of 50,000 resources
// (about 15 MB of XML) from a loopback server over TLS, read through the string form of
// PropFind next to the curl tool fetching the same request from the same server (also
// interleaved, one of each per iteration, with the ratio of their medians); and the
// memory the client's listing of it (Refresh: the reply and its 50,000 items) holds, next to
// the size of the XML.
//
// Run: webdav_propfind_bench --benchmark_counters_tabular=true
// The server runs in a child process, so that its copy of the reply is not counted. The
// listing's peak is the rise of the process's high-water mark over its resident memory
// before; BM_ListingMemory runs first, so that no earlier benchmark raised the mark.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "platform/net/Http.h"
#include "platform/objects/Classes.h"
#include "support/FakeService.h"
#include "support/TestCA.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
namespace {

constexpr int kResources = 50000;
constexpr const char* kHost = "bench.fake.test";
constexpr const char* kPath = "/dav/big/";
constexpr const char* kBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:allprop/>"
    "</D:propfind>";

// A Depth 1 listing as Apache's mod_dav writes it: the collection, then its files.
std::string Listing() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">\n"
      "<D:response><D:href>/dav/big/</D:href><D:propstat><D:prop><D:resourcetype>"
      "<D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
      "</D:propstat></D:response>\n";
  for (int i = 0; i < kResources; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 6 - number.size(), '0');
    xml += "<D:response><D:href>/dav/big/file-" + number + ".txt" +
           "</D:href><D:propstat><D:prop><D:getcontentlength>" +
           std::to_string(1000 + i) +
           "</D:getcontentlength><D:getlastmodified>Sun, 01 Mar 2026 09:00:00 GMT"
           "</D:getlastmodified><D:getetag>\"" +
           std::to_string(1000 + i) +
           "-5f1a2b3c4d5e6\"</D:getetag><D:resourcetype/></D:prop><D:status>HTTP/1.1 200 OK"
           "</D:status></D:propstat></D:response>\n";
  }
  return xml + "</D:multistatus>\n";
}

// The loopback server (the tests' fake service, TLS with the test CA) in a child process,
// answering every PROPFIND of kPath with the listing.
struct TServer {
  pid_t Pid = -1;
  int Port = 0;
  std::size_t ReplySize = 0;
  int Hold = -1;  // the child runs while this end of a pipe is open

  TServer() {
    test::TestCA::Instance();  // one CA, shared with the child
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) throw std::runtime_error("pipe");
    Pid = ::fork();
    if (Pid == 0) {
      // The listing is made here, so that this process's memory stays what the client takes.
      ::close(ready[0]);
      ::close(hold[1]);
      test::FakeService fake(test::FakeService::Options{{kHost}});
      const std::string listing = Listing();
      fake.On("PROPFIND", kPath)
          .Reply(test::FakeReply::Text(207, listing, "text/xml; charset=utf-8"))
          .Repeat();
      const std::size_t told[2] = {static_cast<std::size_t>(fake.Port()), listing.size()};
      if (::write(ready[1], told, sizeof told) != sizeof told) ::_exit(1);
      char c;
      while (::read(hold[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    Hold = hold[1];
    std::size_t told[2] = {0, 0};
    if (::read(ready[0], told, sizeof told) != sizeof told)
      throw std::runtime_error("the server did not start");
    Port = static_cast<int>(told[0]);
    ReplySize = told[1];
    ::close(ready[0]);
    SetHttpConnectTo(kHost, 443, "127.0.0.1", Port);
    SetHttpCAFile(test::TestCA::Instance().CAFile());
  }
  ~TServer() {
    ::close(Hold);
    ::waitpid(Pid, nullptr, 0);
  }

  // Runs the curl tool with the client's request; answers its exit status.
  int Curl() const {
    std::vector<std::string> all = {"curl",
                                    "-sS",
                                    "--http1.0",
                                    "--cacert",
                                    test::TestCA::Instance().CAFile(),
                                    "--connect-to",
                                    std::string(kHost) + ":443:127.0.0.1:" + std::to_string(Port),
                                    "-u",
                                    "alice:secret",
                                    "-X",
                                    "PROPFIND",
                                    "-H",
                                    "Depth: 1",
                                    "-H",
                                    "Content-Type: text/xml; charset=utf-8",
                                    "--data-binary",
                                    kBody,
                                    "-o",
                                    "/dev/null",
                                    std::string("https://") + kHost + kPath};
    return bench::RunProgram(std::move(all));
  }
};

TServer& Server() {
  static TServer server;
  return server;
}

std::unique_ptr<webdav::TWexWebDav> Client() {
  auto dav = MakeComponent<webdav::TWexWebDav>();
  dav->SetUrl(std::string("https://") + kHost + "/");
  dav->SetUsername("alice");
  dav->SetPassword("secret");
  dav->SetBasePath(kPath);
  dav->SetActive(true);
  if (!dav->Active()) throw std::runtime_error("the client did not open");
  return dav;
}

double MiB(double Bytes) {
  return Bytes / (1024.0 * 1024.0);
}

// Bytes of the heap in use (small blocks and mapped ones).
double HeapInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// The process's high-water mark of resident memory, and its resident memory now.
double PeakRss() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;
}
double Rss() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Runs first: the memory a listing of the 50,000 resources holds (the reply, kept as the
// client's Result, and the items), and its peak while the reply was read and parsed.
void BM_ListingMemory(benchmark::State& state) {
  TServer& server = Server();
  auto dav = Client();
  double held = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dav->Items()->Clear();
    ::malloc_trim(0);
    const double before = HeapInUse();
    const double residentBefore = Rss();
    state.ResumeTiming();
    dav->Refresh();
    state.PauseTiming();
    held = HeapInUse() - before;
    peak = PeakRss() - residentBefore;
    if (dav->Items()->Count() != kResources + 1) state.SkipWithError("listing incomplete");
    state.ResumeTiming();
  }
  state.counters["xml_MiB"] = MiB(static_cast<double>(server.ReplySize));
  state.counters["held_MiB"] = MiB(held);
  state.counters["held_per_xml"] = held / static_cast<double>(server.ReplySize);
  state.counters["peak_growth_MiB"] = MiB(peak);
  state.counters["peak_per_xml"] = peak / static_cast<double>(server.ReplySize);
}
BENCHMARK(BM_ListingMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reply read through the string form of PropFind.
void BM_PropFindReply(benchmark::State& state) {
  TServer& server = Server();
  auto dav = Client();
  for (auto _ : state) {
    const std::string reply = dav->PropFind(kPath, kBody, 1);
    if (reply.size() != server.ReplySize) state.SkipWithError("reply incomplete");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(server.ReplySize));
}
BENCHMARK(BM_PropFindReply)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same request by the curl tool, the reply written to /dev/null.
void BM_CurlPropFind(benchmark::State& state) {
  TServer& server = Server();
  for (auto _ : state)
    if (server.Curl() != 0) state.SkipWithError("curl failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(server.ReplySize));
}
BENCHMARK(BM_CurlPropFind)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both, interleaved: each iteration reads the reply through PropFind, then lets the curl tool
// fetch it, so that both meet the same load of the machine; reported are the medians of each
// and their ratio.
void BM_PropFindNextToCurl(benchmark::State& state) {
  TServer& server = Server();
  auto dav = Client();
  std::vector<double> library, tool;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const std::string reply = dav->PropFind(kPath, kBody, 1);
    library.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (reply.size() != server.ReplySize) state.SkipWithError("reply incomplete");
    start = std::chrono::steady_clock::now();
    if (server.Curl() != 0) state.SkipWithError("curl failed");
    tool.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["propfind_ms"] = median(library) * 1000.0;
  state.counters["curl_ms"] = median(tool) * 1000.0;
  state.counters["propfind_per_curl"] = median(library) / median(tool);
}
BENCHMARK(BM_PropFindNextToCurl)->Iterations(15)->UseRealTime()->Unit(benchmark::kMillisecond);

// The listing into items (reply and parse), for scale.
void BM_PropFindListing(benchmark::State& state) {
  TServer& server = Server();
  auto dav = Client();
  for (auto _ : state) dav->Refresh();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(server.ReplySize));
}
BENCHMARK(BM_PropFindListing)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
