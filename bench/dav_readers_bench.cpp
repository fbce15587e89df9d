// The reply readers of the CalDAV and CardDAV clients on their own (no network): the
// sync-collection listing of a folder whose members are all known, and the multiget that
// fills them, with the responses in the order of the folder's items, reversed (as servers
// such as Radicale answer a multiget) and scattered (no order the readers can guess, so that
// every member is found through the index of hrefs), at 2,000, 20,000 and 200,000 members. Each family
// reports its fitted complexity: the time must grow with the number of members, not with
// its square. Every run starts with the caches cold, as a reply read once does.
//
// The first read of a reply makes the members' data (a multiget's calendars and cards) for
// the first time: the process takes fresh pages of memory for it, and on a virtual machine a
// first touch of a page costs far more than the reading. That read is timed on its own, in a
// fresh process of this program for each size ("first_read_ms"), so that memory an earlier
// benchmark freed does not serve the smaller sizes only; the timed runs read the reply again
// into the filled folder, as a repeated sync does. Mixing the two in one mean would measure
// how many runs the benchmark makes at each size (one at 200,000, several at 20,000) rather
// than the growth. At the end each family's growth from 20,000 to 200,000 is printed for both
// figures, with the goal (at most x12 per tenfold). On a shared virtual machine the cost of a
// first touch of a page swings from one minute to the next, so one sample per size measures
// that swing more than the readers: the first read is the median of three fresh processes,
// taken once per size (not again for each run the library makes to size the timed runs),
// and with repetitions the repeated figure is the least of theirs.
//
// Run: dav_readers_bench [--benchmark_filter=CalDav] [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "bench_texts.h"
#include "platform/objects/Classes.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"
#include "webdav/carddav/CloudCardDav.h"

namespace nephora {
namespace {

using namespace nephora::webdav;

// The readers are protected members of the clients; a listing reads as incremental while
// the synching flag is set.
class TCalDavProbe : public TWexCalDav {
 public:
  using TCustomWebDav::FSynching;
  using TWexCalDav::TWexCalDav;
};
class TCardDavProbe : public TWexCardDav {
 public:
  using TCustomWebDav::FSynching;
  using TWexCardDav::TWexCardDav;
};

enum TReply { rpListing, rpMultiget };
enum TOrder { orInOrder, orReversed, orScattered };

// The member named at position K of a reply of Count members in that order. Scattered steps
// by a prime that divides none of the sizes, so every member comes once.
std::int64_t MemberAt(std::int64_t K, std::int64_t Count, TOrder Order) {
  switch (Order) {
    case orReversed:
      return Count - 1 - K;
    case orScattered:
      return (K * 7919) % Count;
    default:
      return K;
  }
}

std::string Href(const std::string& Folder, std::int64_t I, bool Card) {
  return Folder + "m" + std::to_string(I) + (Card ? ".vcf" : ".ics");
}

// A multistatus reply naming members 0 .. Count-1 in that order: a listing gives each
// one's entity tag, a multiget also its data.
std::string Reply(const std::string& Folder, std::int64_t Count, TOrder Order, TReply Kind,
                  bool Card) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\" "
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\">";
  xml.reserve(static_cast<std::size_t>(Count) * (Kind == rpListing ? 200 : 420));
  for (std::int64_t k = 0; k < Count; ++k) {
    const std::int64_t i = MemberAt(k, Count, Order);
    const std::string n = std::to_string(i);
    xml += "<D:response><D:href>" + Href(Folder, i, Card) +
           "</D:href><D:propstat><D:prop><D:getetag>\"e" + n + "\"</D:getetag>";
    if (Kind == rpMultiget && Card)
      xml += "<CR:address-data>BEGIN:VCARD\r\nVERSION:3.0\r\nUID:m" + n + "\r\nFN:Member " + n +
             "\r\nN:Member;" + n + ";;;\r\nEND:VCARD\r\n</CR:address-data>";
    else if (Kind == rpMultiget)
      xml += "<C:calendar-data>BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:m" + n +
             "\r\nSUMMARY:Member " + n +
             "\r\nDTSTART:20260301T090000Z\r\nDTEND:20260301T100000Z\r\nEND:VEVENT\r\n"
             "END:VCALENDAR\r\n</C:calendar-data>";
    xml += "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
  }
  if (Kind == rpListing) xml += "<D:sync-token>t1</D:sync-token>";
  return xml + "</D:multistatus>";
}

// The replies are made once per shape and kept: the largest take a while to build.
const std::string& CachedReply(const std::string& Folder, std::int64_t Count, TOrder Order,
                               TReply Kind, bool Card) {
  static std::map<std::tuple<std::int64_t, int, int, bool>, std::string> replies;
  std::string& reply = replies[{Count, Order, Kind, Card}];
  if (reply.empty()) reply = Reply(Folder, Count, Order, Kind, Card);
  return reply;
}

// Walks a buffer larger than the caches, so that every run starts as a reply read once does:
// with the folder's items out of the caches, whatever their number.
void EvictCaches() {
  static std::vector<char> junk(std::size_t{256} << 20);
  static char seed = 0;
  ++seed;
  for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<char>(junk[i] + seed);
  benchmark::DoNotOptimize(junk.data());
}

// A folder holding Count known members, each marked as a listing leaves it for the multiget.
void Fill(TWebDavItemCollection* Items, const std::string& Folder, std::int64_t Count, bool Card) {
  for (std::int64_t i = 0; i < Count; ++i) {
    TWebDavItem* item = Items->Add();
    item->SetReferer(Href(Folder, i, Card));
    item->SetETag("\"e" + std::to_string(i) + "\"");
    item->SetItemState(wdisUpdatedInServer);
  }
}

// A folder of the client, and the client's reader of each kind of reply for it.
TWebDavItemCollection* AddFolder(TCalDavProbe& Dav, const std::string& Path) {
  TCalDavCalendar* calendar = Dav.Calendars()->Add();
  calendar->Referer = Path;
  return calendar->Items();
}
TWebDavItemCollection* AddFolder(TCardDavProbe& Dav, const std::string& Path) {
  TCardDavCard* card = Dav.Cards()->Add();
  card->Referer = Path;
  card->SetAddressBook(true);
  return card->Items();
}
void Read(TCalDavProbe& Dav, TReply Kind, const std::string& Reply, TWebDavItemCollection* Items) {
  if (Kind == rpListing)
    Dav.DispatchPropfind(Reply, Items);
  else
    Dav.DispatchReport(Reply, Items);
}
void Read(TCardDavProbe& Dav, TReply Kind, const std::string& Reply, TWebDavItemCollection* Items) {
  if (Kind == rpListing)
    Dav.DispatchReport(Reply, Items);
  else
    Dav.DispatchReportData(Reply, Items);
}

// CPU seconds of the first read and the mean of the timed reads, by family and size: the
// mean of the run with the most iterations (the library's sizing runs make few), the least
// of the repetitions.
struct TFigures {
  double First = 0, Mean = 0;
  std::int64_t Iterations = 0;
};
std::map<std::string, std::map<std::int64_t, TFigures>>& Figures() {
  static std::map<std::string, std::map<std::int64_t, TFigures>> figures;
  return figures;
}

std::string gSelf;  // this program's path

template <class Probe>
std::string FolderOf() {
  return std::is_same_v<Probe, TCardDavProbe> ? "/addressbooks/alice/friends/"
                                              : "/calendars/alice/work/";
}

// The child's part: the first read of the reply into a folder just filled, its seconds
// printed; 1 when members were added or lost.
template <class Probe>
int FirstRead(TReply Kind, TOrder Order, std::int64_t Count) {
  constexpr bool card = std::is_same_v<Probe, TCardDavProbe>;
  const std::string folder = FolderOf<Probe>();
  auto dav = MakeComponent<Probe>();
  TWebDavItemCollection* items = AddFolder(*dav, folder);
  Fill(items, folder, Count, card);
  dav->FSynching = true;
  const std::string reply = Reply(folder, Count, Order, Kind, card);
  const double start = bench::ThreadCpuSeconds();
  Read(*dav, Kind, reply, items);
  std::printf("%.9f\n", bench::ThreadCpuSeconds() - start);
  return items->Count() == Count ? 0 : 1;
}

// The seconds of a first read in a fresh process; negative when it failed.
double OneFirstReadInChild(bool Card, TReply Kind, TOrder Order, std::int64_t Count) {
  const std::string command = gSelf + " --first-read " + (Card ? "1 " : "0 ") +
                              std::to_string(static_cast<int>(Kind)) + " " +
                              std::to_string(static_cast<int>(Order)) + " " +
                              std::to_string(Count);
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 64> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), p)) out += buffer.data();
    if (::pclose(p) != 0) out.clear();
  }
  return out.empty() ? -1 : std::strtod(out.c_str(), nullptr);
}

// The median of three first reads, each in a fresh process, measured once per family and size;
// negative when one failed.
double FirstReadInChild(const std::string& Family, bool Card, TReply Kind, TOrder Order,
                        std::int64_t Count) {
  static std::map<std::pair<std::string, std::int64_t>, double> measured;
  const auto known = measured.find({Family, Count});
  if (known != measured.end()) return known->second;
  std::array<double, 3> runs{};
  for (double& run : runs) run = OneFirstReadInChild(Card, Kind, Order, Count);
  std::sort(runs.begin(), runs.end());
  const double median = runs.front() < 0 ? -1 : runs[1];
  measured[{Family, Count}] = median;
  return median;
}

template <class Probe>
void Reader(benchmark::State& state, const char* Family, TReply Kind, TOrder Order) {
  constexpr bool card = std::is_same_v<Probe, TCardDavProbe>;
  const std::string folder = FolderOf<Probe>();
  const std::int64_t count = state.range(0);
  auto dav = MakeComponent<Probe>();
  TWebDavItemCollection* items = AddFolder(*dav, folder);
  Fill(items, folder, count, card);
  dav->FSynching = true;
  const std::string& reply = CachedReply(folder, count, Order, Kind, card);
  const double first = FirstReadInChild(Family, card, Kind, Order, count);
  if (first < 0) return state.SkipWithError("the first read failed");
  // The folder's members get their data once before the timed reads.
  Read(*dav, Kind, reply, items);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EvictCaches();
    state.ResumeTiming();
    const double begin = bench::ThreadCpuSeconds();
    Read(*dav, Kind, reply, items);
    total += bench::ThreadCpuSeconds() - begin;
  }
  if (items->Count() != count) state.SkipWithError("members added or lost");
  state.counters["first_read_ms"] = first * 1e3;
  if (state.iterations() > 0) {
    const double mean = total / static_cast<double>(state.iterations());
    const std::int64_t n = state.iterations();
    const auto [at, added] = Figures()[Family].try_emplace(count, TFigures{first, mean, n});
    if (!added &&
        (n > at->second.Iterations || (n == at->second.Iterations && mean < at->second.Mean)))
      at->second = {first, mean, n};
  }
  state.SetComplexityN(count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

#define DAV_READER(Name, Reader, Kind, Order) \
  void Name(benchmark::State& state) {        \
    Reader(state, #Name, Kind, Order);        \
  }                                              \
  BENCHMARK(Name)                                \
      ->Arg(2000)                                \
      ->Arg(20000)                               \
      ->Arg(200000)                              \
      ->MinTime(2)                               \
      ->Complexity(benchmark::oN)                \
      ->Unit(benchmark::kMillisecond)

DAV_READER(BM_CalDavSyncListingInOrder, Reader<TCalDavProbe>, rpListing, orInOrder);
DAV_READER(BM_CalDavSyncListingReversed, Reader<TCalDavProbe>, rpListing, orReversed);
DAV_READER(BM_CalDavSyncListingScattered, Reader<TCalDavProbe>, rpListing, orScattered);
DAV_READER(BM_CalDavMultigetInOrder, Reader<TCalDavProbe>, rpMultiget, orInOrder);
DAV_READER(BM_CalDavMultigetReversed, Reader<TCalDavProbe>, rpMultiget, orReversed);
DAV_READER(BM_CalDavMultigetScattered, Reader<TCalDavProbe>, rpMultiget, orScattered);
DAV_READER(BM_CardDavSyncListingInOrder, Reader<TCardDavProbe>, rpListing, orInOrder);
DAV_READER(BM_CardDavSyncListingReversed, Reader<TCardDavProbe>, rpListing, orReversed);
DAV_READER(BM_CardDavSyncListingScattered, Reader<TCardDavProbe>, rpListing, orScattered);
DAV_READER(BM_CardDavMultigetInOrder, Reader<TCardDavProbe>, rpMultiget, orInOrder);
DAV_READER(BM_CardDavMultigetReversed, Reader<TCardDavProbe>, rpMultiget, orReversed);
DAV_READER(BM_CardDavMultigetScattered, Reader<TCardDavProbe>, rpMultiget, orScattered);

// Each family's growth per tenfold, for the first read and the repeated ones.
void PrintGrowth() {
  constexpr double kGoal = 12;
  std::printf("\n%-32s %14s %14s  (goal: at most x%.0f per tenfold)\n", "growth 20,000 -> 200,000",
              "first read", "repeated", kGoal);
  for (const auto& [family, sizes] : Figures()) {
    const auto small = sizes.find(20000), large = sizes.find(200000);
    if (small == sizes.end() || large == sizes.end()) continue;
    const double first = large->second.First / small->second.First;
    const double mean = large->second.Mean / small->second.Mean;
    std::printf("%-32s %13.1fx %13.1fx  %s\n", family.c_str(), first, mean,
                first <= kGoal && mean <= kGoal ? "ok" : "ABOVE GOAL");
  }
}

}  // namespace
}  // namespace nephora

int main(int argc, char** argv) {
  using namespace nephora;
  if (argc == 6 && std::strcmp(argv[1], "--first-read") == 0) {
    const auto kind = static_cast<TReply>(std::strtol(argv[3], nullptr, 10));
    const auto order = static_cast<TOrder>(std::strtol(argv[4], nullptr, 10));
    const std::int64_t count = std::strtoll(argv[5], nullptr, 10);
    return std::strcmp(argv[2], "1") == 0 ? FirstRead<TCardDavProbe>(kind, order, count)
                                          : FirstRead<TCalDavProbe>(kind, order, count);
  }
  std::array<char, 4096> self{};
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  gSelf = n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : argv[0];
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintGrowth();
  return 0;
}
