#include "support/DavPeerSuite.h"

#include <future>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/net/Http.h"

namespace nephora::test {

namespace {

using TPeerStart = std::future<std::unique_ptr<TDavPeer>>;

// The running peers, stopped by their destructors at the program's end (and by themselves,
// should it die).
std::map<std::string, std::unique_ptr<TDavPeer>>& RunningPeers() {
  static std::map<std::string, std::unique_ptr<TDavPeer>> peers;
  return peers;
}

// Starts that run on threads of their own; a future's destructor waits for its thread, so
// the program never ends under a start in progress.
std::map<std::string, TPeerStart>& EarlyStarts() {
  static std::map<std::string, TPeerStart> starts;
  return starts;
}

// A peer started off the test thread leaves the HTTP client's CA setting alone: a test may
// rely on it meanwhile. SharedDavPeer sets it on the test thread.
std::unique_ptr<TDavPeer> StartQuietly(const std::string& Name) {
  if (Name == "Radicale") return std::make_unique<TRadicalePeer>(false);
  for (const auto& [name, start] : DavPeerStarters())
    if (name == Name) return start();
  throw std::runtime_error("no DAV peer named " + Name);
}

// Has the server read, store and report a calendar and an address book once: a Python
// server loads much of its code on the first request of each kind, and the early start
// takes that time off the tests. What it makes goes again; a failure fails the start.
void WarmUp(TDavPeer& Peer) {
  const auto check = [&Peer](int Status, const char* What) {
    if (Status / 100 != 2)
      throw std::runtime_error(Peer.Name() + " warm-up: " + What + " answered " +
                               std::to_string(Status) + "\n" + Peer.ServerLog());
  };
  const std::string calendar = Peer.CalendarHome() + "warm-up-events/";
  const std::string book = Peer.AddressBookHome() + "warm-up-cards/";
  const std::string props = "<D:prop><D:getetag/></D:prop>";
  check(Peer.MakeCalendar(calendar, "Warm-up"), "MKCALENDAR");
  check(Peer.Put(calendar + "w.ics",
                 "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                 "UID:warm-up\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260301T090000Z\r\n"
                 "DTEND:20260301T100000Z\r\nSUMMARY:Warm-up\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                 "text/calendar; charset=utf-8"),
        "PUT of an event");
  check(Peer.Send("REPORT", calendar,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:calendar-query xmlns:D=\"DAV:\" "
                  "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop><D:getetag/>"
                  "<C:calendar-data/></D:prop><C:filter><C:comp-filter name=\"VCALENDAR\">"
                  "<C:comp-filter name=\"VEVENT\"/></C:comp-filter></C:filter></C:calendar-query>",
                  "application/xml; charset=utf-8", {"Depth: 1"})
            .Status,
        "calendar-query");
  check(Peer.MakeAddressBook(book, "Warm-up"), "MKCOL");
  check(Peer.Put(book + "w.vcf",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:warm-up\r\nFN:Warm Up\r\nN:Up;Warm;;;\r\n"
                 "END:VCARD\r\n",
                 "text/vcard; charset=utf-8"),
        "PUT of a card");
  check(Peer.Send("REPORT", book,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">"
                  "<D:sync-token/><D:sync-level>1</D:sync-level>" +
                      props + "</D:sync-collection>",
                  "application/xml; charset=utf-8")
            .Status,
        "sync-collection");
  check(Peer.Delete(book), "DELETE");
  check(Peer.Delete(calendar), "DELETE");
}

std::unique_ptr<TDavPeer> StartEarly(const std::string& Name) {
  std::unique_ptr<TDavPeer> peer = StartQuietly(Name);
  WarmUp(*peer);
  return peer;
}

// Starts early the peers that the tests selected to run name (see the file comment of
// DavPeerSuite.h).
class TEarlyPeers : public ::testing::Environment {
 public:
  void SetUp() override {
    bool wanted[2] = {false, false};
    const char* names[2] = {"Radicale", "Xandikos"};
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
      const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        const ::testing::TestInfo& info = *suite.GetTestInfo(t);
        if (!info.should_run()) continue;
        const std::string text = std::string(suite.name()) + "." + info.name() + " " +
                                 (info.value_param() ? info.value_param() : "");
        bool named = false;
        for (int p = 0; p < 2; ++p)
          if (text.find(names[p]) != std::string::npos) wanted[p] = named = true;
        if (!named && std::string(suite.name()).find("Peer") != std::string::npos)
          wanted[0] = wanted[1] = true;
      }
    }
    for (int p = 0; p < 2; ++p)
      if (wanted[p] && !EarlyStarts().count(names[p]) && !RunningPeers()[names[p]])
        EarlyStarts()[names[p]] = std::async(std::launch::async, StartEarly, names[p]);
  }
};

// Registered when a program links this file, that is when its tests use the shared peers.
[[maybe_unused]] ::testing::Environment* const kEarlyPeers =
    ::testing::AddGlobalTestEnvironment(new TEarlyPeers);

}  // namespace

TDavPeer& SharedDavPeer(const std::string& Name) {
  std::unique_ptr<TDavPeer>& peer = RunningPeers()[Name];
  if (!peer) {
    const auto early = EarlyStarts().find(Name);
    if (early != EarlyStarts().end()) {
      TPeerStart start = std::move(early->second);
      EarlyStarts().erase(early);
      peer = start.get();  // raises what the start raised; the next call starts anew
    } else {
      peer = StartQuietly(Name);
    }
    if (!peer->CAFile().empty()) SetHttpCAFile(peer->CAFile());
  }
  return *peer;
}

TOwnCollections::~TOwnCollections() {
  FPeer.Hold(false);
  for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
    int status = 0;
    try {
      status = FPeer.Delete(*it);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "DELETE " << *it << ": " << e.what();
      continue;
    }
    // Left behind, it would show in the next test's account.
    EXPECT_TRUE(status / 100 == 2 || status == 404) << "DELETE " << *it << ": " << status;
  }
}

int TOwnCollections::MakeCalendar(const std::string& Path, const std::string& DisplayName,
                                  const std::vector<std::string>& Components) {
  const int status = FPeer.MakeCalendar(Path, DisplayName, Components);
  if (status / 100 == 2) FMade.push_back(Path);
  return status;
}

int TOwnCollections::MakeAddressBook(const std::string& Path, const std::string& DisplayName) {
  const int status = FPeer.MakeAddressBook(Path, DisplayName);
  if (status / 100 == 2) FMade.push_back(Path);
  return status;
}

std::string CurrentTestTag() {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return name.substr(0, name.find('/'));
}

void DavPeerSuite::SetUp() {
  Peer = &SharedDavPeer(GetParam());
  Tag = CurrentTestTag();
  FOwn = std::make_unique<TOwnCollections>(*Peer);
}

}  // namespace nephora::test
