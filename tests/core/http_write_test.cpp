/*
 * Tests the HTTP write routines of the cloud base class (HttpsPost in its text, file, stream and
 * streamed-body forms, HttpsPatch, HttpsPut, HttpsUpdate, HttpPost and DoRequest) against a local
 * fake HTTPS service. TProbe subclasses TCloudBase to expose DoRequest and the chosen port, and to
 * record every upload and download progress event. Each test sets up replies on the fake service,
 * makes a call through the probe, and then checks three things: the request as the fake recorded
 * it, the returned status and body, and the probe's progress events and log. The fixture gives
 * every test a fresh temporary directory, a user agent and two caller headers.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudTransfer_p.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/NetworkGuard.h"
#include "support/ServiceTest.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;
using Names = std::vector<std::string>;

// A service that opens DoRequest and records its progress events.
class TProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  // The fixture's own class name, returned through the base class's ClassName override.
  std::string ClassName() const override { return "TProbe"; }
  using TCloudBase::DoRequest;
  using TCloudBase::FPort;

  // One recorded progress callback: the file name passed to the callback, the bytes done so far
  // and the total. The defaulted equality lets whole event vectors be compared with EXPECT_EQ.
  struct Progress {
    std::string name;
    std::int64_t position;
    std::int64_t total;
    bool operator==(const Progress&) const = default;
  };
  // Events in the order the base class raised them. Tests clear or read these between calls;
  // nothing resets them automatically.
  std::vector<Progress> Uploads;
  std::vector<Progress> Downloads;
  // Optional hook run after each download event is recorded, so a test can inspect the disk while
  // a reply is still being written.
  std::function<void()> DuringDownload;

 protected:
  void DoUploadProgress(const std::string& FileName, std::int64_t Position,
                        std::int64_t Total) override {
    // Records the event only and never interrupts the upload.
    Uploads.push_back({FileName, Position, Total});
  }
  void DoDownloadProgress(const std::string& FileName, std::int64_t Position,
                          std::int64_t Total) override {
    // The event is stored before the hook runs, so the hook can read its own event through
    // Downloads.back().
    Downloads.push_back({FileName, Position, Total});
    if (DuringDownload) DuringDownload();
  }
};

// Lets gtest print Progress values when a vector comparison fails.
std::ostream& operator<<(std::ostream& os, const TProbe::Progress& p) {
  return os << "{" << p.name << ", " << p.position << ", " << p.total << "}";
}

using test::LetterPattern;

class HttpWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X characters in place, so the buffer must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/nephora-httpwrite-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    FDir = tmpl;
    // The log file sits inside the temporary directory, so TearDown removes it as well; the log is
    // only written by tests that turn Logging on.
    FProbe->LogFileName = FDir + "/probe.log";
    FProbe->Agent = "Probe/1.0";
    // Two caller headers, sent by the routines in this order after Host and User-Agent.
    AddHeader(FAuth, "Authorization", "Bearer tok");
    AddHeader(FAuth, "X-Custom", "v");
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  // Log lines with their time stamps stripped, so tests can compare exact texts.
  Names LogLines() { return test::LogLinesWithoutStamps(FProbe->LogFileName); }

  std::string FDir;
  FakeService FFake;
  TCoreCloudHeaders FAuth;
  // Created through MakeComponent when the fixture is built, so it exists before SetUp fills in
  // its log file and agent.
  std::unique_ptr<TProbe> FProbe = MakeComponent<TProbe>();
};

TEST_F(HttpWriteTest, EachRoutineSendsItsVerbVersionHeadersAndBody) {
  // Repeat keeps each reply available for every call in the case table below, not just the first.
  FFake.On("POST", "/w").Reply(FakeReply::Text(200, "ok")).Repeat();
  FFake.On("PATCH", "/w").Reply(FakeReply::Text(200, "ok")).Repeat();
  FFake.On("PUT", "/w").Reply(FakeReply::Text(200, "ok")).Repeat();
  FFake.On("MKCOL", "/w").Reply(FakeReply::Text(201, "ok")).Repeat();
  // The header order every routine sends: Host, User-Agent, then the caller's headers in the order
  // given, with Content-Length last.
  const Names withAuth{"Host", "User-Agent", "Authorization", "X-Custom", "Content-Length"};
  const std::string body = "{\"name\":\"x\"}";
  std::string r;
  TMemoryStream out;

  // Each case pairs a call with the request line, header names and body the fake is expected to
  // record. r and out are shared across cases and overwritten each time.
  struct Case {
    const char* name;
    std::function<int()> call;
    std::string line;
    Names names;
    std::string body;
  } const cases[] = {
      {"HttpsPost", [&] { return FProbe->HttpsPost("api.fake.test", "/w", FAuth, body, r); },
       "POST /w HTTP/1.0", withAuth, body},
      {"HttpsPost hcPatch",
       [&] { return FProbe->HttpsPost("api.fake.test", "/w", FAuth, body, r, hcPatch); },
       "PATCH /w HTTP/1.0", withAuth, body},
      {"HttpsPost hcPut is a POST",
       [&] { return FProbe->HttpsPost("api.fake.test", "/w", FAuth, body, r, hcPut); },
       "POST /w HTTP/1.0", withAuth, body},
      {"HttpsPost hcPostMultiPart is a POST",
       [&] { return FProbe->HttpsPost("api.fake.test", "/w", {}, body, r, hcPostMultiPart); },
       "POST /w HTTP/1.0", Names{"Host", "User-Agent", "Content-Length"}, body},
      {"HttpsPost without a body",
       [&] { return FProbe->HttpsPost("api.fake.test", "/w", {}, "", r); }, "POST /w HTTP/1.0",
       Names{"Host", "User-Agent", "Content-Length"}, ""},
      {"HttpsPost to a file",
       [&] { return FProbe->HttpsPost("api.fake.test", "/w", FDir + "/f", FAuth, body); },
       "POST /w HTTP/1.0", withAuth, body},
      {"HttpsPost to a stream",
       [&] { return FProbe->HttpsPost("api.fake.test", "/w", out, FAuth, body); },
       "POST /w HTTP/1.0", withAuth, body},
      {"HttpsPost of a stream",
       [&] {
         // The stream is built inside the lambda so every call starts from a fresh stream at
         // position 0.
         TStringStream s(body);
         return FProbe->HttpsPost("f.json", "api.fake.test", "/w", FAuth, s, r);
       },
       "POST /w HTTP/1.0", withAuth, body},
      {"HttpsPost of a stream, hcPatch",
       [&] {
         TStringStream s(body);
         return FProbe->HttpsPost("f.json", "api.fake.test", "/w", {}, s, r, hcPatch);
       },
       "PATCH /w HTTP/1.0", Names{"Host", "User-Agent", "Content-Length"}, body},
      {"HttpsPatch", [&] { return FProbe->HttpsPatch("api.fake.test", "/w", FAuth, body, r); },
       "PATCH /w HTTP/1.0", withAuth, body},
      {"HttpsPut", [&] { return FProbe->HttpsPut("api.fake.test", "/w", FAuth, body, r); },
       "PUT /w HTTP/1.0", withAuth, body},
      {"HttpsUpdate", [&] { return FProbe->HttpsUpdate("api.fake.test", "/w", FAuth, body, r); },
       "PUT /w HTTP/1.0", withAuth, body},
      {"DoRequest with text",
       [&] {
         // DoRequest replaces the headers it is given with the reply's headers (see the DoRequest
         // tests below), so it gets a copy and FAuth stays intact for later cases.
         TCoreCloudHeaders h = FAuth;
         return FProbe->DoRequest("MKCOL", "", "api.fake.test", "/w", h, body, r);
       },
       "MKCOL /w HTTP/1.0", withAuth, body},
  };
  // Requests are matched by index from the count taken before each call, so each case must send
  // exactly one request.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = FFake.RequestCount();
    const int status = c.call();
    // MKCOL is answered with 201 and every other verb with 200, so both are accepted.
    EXPECT_TRUE(status == 200 || status == 201) << status;
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const RecordedRequest q = FFake.Request(before);
    EXPECT_EQ(q.RequestLine, c.line);
    EXPECT_EQ(q.HeaderNames(), c.names);
    EXPECT_EQ(q.Header("User-Agent"), "Probe/1.0");
    // Only the cases that passed FAuth send Authorization; the others are checked for the header
    // names alone.
    if (q.HasHeader("Authorization")) {
      EXPECT_EQ(q.Header("Authorization"), "Bearer tok");
    }
    // Content-Length always matches the body, including 0 for the empty body.
    EXPECT_EQ(q.Header("Content-Length"), std::to_string(c.body.size()));
    EXPECT_EQ(q.Body, c.body);
    EXPECT_TRUE(q.Tls);
    // Without a port in the server name, every HTTPS routine connects to 443.
    EXPECT_EQ(FProbe->FPort, 443);
  }
}

TEST_F(HttpWriteTest, ServerNamePortAndPlainHttpPost) {
  // The fake is also reached as api.fake.test on 8443, so a server name with an explicit port can
  // be checked.
  FFake.Route("api.fake.test", 8443);
  FFake.On("POST", "/p").Reply(FakeReply::Text(200, "tls"));
  // A second, plain-text fake that answers every POST to /p with a 500, to show that HttpPost does
  // not use TLS.
  FakeService::Options plainOptions;
  plainOptions.Hosts = {"plain.fake.test"};
  plainOptions.Tls = false;
  FakeService plain(plainOptions);
  plain.Route("plain.fake.test", 8080);
  plain.On("POST", "/p").Reply(FakeReply::Text(500, "plain")).Repeat();

  std::string r;
  // The text after the colon in the server name becomes the port, and the 200 reply body is
  // returned.
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test:8443", "/p", {}, "a=1", r), 200);
  EXPECT_EQ(FProbe->FPort, 8443);
  EXPECT_EQ(r, "tls");

  // UseSSL being set shows that HttpPost picks plain HTTP on its own and does not follow this
  // flag.
  ASSERT_TRUE(FProbe->UseSSL);
  // Without a port HttpPost uses 80. The 500 body is still handed back, because this routine reads
  // the reply for every status.
  EXPECT_EQ(FProbe->HttpPost("plain.fake.test", "/p", FAuth, "a=1", r), 500);
  EXPECT_EQ(FProbe->FPort, 80);
  EXPECT_EQ(r, "plain") << "HttpPost reads every reply";
  EXPECT_EQ(FProbe->HttpPost("plain.fake.test:8080", "/p", {}, "a=1", r), 500);
  EXPECT_EQ(FProbe->FPort, 8080);
  // Both plain posts, on the default port and on 8080, reach the plain fake.
  ASSERT_EQ(plain.RequestCount(), 2u);
  EXPECT_EQ(plain.Request(0).RequestLine, "POST /p HTTP/1.0");
  EXPECT_FALSE(plain.Request(0).Tls);
  EXPECT_EQ(plain.Request(0).HeaderNames(),
            (Names{"Host", "User-Agent", "Authorization", "X-Custom", "Content-Length"}));
}

// For every routine and every status, the call returns the status. The response holds the reply
// body only for the statuses in that case's reads list, and is emptied for all other statuses.
TEST_F(HttpWriteTest, EachRoutineReadsTheReplyOnlyForItsStatuses) {
  const int statuses[] = {200, 201, 400, 401, 402, 403, 409, 500};
  // One repeatable reply per verb and status, on the path /s<status>, with the body "reply
  // <status>".
  for (const char* verb : {"POST", "PATCH", "PUT"})
    for (int s : statuses)
      FFake.On(verb, "/s" + std::to_string(s))
          .Reply(FakeReply::Text(s, "reply " + std::to_string(s)))
          .Repeat();
  using TCall = std::function<int(const std::string& resource, std::string& response)>;
  // A streamed send with an empty file name, so it exercises the streamed path and nothing else.
  auto stream = [&](const std::string& resource, std::string& response) {
    TStringStream s("data");
    return FProbe->HttpsPost("", "api.fake.test", resource, {}, s, response);
  };
  // The reply goes into a memory stream and is copied into the response, so it can be compared
  // like the text forms.
  auto toStream = [&](const std::string& resource, std::string& response) {
    TMemoryStream s;
    const int status = FProbe->HttpsPost("api.fake.test", resource, s, {}, "data");
    // Size is the number of bytes written, because the stream starts out empty.
    response.assign(s.Memory(), static_cast<std::size_t>(s.Size()));
    return status;
  };
  // Empty headers are passed as a local, because DoRequest writes the reply headers back into
  // them.
  auto doRequest = [&](const std::string& resource, std::string& response) {
    TCoreCloudHeaders h;
    return FProbe->DoRequest("PUT", "", "api.fake.test", resource, h, "data", response);
  };

  // reads lists the statuses for which a routine hands back the body. For example, HttpsPut reads
  // 409 but not 402, and HttpsUpdate reads all eight statuses.
  struct Case {
    const char* name;
    TCall call;
    std::vector<int> reads;
  } const cases[] = {
      {"HttpsPost",
       [&](const std::string& res, std::string& r) {
         return FProbe->HttpsPost("api.fake.test", res, {}, "data", r);
       },
       {200, 201, 400, 401, 402, 403}},
      {"HttpsPost with credentials",
       [&](const std::string& res, std::string& r) {
         return FProbe->HttpsPost("api.fake.test", res, "u", "p", {}, "data", r);
       },
       {200, 201, 400, 401, 402, 403}},
      {"HttpsPost to a stream", toStream, {200, 201, 400, 401, 402, 403}},
      {"HttpsPost of a stream", stream, {200, 201, 400, 401, 403}},
      {"HttpsPatch",
       [&](const std::string& res, std::string& r) {
         return FProbe->HttpsPatch("api.fake.test", res, {}, "data", r);
       },
       {200, 201, 400, 401, 403}},
      {"HttpsPut",
       [&](const std::string& res, std::string& r) {
         return FProbe->HttpsPut("api.fake.test", res, {}, "data", r);
       },
       {200, 201, 400, 401, 403, 409}},
      {"HttpsUpdate",
       [&](const std::string& res, std::string& r) {
         return FProbe->HttpsUpdate("api.fake.test", res, {}, "data", r);
       },
       {200, 201, 400, 401, 402, 403, 409, 500}},
      {"DoRequest", doRequest, {200, 201, 400, 401, 403}},
  };
  for (const Case& c : cases) {
    for (int s : statuses) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s));
      // Starting from "stale" shows that each routine empties the response even when it reads
      // nothing.
      std::string response = "stale";
      EXPECT_EQ(c.call("/s" + std::to_string(s), response), s);
      // Worked example: for the streamed form with s = 402, 402 is not in {200, 201, 400, 401,
      // 403}, so the response must be "".
      const bool reads = std::find(c.reads.begin(), c.reads.end(), s) != c.reads.end();
      EXPECT_EQ(response, reads ? "reply " + std::to_string(s) : "");
    }
  }
}

TEST_F(HttpWriteTest, ReplyIntoAFileIsWrittenOnlyForASuccess) {
  // Two replies served in order: a 3000-byte success for the first call and a 400 error for the
  // second.
  FFake.On("POST", "/conv")
      .Reply(FakeReply::Text(200, LetterPattern(3000)))
      .Reply(FakeReply::Text(400, "bad input"));
  const std::string target = FDir + "/result.bin";
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/conv", target, {}, "in"), 200);
  EXPECT_EQ(ReadFileBytes(target), LetterPattern(3000));
  // Download events come every 1025 bytes (1025, 2050), then 3000 when the data runs out, followed
  // by one more event at 3000.
  const std::vector<TProbe::Progress> expected = {
      {target, 1025, 3000}, {target, 2050, 3000}, {target, 3000, 3000}, {target, 3000, 3000}};
  EXPECT_EQ(FProbe->Downloads, expected);

  // An error page does not take the place of the earlier result.
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/conv", target, {}, "in"), 400);
  EXPECT_EQ(ReadFileBytes(target), LetterPattern(3000));
  // Only one entry, the target, is left in the directory after both calls.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1)
      << "no temporary file is left behind";
}

TEST_F(HttpWriteTest, ReplyIntoAFileIsStreamedIntoAPartFileBesideTheTarget) {
  // 2 MiB, large enough that the reply is read in many blocks and the part file grows on disk
  // while it is being read.
  const std::size_t size = 2 * 1024 * 1024;
  FFake.On("POST", "/big").Reply(FakeReply::Text(200, LetterPattern(size)));
  const std::string target = FDir + "/result.bin";
  // The bytes already on disk while the reply is still being read: the body is not held in
  // memory until it is complete.
  std::int64_t onDiskBeforeTheEnd = 0;
  FProbe->DuringDownload = [&] {
    // Events at or past the full size are skipped, so only sizes seen while the reply is
    // incomplete are counted.
    if (FProbe->Downloads.back().position >= static_cast<std::int64_t>(size)) return;
    // The body is written to a file named result.bin.part-<suffix> in the target's directory; the
    // largest size this file reaches is recorded.
    for (const auto& e : std::filesystem::directory_iterator(FDir))
      if (e.path().filename().string().starts_with("result.bin.part-"))
        onDiskBeforeTheEnd = std::max<std::int64_t>(onDiskBeforeTheEnd, e.file_size());
  };
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/big", target, {}, "in"), 200);
  // More than half the body was on disk before the last block, so the reply was streamed and not
  // collected in memory first.
  EXPECT_GT(onDiskBeforeTheEnd, static_cast<std::int64_t>(size / 2));
  EXPECT_EQ(ReadFileBytes(target), LetterPattern(size));
}

TEST_F(HttpWriteTest, ReplyIntoAStreamIsAppendedAtItsPosition) {
  // The body contains a NUL byte, so the test also checks that the copy uses byte counts and does
  // not stop at NUL.
  FFake.On("POST", "/s").Reply(FakeReply::Text(201, std::string("a\0b", 3)));
  TMemoryStream out;
  // After this write the stream's position is 4, so the reply must land after "0123" and not
  // overwrite it.
  out.WriteBuffer("0123", 4);
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/s", out, {}, "in"), 201);
  EXPECT_EQ(std::string(out.Memory(), static_cast<std::size_t>(out.Size())),
            std::string("0123a\0b", 7));
  // The stream is left positioned at its end, just past the appended reply.
  EXPECT_EQ(out.Position(), out.Size());
  ASSERT_FALSE(FProbe->Downloads.empty());
  // The final download event for a stream has an empty file name, and position and total both
  // equal the 3 reply bytes.
  EXPECT_EQ(FProbe->Downloads.back(), (TProbe::Progress{"", 3, 3}));
}

TEST_F(HttpWriteTest, StreamedSendsWriteBlocksOf1024WithOneProgressEventEach) {
  FFake.On("POST", "/up").Reply(FakeReply::Text(200, "ok")).Repeat();
  const std::string data = LetterPattern(2500);
  TStringStream s(data);
  // The position set here is ignored, because HttpsPost rewinds the stream and sends all 2500
  // bytes.
  s.SetPosition(700);  // HttpsPost starts over at 0
  std::string r;
  EXPECT_EQ(FProbe->HttpsPost("a.bin", "api.fake.test", "/up", {}, s, r), 200);
  EXPECT_EQ(r, "ok");
  const std::vector<TProbe::Progress> expected = {
      {"a.bin", 1024, 2500}, {"a.bin", 2048, 2500}, {"a.bin", 2500, 2500}, {"a.bin", 2500, 2500}};
  EXPECT_EQ(FProbe->Uploads, expected);
  EXPECT_EQ(FFake.Request(0).Body, data);

  // An empty body: one empty read, one event.
  FProbe->Uploads.clear();
  // With an empty stream the single read returns nothing and raises exactly one event at 0 of 0.
  TStringStream empty("");
  EXPECT_EQ(FProbe->HttpsPost("e", "api.fake.test", "/up", FAuth, empty, r), 200);
  EXPECT_EQ(FProbe->Uploads, (std::vector<TProbe::Progress>{{"e", 0, 0}}));
  EXPECT_EQ(FFake.Request(1).Header("Content-Length"), "0");
}

// DoRequest with a stream sends from the stream's current position, and replaces the caller's
// headers with the split header lines of the reply.
TEST_F(HttpWriteTest, DoRequestAnnouncesWhatItSendsAndHandsBackTheReplyHeaders) {
  FakeReply reply = FakeReply::Text(201, "made");
  reply.Headers.emplace_back("X-Id", "7");
  FFake.On("PUT", "/d").Reply(reply).Repeat();
  struct Case {
    const char* name;
    TCoreCloudHeaders headers;
    std::int64_t start;
    Names names;
  } const cases[] = {
      {"no headers", {}, 0, Names{"Host", "User-Agent", "Content-Length"}},
      {"one header", {{"X-A", "1"}}, 0, Names{"Host", "User-Agent", "X-A", "Content-Length"}},
      {"from the stream's position",
       {{"X-A", "1"}},
       3,
       Names{"Host", "User-Agent", "X-A", "Content-Length"}},
  };
  const std::string data = LetterPattern(1500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream s(data);
    s.SetPosition(c.start);
    TCoreCloudHeaders headers = c.headers;
    std::string r;
    const std::size_t before = FFake.RequestCount();
    EXPECT_EQ(FProbe->DoRequest("PUT", "d.bin", "api.fake.test", "/d", headers, s, r), 201);
    EXPECT_EQ(r, "made");
    const RecordedRequest q = FFake.Request(before);
    EXPECT_EQ(q.HeaderNames(), c.names);
    // Worked example: for start 3 the body is data[3..1500), and Content-Length is 1497.
    EXPECT_EQ(q.Body, data.substr(static_cast<std::size_t>(c.start)));
    EXPECT_EQ(q.Header("Content-Length"), std::to_string(data.size() - c.start));

    // The returned list has five entries: the status line with an empty name, then each reply
    // header with the space after the colon kept in its value, and a last empty entry for the
    // blank line that ends the headers.
    ASSERT_EQ(headers.size(), 5u);
    EXPECT_EQ(headers[0].header, "");
    EXPECT_EQ(headers[0].value, "HTTP/1.1 201 Created");
    EXPECT_EQ(headers[1].header, "Content-Type");
    EXPECT_EQ(headers[1].value, " text/plain");
    EXPECT_EQ(headers[2].header, "X-Id");
    EXPECT_EQ(headers[2].value, " 7");
    EXPECT_EQ(headers[3].header, "Content-Length");
    EXPECT_EQ(headers[3].value, " 4");
    EXPECT_EQ(headers[4].header, "");
    EXPECT_EQ(headers[4].value, "");
  }
}

TEST_F(HttpWriteTest, DoRequestHandsBackNoHeadersBeyondTheCap) {
  FakeReply reply = FakeReply::Text(200, "x");
  // A single reply header of 70000 bytes.
  reply.Headers.emplace_back("X-Big", std::string(70000, 'h'));
  FFake.On("POST", "/big").Reply(reply);
  TCoreCloudHeaders headers{{"X-A", "1"}};
  std::string r;
  EXPECT_EQ(FProbe->DoRequest("POST", "", "api.fake.test", "/big", headers, "t", r), 200);
  // When the reply headers are that large, the caller's headers are emptied rather than filled
  // with a partial list, while the status and body are still returned.
  EXPECT_TRUE(headers.empty());
}

TEST_F(HttpWriteTest, ASendRefusedForAClientCertificateIsRepeatedOnce) {
  FFake.On("POST", "/t").Reply(FakeReply::Text(200, "token")).Repeat();
  FFake.On("PATCH", "/t").Reply(FakeReply::Text(200, "patched")).Repeat();
  std::string r;
  // The argument sets how many connections the fake refuses before it asks for a client
  // certificate. Refused connections record no request.
  FFake.RequireClientCertificate(1);
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/t", {}, "code=1", r), 200);
  EXPECT_EQ(r, "token");
  // Two connections for one call: the refused one and its single repeat.
  EXPECT_EQ(FFake.ConnectionCount(), 2);

  FFake.RequireClientCertificate(1);
  TMemoryStream out;
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/t", out, {}, "code=1"), 200);

  // The fake refuses twice, but the routine repeats only once, so the second refusal raises with
  // the step name, the error code and its description.
  FFake.RequireClientCertificate(2);
  try {
    FProbe->HttpsPost("api.fake.test", "/t", {}, "code=1", r);
    ADD_FAILURE() << "a second refusal raises";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "HttpSendRequest Error 12044 Description The server is requesting client "
              "authentication");
  }

  // HttpsPatch does not repeat.
  FFake.RequireClientCertificate(1);
  // HttpsPatch raises on the first refusal, and only the next call gets through.
  EXPECT_THROW(FProbe->HttpsPatch("api.fake.test", "/t", {}, "x", r), Exception);
  EXPECT_EQ(FProbe->HttpsPatch("api.fake.test", "/t", {}, "x", r), 200);
  // Three recorded requests: the two successful POSTs and the second PATCH. The refused attempts
  // do not count.
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

TEST_F(HttpWriteTest, CredentialsAnswerTheServersChallenge) {
  // The first reply is a Basic challenge and the second a success, so the credentials must be sent
  // on a second request.
  FFake.On("POST", "/auth")
      .Reply(FakeReply::Challenge("Basic realm=\"fake\""))
      .Reply(FakeReply::Text(200, "in"));
  std::string r;
  EXPECT_EQ(FProbe->HttpsPost("api.fake.test", "/auth", "user", "pass", {}, "x", r), 200);
  EXPECT_EQ(r, "in");
  ASSERT_EQ(FFake.RequestCount(), 2u);
  // The second request carries a Basic Authorization header built from the user and password, and
  // resends the same body.
  EXPECT_EQ(FFake.Request(1).Header("Authorization"), "Basic dXNlcjpwYXNz");
  EXPECT_EQ(FFake.Request(1).Body, "x");
}

TEST_F(HttpWriteTest, FailuresRaiseTheirStepTextsAndStreamedSendsKeepTheirError) {
  // Sends closed.fake.test on 443 to a loopback port that accepts no connections, so the connect
  // step fails. The mapping is removed at the end of the test.
  SetHttpConnectTo("closed.fake.test", 443, "127.0.0.1", test::ClosedLoopbackPort());
  const std::string refused =
      "HttpSendRequest Error 12029 Description A connection with the server could not be "
      "established";
  std::string r = "stale";
  try {
    FProbe->HttpsPut("closed.fake.test", "/x", {}, "x", r);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), refused);
  }
  // The text forms empty the response before they raise.
  EXPECT_EQ(r, "");
  // A text send raises without changing LastError, which is still 0 from the start.
  EXPECT_EQ(FProbe->LastError(), 0) << "a text send keeps LastError";

  try {
    // The blank in the resource path is rejected at the open-request step, before anything is
    // sent.
    FProbe->HttpsPost("api.fake.test", "/bad path", {}, "x", r);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "HttpOpenRequest Error 12005 Description The URL is invalid");
  }

  // The streamed send does not raise for the send itself; without a reply the status
  // cannot be read.
  TStringStream s("body");
  try {
    FProbe->HttpsPost("", "closed.fake.test", "/x", {}, s, r);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // Only the beginning of the message is checked, because the text after the step name and code
    // is not fixed here.
    EXPECT_EQ(e.Message().rfind("HttpQueryInfo Error 12029", 0), 0u) << e.Message();
  }
  // The streamed send stores the failed send's code in LastError, and no upload event is raised
  // because no bytes were sent.
  EXPECT_EQ(FProbe->LastError(), 12029);
  EXPECT_TRUE(FProbe->Uploads.empty());

  // A later success leaves LastError as it was.
  FFake.On("POST", "/ok").Reply(FakeReply::Text(200, "ok"));
  TStringStream again("body");
  EXPECT_EQ(FProbe->HttpsPost("", "api.fake.test", "/ok", {}, again, r), 200);
  // LastError keeps 12029 after this success.
  EXPECT_EQ(FProbe->LastError(), 12029);

  // An unsafe header is refused before anything is sent.
  TCoreCloudHeaders bad{{"X-A", "1\r\nInjected: yes"}};
  EXPECT_THROW(FProbe->HttpsPost("api.fake.test", "/ok", bad, "x", r), EArgumentException);
  EXPECT_THROW(FProbe->HttpsPut("api.fake.test", "/ok", bad, "x", r), EArgumentException);
  // Only the /ok streamed send was recorded, which shows that both refused calls stopped before
  // any connection.
  EXPECT_EQ(FFake.RequestCount(), 1u);
  RemoveHttpConnectTo("closed.fake.test", 443);
}

TEST_F(HttpWriteTest, EachRoutineLogsItsLines) {
  // The POST reply holds an access_token, to show that its value is masked as *** in the log.
  FFake.On("POST", "/l").Reply(FakeReply::Json(200, "{\"access_token\":\"secret\"}")).Repeat();
  FFake.On("PATCH", "/l").Reply(FakeReply::Text(200, "patched")).Repeat();
  FFake.On("PUT", "/l").Reply(FakeReply::Text(409, "conflict")).Repeat();
  FProbe->Logging = true;
  // At the detail level every routine also logs the reply body.
  FProbe->LogLevel = llDetail;
  const std::string file = FDir + "/out.json";
  std::string r;
  struct Case {
    const char* name;
    std::function<void()> call;
    Names lines;
  } const cases[] = {
      {"HttpsPost", [&] { FProbe->HttpsPost("api.fake.test", "/l", {}, "pw=x", r); },
       Names{"HTTPS POST: api.fake.test/l", "HTTPS POST RES:200",
             "HTTPS POST RESULT:{\"access_token\":\"***\"}"}},
      {"HttpsPost to a file", [&] { FProbe->HttpsPost("api.fake.test", "/l", file, {}, "x"); },
       Names{"HTTPS POST: api.fake.test/l", "HTTPS POST RES:200",
             "HTTPS GET RESULT:{\"access_token\":\"***\"}", "HTTPS POST RESULT:200"}},
      {"HttpsPost to a stream",
       [&] {
         TMemoryStream out;
         FProbe->HttpsPost("api.fake.test", "/l", out, {}, "x");
       },
       Names{"HTTPS POST: api.fake.test/l", "HTTPS POST RES:200",
             "HTTPS GET RESULT:{\"access_token\":\"***\"}", "HTTPS POST RESULT:200"}},
      {"HttpsPatch", [&] { FProbe->HttpsPatch("api.fake.test", "/l", {}, "x", r); },
       Names{"HTTPS Patch: api.fake.test/l", "HTTPS Patch RES:200", "HTTPS Patch RESULT:patched"}},
      {"HttpsPut", [&] { FProbe->HttpsPut("api.fake.test", "/l", {}, "x", r); },
       Names{"HTTPS PUT RES:409", "HTTPS PUT RESULT:conflict"}},
      {"HttpsUpdate", [&] { FProbe->HttpsUpdate("api.fake.test", "/l", {}, "x", r); },
       Names{"HTTPS POST: api.fake.test/l", "HTTPS POST RES:409", "HTTPS POST RESULT:conflict"}},
      {"DoRequest",
       [&] {
         TCoreCloudHeaders h;
         FProbe->DoRequest("PATCH", "", "api.fake.test", "/l", h, "x", r);
       },
       Names{"HTTPS DoRequest: api.fake.test/l", "HTTPS POST RES:200",
             "HTTPS POST RESULT:patched"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is deleted before each call so that only that call's lines are compared.
    DeleteFile(FProbe->LogFileName);
    c.call();
    EXPECT_EQ(LogLines(), c.lines);
  }

  // At the basic level the bodies of the write routines stay out of the log.
  FProbe->LogLevel = llBasic;
  DeleteFile(FProbe->LogFileName);
  FProbe->HttpsPost("api.fake.test", "/l", {}, "pw=x", r);
  EXPECT_EQ(LogLines(), (Names{"HTTPS POST: api.fake.test/l", "HTTPS POST RES:200"}));
}

// Splits raw header text into one entry per CRLF-ended line. A line without a colon becomes an
// entry with an empty name, the split is at the first colon only, and the blank line at the end
// becomes a last empty entry.
TEST(SplitRawHeadersTest, OneEntryPerLine) {
  const TCoreCloudHeaders h =
      internal::SplitRawHeaders("HTTP/1.1 200 OK\r\nA: 1\r\nB:2:3\r\nC:\r\n\r\n");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"", "HTTP/1.1 200 OK"}, {"A", " 1"}, {"B", "2:3"}, {"C", ""}, {"", ""}};
  ASSERT_EQ(h.size(), expected.size());
  for (std::size_t i = 0; i < h.size(); ++i) {
    EXPECT_EQ(h[i].header, expected[i].first);
    EXPECT_EQ(h[i].value, expected[i].second);
  }
  // Empty input gives no entries at all, not even one empty entry.
  EXPECT_TRUE(internal::SplitRawHeaders("").empty());
}

}  // namespace
}  // namespace nephora
