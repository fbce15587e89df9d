// The CalDAV client against a local Radicale, next to vdirsyncer syncing the same calendar
// into a local folder, at 500 and 2,000 events (each calendar filled with one PUT of a whole
// VCALENDAR, on a Radicale of its own). Per repetition and size, interleaved:
// - the library's full load (Open with ForceSynchronize off: discovery and a full refresh),
//   its first Sync after the load, and its Sync after 10 events changed on the server, each
//   with its wall time and the reply bytes it received;
// - vdirsyncer's first sync and its sync after the same 10 changes (skipped, with a message,
//   when vdirsyncer is not installed).
// Besides: one download of every event (a calendar-multiget of every href, the reference
// for the bytes), the bytes of load and first Sync against it, and how many times faster the
// load is than vdirsyncer's first sync; medians, the requests of each size's first load (what
// each asked for, its time and bytes) and the program's peak memory at the end.
//
// Run: caldav_bench [REPETITIONS]  (3 by default)
// Needs the Debian packages radicale and, for the comparison, vdirsyncer (/usr/bin/python3).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Streams.h"
#include "support/DavPeers.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"

namespace nephora {
namespace {

constexpr int kChanged = 10;
constexpr const char* kVdirsyncer = "/usr/bin/vdirsyncer";

std::string EventText(int I, const std::string& Summary) {
  const std::string day = std::to_string(10 + I % 18);
  return "BEGIN:VEVENT\r\nUID:event-" + std::to_string(I) +
         "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:202603" + day + "T090000Z\r\nDTEND:202603" +
         day + "T100000Z\r\nSUMMARY:" + Summary +
         "\r\nLOCATION:Room 4\r\nDESCRIPTION:Weekly planning of the team\r\nEND:VEVENT\r\n";
}

std::string Calendar(const std::string& Events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + Events +
         "END:VCALENDAR\r\n";
}

double Since(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Run(const std::string& Command) {
  if (std::system(Command.c_str()) != 0) throw std::runtime_error("failed: " + Command);
}

double KB(std::size_t Bytes) {
  return static_cast<double>(Bytes) / 1024.0;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// One calendar of Size events on a Radicale of its own (the client refreshes every calendar
// of the account).
struct TCalendarPeer {
  int Size = 0;
  std::unique_ptr<test::TDavPeer> Peer;
  std::string Path;
  std::size_t Download = 0;  // bytes of one calendar-multiget of every event

  explicit TCalendarPeer(int ASize) : Size(ASize), Peer(test::StartRadicale()) {
    Peer->RequestLimitMs = 30 * 60 * 1000;
    Path = Peer->CalendarHome() + "bench/";
    if (Peer->MakeCalendar(Path, "Bench") != 201) throw std::runtime_error("MKCALENDAR");
    std::string events;
    for (int i = 0; i < Size; ++i) events += EventText(i, "Event " + std::to_string(i));
    const auto start = std::chrono::steady_clock::now();
    const int status = Peer->Put(Path, Calendar(events), "text/calendar; charset=utf-8");
    if (status / 100 != 2) throw std::runtime_error("PUT of the calendar: " + std::to_string(status));
    std::printf("# %d events put in %.1f s\n", Size, Since(start));
    std::string multiget =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:calendar-multiget "
        "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop xmlns:D=\"DAV:\"><D:getetag />"
        "<C:calendar-data /></D:prop>";
    for (int i = 0; i < Size; ++i)
      multiget += "<D:href xmlns:D=\"DAV:\">" + Path + "event-" + std::to_string(i) + ".ics</D:href>";
    multiget += "</C:calendar-multiget>";
    const test::TDavPeerReply reply =
        Peer->Send("REPORT", Path, multiget, "text/xml; charset=utf-8", {"Depth: 1"});
    if (reply.Status != 207) throw std::runtime_error("multiget of every event");
    Download = reply.Body.size();
    // Radicale builds its caches of a collection (entity tags, sync history) on first use,
    // which takes seconds after a bulk PUT: done once here, outside every measurement.
    Peer->Send("PROPFIND", Path,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
               "<D:sync-token /></D:prop></D:propfind>",
               "text/xml; charset=utf-8", {"Depth: 0"});
    Peer->Send("REPORT", Path,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">"
               "<D:sync-token /><D:sync-level>1</D:sync-level><D:prop><D:getetag /></D:prop>"
               "</D:sync-collection>",
               "text/xml; charset=utf-8", {"Depth: 1"});
  }
};

// The library's three steps against one calendar.
struct TLibraryRun {
  double LoadSeconds = 0, FirstSyncSeconds = 0, ChangedSyncSeconds = 0;
  std::size_t LoadBytes = 0, FirstSyncBytes = 0, ChangedSyncBytes = 0;
  int Fetched = 0;  // events a multiget asked for after the changes

  std::unique_ptr<webdav::TWexCalDav> Dav = MakeComponent<webdav::TWexCalDav>();
  std::size_t Received = 0;
  int Asked = 0;
  // The requests of the last step: what each was (verb and body's element), its time, its
  // reply bytes.
  struct TRequest {
    std::string What;
    double Seconds = 0;
    std::size_t Bytes = 0;
  };
  std::vector<TRequest> Requests;
  std::chrono::steady_clock::time_point Sent;

  explicit TLibraryRun(TCalendarPeer& C) {
    Dav->SetUrl(C.Peer->BaseURL() + "/");
    Dav->SetUsername(C.Peer->User());
    Dav->SetPassword(C.Peer->Password());
    Dav->SetForceSynchronize(false);  // Open loads in full; Sync synchronises
    Dav->BeforeExecuteCommand = [this](webdav::TWebDavMethod, const std::string&, TStream* Body,
                                       TStream*, bool&) {
      Sent = std::chrono::steady_clock::now();
      auto* text = dynamic_cast<TStringStream*>(Body);
      const std::string body = text ? text->DataString() : std::string();
      Requests.push_back({RequestName(body), 0, 0});
      if (body.find("calendar-multiget") == std::string::npos) return;
      for (std::size_t at = body.find("<D:href"); at != std::string::npos;
           at = body.find("<D:href", at + 1))
        ++Asked;
    };
    Dav->AfterExecuteCommand = [this](webdav::TWebDavMethod, const std::string&, TStream*,
                                      TStream* Reply, bool&) {
      const std::size_t bytes = Reply ? static_cast<std::size_t>(Reply->Size()) : 0;
      Received += bytes;
      if (!Requests.empty()) {
        Requests.back().Seconds = Since(Sent);
        Requests.back().Bytes = bytes;
      }
    };
    Dav->OnRefreshError = [](TObject*, webdav::TCalDavCalendar* Calendar, const std::string& Text) {
      std::printf("# the refresh of %s failed: %s\n", Calendar->Referer.c_str(), Text.c_str());
    };
  }

  // The root element of a request body ("calendar-query", "propfind", ...); "-" for none.
  static std::string RequestName(const std::string& Body) {
    std::size_t at = 0;
    while ((at = Body.find('<', at)) != std::string::npos && Body.compare(at, 2, "<?") == 0) ++at;
    if (at == std::string::npos) return "-";
    const std::size_t end = Body.find_first_of(" />\r\n", at);
    std::string name = Body.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }

  // One line of the last step's requests: "propfind 0.004 s 1.2 KB, ...".
  std::string Breakdown() const {
    std::string line;
    char piece[160];
    for (const TRequest& r : Requests) {
      std::snprintf(piece, sizeof piece, "%s%s %.3f s %.1f KB", line.empty() ? "" : ", ",
                    r.What.c_str(), r.Seconds, KB(r.Bytes));
      line += piece;
    }
    return line;
  }

  template <class Step>
  void Measure(Step step, double& Seconds, std::size_t& Bytes) {
    Received = 0;
    Requests.clear();
    const auto start = std::chrono::steady_clock::now();
    step();
    Seconds = Since(start);
    Bytes = Received;
  }
};

// vdirsyncer pairing the calendar with a fresh local folder.
struct TVdirsyncer {
  std::string Folder;
  std::string Command;

  TVdirsyncer(TCalendarPeer& C, const std::string& Name) {
    Folder = C.Peer->Folder() + "/vdirsyncer-" + Name;
    std::filesystem::create_directories(Folder + "/local");
    std::ofstream conf(Folder + "/config");
    conf << "[general]\nstatus_path = \"" << Folder << "/status/\"\n\n"
         << "[pair bench]\na = \"local\"\nb = \"server\"\ncollections = null\n"
         << "conflict_resolution = \"b wins\"\n\n"
         << "[storage local]\ntype = \"filesystem\"\npath = \"" << Folder
         << "/local/\"\nfileext = \".ics\"\n\n"
         << "[storage server]\ntype = \"caldav\"\nurl = \"" << C.Peer->BaseURL() << C.Path
         << "\"\nusername = \"" << C.Peer->User() << "\"\npassword = \"" << C.Peer->Password()
         << "\"\nverify = \"" << C.Peer->CAFile() << "\"\n";
    conf.close();
    Command = "env HOME=" + Folder + " /usr/bin/python3 " + kVdirsyncer + " -c " + Folder +
              "/config ";
    Run(Command + "discover < /dev/null > " + Folder + "/discover.log 2>&1");
  }
  double Sync(const std::string& Log) {
    const auto start = std::chrono::steady_clock::now();
    Run(Command + "sync > " + Folder + "/" + Log + " 2>&1");
    return Since(start);
  }
};

int Main(int Repetitions) {
  const bool vdirsyncer = std::filesystem::exists(kVdirsyncer);
  if (!vdirsyncer)
    std::printf("# vdirsyncer is not installed (%s): its columns are skipped\n", kVdirsyncer);
  std::vector<std::unique_ptr<TCalendarPeer>> calendars;
  for (int size : {500, 2000}) calendars.push_back(std::make_unique<TCalendarPeer>(size));
  for (const auto& c : calendars)
    std::printf("# %d events: one download of every event is %.1f KB\n", c->Size, KB(c->Download));

  std::printf(
      "\n%-3s %6s | %8s %9s | %8s %9s | %8s %9s %5s | %7s | %8s %8s | %7s\n", "rep", "events",
      "load_s", "load_KB", "sync1_s", "sync1_KB", "sync10_s", "sync10_KB", "asked", "ld+s1/dl",
      "vds1_s", "vds2_s", "vds1/ld");
  std::map<int, std::string> breakdowns;  // the first load's requests, per size
  std::map<int, std::vector<double>> loads, ratios, speedups, firstSyncs, changedSyncs, vds1, vds2;
  for (int rep = 1; rep <= Repetitions; ++rep) {
    for (const auto& c : calendars) {
      auto lib = std::make_unique<TLibraryRun>(*c);
      lib->Measure([&] { lib->Dav->Open(); }, lib->LoadSeconds, lib->LoadBytes);
      if (!lib->Dav->Active()) throw std::runtime_error("the client did not open");
      if (rep == 1) breakdowns[c->Size] = lib->Breakdown();
      lib->Measure([&] { lib->Dav->Sync(); }, lib->FirstSyncSeconds, lib->FirstSyncBytes);

      std::unique_ptr<TVdirsyncer> vds;
      double vdsFirst = -1, vdsSecond = -1;
      if (vdirsyncer) {
        vds = std::make_unique<TVdirsyncer>(*c, std::to_string(c->Size) + "-" + std::to_string(rep));
        vdsFirst = vds->Sync("sync1.log");
      }

      // 10 events change on the server, other ones in each repetition.
      for (int k = 0; k < kChanged; ++k) {
        const int i = ((rep - 1) * kChanged + k) % c->Size;
        const std::string text =
            Calendar(EventText(i, "Event " + std::to_string(i) + " changed in " + std::to_string(rep)));
        if (c->Peer->Put(c->Path + "event-" + std::to_string(i) + ".ics", text,
                         "text/calendar; charset=utf-8") / 100 != 2)
          throw std::runtime_error("PUT of a changed event");
      }
      lib->Asked = 0;
      lib->Measure([&] { lib->Dav->Sync(); }, lib->ChangedSyncSeconds, lib->ChangedSyncBytes);
      lib->Fetched = lib->Asked;
      if (vds) vdsSecond = vds->Sync("sync2.log");

      const double ratio = static_cast<double>(lib->LoadBytes + lib->FirstSyncBytes) /
                           static_cast<double>(c->Download);
      const double speedup = vdsFirst > 0 ? vdsFirst / lib->LoadSeconds : 0;
      std::printf("%-3d %6d | %8.3f %9.1f | %8.3f %9.1f | %8.3f %9.1f %5d | %7.2f | ", rep,
                  c->Size, lib->LoadSeconds, KB(lib->LoadBytes), lib->FirstSyncSeconds,
                  KB(lib->FirstSyncBytes), lib->ChangedSyncSeconds, KB(lib->ChangedSyncBytes),
                  lib->Fetched, ratio);
      if (vds)
        std::printf("%8.3f %8.3f | %7.1f\n", vdsFirst, vdsSecond, speedup);
      else
        std::printf("%8s %8s | %7s\n", "-", "-", "-");
      std::fflush(stdout);
      loads[c->Size].push_back(lib->LoadSeconds);
      firstSyncs[c->Size].push_back(lib->FirstSyncSeconds);
      changedSyncs[c->Size].push_back(lib->ChangedSyncSeconds);
      ratios[c->Size].push_back(ratio);
      if (vds) {
        speedups[c->Size].push_back(speedup);
        vds1[c->Size].push_back(vdsFirst);
        vds2[c->Size].push_back(vdsSecond);
      }
    }
  }
  std::printf("\nmedians:\n");
  for (const auto& c : calendars) {
    const int n = c->Size;
    std::printf(
        "%6d events: load %.3f s, first Sync %.3f s, Sync after %d changes %.3f s; bytes of "
        "load + first Sync %.2f x one download (goal at most 1.3)",
        n, Median(loads[n]), Median(firstSyncs[n]), kChanged, Median(changedSyncs[n]),
        Median(ratios[n]));
    if (vdirsyncer)
      std::printf("; vdirsyncer %.3f s / %.3f s, load %.1f x faster than its first sync",
                  Median(vds1[n]), Median(vds2[n]), Median(speedups[n]));
    std::printf("\n");
  }
  for (const auto& [size, line] : breakdowns)
    std::printf("first load of %d events, by request: %s\n", size, line.c_str());
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory of this program (one client at a time): %.1f MB\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

}  // namespace
}  // namespace nephora

int main(int argc, char** argv) {
  try {
    return nephora::Main(argc > 1 ? std::max(1, std::stoi(argv[1])) : 3);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "caldav_bench: %s\n", e.what());
    return 1;
  }
}
