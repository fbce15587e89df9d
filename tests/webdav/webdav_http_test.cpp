/*
 * Tests the proxy HTTP client and its header dictionary against an in-process fake HTTPS service.
 * The fake records each request it receives and answers with replies that the test scripts per
 * method and path. Most tests share the ProxyHttpTest fixture, whose client carries fixed Basic
 * credentials and whose Request helper turns any thrown Exception into its message, so each case
 * compares one string. A route must be set up with On before the request that reaches it. The
 * cases cover the request line and header order, credentials, port choice, gzip bodies, status
 * handling, redirects, time-outs, certificate faults, header injection and URL splitting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/FaultServer.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavHttp.h"

namespace nephora::webdav {
namespace {

using namespace std::chrono_literals;
using test::CertKind;
using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;

using Names = std::vector<std::string>;

// Builds the path from the NEPHORA_TEST_DATA definition plus "/webdav/" plus Name, and returns the
// whole file as a byte string.
std::string GzipFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav/" + Name);
}

// The message of the exception Action raises; "" when it raises none.
template <class F>
std::string FailureOf(F&& Action) {
  // Only Exception and its subclasses are caught; any other exception passes through and fails the
  // test on its own.
  try {
    Action();
  } catch (const Exception& e) {
    return e.Message();
  }
  // An exception whose message is empty also yields "", so callers cannot tell it apart from
  // success.
  return std::string();
}

// Preloads a stream with known bytes so a test can see whether a request rewrote it, left it alone
// or left stale bytes behind.
void Refill(TStringStream& Stream, const std::string& Text) {
  // Truncating first matters: writing shorter Text over older, longer content would otherwise keep
  // that content's tail.
  Stream.SetSize(0);
  Stream.SetPosition(0);
  // Leaves the position at the end of Text, so the client under test must position the stream
  // itself.
  Stream.WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
}

// Reply is taken by value, so the caller's copy keeps its headers; the new header goes after any
// existing ones.
FakeReply WithHeader(FakeReply Reply, std::string Name, std::string Value) {
  Reply.Headers.emplace_back(std::move(Name), std::move(Value));
  return Reply;
}

class ProxyHttpTest : public ::testing::Test {
 protected:
  // The fake answers for two host names so that redirect tests can cross to a second host. Every
  // test in the fixture starts with the same credentials.
  ProxyHttpTest() : FFake(FakeService::Options{{"dav.fake.test", "other.fake.test"}}) {
    FHttp->Username = "alice";
    FHttp->Password = "secret";
  }

  // DoRequest into FResponse; the failure's message, "" on success.
  std::string Request(const std::string& Method, const std::string& Url,
                      const std::string& Body = std::string()) {
    // The source stream exists even for an empty Body, but it is passed only when Body has text;
    // an empty Body sends nullptr, so the request has no body. The stream outlives the call
    // because FailureOf runs the lambda before returning.
    TStringStream source(Body);
    return FailureOf(
        [&] { FHttp->DoRequest(Method, Url, Body.empty() ? nullptr : &source, &FResponse); });
  }

  FakeService FFake;
  std::unique_ptr<TProxyHttp> FHttp = MakeComponent<TProxyHttp>();
  TStringStream FResponse;
};

TEST_F(ProxyHttpTest, SendsTheRequestLineAndHeaderBlockInOrder) {
  // The route is keyed by the encoded target the client must produce, so a wrongly encoded path
  // would find no reply.
  FFake.On("PROPFIND", "/dav/a%20b/%C3%A9%0D%0A%41")
      .Reply(WithHeader(FakeReply::Text(207, "<m/>"), "Set-Cookie", "session=1; Path=/"));
  FFake.On("GET", "/dav/").Reply(FakeReply::Text(200, "x"));
  FHttp->RequestHeaders.SetValue("Depth", "1");
  FHttp->ContentType = "text/xml";
  FHttp->CharSet = "utf-8";
  // A blank, CR LF and non-ASCII text are encoded on the request line; "%41" stays as sent.
  EXPECT_EQ(Request("PROPFIND", "https://dav.fake.test/dav/a b/\xC3\xA9\r\n%41", "<p/>"), "");
  EXPECT_EQ(FResponse.DataString(), "<m/>");
  // RequestHeaders is emptied after each request, so the Depth header set above does not reach the
  // GET that follows.
  EXPECT_EQ(FHttp->RequestHeaders.Count(), 0);
  FHttp->ContentType = "";
  // ContentType is cleared but CharSet is not, which is what the header list at the end expects.
  EXPECT_EQ(Request("GET", "https://dav.fake.test/dav/"), "");

  const RecordedRequest propfind = FFake.Request(0);
  EXPECT_EQ(propfind.RequestLine, "PROPFIND /dav/a%20b/%C3%A9%0D%0A%41 HTTP/1.0");
  // Custom headers come after Host and User-Agent and before Authorization; Content-Length comes
  // last, and only because this request has a body.
  EXPECT_EQ(propfind.HeaderNames(), (Names{"Host", "User-Agent", "Depth", "Authorization",
                                           "Content-Type", "Accept-Charset", "Content-Length"}));
  EXPECT_EQ(propfind.Header("User-Agent"), "User-Agent: rI Zuziru/5.4.17595.0");
  EXPECT_EQ(propfind.Header("Authorization"), "Basic YWxpY2U6c2VjcmV0");
  EXPECT_EQ(propfind.Header("Content-Type"), "text/xml");
  EXPECT_EQ(propfind.Body, "<p/>");
  // ContentType and CharSet carry over; an empty ContentType sends no line; no cookie is kept.
  const RecordedRequest get = FFake.Request(1);
  EXPECT_EQ(get.RequestLine, "GET /dav/ HTTP/1.0");
  // The GET has no body, so it sends neither Content-Length nor Content-Type, and it carries no
  // Cookie line despite the Set-Cookie in the first reply.
  EXPECT_EQ(get.HeaderNames(), (Names{"Host", "User-Agent", "Authorization", "Accept-Charset"}));
}

TEST_F(ProxyHttpTest, SendsBasicCredentialsOnOneLine) {
  struct Case {
    const char* name;
    std::string user, password, value;
  } const cases[] = {
      {"empty", "", "", "Basic Og=="},
      {"UTF-8 bytes", "J\xC3\xBCrgen", "p\xC3\xA4ssw\xC3\xB6rd", "Basic SsO8cmdlbjpww6Rzc3fDtnJk"},
      {"longer than 57 bytes", std::string(40, 'a'), std::string(30, 'b'),
       "Basic YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYTpiYmJiYmJiYmJiYmJiYmJiYmJiYmJiY"
       "mJiYmJiYmI="},
  };
  // Repeat lets the single reply serve every case in the loop.
  FFake.On("GET", "/c").Reply(FakeReply::Text(200, "")).Repeat();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FHttp->Username = c.user;
    FHttp->Password = c.password;
    ASSERT_EQ(Request("GET", "https://dav.fake.test/c"), "");
    // The newest recorded request belongs to the case that just ran.
    EXPECT_EQ(FFake.Request(FFake.RequestCount() - 1).Header("Authorization"), c.value);
  }
}

TEST(ProxyHttpPortTest, ChoosesThePortFromTheSchemeAndTheUrl) {
  FakeService secure(FakeService::Options{{"dav.fake.test"}});
  // The secure service is also reachable on port 8443, so the explicit-port URL has somewhere to
  // connect.
  secure.Route("dav.fake.test", 8443);
  FakeService::Options plainOptions{{"plain.fake.test"}};
  plainOptions.Tls = false;
  FakeService plain(plainOptions);
  secure.On("GET", "/p").Reply(FakeReply::Text(200, "tls")).Repeat();
  plain.On("GET", "/p").Reply(FakeReply::Text(200, "plain"));
  struct Case {
    const char* url;
    const char* body;  // "" for the conversion error
  } const cases[] = {
      {"https://dav.fake.test:8443/p", "tls"}, {"https://dav.fake.test/p", "tls"},
      {"HTTPS://dav.fake.test/p", "tls"},      {"http://plain.fake.test/p", "plain"},
      {"https://dav.fake.test:44x/p", ""},
  };
  auto http = MakeComponent<TProxyHttp>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    TStringStream response;
    if (*c.body == '\0') {
      // A non-numeric port raises EConvertError before anything is sent, as the count of three
      // secure requests below shows.
      EXPECT_THROW(http->DoRequest("GET", c.url, nullptr, &response), EConvertError);
    } else {
      http->DoRequest("GET", c.url, nullptr, &response);
      EXPECT_EQ(response.DataString(), c.body);
    }
  }
  // The three cases that reach the secure service are the explicit port, the default port and the
  // capitalised scheme; the scheme therefore matches regardless of case.
  EXPECT_EQ(secure.RequestCount(), 3u);
}

TEST_F(ProxyHttpTest, InflatesGzipBodiesWhateverTheLetterCase) {
  const std::string hello = GzipFixture("hello.gz");
  const std::string plainText =
      "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">Gr\xC3\xBC\xC3\x9F"
      "e</d:multistatus>";
  // A hand-written reply whose bytes go out exactly as given, so the header layout is not
  // normalised by the fake.
  FakeReply raw;
  // No blank after the colon, after a header block far past 32767 characters.
  raw.Raw = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(40000, 'p') +
            "\r\nContent-Type:text/xml; charset=utf-8\r\nContent-Encoding:gzip\r\n"
            "Content-Length: " +
            std::to_string(hello.size()) + "\r\n\r\n" + hello;
  struct Case {
    const char* name;
    FakeReply reply;
    std::string body;  // the stream afterwards
  } const cases[] = {
      {"identity", FakeReply::Text(200, "as sent"), "as sent"},
      {"gzip", WithHeader(FakeReply::Text(200, hello), "Content-Encoding", "gzip"), plainText},
      {"capitals", WithHeader(FakeReply::Text(200, hello), "Content-Encoding", "GZIP"), plainText},
      {"no blank, long header block", raw, plainText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass registers this case's reply on the same path.
    FFake.On("GET", "/z").Reply(c.reply);
    // Stale bytes past the new body's end must go.
    Refill(FResponse, std::string(300, 'S'));
    EXPECT_EQ(Request("GET", "https://dav.fake.test/z"), "");
    EXPECT_EQ(FResponse.DataString(), c.body);
  }
  // The checks from here on read the state left by the last case, the raw reply with its
  // 40000-character padding header.
  EXPECT_GT(FHttp->ResponseRawHeader.size(), 40000u);
  EXPECT_EQ(FHttp->ResponseContentEncoding, "gzip");
  // ResponseContentType keeps only the text before the ';', and the charset keeps the text after
  // it, leading blank included.
  EXPECT_EQ(FHttp->ResponseContentType, "text/xml");
  EXPECT_EQ(FHttp->ResponseContentCharset, " charset=utf-8");
  // The first entry of ResponseHeaders is the status line itself.
  EXPECT_EQ(FHttp->ResponseHeaders.Strings(0), "HTTP/1.1 200 OK");

  // The body is declared as gzip but is not gzip, so decoding fails and the request ends with the
  // decode error.
  FFake.On("GET", "/bad")
      .Reply(WithHeader(FakeReply::Text(200, "not gzip"), "Content-Encoding", "gzip"));
  EXPECT_EQ(Request("GET", "https://dav.fake.test/bad"),
            "HttpSendRequest Error 12175 Description The content of the reply could not be "
            "decoded");
}

// A 401 is answered by resending the same body and credentials. Three 401 or 407 replies give up
// after three sends. Any status outside 2xx, including 3xx codes without a usable Location and
// codes outside the usual ranges, is an error that leaves the response stream untouched.
TEST_F(ProxyHttpTest, HandlesEachStatusAsItsClassRequires) {
  struct Case {
    const char* name;
    std::vector<FakeReply> replies;
    std::string failure;
    std::size_t sends;
    std::string body;  // the stream afterwards (it held "before")
  } const cases[] = {
      {"200", {FakeReply::Text(200, "fine")}, "", 1, "fine"},
      {"204", {FakeReply::Text(204, "")}, "", 1, ""},
      {"401 then 200",
       {FakeReply::Challenge("Basic realm=\"d\""), FakeReply::Text(201, "made")},
       "",
       2,
       "made"},
      {"401 three times",
       {FakeReply::Challenge("Basic realm=\"d\""), FakeReply::Challenge("Basic realm=\"d\""),
        FakeReply::Challenge("Basic realm=\"d\"")},
       "Invalid Username or password",
       3,
       "before"},
      {"407 three times",
       {FakeReply::Text(407, ""), FakeReply::Text(407, ""), FakeReply::Text(407, "")},
       "Invalid Username or password",
       3,
       "before"},
      {"404, body unread", {FakeReply::Text(404, "missing")}, "HTTP Error 404", 1, "before"},
      {"500, body unread", {FakeReply::Text(500, "broken")}, "HTTP Error 500", 1, "before"},
      {"304", {FakeReply::Text(304, "")}, "HTTP Error 304", 1, "before"},
      {"399", {FakeReply::Text(399, "odd")}, "HTTP Error 399", 1, "before"},
      {"601", {FakeReply::Text(601, "odd")}, "HTTP Error 601", 1, "before"},
      {"302 without Location", {FakeReply::Text(302, "")}, "HTTP Error 302", 1, "before"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own path, /s/1, /s/2 and so on, so replies queued for one case cannot
    // answer another.
    const std::string path = "/s/" + std::to_string(++number);
    auto& route = FFake.On("PUT", path);
    for (const FakeReply& r : c.replies) route.Reply(r);
    Refill(FResponse, "before");
    const std::size_t before = FFake.RequestCount();
    EXPECT_EQ(Request("PUT", "https://dav.fake.test" + path, "data"), c.failure);
    // The number of sends per case shows the retry count: 2 for a single challenge and 3 for
    // repeated ones.
    EXPECT_EQ(FFake.RequestCount() - before, c.sends);
    EXPECT_EQ(FResponse.DataString(), c.body);
    // Every send, retries included, must carry the body and the Authorization header.
    for (std::size_t i = before; i < FFake.RequestCount(); ++i) {
      EXPECT_EQ(FFake.Request(i).Body, "data");
      EXPECT_EQ(FFake.Request(i).Header("Authorization"), "Basic YWxpY2U6c2VjcmV0");
    }
    // The per-request headers are cleared whether the request succeeded or failed.
    EXPECT_EQ(FHttp->RequestHeaders.Count(), 0);
  }
}

TEST_F(ProxyHttpTest, FollowsRedirectsWithTheRightVerbBodyAndCredentials) {
  struct Case {
    int status;
    const char* location;
    const char* target;  // as the second request names it
    const char* method;
    const char* body;
    const char* authorization;
  } const cases[] = {
      {301, "/to/301", "/to/301", "PUT", "data", "Basic YWxpY2U6c2VjcmV0"},
      {302, "https://dav.fake.test/to/302", "/to/302", "PUT", "data", "Basic YWxpY2U6c2VjcmV0"},
      {303, "/to/303", "/to/303", "GET", "", "Basic YWxpY2U6c2VjcmV0"},
      {307, "../to/307", "/to/307", "PUT", "data", "Basic YWxpY2U6c2VjcmV0"},
      {308, "to/308", "/r/to/308", "PUT", "data", "Basic YWxpY2U6c2VjcmV0"},
      // Another host gets the same verb and body but not the credentials.
      {302, "https://other.fake.test/to/other", "/to/other", "PUT", "data", ""},
      {307, "https://DAV.fake.test:443/to/port", "/to/port", "PUT", "data",
       "Basic YWxpY2U6c2VjcmV0"},
  };
  // ContentType is set once, so its presence on the second request shows whether a body was
  // forwarded.
  FHttp->ContentType = "text/calendar";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const std::string target = c.target;
    // Each case queues a fresh redirect on the same source path.
    FFake.On("PUT", "/r/from").Reply(FakeReply::Redirect(c.status, c.location));
    FFake.On(c.method, target).Reply(FakeReply::Text(200, "landed"));
    const std::size_t before = FFake.RequestCount();
    EXPECT_EQ(Request("PUT", "https://dav.fake.test/r/from", "data"), "");
    EXPECT_EQ(FResponse.DataString(), "landed");
    ASSERT_EQ(FFake.RequestCount() - before, 2u);
    const RecordedRequest second = FFake.Request(before + 1);
    EXPECT_EQ(second.RequestLine, std::string(c.method) + " " + target + " HTTP/1.0");
    EXPECT_EQ(second.Body, c.body);
    EXPECT_EQ(second.Header("Authorization"), c.authorization);
    // Content-Type goes out only with a body, which is why the 303 case has none.
    EXPECT_EQ(second.HasHeader("Content-Type"), *c.body != '\0');
  }
}

TEST_F(ProxyHttpTest, RefusesLongChainsAndRedirectsToPlainHttp) {
  // Builds a chain /hop/0 → /hop/1 → … → /hop/6.
  for (int i = 0; i < 6; ++i)
    FFake.On("GET", "/hop/" + std::to_string(i))
        .Reply(FakeReply::Redirect(302, "/hop/" + std::to_string(i + 1)));
  EXPECT_EQ(Request("GET", "https://dav.fake.test/hop/0"), "HTTP Error 302");
  // The client stops after six requests, at /hop/5, and reports that hop's 302 without requesting
  // /hop/6.
  EXPECT_EQ(FFake.RequestCount(), 6u);

  FFake.On("GET", "/down").Reply(FakeReply::Redirect(301, "http://dav.fake.test/plain"));
  // A redirect from https to http is not followed: the 301 itself becomes the error, and only one
  // request is added to the count.
  EXPECT_EQ(Request("GET", "https://dav.fake.test/down"), "HTTP Error 301");
  EXPECT_EQ(FFake.RequestCount(), 7u);
}

TEST_F(ProxyHttpTest, ABodyCutShortOrAStalledReplyIsAnError) {
  FakeReply cut = FakeReply::Text(207, std::string(5000, 'm'));
  // The connection closes after 2000 of the 5000 body bytes, which must be reported rather than
  // accepted as a short body.
  cut.CloseAfter = 2000;
  FakeReply stalled = FakeReply::Text(200, std::string(100, 's'));
  // The reply stops sending after 10 bytes without closing, so only the time-out can end the
  // request.
  stalled.StallAfter = 10;
  FFake.On("REPORT", "/cut").Reply(cut);
  FFake.On("GET", "/stall").Reply(stalled);

  EXPECT_EQ(Request("REPORT", "https://dav.fake.test/cut", "<r/>"),
            "HttpSendRequest Error 12030 Description The connection with the server was "
            "terminated abnormally");
  // Timeout is in milliseconds, judging by the deadline test below, so 200 ms of silence ends the
  // stalled request.
  FHttp->Timeout = 200;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Request("GET", "https://dav.fake.test/stall"),
            "HttpSendRequest Error 12002 Description The operation timed out");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Stops the fake while its stalled connection is still open.
  FFake.Stop();
}

// Data that keeps coming, one byte every 100 ms (here the status line itself), never trips
// the idle time-out; the total deadline ends the request all the same.
TEST(ProxyHttpDeadlineTest, ADrippingReplyEndsAtTheTotalDeadline) {
  // The reply is 65 header bytes plus 40 body bytes, 105 in all; at one byte per 100 ms it would
  // take about 10.5 s.
  const std::string reply =
      "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 40\r\n\r\n" +
      std::string(40, 'd');
  test::TFaultServer server(reply, 100ms);
  auto dav = MakeComponent<TWexWebDav>();
  dav->SetUrl(server.Url());
  dav->SetTimeout(2000);  // idle: never reached, a byte comes every 100 ms
  // A 400 ms total deadline lets only about four bytes arrive, so the request fails partway
  // through the status line.
  dav->SetTotalTimeout(400);
  dav->SetActive(true);
  ASSERT_TRUE(dav->Active());
  const auto start = std::chrono::steady_clock::now();
  try {
    dav->Download("/slow.txt");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "HttpSendRequest Error 12002 Description The operation timed out");
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 400ms);  // not an earlier failure of some other kind
  EXPECT_LT(took, 5s);     // the whole reply would take eleven seconds
  EXPECT_EQ(server.Requests(), 1);
  // Fewer than 105 bytes went out, so the request ended before the reply was complete.
  EXPECT_LT(server.BytesSent(), reply.size());
  // The setting's default is generous; 0 turns the deadline off.
  EXPECT_EQ(MakeComponent<TWexWebDav>()->TotalTimeout(), 120000u);
}

// Each certificate fault gets its own fake service and a new client, so no state carries over
// between cases.
TEST(ProxyHttpTlsTest, CertificateFaultsAreRefusedUnlessIgnored) {
  struct Case {
    CertKind kind;
    const char* failure;
  } const cases[] = {
      {CertKind::UnknownCA,
       "HttpSendRequest Error 12045 Description The certificate authority is invalid or "
       "incorrect"},
      {CertKind::WrongHost,
       "HttpSendRequest Error 12038 Description The host name in the certificate is invalid or "
       "does not match"},
      {CertKind::Expired,
       "HttpSendRequest Error 12037 Description The date in the certificate is invalid or has "
       "expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    FakeService::Options options{{"dav.fake.test"}};
    options.Certificate = c.kind;
    FakeService fake(options);
    fake.On("GET", "/t").Reply(FakeReply::Text(200, "trusted anyway"));
    auto http = MakeComponent<TProxyHttp>();
    TStringStream response;
    // Certificate errors are refused by default.
    EXPECT_FALSE(http->IgnoreCertificateError);
    EXPECT_EQ(FailureOf([&] { http->DoRequest("GET", fake.Url("/t"), nullptr, &response); }),
              c.failure);
    // With the flag set, the same request to the same faulty service succeeds and returns the
    // body.
    http->IgnoreCertificateError = true;
    EXPECT_EQ(FailureOf([&] { http->DoRequest("GET", fake.Url("/t"), nullptr, &response); }), "");
    EXPECT_EQ(response.DataString(), "trusted anyway");
  }
}

TEST_F(ProxyHttpTest, RefusesHeaderValuesThatWouldAddLines) {
  // A CR LF inside a header value would start a new header line in the request.
  FHttp->RequestHeaders.SetValue("Depth", "1\r\nX-Injected: yes");
  // The response stream may be null here because the request is refused before anything is sent or
  // read.
  EXPECT_THROW(FHttp->DoRequest("GET", "https://dav.fake.test/", nullptr, nullptr),
               EArgumentException);
  // A bare LF in ContentType is refused in the same way.
  FHttp->ContentType = "text/xml\nX-Injected: yes";
  EXPECT_THROW(FHttp->DoRequest("GET", "https://dav.fake.test/", nullptr, nullptr),
               EArgumentException);
  EXPECT_EQ(FFake.RequestCount(), 0u);
  // The refused request still clears RequestHeaders, so the injected Depth value is gone
  // afterwards.
  EXPECT_EQ(FHttp->RequestHeaders.Count(), 0);
}

TEST(HeaderDictionaryTest, FindsSetsAndRenamesLines) {
  THeaderDictionary h;
  // Five lines: a normal header, a line with no colon, a name with a leading blank, a value with
  // no blank after the colon, and a value preceded by tabs and blanks.
  h.SetText(
      "Content-Type: text/xml\r\nno colon here\r\n Depth: 1\r\nLocation:https://a/b\r\n"
      "X-Tabbed:\t \tv\r\n");
  struct Case {
    const char* name;
    int pos;
    const char* value;
  } const cases[] = {
      {"content-TYPE", 0, "text/xml"},  // any case
      {"no colon here", -1, ""},        // a line without ":" never matches
      {"Depth", -1, ""},                // nothing trimmed
      {" Depth", 2, "1"},
      {"Location", 3, "https://a/b"},  // no blank after the colon
      {"X-Tabbed", 4, "v"},
      {"Missing", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Names match regardless of letter case but are not trimmed; values have leading blanks and
    // tabs removed.
    EXPECT_EQ(h.FindNamePos(c.name), c.pos);
    EXPECT_EQ(h.Values(c.name), c.value);
  }
  // A line without a colon has an empty name.
  EXPECT_EQ(h.GetName(1), "");
  EXPECT_EQ(h.GetName(2), " Depth");

  // Replacing a value writes the name as passed, then ": ", then the value untrimmed, giving two
  // blanks before "text/plain".
  h.SetValue("content-type", " text/plain ");  // replaced in place, untrimmed
  EXPECT_EQ(h.Strings(0), "content-type:  text/plain ");
  h.SetValue("Depth", "0");  // appended: " Depth" is another name
  EXPECT_EQ(h.Strings(h.Count() - 1), "Depth: 0");
  // A value that is only blanks and tabs removes the line rather than storing an empty value.
  h.SetValue("Location", " \t ");  // blank: deleted
  EXPECT_EQ(h.FindNamePos("Location"), -1);

  // SetName replaces only the text before the colon and keeps everything after it as it was.
  h.SetName(0, "Content-Type");  // keeps the old value's leading blanks
  EXPECT_EQ(h.Strings(0), "Content-Type:  text/plain ");
  h.SetName(1, "Renamed");  // no ":": unchanged
  EXPECT_EQ(h.Strings(1), "no colon here");
  h.SetNames(2, "Depth");
  EXPECT_EQ(h.Strings(2), "Depth: 1");
  // 41 characters is "Content-Type:  text/plain " (26) plus CR LF (2) plus "no colon here" (13),
  // so lines are joined with CR LF.
  EXPECT_EQ(h.HeaderText().substr(0, 41), "Content-Type:  text/plain \r\nno colon here");
}

TEST(ProxyHttpUrlTest, SplitsUrlsAsWritten) {
  struct Case {
    const char* url;
    const char* protocol;
    const char* server;
    const char* serverWithoutPort;
    const char* port;
    const char* path;
  } const cases[] = {
      {"https://dav.example.com:8443/cal/home/", "https", "dav.example.com:8443", "dav.example.com",
       "8443", "/cal/home/"},
      {"http://dav.example.com", "http", "dav.example.com", "dav.example.com", "", ""},
      {"HTTPS://Dav.Example.com/", "HTTPS", "Dav.Example.com", "Dav.Example.com", "", "/"},
      {"/calendars/alice/", "", "", "", "", "/calendars/alice/"},
      {"dav.example.com/x", "", "dav.example.com", "dav.example.com", "", "dav.example.com/x"},
      {"https://h:1:2/p", "https", "h:1:2", "h", "1:2", "/p"},
      {"https://h/a://b", "https", "h", "h", "", "/a://b"},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(TProxyHttp::GetProtocol(c.url), c.protocol);
    EXPECT_EQ(TProxyHttp::GetServerAddress(c.url, false), c.server);
    EXPECT_EQ(TProxyHttp::GetServerAddress(c.url, true), c.serverWithoutPort);
    EXPECT_EQ(TProxyHttp::GetPort(c.url), c.port);
    EXPECT_EQ(TProxyHttp::GetPath(c.url), c.path);
  }
  // A 300-digit port comes back cut to 255 characters.
  EXPECT_EQ(TProxyHttp::GetPort("https://h:" + std::string(300, '9') + "/"), std::string(255, '9'));
  // HttpError is static and turns an error code into its description text.
  EXPECT_EQ(TProxyHttp::HttpError(12002), "The operation timed out");
}

}  // namespace
}  // namespace nephora::webdav
