/*
 * Drives the HTTP client against FakeService, an in-process server that records each request and
 * replays scripted replies. It checks the request line and headers sent, streamed bodies, status
 * and header reports, authentication, redirects, CA reloading, deadlines and the low-speed rule.
 * It then checks the pure helpers that map libcurl results, parse header text and recognise
 * loopback hosts. Each test opens with Open or OpenUrl, sends with Send or with SendBegin, Write
 * and EndRequest, and only then reads status, headers and body. Some tests change process-wide
 * settings (CA file, connect-to overrides, default time-outs) and put them back at their end.
 */
#include "platform/net/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpInternal_p.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/TestCA.h"

namespace nephora {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;

using Names = std::vector<std::string>;

// Reads in pieces of the given size until Read returns an error or no bytes, which marks the end.
// The code of the last Read goes to error when asked for, so a body cut short shows as the bytes
// got so far plus a nonzero code.
std::string ReadAll(THttpRequest& r, std::size_t piece, std::uint32_t* error = nullptr) {
  std::string body;
  std::vector<char> buf(piece);
  std::size_t n = 0;
  std::uint32_t e;
  while ((e = r.Read(buf.data(), buf.size(), n)) == 0 && n > 0) body.append(buf.data(), n);
  if (error != nullptr) *error = e;
  return body;
}

// A socket on 127.0.0.1 that accepts connections (the kernel completes them) and never
// answers; closed with the fixture.
class SilentListener {
 public:
  // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back. The
  // backlog of 8 lets the kernel complete connections that are never accepted, so a client sees a
  // connected socket that stays silent.
  SilentListener() {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(FFd, 8);
    ::getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(FFd); }
  int Port() const { return FPort; }

 private:
  int FFd;
  int FPort;
};

class HttpTest : public ::testing::Test {
 protected:
  // Each call makes a new connection to api.fake.test on 443 with the given credentials, stored in
  // the fixture so it lives until the test ends. Open itself is expected to report no error.
  std::unique_ptr<THttpRequest> Open(std::string_view verb, std::string_view resource,
                                     std::string_view version = "HTTP/1.1",
                                     const std::string& user = "", const std::string& pw = "") {
    FConnections.push_back(
        std::make_unique<THttpConnection>(FSession, "api.fake.test", 443, user, pw));
    std::uint32_t error = 0;
    auto r = THttpRequest::Open(*FConnections.back(), verb, resource, version, hfSecure, error);
    EXPECT_EQ(error, 0u);
    return r;
  }

  // The agent string given here must arrive as the User-Agent header.
  THttpSession FSession{"Agent/1.0"};
  std::vector<std::unique_ptr<THttpConnection>> FConnections;
  FakeService FFake;
};

// The client adds only Host and User-Agent by itself, plus Content-Length for POST, PATCH and PUT
// even with an empty body. Caller headers keep their spelling and order, and a caller's Accept or
// Expect is passed through as given.
TEST_F(HttpTest, SendsTheRequestLineAndOnlyTheHeadersAsked) {
  struct Case {
    const char* name;
    const char* verb;
    const char* version;
    std::string headers;
    std::string body;
    std::string line;
    Names names;
  } const cases[] = {
      {"GET", "GET", "HTTP/1.1", "", "", "GET /r?a=1 HTTP/1.1", {"Host", "User-Agent"}},
      {"DELETE without body",
       "DELETE",
       "HTTP/1.1",
       "X-Trace: 7\r\n",
       "",
       "DELETE /r?a=1 HTTP/1.1",
       {"Host", "User-Agent", "X-Trace"}},
      {"POST without body announces 0",
       "POST",
       "HTTP/1.0",
       "",
       "",
       "POST /r?a=1 HTTP/1.0",
       {"Host", "User-Agent", "Content-Length"}},
      {"PATCH with body",
       "PATCH",
       "HTTP/1.0",
       "content-TYPE: application/json\r\nX-Empty:\r\n",
       "{\"a\":1}",
       "PATCH /r?a=1 HTTP/1.0",
       {"Host", "User-Agent", "content-TYPE", "X-Empty", "Content-Length"}},
      {"caller's own Accept and Expect",
       "PUT",
       "HTTP/1.1",
       "Accept: application/json\nExpect: 100-continue\n",
       "x",
       "PUT /r?a=1 HTTP/1.1",
       {"Host", "User-Agent", "Accept", "Expect", "Content-Length"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case queues one reply, so the latest recorded request is the one this case sent.
    FFake.On(c.verb, "/r").Reply(FakeReply::Text(200, "ok"));
    auto r = Open(c.verb, "/r?a=1", c.version);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Send(c.headers, c.body), 0u);
    EXPECT_EQ(r->StatusCode(), 200);
    EXPECT_EQ(ReadAll(*r, 100), "ok");
    const RecordedRequest got = FFake.Request(FFake.RequestCount() - 1);
    EXPECT_EQ(got.RequestLine, c.line);
    EXPECT_EQ(got.HeaderNames(), c.names);
    EXPECT_EQ(got.Header("User-Agent"), "Agent/1.0");
    EXPECT_EQ(got.Body, c.body);
    // Where Content-Length was sent it must match the body: 0 for the empty POST, 7 for the PATCH.
    if (got.HasHeader("Content-Length")) {
      EXPECT_EQ(got.Header("Content-Length"), std::to_string(c.body.size()));
    }
  }
}

TEST_F(HttpTest, AddsOrReplacesHeadersAndRefusesMalformedOnes) {
  FFake.On("GET", "/h").Reply(FakeReply::Text(200, ""));
  auto r = Open("GET", "/h");
  EXPECT_EQ(r->AddHeaders("X-A: 1\r\nX-B: b\r\nx-a: 2\r\n"), 0u);
  // Names match without regard to case: only one X-A is sent, in the place of the first, with
  // value 3.
  EXPECT_EQ(r->AddHeaders("X-A: 3", hmAddOrReplace), 0u);
  EXPECT_EQ(r->AddHeaders("Content-Type: text/plain", hmAddOrReplace), 0u);

  // A bad line spoils the whole text: its good lines are not added either.
  const std::string bad[] = {"NoColon", "Bad Name: x", ": empty name", "X-C: a\rb",
                             std::string("X-D: ok\r\nX-E: nul\0", 18)};
  // Each text has one fault: no colon, a blank in the name, an empty name, a lone CR, or a NUL
  // after a good line. The length 18 keeps that NUL in the string.
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(r->AddHeaders(text), hecInvalidHeader);
  }
  ASSERT_EQ(r->Send("", ""), 0u);
  const RecordedRequest got = FFake.Request(0);
  // X-D, the good line of the last refused text, is absent too.
  EXPECT_EQ(got.HeaderNames(), (Names{"Host", "User-Agent", "X-A", "X-B", "Content-Type"}));
  EXPECT_EQ(got.Header("X-A"), "3");
}

TEST_F(HttpTest, StreamsABodyInCallerSizedWrites) {
  const std::string body(2500, 'q');
  FFake.On("POST", "/s").Reply(FakeReply::Text(201, "stored"));
  auto r = Open("POST", "/s", "HTTP/1.0");
  // Announcing 2500 bytes makes the client send Content-Length: 2500 instead of chunks, and caps
  // what Write accepts at that total.
  ASSERT_EQ(r->SendBegin(static_cast<std::int64_t>(body.size())), 0u);
  std::vector<std::size_t> written;
  for (std::size_t pos = 0; pos < body.size(); pos += 1024) {
    std::size_t n = 0;
    ASSERT_EQ(r->Write(body.data() + pos, std::min<std::size_t>(1024, body.size() - pos), n), 0u);
    written.push_back(n);
  }
  // Each Write takes all it was given: two full 1024-byte pieces and the 452 left.
  EXPECT_EQ(written, (std::vector<std::size_t>{1024, 1024, 452}));
  std::size_t n = 99;
  // All 2500 bytes are already written, so one more byte is refused and n is set to 0.
  EXPECT_EQ(r->Write("x", 1, n), hecInvalidOperation) << "more than announced";
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(r->EndRequest(), 0u);
  EXPECT_EQ(r->StatusCode(), 201);
  EXPECT_EQ(ReadAll(*r, 1025), "stored");
  const RecordedRequest got = FFake.Request(0);
  EXPECT_EQ(got.RequestLine, "POST /s HTTP/1.0");
  EXPECT_EQ(got.Header("Content-Length"), "2500");
  EXPECT_EQ(got.Body, body);
}

// A total of -1 means unknown. The client then takes a Content-Length header from the caller, or
// falls back to chunked encoding on HTTP/1.1. On HTTP/1.0 with neither, SendBegin is refused.
TEST_F(HttpTest, StreamedBodyLengthComesFromTheTotalAHeaderOrChunks) {
  struct Case {
    const char* name;
    const char* version;
    std::int64_t total;
    std::string headers;
    std::uint32_t beginError;
    bool chunked;
  } const cases[] = {
      {"length from the header", "HTTP/1.0", -1, "Content-Length: 5", 0, false},
      {"chunked without a length", "HTTP/1.1", -1, "", 0, true},
      {"no length over HTTP/1.0", "HTTP/1.0", -1, "", hecInvalidOperation, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Open("PUT", "/p", c.version);
    ASSERT_EQ(r->AddHeaders(c.headers), 0u);
    ASSERT_EQ(r->SendBegin(c.total), c.beginError);
    if (c.beginError != 0) continue;
    // The reply is queued only for cases that go on to send, so the refused case leaves no unused
    // reply behind.
    FFake.On("PUT", "/p").Reply(FakeReply::Text(200, ""));
    std::size_t n = 0;
    ASSERT_EQ(r->Write("hel", 3, n), 0u);
    ASSERT_EQ(r->Write("lo", 2, n), 0u);
    ASSERT_EQ(r->EndRequest(), 0u);
    const RecordedRequest got = FFake.Request(FFake.RequestCount() - 1);
    EXPECT_EQ(got.Chunked, c.chunked);
    EXPECT_EQ(got.Body, "hello");
  }
}

TEST_F(HttpTest, EndingAStreamedBodyShortOfItsTotalFails) {
  auto r = Open("PUT", "/p");
  // Only 3 of the 10 announced bytes are written, so EndRequest fails and no status is read.
  ASSERT_EQ(r->SendBegin(10), 0u);
  std::size_t n = 0;
  ASSERT_EQ(r->Write("abc", 3, n), 0u);
  EXPECT_EQ(r->EndRequest(), hecIncorrectHandleState);
  EXPECT_EQ(r->StatusCode(), 0);
}

TEST_F(HttpTest, LargeBodiesPassIntactBothWays) {
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // A byte pattern that shifts as it goes, so a dropped, doubled or reordered block changes the
  // bytes compared.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  FFake.On("PUT", "/big").Reply(FakeReply::Text(200, big, "application/octet-stream"));
  auto r = Open("PUT", "/big");
  ASSERT_EQ(r->SendBegin(static_cast<std::int64_t>(big.size())), 0u);
  // 3 MiB is 768 full 4096-byte writes, so the last write carries the 17 bytes over.
  for (std::size_t pos = 0; pos < big.size(); pos += 4096) {
    std::size_t n = 0;
    ASSERT_EQ(r->Write(big.data() + pos, std::min<std::size_t>(4096, big.size() - pos), n), 0u);
  }
  ASSERT_EQ(r->EndRequest(), 0u);
  // Read slowly in small pieces: the reply outgrows the client's buffer and must pause.
  std::uint32_t error = 1;
  // EXPECT_TRUE on == keeps gtest from printing megabytes of body on a mismatch.
  EXPECT_TRUE(ReadAll(*r, 1023, &error) == big);
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(FFake.Request(0).Body == big);
}

TEST_F(HttpTest, ReportsTheFinalReplysStatusAndRawHeaders) {
  FakeReply reply = FakeReply::Text(404, "missing");
  reply.Headers.emplace_back("X-Request-Id", " abc ");
  FFake.On("GET", "/gone").Reply(reply);
  // The raw reply starts with an interim 100 Continue; only the final 200 after it counts for
  // status and raw headers.
  FakeReply interim;
  interim.Raw = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  FFake.On("GET", "/interim").Reply(interim);

  auto r = Open("GET", "/gone");
  ASSERT_EQ(r->Send("", ""), 0u);
  EXPECT_EQ(r->StatusCode(), 404);
  // RawHeaders gives the header block as received, blank line included and spaces untouched, while
  // HeaderValue matches the name in any case and trims the value.
  EXPECT_EQ(r->RawHeaders(),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nX-Request-Id:  abc \r\n"
            "Content-Length: 7\r\n\r\n");
  bool found = false;
  EXPECT_EQ(r->HeaderValue("x-request-id", &found), "abc");
  EXPECT_TRUE(found);
  // A missing header gives an empty string and sets found to false.
  EXPECT_EQ(r->HeaderValue("X-Absent", &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(ReadAll(*r, 3), "missing");

  auto i = Open("GET", "/interim");
  ASSERT_EQ(i->Send("", ""), 0u);
  EXPECT_EQ(i->StatusCode(), 200);
  EXPECT_EQ(i->RawHeaders(), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(ReadAll(*i, 10), "ok");
}

// The first POST goes without credentials and meets a Basic challenge. The client then sends the
// same payload again with credentials from the connection. A later request with the same
// credentials to an open resource, never challenged, sends none.
TEST_F(HttpTest, AnswersAnAuthenticationChallengeWithTheConnectionsCredentials) {
  FFake.On("POST", "/auth")
      .Reply(FakeReply::Challenge("Basic realm=\"fake\""))
      .Reply(FakeReply::Text(200, "welcome"));
  FFake.On("GET", "/open").Reply(FakeReply::Text(200, "open"));
  auto r = Open("POST", "/auth", "HTTP/1.0", "user", "p@ss");
  ASSERT_EQ(r->Send("", "payload"), 0u);
  EXPECT_EQ(r->StatusCode(), 200);
  EXPECT_EQ(ReadAll(*r, 100), "welcome");
  auto o = Open("GET", "/open", "HTTP/1.1", "user", "p@ss");
  ASSERT_EQ(o->Send("", ""), 0u);

  ASSERT_EQ(FFake.RequestCount(), 3u);
  EXPECT_FALSE(FFake.Request(0).HasHeader("Authorization")) << "nothing sent before asked";
  EXPECT_EQ(FFake.Request(0).Body, "payload");
  EXPECT_EQ(FFake.Request(1).Header("Authorization"), "Basic dXNlcjpwQHNz");
  EXPECT_EQ(FFake.Request(1).Body, "payload");
  EXPECT_FALSE(FFake.Request(2).HasHeader("Authorization"));
}

// A request made through Open hands back the redirect itself, status 302 with its Location,
// instead of following it.
TEST_F(HttpTest, AFrameRequestDoesNotFollowRedirects) {
  FFake.On("GET", "/moved").Reply(FakeReply::Redirect(302, "/elsewhere"));
  auto r = Open("GET", "/moved");
  ASSERT_EQ(r->Send("", ""), 0u);
  EXPECT_EQ(r->StatusCode(), 302);
  EXPECT_EQ(r->HeaderValue("Location"), "/elsewhere");
}

TEST_F(HttpTest, TheSameRequestCanBeSentAgainAfterAFailure) {
  // The fake demands a client certificate on its first connection only. The failed attempt leaves
  // no recorded request, so Request(0) is the retry, and it carries only the second Send's
  // headers.
  FFake.RequireClientCertificate(1);
  FFake.On("POST", "/retry").Reply(FakeReply::Text(200, "second"));
  auto r = Open("POST", "/retry", "HTTP/1.0");
  EXPECT_EQ(r->Send("X-Try: 1", "body"), hecClientAuthCertNeeded);
  ASSERT_EQ(r->Send("X-Try: 2", "body"), 0u);
  EXPECT_EQ(ReadAll(*r, 100), "second");
  EXPECT_EQ(FFake.Request(0).HeaderNames(),
            (Names{"Host", "User-Agent", "X-Try", "Content-Length"}));
  EXPECT_EQ(FFake.Request(0).Header("X-Try"), "2");
}

// The authorities of the CA file are read once and kept, but a file that changed is read
// again: trust taken away is gone at the next request, and a file without a certificate fails
// the request instead of leaving the last good store in place.
TEST_F(HttpTest, TheCAFileIsReadAgainWhenItChanges) {
  // Repeat keeps the reply available for every case in the loop.
  FFake.On("GET", "/trust").Reply(FakeReply::Text(200, "ok")).Repeat();
  const std::string trusted = ReadFileBytes(test::TestCA::Instance().CAFile());
  const std::string stranger =
      test::TestCA::Instance().Issue({"other.fake.test"}, test::CertKind::UnknownCA).CertPem;
  test::TempFolder folder("http-trust");
  const std::string file = folder.Path("ca.pem");
  struct Case {
    const char* name;
    const std::string& content;
    std::uint32_t error;
  } const cases[] = {
      {"an unknown authority", stranger, hecInvalidCA},
      {"the test CA", trusted, 0},
      {"the unknown authority again", stranger, hecInvalidCA},
      {"the test CA again", trusted, 0},
      {"no certificate", "not a certificate\n", hecSecurityChannelError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file keeps the same name each time, so only its changed content can make the client read
    // it again.
    WriteFileAtomic(file, c.content);
    SetHttpCAFile(file);
    auto r = Open("GET", "/trust");
    EXPECT_EQ(r->Send("", ""), c.error);
  }
  // Puts the test CA file back so later tests trust the fake again.
  SetHttpCAFile(test::TestCA::Instance().CAFile());
}

// THttpCallLimit bounds the requests made while it is in scope, by an absolute deadline and an
// optional cancel flag that is checked during the transfer.
TEST_F(HttpTest, ACallLimitEndsASlowRequestAtItsDeadlineOrWhenCancelled) {
  // One byte every 200 ms: the idle time-out never ends this reply.
  FakeReply slow = FakeReply::Text(200, std::string(200, 'x'));
  slow.PieceSize = 1;
  // 200 bytes at one per 200 ms would take 40 s, so only the limit can end the reply.
  slow.PieceDelay = 200ms;
  FFake.On("GET", "/slow").Reply(slow).Repeat();
  FFake.On("GET", "/quick").Reply(FakeReply::Text(200, "done"));
  struct Case {
    const char* name;
    bool cancel;
    bool innerLater;  // an inner scope with a later deadline does not lift the outer one
    std::uint32_t error;
  } const cases[] = {
      {"deadline", false, false, hecTimeout},
      {"cancelled", true, false, hecOperationCancelled},
      {"deadline, inner scope later", false, true, hecTimeout},
      {"cancelled, inner scope later", true, true, hecOperationCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> cancel{false};
    std::thread canceller;
    if (c.cancel)
      canceller = std::thread([&cancel] {
        std::this_thread::sleep_for(500ms);
        cancel.store(true);
      });
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t error = 0;
    {
      // The deadline is 700 ms after start, or 60 s when the canceller fires at 500 ms, so in that
      // case the cancel always comes first.
      THttpCallLimit limit(start + (c.cancel ? 60s : 700ms), &cancel);
      std::optional<THttpCallLimit> inner;
      if (c.innerLater) inner.emplace(start + 120s);
      auto r = Open("GET", "/slow");
      // The limit is expected to strike while the body trickles in, so the code from the read is
      // the one checked.
      if (r->Send("", "") == 0) ReadAll(*r, 64, &error);
    }
    if (canceller.joinable()) canceller.join();
    EXPECT_EQ(error, c.error);
    // 3 s is far below the 40 s the full reply needs, which shows that the request ended early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  }
  // Outside the scope requests are not limited.
  EXPECT_EQ(THttpCallLimit::Reached(), 0u);
  auto r = Open("GET", "/quick");
  ASSERT_EQ(r->Send("", ""), 0u);
  EXPECT_EQ(ReadAll(*r, 64), "done");
}

// Once connected, a request fails when fewer bytes per second than the rule asks arrive over
// its time span, although the idle time-out never fires; a reply fast enough, or a trickle
// with the rule off, comes whole.
TEST_F(HttpTest, TheLowSpeedRuleEndsATrickle) {
  // 200 bytes at 5 bytes a second (never idle for 30 s), and 1000 at 500 a second.
  FakeReply trickle = FakeReply::Text(200, std::string(200, 't'));
  trickle.PieceSize = 1;
  trickle.PieceDelay = 200ms;
  FakeReply steady = FakeReply::Text(200, std::string(1000, 's'));
  steady.PieceSize = 50;
  steady.PieceDelay = 100ms;
  FakeReply shortTrickle = trickle;
  // Eight bytes take 1.6 s, well inside the 3 s bound, with the rule off.
  shortTrickle.Body.resize(8);
  struct Case {
    const char* name;
    FakeReply reply;
    std::int32_t bytesPerSecond;
    std::uint32_t error;
    std::size_t received_at_most;
  } const cases[] = {
      {"trickle", trickle, 20, hecTimeout, 10},
      {"steady", steady, 20, 0, 1000},
      {"trickle, rule off", shortTrickle, 0, 0, 8},
  };
  // The trickle arrives at 5 bytes a second, under the 20 asked, so it ends with hecTimeout after
  // a few bytes. The steady reply arrives at 500 a second and passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", "/r").Reply(c.reply);
    // 5 s connect and 30 s receive time-outs; the third field is the low-speed rule, which 0 turns
    // off.
    FSession.Timeouts = THttpTimeouts{5000, 30000, c.bytesPerSecond, 1};
    const auto start = std::chrono::steady_clock::now();
    auto r = Open("GET", "/r");
    ASSERT_EQ(r->Send("", ""), 0u);
    std::uint32_t error = 0;
    const std::string body = ReadAll(*r, 64, &error);
    EXPECT_EQ(error, c.error);
    EXPECT_LE(body.size(), c.received_at_most);
    if (c.error == 0) {
      EXPECT_EQ(body, c.reply.Body);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  }
  FFake.Stop();
}

// A server may answer a streamed upload before it has read the body: the writes then fail,
// and the answer is there to be read.
TEST_F(HttpTest, AnAnswerBeforeTheEndOfTheBodyCanBeRead) {
  // The fake answers 500 before reading the body, so one of 64 writes of 64 KiB each fails while
  // the reply is still there to read.
  FFake.On("PUT", "/up").AnswerEarly(0).Reply(FakeReply::Text(500, "refused"));
  auto r = Open("PUT", "/up");
  const std::string piece(64 * 1024, 'u');
  ASSERT_EQ(r->SendBegin(64 * static_cast<std::int64_t>(piece.size())), 0u);
  std::uint32_t error = 0;
  for (int i = 0; i < 64 && error == 0; ++i) {
    std::size_t written = 0;
    error = r->Write(piece.data(), piece.size(), written);
  }
  EXPECT_NE(error, 0u) << "the whole body went out";
  EXPECT_EQ(r->StatusCode(), 500);
  EXPECT_EQ(ReadAll(*r, 100), "refused");
}

// OpenUrl follows at most five redirects: /hop1 to /final takes five and succeeds, while /hop0
// adds a sixth and fails. A relative Location stays on the same host, a move from https to http is
// refused, and the caller's Authorization goes to the first host only.
TEST(HttpOpenUrlTest, FollowsRedirectsWithinLimits) {
  FakeService::Options plainOptions;
  plainOptions.Hosts = {"plain.fake.test"};
  plainOptions.Tls = false;
  FakeService plain(plainOptions);
  FakeService::Options otherOptions;
  otherOptions.Hosts = {"other.fake.test"};
  FakeService other(otherOptions);
  FakeService fake;
  fake.On("GET", "/relative").Reply(FakeReply::Redirect(301, "/final?x=1"));
  fake.On("GET", "/final").Reply(FakeReply::Text(200, "final")).Repeat();
  fake.On("GET", "/away").Reply(FakeReply::Redirect(307, "https://other.fake.test/there"));
  other.On("GET", "/there").Reply(FakeReply::Text(200, "there"));
  fake.On("GET", "/down").Reply(FakeReply::Redirect(302, "http://plain.fake.test/x"));
  // /hop0 to /hop4 each point to the next, and /hop5 points to /final.
  for (int i = 0; i < 5; ++i)
    fake.On("GET", "/hop" + std::to_string(i))
        .Reply(FakeReply::Redirect(303, "/hop" + std::to_string(i + 1)))
        .Repeat();
  fake.On("GET", "/hop5").Reply(FakeReply::Redirect(302, "/final")).Repeat();

  struct Case {
    const char* name;
    std::string url;
    std::uint32_t error;
    std::string body;
  } const cases[] = {
      {"relative location", fake.Url("/relative"), 0, "final"},
      {"another host", fake.Url("/away"), 0, "there"},
      {"https to http refused", fake.Url("/down"), hecRedirectFailure, ""},
      {"five redirects", fake.Url("/hop1"), 0, "final"},
      {"six redirects", fake.Url("/hop0"), hecRedirectFailure, ""},
  };
  THttpSession session("a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t error = 0;
    auto r = THttpRequest::OpenUrl(session, c.url, "Authorization: Bearer secret\r\n", 0, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(r != nullptr, c.error == 0);
    if (r) {
      EXPECT_EQ(ReadAll(*r, 64), c.body);
    }
  }
  // The refused https-to-http move never reached the plain server.
  EXPECT_EQ(plain.RequestCount(), 0u);
  ASSERT_EQ(other.RequestCount(), 1u);
  EXPECT_FALSE(other.Request(0).HasHeader("Authorization")) << "credentials stay with their host";
  // Every request to the first host, across all hops, kept the caller's Authorization header.
  for (const RecordedRequest& r : fake.Requests())
    EXPECT_EQ(r.Header("Authorization"), "Bearer secret") << r.RequestLine;
}

// OpenUrl returns null and sets the error for an ftp scheme, an address without a host, a blank in
// the path, or header text it cannot parse.
TEST(HttpOpenUrlTest, RefusesAddressesItCannotOpen) {
  struct Case {
    const char* name;
    std::string url;
    std::uint32_t error;
  } const cases[] = {
      {"unknown scheme", "ftp://api.fake.test/x", hecUnrecognizedScheme},
      {"not an address", "https://", hecInvalidUrl},
      {"blank inside", "https://api.fake.test/a b", hecInvalidUrl},
  };
  THttpSession session("a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t error = 0;
    EXPECT_EQ(THttpRequest::OpenUrl(session, c.url, "", 0, error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  std::uint32_t error = 0;
  EXPECT_EQ(THttpRequest::OpenUrl(session, "https://api.fake.test/", "Bad Header: x", 0, error),
            nullptr);
  EXPECT_EQ(error, hecInvalidHeader);
}

// Open checks its arguments: the verb must have no blank, HTTP/2 is refused, the resource must
// start with a slash and hold no CR or LF, and port 0 is refused.
TEST(HttpOpenTest, RefusesInvalidArguments) {
  THttpSession session("a");
  THttpConnection good(session, "api.fake.test", 443);
  THttpConnection noPort(session, "api.fake.test", 0);
  struct Case {
    const char* name;
    const THttpConnection* connection;
    const char* verb;
    const char* resource;
    const char* version;
    std::uint32_t error;
  } const cases[] = {
      {"verb with a blank", &good, "GE T", "/", "HTTP/1.1", hecInvalidOperation},
      {"HTTP/2", &good, "GET", "/", "HTTP/2", hecInvalidOperation},
      {"resource without slash", &good, "GET", "x", "HTTP/1.1", hecInvalidUrl},
      {"resource with CR LF", &good, "GET", "/a\r\nX: y", "HTTP/1.1", hecInvalidUrl},
      {"port 0", &noPort, "GET", "/", "HTTP/1.1", hecInvalidUrl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t error = 0;
    EXPECT_EQ(THttpRequest::Open(*c.connection, c.verb, c.resource, c.version, hfSecure, error),
              nullptr);
    EXPECT_EQ(error, c.error);
  }
}

// SetHttpConnectTo sends each host and port to a loopback port. The closed port gives
// hecCannotConnect, and the silent listener leaves both the TLS handshake and the plain reply
// waiting, so the 300 ms time-outs end them well within 5 s.
TEST(HttpFailureTest, ConnectionFailuresAndTimeOutsGiveTheSystemNumbers) {
  SilentListener silent;
  const int closed = test::ClosedLoopbackPort();
  SetHttpConnectTo("closed.fake.test", 443, "127.0.0.1", closed);
  SetHttpConnectTo("silent.fake.test", 443, "127.0.0.1", silent.Port());
  SetHttpConnectTo("silent.fake.test", 80, "127.0.0.1", silent.Port());
  struct Case {
    const char* name;
    std::string url;
    std::uint32_t error;
  } const cases[] = {
      {"refused", "https://closed.fake.test/", hecCannotConnect},
      {"no TLS handshake", "https://silent.fake.test/", hecTimeout},
      {"no reply", "http://silent.fake.test/", hecTimeout},
  };
  THttpSession session("a");
  session.Timeouts = THttpTimeouts{300, 300};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t error = 0;
    EXPECT_EQ(THttpRequest::OpenUrl(session, c.url, "", 0, error), nullptr);
    EXPECT_EQ(error, c.error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }
  // The overrides are process-wide, so they are removed for later tests.
  RemoveHttpConnectTo("closed.fake.test", 443);
  RemoveHttpConnectTo("silent.fake.test", 443);
  RemoveHttpConnectTo("silent.fake.test", 80);
}

TEST(HttpFailureTest, NewSessionsTakeTheProcessDefaults) {
  const THttpTimeouts saved = HttpDefaultTimeouts();
  // The defaults are 60 s to connect and 30 s to receive.
  EXPECT_EQ(THttpSession("a").Timeouts.ConnectMs, 60000);
  EXPECT_EQ(THttpSession("a").Timeouts.ReceiveMs, 30000);
  SetHttpDefaultTimeouts(THttpTimeouts{1000, 2000});
  EXPECT_EQ(THttpSession("a").Timeouts.ReceiveMs, 2000);
  // Restores the saved defaults, which later sessions take.
  SetHttpDefaultTimeouts(saved);
}

// HttpErrorMessage knows a fixed set of numbers; 0 and numbers outside the set, such as 12003 and
// 99999, give an empty text.
TEST(HttpErrorMessageTest, TextsOfTheSystemNumbers) {
  struct Case {
    std::uint32_t code;
    const char* text;
  } const cases[] = {
      {12002, "The operation timed out"},
      {12007, "The server name or address could not be resolved"},
      {12029, "A connection with the server could not be established"},
      {12030, "The connection with the server was terminated abnormally"},
      {12037, "The date in the certificate is invalid or has expired"},
      {12038, "The host name in the certificate is invalid or does not match"},
      {12044, "The server is requesting client authentication"},
      {12045, "The certificate authority is invalid or incorrect"},
      {0, ""},
      {12003, ""},
      {99999, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(HttpErrorMessage(c.code), c.text);
  }
}

// For a failed peer verification the OpenSSL chain result decides the code: an expired or not yet
// valid certificate gives a date fault, a missing issuer or a self-signed root an invalid CA,
// revocation its own code, and another fault such as a bad signature hecInvalidCert. X509_V_OK
// there means the host name did not match. A receive error becomes hecClientAuthCertNeeded when
// the client-certificate flag is set.
TEST(HttpInternalTest, MapsLibcurlResults) {
  struct Case {
    const char* name;
    CURLcode code;
    long chain;
    bool clientCert;
    std::uint32_t error;
  } const cases[] = {
      {"ok", CURLE_OK, X509_V_OK, false, 0},
      {"resolve", CURLE_COULDNT_RESOLVE_HOST, X509_V_OK, false, hecNameNotResolved},
      {"connect", CURLE_COULDNT_CONNECT, X509_V_OK, false, hecCannotConnect},
      {"timeout", CURLE_OPERATION_TIMEDOUT, X509_V_OK, false, hecTimeout},
      {"partial", CURLE_PARTIAL_FILE, X509_V_OK, false, hecConnectionAborted},
      {"recv", CURLE_RECV_ERROR, X509_V_OK, false, hecConnectionAborted},
      {"client cert", CURLE_RECV_ERROR, X509_V_OK, true, hecClientAuthCertNeeded},
      {"host name", CURLE_PEER_FAILED_VERIFICATION, X509_V_OK, false, hecCertCNInvalid},
      {"expired", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED, false,
       hecCertDateInvalid},
      {"not yet valid", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID, false,
       hecCertDateInvalid},
      {"unknown CA", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
       false, hecInvalidCA},
      {"self-signed", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, false,
       hecInvalidCA},
      {"revoked", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_REVOKED, false, hecCertRevoked},
      {"other certificate fault", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_SIGNATURE_FAILURE,
       false, hecInvalidCert},
      {"TLS", CURLE_SSL_CONNECT_ERROR, X509_V_OK, false, hecSecurityChannelError},
      {"anything else", CURLE_FUNCTION_NOT_FOUND, X509_V_OK, false, hecInternalError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internal::MapCurlResult(c.code, c.chain, c.clientCert), c.error);
  }
}

// Lines split on CR LF or a lone LF and empty lines are skipped. An empty or all-blank value is
// stored as the name followed by a semicolon, the form libcurl takes for a header with an empty
// value. A lone CR, a NUL or a DEL rejects the whole text.
TEST(HttpInternalTest, ParsesHeaderTexts) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    Names lines;
  } const cases[] = {
      {"CR LF lines", "A: 1\r\nB: two words\r\n", true, {"A: 1", "B: two words"}},
      {"LF lines, empty lines skipped", "\nA:1\n\nB: 2", true, {"A:1", "B: 2"}},
      {"empty value kept as empty", "A:\r\nB:   \r\n", true, {"A;", "B;"}},
      {"tab inside a value", "A: x\ty", true, {"A: x\ty"}},
      {"no colon", "A 1", false, {}},
      {"blank in name", "A B: 1", false, {}},
      {"empty name", ": 1", false, {}},
      {"lone CR", "A: 1\rB: 2", false, {}},
      {"NUL", std::string("A: 1\0", 5), false, {}},
      {"DEL", "A: \x7F", false, {}},
      {"empty text", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Keep entry must survive every case, which shows the parser only appends and adds nothing
    // on failure.
    std::vector<internal::THttpHeaderLine> out{{"Keep", "Keep: me"}};
    EXPECT_EQ(internal::ParseHeaderText(c.text, out), c.ok);
    Names lines;
    for (std::size_t i = 1; i < out.size(); ++i) lines.push_back(out[i].Line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(out.front().Line, "Keep: me");
  }
}

TEST(HttpInternalTest, RecognisesLoopbackHosts) {
  struct Case {
    const char* host;
    bool loopback;
  } const cases[] = {
      {"localhost", true},    {"LOCALHOST", true}, {"127.0.0.1", true},
      {"127.9.8.7", true},    {"[::1]", true},     {"::1", true},
      {"128.0.0.1", false},   {"10.0.0.1", false}, {"[::2]", false},
      {"example.com", false}, {"", false},         {"127.0.0.1.nip.io", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(internal::IsLoopbackHost(c.host), c.loopback);
  }
}

}  // namespace
}  // namespace nephora
