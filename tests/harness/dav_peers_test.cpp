// The CalDAV/CardDAV peers: each starts, holds what its setup operations made, says truly where
// its principal and homes are, and is gone once destroyed.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/Http.h"
#include "support/DavPeers.h"

namespace nephora::test {
namespace {

const char* const kEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//nephora//peer test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:peer-event-1\r\nDTSTAMP:20260101T090000Z\r\n"
    "DTSTART:20260105T100000Z\r\nDTEND:20260105T110000Z\r\nSUMMARY:Peer check\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

const char* const kContact =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:peer-contact-1\r\nFN:Ada Peer\r\nN:Peer;Ada;;;\r\n"
    "EMAIL:ada@example.com\r\nEND:VCARD\r\n";

const char* const kPropfindProps =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\" "
    "xmlns:CR=\"urn:ietf:params:xml:ns:carddav\"><D:prop><D:resourcetype/><D:displayname/>"
    "<C:supported-calendar-component-set/><C:calendar-home-set/><CR:addressbook-home-set/>"
    "</D:prop></D:propfind>";

// Depth: 0 limits the reply to the resource itself, so the members of a collection add no
// properties of their own to the text the tests search.
TDavPeerReply Propfind(TDavPeer& Peer, const std::string& Path) {
  return Peer.Send("PROPFIND", Path, kPropfindProps, "application/xml; charset=utf-8",
                   {"Depth: 0"});
}

// The first href inside the property Name ("calendar-home-set") of a PROPFIND reply, whatever
// the namespace prefixes.
std::string HrefIn(const std::string& Reply, const std::string& Name) {
  // Searching for the bare name skips any namespace prefix, so "C:calendar-home-set" and
  // "calendar-home-set" both match; the opening tag comes before its href, so that href is the
  // first one found after it.
  const std::size_t prop = Reply.find(Name);
  if (prop == std::string::npos) return "<no " + Name + ">";
  // "href>" matches "<D:href>" and "<href>" alike, and 5 below is its length; for
  // "<D:href>/dav/u/</D:href>", stepping 5 past it lands on '/', and the next '<' ends the result
  // at "/dav/u/".
  const std::size_t href = Reply.find("href>", prop);
  const std::size_t end = Reply.find('<', href);
  // A missing href makes href npos, and a find that starts at npos gives npos too, so either gap
  // returns the marker instead of reaching substr.
  if (href == std::string::npos || end == std::string::npos) return "<no href>";
  return Reply.substr(href + 5, end - href - 5);
}

// Whether something accepts connections on 127.0.0.1:Port.
bool Listening(int Port) {
  // SOCK_CLOEXEC keeps this probe socket from being inherited by any program started with exec
  // while it is open.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(Port));
  // A connect that succeeds means something is listening; a refused one gives false. The socket is
  // closed in both cases.
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Parameterised by peer name, so each TEST_P runs once for every name in INSTANTIATE_TEST_SUITE_P
// below.
class DavPeerTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Looks the name up among the (name, factory) pairs of DavPeerStarters and calls the factory
  // that matches; an unknown name throws, so a misspelt parameter fails the test instead of
  // running nothing.
  static std::unique_ptr<TDavPeer> Start(const std::string& Name) {
    for (const auto& [name, start] : DavPeerStarters())
      if (name == Name) return start();
    throw std::runtime_error("no DAV peer " + Name);
  }
};

TEST_P(DavPeerTest, MakesCollectionsAndKeepsAnEventAndAContact) {
  auto peer = Start(GetParam());
  ASSERT_EQ(GetParam(), peer->Name());
  // The paths are built by appending to the homes, which the principal test checks against the
  // hrefs the server itself reports.
  const std::string calendar = peer->CalendarHome() + "work/";
  const std::string book = peer->AddressBookHome() + "friends/";

  // The '&' in the display name is there for the escaping check below; on failure the server log
  // shows why the setup was refused.
  ASSERT_EQ(201, peer->MakeCalendar(calendar, "Work & Play", {"VEVENT", "VTODO"}))
      << peer->ServerLog();
  ASSERT_EQ(201, peer->MakeAddressBook(book, "Friends")) << peer->ServerLog();

  // The collections are what the setup asked for (the display name escaped on the way).
  TDavPeerReply cal = Propfind(*peer, calendar);
  EXPECT_EQ(207, cal.Status);
  // The ampersand must come back as &amp;, which shows the name was stored whole and was not cut
  // at the '&'.
  EXPECT_NE(std::string::npos, cal.Body.find("Work &amp; Play")) << cal.Body;
  EXPECT_NE(std::string::npos, cal.Body.find("calendar")) << cal.Body;
  // VTODO, the second component asked for, must appear in the supported set as a name attribute.
  EXPECT_NE(std::string::npos, cal.Body.find("name=\"VTODO\"")) << cal.Body;
  TDavPeerReply ab = Propfind(*peer, book);
  EXPECT_EQ(207, ab.Status);
  EXPECT_NE(std::string::npos, ab.Body.find("addressbook")) << ab.Body;
  // Matching ">Friends<" accepts only the whole display name as element text.
  EXPECT_NE(std::string::npos, ab.Body.find(">Friends<")) << ab.Body;

  // One round trip, PUT then GET then DELETE then GET, run for an event in the calendar and for a
  // contact in the address book.
  struct Case {
    const char* name;
    std::string path;
    const char* body;
    const char* type;
    const char* uid;
  } const cases[] = {
      {"event", calendar + "peer-event-1.ics", kEvent, "text/calendar; charset=utf-8",
       "UID:peer-event-1"},
      {"contact", book + "peer-contact-1.vcf", kContact, "text/vcard; charset=utf-8",
       "UID:peer-contact-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new resource must answer 201. The GET must then carry the same UID and an ETag.
    EXPECT_EQ(201, peer->Put(c.path, c.body, c.type)) << peer->ServerLog();
    TDavPeerReply got = peer->Get(c.path);
    EXPECT_EQ(200, got.Status);
    EXPECT_NE(std::string::npos, got.Body.find(c.uid)) << got.Body;
    EXPECT_FALSE(got.ETag.empty());
    const int deleted = peer->Delete(c.path);
    // Any 2xx is accepted, because servers may answer a DELETE with 200 or 204; the 404 after it
    // shows the resource is gone.
    EXPECT_TRUE(deleted >= 200 && deleted < 300) << deleted;
    EXPECT_EQ(404, peer->Get(c.path).Status);
  }
}

// The principal names the homes the peer reports, so tests may start from either.
TEST_P(DavPeerTest, PrincipalNamesTheHomesItReports) {
  auto peer = Start(GetParam());
  TDavPeerReply principal = Propfind(*peer, peer->PrincipalPath());
  ASSERT_EQ(207, principal.Status) << peer->ServerLog();
  // HrefIn takes the first href under each home-set property, and it must equal the home the peer
  // object reports.
  EXPECT_EQ(peer->CalendarHome(), HrefIn(principal.Body, "calendar-home-set")) << principal.Body;
  EXPECT_EQ(peer->AddressBookHome(), HrefIn(principal.Body, "addressbook-home-set"))
      << principal.Body;
  // rfind(prefix, 0) is 0 only when BaseURL starts with the prefix. A peer with a CA file must
  // serve https and one without must serve http, both on loopback.
  EXPECT_EQ(0u, peer->BaseURL().rfind(
                    peer->CAFile().empty() ? "http://127.0.0.1:" : "https://127.0.0.1:", 0));

  // The default collections exist and are of their kind.
  if (!peer->DefaultCalendar().empty()) {
    // The default collections are checked only when the peer names a default calendar; the address
    // book is checked under the same condition.
    TDavPeerReply cal = Propfind(*peer, peer->DefaultCalendar());
    EXPECT_EQ(207, cal.Status);
    EXPECT_NE(std::string::npos, cal.Body.find("calendar")) << cal.Body;
    TDavPeerReply ab = Propfind(*peer, peer->DefaultAddressBook());
    EXPECT_EQ(207, ab.Status);
    EXPECT_NE(std::string::npos, ab.Body.find("addressbook")) << ab.Body;
  }
}

TEST_P(DavPeerTest, StopsAndCleansUpWhenDestroyed) {
  auto peer = Start(GetParam());
  // Port and folder are read before the reset, because the peer object is gone afterwards.
  const int port = peer->Port();
  const std::filesystem::path folder = peer->Folder();
  ASSERT_TRUE(Listening(port));
  ASSERT_TRUE(std::filesystem::exists(folder));
  // Destroying the peer must stop the server, so the port refuses, and must remove its folder.
  peer.reset();
  EXPECT_FALSE(Listening(port));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The name generator makes the parameter the test name, giving for example
// Peers/DavPeerTest.StopsAndCleansUpWhenDestroyed/Radicale.
INSTANTIATE_TEST_SUITE_P(Peers, DavPeerTest, ::testing::Values("Radicale", "Xandikos"),
                         [](const auto& info) { return info.param; });

// Radicale really checks the password: a configuration without [auth] would let anyone in.
TEST(RadicalePeer, RefusesAWrongPassword) {
  TRadicalePeer peer;
  const std::string target = peer.Url(peer.PrincipalPath());
  // This request goes through the peer's own Send and succeeds, so the 401s below cannot come from
  // a broken server or a wrong path.
  EXPECT_EQ(207, Propfind(peer, peer.PrincipalPath()).Status);

  std::uint32_t error = 0;
  THttpSession session("peer test");
  session.Timeouts = THttpTimeouts{5000, 5000};
  // The library's own client trusts the peer's certificate once the peer runs.
  auto reply = THttpRequest::OpenUrl(session, target, "", 0, error);
  // A null reply would mean the request never got an answer; the error code is printed so that
  // case is told apart from a refusal.
  ASSERT_NE(nullptr, reply) << error;
  EXPECT_EQ(401, reply->StatusCode());

  TDavPeerReply wrong =
      peer.Send("PROPFIND", peer.Url(peer.PrincipalPath()), kPropfindProps, "application/xml",
                {"Depth: 0", "Authorization: Basic " + std::string("YWxpY2U6bm8=")});
  EXPECT_EQ(401, wrong.Status);
}

}  // namespace
}  // namespace nephora::test
