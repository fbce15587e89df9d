// The CalDAV refresh against a local Radicale holding 5,000 events, next to vdirsyncer
// syncing the same calendar into a local folder: a first full refresh (vdirsyncer: first
// sync), then a sync after 50 events changed on the server. Wall times and request counts
// (listings and multiget batches) are reported as counters.
//
// Run: caldav_bench --benchmark_counters_tabular=true
// Needs the Debian packages radicale and vdirsyncer (/usr/bin/python3).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Classes.h"
#include "platform/Streams.h"
#include "support/DavPeers.h"
#include "webdav/CloudCalDav.h"
#include "webdav/CloudCalDavCalendars.h"
#include "webdav/CloudCalDavItems.h"

namespace nephora {
namespace {

constexpr int kEvents = 5000;
constexpr int kChanged = 50;

// Writes events 0 .. Count-1 as event-<n>.ics into the calendar's storage folder, those below
// ChangedUpTo with another summary.
void WriteEvents(const std::string& Folder, int Count, int ChangedUpTo) {
  for (int i = 0; i < Count; ++i) {
    const std::string day = std::to_string(10 + i % 18);
    std::ofstream(Folder + "event-" + std::to_string(i) + ".ics", std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:event-"
        << i << "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:202603" << day
        << "T090000Z\r\nDTEND:202603" << day << "T100000Z\r\nSUMMARY:Event " << i
        << (i < ChangedUpTo ? " changed" : "") << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  }
}

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Run(const std::string& Command) {
  if (std::system(Command.c_str()) != 0) throw std::runtime_error("failed: " + Command);
}

void BM_CalDav5000Events(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<test::TDavPeer> peer = test::StartRadicale();
    const std::string path = peer->CalendarHome() + "bench/";
    if (peer->MakeCalendar(path, "Bench") != 201) throw std::runtime_error("MKCALENDAR");
    // Seeded as files in Radicale's storage: a PUT of 5,000 events takes longer than the
    // harness lets a request run.
    const std::string storage = peer->Folder() + "/collections/collection-root" + path;
    WriteEvents(storage, kEvents, 0);

    // The library: discovery and first full refresh (Open), then a sync that takes the token,
    // then the timed sync after 50 changes.
    auto dav = MakeComponent<webdav::TWexCalDav>();
    dav->SetUrl(peer->BaseURL() + "/");
    dav->SetUsername(peer->User());
    dav->SetPassword(peer->Password());
    dav->SetForceSynchronize(false);
    int listings = 0, multigets = 0, others = 0;
    dav->BeforeExecuteCommand = [&](webdav::TWebDavMethod Method, const std::string&, TStream* Body,
                                    TStream*, bool&) {
      auto* text = dynamic_cast<TStringStream*>(Body);
      if (text && text->DataString().find("calendar-multiget") != std::string::npos)
        ++multigets;
      else if (Method == webdav::wdoReport || Method == webdav::wdoPropFind)
        ++listings;
      else
        ++others;
    };
    auto start = std::chrono::steady_clock::now();
    dav->Open();
    const double libFirst = Seconds(start);
    webdav::TCalDavCalendar* calendar = nullptr;
    for (int i = 0; i < dav->Calendars()->Count(); ++i)
      if (dav->Calendars()->Items(i)->Referer == path) calendar = dav->Calendars()->Items(i);
    if (!calendar) throw std::runtime_error("calendar not found");
    const int firstRequests = listings + multigets + others;
    const int firstMultigets = multigets;
    const int firstItems = calendar->Items()->Count();
    dav->Sync();  // takes a token (vdirsyncer's first sync keeps its status likewise)
    // What the storage exchange does: what was taken over is no longer pending.
    for (int i = 0; i < calendar->Items()->Count(); ++i)
      calendar->Items()->Items(i)->SetItemState(webdav::wdisDoneInServer);

    // vdirsyncer: first sync of the same calendar into a local folder.
    const std::string folder = peer->Folder() + "/vdirsyncer";
    std::filesystem::create_directories(folder + "/local");
    {
      std::ofstream conf(folder + "/config");
      conf << "[general]\nstatus_path = \"" << folder << "/status/\"\n\n"
           << "[pair bench]\na = \"local\"\nb = \"server\"\ncollections = null\n"
           << "conflict_resolution = \"b wins\"\n\n"
           << "[storage local]\ntype = \"filesystem\"\npath = \"" << folder
           << "/local/\"\nfileext = \".ics\"\n\n"
           << "[storage server]\ntype = \"caldav\"\nurl = \"" << peer->BaseURL() << path
           << "\"\nusername = \"" << peer->User() << "\"\npassword = \"" << peer->Password()
           << "\"\nverify = \"" << peer->CAFile() << "\"\n";
    }
    const std::string vds =
        "env HOME=" + folder + " /usr/bin/python3 /usr/bin/vdirsyncer -c " + folder + "/config ";
    Run(vds + "discover < /dev/null > " + folder + "/discover.log 2>&1");
    start = std::chrono::steady_clock::now();
    Run(vds + "sync > " + folder + "/sync1.log 2>&1");
    const double vdsFirst = Seconds(start);

    // 50 events change on the server.
    WriteEvents(storage, kChanged, kChanged);

    listings = multigets = others = 0;
    start = std::chrono::steady_clock::now();
    dav->Sync();
    const double libSync = Seconds(start);
    int fetched = 0;
    for (int i = 0; i < calendar->Items()->Count(); ++i)
      if (calendar->Items()->Items(i)->ItemState() == webdav::wdisUpdatedInServer) ++fetched;
    const int syncListings = listings;
    const int syncMultigets = multigets;

    start = std::chrono::steady_clock::now();
    Run(vds + "sync > " + folder + "/sync2.log 2>&1");
    const double vdsSync = Seconds(start);

    state.SetIterationTime(libFirst + libSync);
    state.counters["lib_first_s"] = libFirst;
    state.counters["lib_first_items"] = firstItems;
    state.counters["lib_first_requests"] = firstRequests;
    state.counters["lib_first_multigets"] = firstMultigets;
    state.counters["vds_first_s"] = vdsFirst;
    state.counters["lib_sync_s"] = libSync;
    state.counters["lib_sync_fetched"] = fetched;
    state.counters["lib_sync_listings"] = syncListings;
    state.counters["lib_sync_multigets"] = syncMultigets;
    state.counters["vds_sync_s"] = vdsSync;
  }
}
BENCHMARK(BM_CalDav5000Events)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
