/*
 * These tests exercise a scripted local HTTP(S) server. Routes are scripted with On(method,
 * target).Reply(...), requests are sent either as raw socket bytes or through the library's HTTP
 * client, and the requests the fake recorded are checked afterwards. Each FakeService lives for
 * one test or one loop iteration, and destroying it verifies its scripts: a script left unused or
 * a request with no script becomes a nonfatal test failure. The network guard is also checked,
 * failing any fetch that leaves loopback unless an ExpectRefusedHost is in scope. Reply options
 * and certificate kinds are judged by the status, body and error code the client ends with.
 */
#include <arpa/inet.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/net/Http.h"
#include "support/FakeService.h"
#include "support/NetworkGuard.h"

namespace nephora::test {
namespace {

using namespace std::chrono_literals;

// Sends raw bytes to 127.0.0.1:port and answers what came back until the server closed or
// two seconds passed without data.
std::string RawExchange(int port, const std::string& request) {
  // Raw bytes allow requests the client would never send: odd header case, duplicate headers, and
  // chunked bodies with extensions and trailers.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string reply;
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE. A failed
  // connect or a short send returns an empty reply.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

// Default options serve TLS, as the Tls check in the script test shows; the raw-socket tests need
// plaintext, so they turn it off.
FakeService::Options Plain() {
  FakeService::Options o;
  o.Tls = false;
  return o;
}

// Reads a reply through the library's HTTP client: the body, and the error that ended it.
struct Fetched {
  // Set when OpenUrl fails. Status then stays 0 and Body stays empty.
  std::uint32_t OpenError = 0;
  int Status = 0;
  std::string Body;
  // The code that ended the read loop, 0 when the body ended cleanly.
  std::uint32_t ReadError = 0;
};

Fetched Fetch(const std::string& url, THttpTimeouts timeouts = {}) {
  THttpSession session("harness-test");
  session.Timeouts = timeouts;
  Fetched f;
  auto request = THttpRequest::OpenUrl(session, url, "", 0, f.OpenError);
  if (!request) return f;
  f.Status = request->StatusCode();
  char buf[1000];
  std::size_t n = 0;
  while ((f.ReadError = request->Read(buf, sizeof buf, n)) == 0 && n > 0) f.Body.append(buf, n);
  return f;
}

// Headers must be recorded as sent: names keep their case and order, and duplicates are all kept.
TEST(FakeServiceTest, RecordsRequestLineHeadersInOrderAndCaseAndBody) {
  FakeService fake(Plain());
  fake.On("POST", "/upload").Reply(FakeReply::Text(201, "done"));
  const std::string reply = RawExchange(fake.Port(),
                                        "POST /upload?name=a%20b HTTP/1.0\r\n"
                                        "host: api.fake.test\r\n"
                                        "X-MiXeD-Case:  spaced value \r\n"
                                        "x-dup: 1\r\n"
                                        "X-Dup: 2\r\n"
                                        "Content-Length: 5\r\n"
                                        "\r\n"
                                        "hello");
  // The reply uses HTTP/1.1 even though the request was HTTP/1.0, with the standard reason phrase
  // for 201.
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 201 Created\r\n")) << reply;
  EXPECT_TRUE(reply.ends_with("\r\n\r\ndone")) << reply;

  ASSERT_EQ(fake.RequestCount(), 1u);
  const RecordedRequest r = fake.Request(0);
  EXPECT_EQ(r.RequestLine, "POST /upload?name=a%20b HTTP/1.0");
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Target, "/upload?name=a%20b");
  EXPECT_EQ(r.Path(), "/upload");
  EXPECT_EQ(r.Version, "HTTP/1.0");
  EXPECT_EQ(r.HeaderNames(),
            (std::vector<std::string>{"host", "X-MiXeD-Case", "x-dup", "X-Dup", "Content-Length"}));
  // Lookup ignores case, and the value is trimmed of the spaces around it.
  EXPECT_EQ(r.Header("x-mixed-case"), "spaced value");
  // With duplicates, lookup gives the first value, "1", not the later "2".
  EXPECT_EQ(r.Header("X-DUP"), "1");
  EXPECT_EQ(r.Body, "hello");
  EXPECT_FALSE(r.Chunked);
  EXPECT_FALSE(r.Tls);
  EXPECT_TRUE(r.RawHead.starts_with("POST /upload?name=a%20b HTTP/1.0\r\nhost: api.fake.test\r\n"));
}

TEST(FakeServiceTest, DecodesAChunkedRequestBody) {
  FakeService fake(Plain());
  fake.On("PUT", "/c").Reply(FakeReply::Text(200, ""));
  // The body is a 5-byte chunk, a 1-byte chunk whose extension must be ignored, the zero chunk and
  // a trailer, which decode to "hello!".
  RawExchange(fake.Port(),
              "PUT /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n"
              "\r\n5\r\nhello\r\n1;ext=1\r\n!\r\n0\r\nTrailer: t\r\n\r\n");
  ASSERT_EQ(fake.RequestCount(), 1u);
  EXPECT_TRUE(fake.Request(0).Chunked);
  EXPECT_EQ(fake.Request(0).Body, "hello!");
}

TEST(FakeServiceTest, PlaysScriptsInSequencePerRoute) {
  FakeService fake;
  // Replies queued on one route are played in order, one for each request.
  fake.On("GET", "/items")
      .Reply(FakeReply::Json(200, "page1"))
      .Reply(FakeReply::Json(200, "page2"));
  fake.On("GET", "/items?cursor=9").Reply(FakeReply::Json(200, "by query"));
  // Repeat keeps serving this reply for any number of requests.
  fake.On("GET", "/ping").Reply(FakeReply::Text(200, "pong")).Repeat();

  // A target with a query matches only that query; the path-only script takes any other.
  EXPECT_EQ(Fetch(fake.Url("/items?cursor=9")).Body, "by query");
  // cursor=1 has no script of its own, so the path-only /items script answers with its first
  // reply; the plain /items below gets the second.
  EXPECT_EQ(Fetch(fake.Url("/items?cursor=1")).Body, "page1");
  EXPECT_EQ(Fetch(fake.Url("/items")).Body, "page2");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fetch(fake.Url("/ping")).Body, "pong");
  // Six requests: three for /items and three for /ping.
  EXPECT_EQ(fake.RequestCount(), 6u);
  // The default fake serves TLS, and the Host header carries the name that Url used.
  EXPECT_TRUE(fake.Request(0).Tls);
  EXPECT_EQ(fake.Request(0).Header("Host"), "api.fake.test");
}

// Each helper builds a fake and lets it go out of scope. The verification run on destruction
// should add a nonfatal failure, which EXPECT_NONFATAL_FAILURE captures and matches by text.
void LeaveAReplyUnused() {
  FakeService fake;
  fake.On("GET", "/never").Reply(FakeReply::Text(200, "x"));
}

void SendAnUnscriptedRequest() {
  FakeService fake(Plain());
  RawExchange(fake.Port(), "GET /nobody HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
}

// A Repeat script still counts as unused when no request ever reaches it.
void LeaveARepeatUnused() {
  FakeService fake;
  fake.On("GET", "/r").Reply(FakeReply::Text(200, "x")).Repeat();
}

TEST(FakeServiceTest, VerifyFailsForUnusedScriptsAndUnscriptedRequests) {
  EXPECT_NONFATAL_FAILURE(LeaveAReplyUnused(), "GET /never not used");
  EXPECT_NONFATAL_FAILURE(LeaveARepeatUnused(), "GET /r not used");
  EXPECT_NONFATAL_FAILURE(SendAnUnscriptedRequest(), "no script for \"GET /nobody HTTP/1.1\"");
}

// The body is 20 bytes. Chunked in pieces of 7 it goes out as 7, 7 and 6 bytes. Slow sends four
// pieces of 5 with 40ms between them. Closed ends the connection after 8 bytes, stalled goes
// silent after 4, and raw sends its bytes unchanged, status line included.
TEST(FakeServiceTest, DeliversEachKindOfReply) {
  const std::string body = "0123456789abcdefghij";
  FakeReply noLength = FakeReply::Text(200, body);
  noLength.Framing = FakeReply::NoLength;
  FakeReply chunked = FakeReply::Text(200, body);
  chunked.Framing = FakeReply::Chunked;
  chunked.PieceSize = 7;
  FakeReply slow = FakeReply::Text(200, body);
  slow.PieceSize = 5;
  slow.PieceDelay = 40ms;
  FakeReply closed = FakeReply::Text(200, body);
  closed.CloseAfter = 8;
  FakeReply stalled = FakeReply::Text(200, body);
  stalled.StallAfter = 4;
  FakeReply raw;
  raw.Raw = "HTTP/1.1 203 Odd\r\nX-Raw: yes\r\nContent-Length: 3\r\n\r\nabc";

  struct Case {
    const char* name;
    FakeReply reply;
    int status;
    std::string body;
    std::uint32_t readError;
  } const cases[] = {
      {"content length", FakeReply::Text(200, body), 200, body, 0},
      {"no length", noLength, 200, body, 0},
      {"chunked", chunked, 200, body, 0},
      {"slow", slow, 200, body, 0},
      {"closed mid-body", closed, 200, body.substr(0, 8), hecConnectionAborted},
      {"stalled", stalled, 200, body.substr(0, 4), hecTimeout},
      {"raw", raw, 203, "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake;
    fake.On("GET", "/r").Reply(c.reply);
    const auto start = std::chrono::steady_clock::now();
    // Each case gets a fresh fake, so one case's leftover script cannot satisfy another.
    const Fetched f = Fetch(fake.Url("/r"), THttpTimeouts{5000, 400});
    EXPECT_EQ(f.OpenError, 0u);
    EXPECT_EQ(f.Status, c.status);
    EXPECT_EQ(f.Body, c.body);
    EXPECT_EQ(f.ReadError, c.readError);
    if (std::string(c.name) == "slow") {
      // Four pieces at 40ms each mean the fetch takes at least 160ms.
      EXPECT_GE(std::chrono::steady_clock::now() - start, 4 * 40ms);
    }
  }
}

// Hosts lists the names the certificate must cover, and Route adds api.fake.test on port 8443.
// Both fetches use real names and must pass certificate verification.
TEST(FakeServiceTest, RoutesRealHostNamesAndExtraPortsWithVerifiedCertificates) {
  FakeService::Options o;
  o.Hosts = {"api.fake.test", "upload.fake.test"};
  FakeService fake(o);
  fake.Route("api.fake.test", 8443);
  fake.On("GET", "/a").Reply(FakeReply::Text(200, "a")).Repeat();
  // A listed host reaches the fake on the default https port without a Route call.
  EXPECT_EQ(Fetch("https://upload.fake.test/a").Body, "a");
  EXPECT_EQ(Fetch("https://api.fake.test:8443/a").Body, "a");
  ASSERT_EQ(fake.RequestCount(), 2u);
  EXPECT_EQ(fake.Request(0).Header("Host"), "upload.fake.test");
  // The Host header carries the port only when it is not the default.
  EXPECT_EQ(fake.Request(1).Header("Host"), "api.fake.test:8443");
}

// Each certificate kind must fail with its own open error. The handshake fails before any HTTP is
// exchanged, so nothing is recorded.
TEST(FakeServiceTest, CertificateKindsFailVerification) {
  struct Case {
    const char* name;
    CertKind kind;
    std::uint32_t error;
  } const cases[] = {
      {"wrong host", CertKind::WrongHost, hecCertCNInvalid},
      {"expired", CertKind::Expired, hecCertDateInvalid},
      {"unknown CA", CertKind::UnknownCA, hecInvalidCA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService::Options o;
    o.Certificate = c.kind;
    FakeService fake(o);
    EXPECT_EQ(Fetch(fake.Url("/x")).OpenError, c.error);
    EXPECT_EQ(fake.RequestCount(), 0u);
  }
}

TEST(FakeServiceTest, AClientCertificateDemandFailsTheHandshake) {
  FakeService fake;
  // With 1, only the first handshake demands a client certificate, so the second fetch is served
  // normally.
  fake.RequireClientCertificate(1);
  fake.On("GET", "/x").Reply(FakeReply::Text(200, "second try"));
  EXPECT_EQ(Fetch(fake.Url("/x")).OpenError, hecClientAuthCertNeeded);
  EXPECT_EQ(Fetch(fake.Url("/x")).Body, "second try");
}

// Fetches a host off the loopback interface; the guard turns this into a nonfatal failure that
// names the host.
void ReachOutside() {
  Fetch("https://example.com/");
}

TEST(FakeServiceTest, TheGuardFailsATestThatLeavesTheLoopbackInterface) {
  EXPECT_NONFATAL_FAILURE(ReachOutside(), "\"example.com\", which is not on the loopback");
  {
    // While this is in scope, a refusal of that host is expected rather than a failure, and Count
    // reports how many refusals there were.
    ExpectRefusedHost expected("nowhere.invalid");
    EXPECT_EQ(Fetch("https://nowhere.invalid/").OpenError, hecNameNotResolved);
    EXPECT_EQ(expected.Count(), 1);
  }
  // An address outside 127.0.0.0/8 is refused at the socket, also when routed there.
  SetHttpConnectTo("elsewhere.fake.test", 443, "192.0.2.1", 443);
  {
    ExpectRefusedHost expected("192.0.2.1");
    EXPECT_EQ(Fetch("https://elsewhere.fake.test/").OpenError, hecCannotConnect);
  }
  // Removes the route so that later tests do not inherit it.
  RemoveHttpConnectTo("elsewhere.fake.test", 443);
}

TEST(FakeServiceTest, WaitsForRequestsWithABound) {
  FakeService fake;
  // With no requests, the wait returns false once its 50ms bound passes.
  EXPECT_FALSE(fake.WaitForRequests(1, 50ms));
  fake.On("GET", "/w").Reply(FakeReply::Text(200, "w"));
  Fetch(fake.Url("/w"));
  EXPECT_TRUE(fake.WaitForRequests(1, 50ms));
  // The fetch must have opened at least one connection.
  EXPECT_GE(fake.ConnectionCount(), 1);
}

}  // namespace
}  // namespace nephora::test
