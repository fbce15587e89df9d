/*
 * Tests the GET and DELETE routines of the base service class through a probe subclass that
 * exposes its port and header builder and records every download progress report. Each test
 * scripts replies on a FakeService, calls a routine, then inspects the requests the fake recorded,
 * the progress events, the probe's log file and the files left in a per-test folder. The cases
 * cover header checks, request lines, ports, plain HTTP, whole-reply reading, progress totals,
 * stream and file targets, cut-off replies, failure texts with masked credentials, logging and
 * JSON parsing.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/NetworkGuard.h"
#include "support/ServiceTest.h"

namespace nephora {
namespace {

using test::CertKind;
using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;
using GetNames = std::vector<std::string>;

// A service that exposes the request frame's internals and records its progress events.
class TGetProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TProbe"; }
  using TCloudBase::FPort;
  using TCloudBase::GenerateHeader;

  // One DoDownloadProgress call as the probe saw it. The defaulted equality lets a whole list of
  // events be compared in one EXPECT_EQ, and the operator<< below prints the list when they
  // differ.
  struct Progress {
    std::string name;
    std::int64_t position;
    std::int64_t total;
    bool operator==(const Progress&) const = default;
  };
  std::vector<Progress> Events;

 protected:
  // Records the report, then hands it to the base class so its own progress handling still runs.
  void DoDownloadProgress(const std::string& FileName, std::int64_t Position,
                          std::int64_t Total) override {
    Events.push_back({FileName, Position, Total});
    TCloudBase::DoDownloadProgress(FileName, Position, Total);
  }
};

std::ostream& operator<<(std::ostream& os, const TGetProbe::Progress& p) {
  return os << "{" << p.name << ", " << p.position << ", " << p.total << "}";
}

using test::LetterPattern;

// Each test gets its own folder from mkdtemp, holding the probe's log and any downloaded files;
// TearDown removes the folder with all it holds.
class HttpGetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/nephora-httpget-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    FDir = tmpl;
    FProbe->LogFileName = FDir + "/probe.log";
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  GetNames LogLines() { return test::LogLinesWithoutStamps(FProbe->LogFileName); }

  // Lists every file the routines left besides the log, sorted so the result does not depend on
  // directory order.
  GetNames FilesInDir() {
    GetNames names;
    for (const auto& e : std::filesystem::directory_iterator(FDir))
      if (e.path().filename() != "probe.log") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string FDir;
  FakeService FFake;
  std::unique_ptr<TGetProbe> FProbe = MakeComponent<TGetProbe>();
};

// Each header becomes one "Name: value" line ending in CR LF, in the order added, with duplicates
// and empty values kept; no headers gives an empty text.
TEST_F(HttpGetTest, GenerateHeaderWritesOneLinePerEntryAndRefusesUnsafeOnes) {
  TCoreCloudHeaders two;
  AddHeader(two, "Authorization", "Bearer abc");
  AddHeader(two, "X-Dup", "1");
  AddHeader(two, "X-Dup", "");
  EXPECT_EQ(TGetProbe::GenerateHeader(two), "Authorization: Bearer abc\r\nX-Dup: 1\r\nX-Dup: \r\n");
  EXPECT_EQ(TGetProbe::GenerateHeader({}), "");

  struct Case {
    const char* name;
    std::string header;
    std::string value;
  } const cases[] = {
      {"blank in name", "X Y", "1"},
      {"colon in name", "X:Y", "1"},
      {"empty name", "", "1"},
      {"CR LF in value", "X-A", "1\r\nInjected: yes"},
      {"LF in value", "X-A", "1\nInjected: yes"},
      {"NUL in value", "X-A", std::string("1\0", 2)},
      {"control character in value", "X-A", "1\x01"},
      {"escape in value", "X-A", "1\x1B[0m"},
      {"DEL in value", "X-A", "1\x7F"},
  };
  // A name with a blank, a colon or no characters, or a value with a line break or another control
  // byte, is refused with EArgumentException. GenerateHeader refuses it, and so does every routine
  // that sends headers, before any connection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCoreCloudHeaders headers;
    AddHeader(headers, c.header, c.value);
    EXPECT_THROW(TGetProbe::GenerateHeader(headers), EArgumentException);
    EXPECT_THROW(FProbe->HttpsGet(FFake.Url("/x"), headers), EArgumentException);
    std::string response;
    EXPECT_THROW(FProbe->HttpsDelete("api.fake.test", "/x", headers, response), EArgumentException);
    TStringStream body("x");
    EXPECT_THROW(FProbe->HttpsPut(FFake.Url("/x"), body, headers, "", hcPut), EArgumentException);
  }
  EXPECT_EQ(FFake.RequestCount(), 0u) << "nothing is sent";
  EXPECT_EQ(TGetProbe::GenerateHeader({{"X-A", "a\tb"}}), "X-A: a\tb\r\n") << "a tab is no control";
}

// Every routine sends Host and User-Agent first, then the caller's headers in their order and
// case. Only the DELETE with a body adds Content-Length, after them.
TEST_F(HttpGetTest, EachRoutineSendsItsRequestLineAndHeaders) {
  FFake.On("GET", "/files").Reply(FakeReply::Text(200, "list")).Repeat();
  FFake.On("DELETE", "/files/1").Reply(FakeReply::Text(204, "")).Repeat();
  TCoreCloudHeaders auth;
  AddHeader(auth, "Authorization", "Bearer tok");
  AddHeader(auth, "x-Custom", "v");
  FProbe->Agent = "Probe/1.0";

  struct Case {
    const char* name;
    std::function<void()> call;
    std::string line;
    GetNames names;
    std::string body;
  } const cases[] = {
      {"text GET", [&] { FProbe->HttpsGet(FFake.Url("/files?q=a%20b")); },
       "GET /files?q=a%20b HTTP/1.1", GetNames{"Host", "User-Agent"}, ""},
      {"text GET with headers", [&] { FProbe->HttpsGet(FFake.Url("/files"), auth); },
       "GET /files HTTP/1.1", GetNames{"Host", "User-Agent", "Authorization", "x-Custom"}, ""},
      {"stream GET",
       [&] {
         TMemoryStream s;
         FProbe->HttpsGet(FFake.Url("/files"), s, auth);
       },
       "GET /files HTTP/1.1", GetNames{"Host", "User-Agent", "Authorization", "x-Custom"}, ""},
      {"memory-stream GET",
       [&] {
         TMemoryStream s;
         // The trailing number is a size, which the progress test shows becoming the reported
         // total; 0 here gives none.
         FProbe->HttpsGet(FFake.Url("/files"), s, 0);
       },
       "GET /files HTTP/1.1", GetNames{"Host", "User-Agent"}, ""},
      {"file GET", [&] { FProbe->HttpsGet(FFake.Url("/files"), FDir + "/f", 0); },
       "GET /files HTTP/1.1", GetNames{"Host", "User-Agent"}, ""},
      {"file GET with headers",
       [&] { FProbe->HttpsGet(FFake.Url("/files"), auth, FDir + "/g", 0); }, "GET /files HTTP/1.1",
       GetNames{"Host", "User-Agent", "Authorization", "x-Custom"}, ""},
      {"DELETE",
       [&] {
         std::string r;
         FProbe->HttpsDelete("api.fake.test", "/files/1", {}, r);
       },
       "DELETE /files/1 HTTP/1.1", GetNames{"Host", "User-Agent"}, ""},
      {"DELETE with body",
       [&] {
         std::string r;
         FProbe->HttpsDelete("api.fake.test", "/files/1", auth, "{\"a\":1}", r);
       },
       "DELETE /files/1 HTTP/1.1",
       GetNames{"Host", "User-Agent", "Authorization", "x-Custom", "Content-Length"}, "{\"a\":1}"},
  };
  // Each call must add exactly one request, looked up by the count taken before it, so the checks
  // see that call's request alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = FFake.RequestCount();
    c.call();
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const RecordedRequest r = FFake.Request(before);
    EXPECT_EQ(r.RequestLine, c.line);
    EXPECT_EQ(r.HeaderNames(), c.names);
    EXPECT_EQ(r.Header("User-Agent"), "Probe/1.0");
    EXPECT_EQ(r.Body, c.body);
    if (r.HasHeader("Authorization")) {
      EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
    }
  }
}

// A "host:port" server name sets FPort to that port and keeps it in the Host header; a bare name
// uses 443 and a Host without a port.
TEST_F(HttpGetTest, DeleteTakesThePortFromTheServerName) {
  FFake.Route("api.fake.test", 8443);
  FFake.On("DELETE", "/a").Reply(FakeReply::Text(200, "")).Repeat();
  struct Case {
    const char* server;
    int port;
    const char* host;
  } const cases[] = {
      {"api.fake.test:8443", 8443, "api.fake.test:8443"},
      {"api.fake.test", 443, "api.fake.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    std::string response;
    EXPECT_EQ(FProbe->HttpsDelete(c.server, "/a", {}, response), 200);
    EXPECT_EQ(FProbe->FPort, c.port);
    EXPECT_EQ(FFake.Request(FFake.RequestCount() - 1).Header("Host"), c.host);
  }
}

// This fake has no TLS and is routed on port 443, so the DELETE reaches it only by speaking plain
// HTTP on the default port.
TEST_F(HttpGetTest, DeleteWithoutSecureTransportSpeaksPlainHttp) {
  FakeService::Options o;
  o.Hosts = {"plain.fake.test"};
  o.Tls = false;
  FakeService plain(o);
  plain.Route("plain.fake.test", 443);
  plain.On("DELETE", "/a").Reply(FakeReply::Text(200, "plain"));
  FProbe->UseSSL = false;
  std::string response;
  EXPECT_EQ(FProbe->HttpsDelete("plain.fake.test", "/a", {}, response), 200);
  EXPECT_EQ(response, "plain");
}

// The 100000-byte body comes in 7000-byte pieces 2 ms apart, so the routine must read until the
// reply ends. A 409 still returns its status and whole body, and leaves LastRequestError at 0
// since the transfer itself succeeded.
TEST_F(HttpGetTest, DeleteReadsTheWholeReplyAndLogsIt) {
  FakeReply big = FakeReply::Text(409, LetterPattern(100000));
  big.PieceSize = 7000;
  big.PieceDelay = std::chrono::milliseconds(2);
  FFake.On("DELETE", "/big").Reply(big);
  FProbe->Logging = true;
  FProbe->LogLevel = llDetail;
  std::string response = "stale";
  EXPECT_EQ(FProbe->HttpsDelete("api.fake.test", "/big?access_token=secret", {}, response), 409);
  EXPECT_TRUE(response == LetterPattern(100000));
  EXPECT_EQ(FProbe->LastRequestError(), 0u);
  const GetNames lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  // At llDetail three lines are written: the request with the access_token value masked, the
  // status, and the full body.
  EXPECT_EQ(lines[0], "HTTPS DELETE: api.fake.test/big?access_token=***");
  EXPECT_EQ(lines[1], "HTTPS DELETE RES:409");
  EXPECT_TRUE(lines[2] == "HTTPS DELETE RESULT:" + LetterPattern(100000));
}

// Text GETs hand back the body of a 404 just as of a 200, and every byte of a binary body,
// embedded NULs included.
TEST_F(HttpGetTest, TextGetsReturnEveryByteWhateverTheStatus) {
  const std::string binary("a\0b\0\0c", 6);
  FFake.On("GET", "/missing").Reply(FakeReply::Text(404, "{\"error\":\"not found\"}"));
  FFake.On("GET", "/binary").Reply(FakeReply::Text(200, binary, "application/octet-stream"));
  EXPECT_EQ(FProbe->HttpsGet(FFake.Url("/missing")), "{\"error\":\"not found\"}");
  EXPECT_EQ(FProbe->HttpsGet(FFake.Url("/binary"), {}), binary);
}

// Text GETs read 1023 bytes at a time and stream GETs 1025, with each read reported and one more
// report once the body is done. For 2500 bytes in a text GET that gives 1023, 2046, then the last
// 454 bytes bring 2500, and the final report repeats 2500. The total is the caller's size when one
// is given (4000) and 0 for a chunked reply with no length.
TEST_F(HttpGetTest, ProgressReportsEveryReadAndTheFinalOne) {
  const std::string url = FFake.Url("/p");
  FakeReply chunked = FakeReply::Text(200, LetterPattern(2500));
  chunked.Framing = FakeReply::Chunked;
  using P = TGetProbe::Progress;
  struct Case {
    const char* name;
    FakeReply reply;
    std::function<void()> call;
    std::vector<P> events;
  } const cases[] = {
      {"text, 1023-byte reads",
       FakeReply::Text(200, LetterPattern(2500)),
       [&] { FProbe->HttpsGet(url); },
       {{url, 1023, 2500}, {url, 2046, 2500}, {url, 2500, 2500}, {url, 2500, 2500}}},
      {"memory stream with a size of its own",
       FakeReply::Text(200, LetterPattern(2500)),
       [&] {
         TMemoryStream s;
         FProbe->HttpsGet(url, s, 4000);
       },
       {{url, 1025, 4000}, {url, 2050, 4000}, {url, 2500, 4000}, {url, 2500, 4000}}},
      {"no length announced",
       chunked,
       [&] {
         TMemoryStream s;
         FProbe->HttpsGet(url, s, 0);
       },
       {{url, 1025, 0}, {url, 2050, 0}, {url, 2500, 0}, {url, 2500, 0}}},
      {"empty reply",
       FakeReply::Text(200, ""),
       [&] { FProbe->HttpsGet(url, FDir + "/e", 0); },
       {{url, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case routes its own reply and clears the events first, so the list holds that case's
    // reports alone.
    FFake.On("GET", "/p").Reply(c.reply);
    FProbe->Events.clear();
    c.call();
    EXPECT_EQ(FProbe->Events, c.events);
  }
}

// The body is written after the 10 bytes already in the stream, and the answer is the stream's new
// size, 20, not the 10 bytes received.
TEST_F(HttpGetTest, StreamGetWritesAtThePositionAndAnswersTheSize) {
  FFake.On("GET", "/s").Reply(FakeReply::Text(200, "0123456789"));
  TMemoryStream stream;
  stream.WriteBuffer("previous!!", 10);
  EXPECT_EQ(FProbe->HttpsGet(FFake.Url("/s"), stream, TCoreCloudHeaders()), 20);
  EXPECT_EQ(std::string(stream.Memory(), 20), "previous!!0123456789");
}

// File GETs answer an empty text. The shorter new body replaces the longer old file whole, keeping
// none of its tail, and no other file is left in the folder.
TEST_F(HttpGetTest, FileGetsCreateOrReplaceTheFile) {
  FFake.On("GET", "/f").Reply(FakeReply::Text(200, "new content")).Repeat();
  const std::string created = FDir + "/created.bin";
  const std::string replaced = FDir + "/replaced.bin";
  WriteFileAtomic(replaced, "a much longer old content");
  EXPECT_EQ(FProbe->HttpsGet(FFake.Url("/f"), created, 0), "");
  EXPECT_EQ(FProbe->HttpsGet(FFake.Url("/f"), {}, replaced, 0), "");
  EXPECT_EQ(ReadFileBytes(created), "new content");
  EXPECT_EQ(ReadFileBytes(replaced), "new content");
  EXPECT_EQ(FilesInDir(), (GetNames{"created.bin", "replaced.bin"}));
}

// The reply is scripted to succeed, so the EFCreateError comes from creating a file in a folder
// that does not exist.
TEST_F(HttpGetTest, AFileThatCannotBeCreatedRaisesAfterOpening) {
  FFake.On("GET", "/f").Reply(FakeReply::Text(200, "x"));
  EXPECT_THROW(FProbe->HttpsGet(FFake.Url("/f"), FDir + "/no/such/folder/f", 0), EFCreateError);
}

// One reply closes the connection after 3000 of 5000 bytes and the other stalls after 1000. The
// default timeouts are shortened so the stall times out quickly, and they are restored at the end.
TEST_F(HttpGetTest, ATruncatedReplyRaisesAndLeavesNoFile) {
  FakeReply closed = FakeReply::Text(200, LetterPattern(5000));
  closed.CloseAfter = 3000;
  FakeReply stalled = FakeReply::Text(200, LetterPattern(5000));
  stalled.StallAfter = 1000;
  const THttpTimeouts saved = HttpDefaultTimeouts();
  SetHttpDefaultTimeouts(THttpTimeouts{5000, 300});
  const std::string target = FDir + "/target";
  WriteFileAtomic(target, "old");

  struct Case {
    const char* name;
    FakeReply reply;
    std::uint32_t error;
  } const cases[] = {
      {"closed mid-body", closed, hecConnectionAborted},
      {"stalled", stalled, hecTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // There are two replies because each case makes two GETs, a text one and a file one.
    FFake.On("GET", "/t").Reply(c.reply).Reply(c.reply);
    const std::string raised =
        "InternetReadFile Error " + std::to_string(c.error) + " Description " +
        TCloudBase::HttpError(c.error);
    try {
      FProbe->HttpsGet(FFake.Url("/t"));
      ADD_FAILURE() << "no exception: the part that came was handed on as the reply";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), raised);
    }
    EXPECT_EQ(FProbe->LastRequestError(), c.error);
    EXPECT_EQ(static_cast<std::uint32_t>(FProbe->LastError()), c.error);

    EXPECT_THROW(FProbe->HttpsGet(FFake.Url("/t"), target, 0), Exception);
    EXPECT_EQ(FProbe->LastRequestError(), c.error);
    EXPECT_EQ(ReadFileBytes(target), "old") << "the target stays as it was";
    EXPECT_EQ(FilesInDir(), (GetNames{"target"})) << "no partial file is left";
  }
  // A later complete reply clears the request's status; LastError keeps the old failure.
  FFake.On("GET", "/ok").Reply(FakeReply::Text(200, "fine"));
  EXPECT_EQ(FProbe->HttpsGet(FFake.Url("/ok")), "fine");
  EXPECT_EQ(FProbe->LastRequestError(), 0u);
  // This is hecTimeout from the last case, the stalled reply.
  EXPECT_EQ(static_cast<std::uint32_t>(FProbe->LastError()), hecTimeout);
  SetHttpDefaultTimeouts(saved);
}

// Covers five ways a connection fails: a refused port, a name that cannot be resolved, and
// certificates with the wrong host, an expired date or an unknown authority. In each case both a
// file GET and a DELETE must raise.
TEST_F(HttpGetTest, FailuresGiveTheirTextsWithCredentialsMasked) {
  // Sends closed.fake.test on port 443 to a loopback port with no listener, so the connection is
  // refused; the mapping is removed at the end.
  SetHttpConnectTo("closed.fake.test", 443, "127.0.0.1", test::ClosedLoopbackPort());
  auto tls = [](const char* host, CertKind kind) {
    FakeService::Options o;
    o.Hosts = {host};
    o.Certificate = kind;
    return std::make_unique<FakeService>(o);
  };
  auto wrongHost = tls("wronghost.fake.test", CertKind::WrongHost);
  auto expired = tls("expired.fake.test", CertKind::Expired);
  auto unknownCA = tls("unknownca.fake.test", CertKind::UnknownCA);
  test::ExpectRefusedHost unknownName("unknown.fake.invalid");

  struct Case {
    const char* name;
    std::string host;
    std::uint32_t error;
    std::string description;
  } const cases[] = {
      {"refused", "closed.fake.test", 12029,
       "A connection with the server could not be established"},
      {"unknown name", "unknown.fake.invalid", 12007,
       "The server name or address could not be resolved"},
      {"wrong host", "wronghost.fake.test", 12038,
       "The host name in the certificate is invalid or does not match"},
      {"expired", "expired.fake.test", 12037,
       "The date in the certificate is invalid or has expired"},
      {"unknown CA", "unknownca.fake.test", 12045,
       "The certificate authority is invalid or incorrect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The query holds two credential parameters and one ordinary one, which shows which values the
    // exception text masks.
    const std::string url = "https://" + c.host + "/x?access_token=SECRET&Code=abc&page=2";
    try {
      FProbe->HttpsGet(url, FDir + "/never", 0);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                "Cannot open URL https://" + c.host + "/x?access_token=***&Code=***&page=2");
    }
    EXPECT_EQ(FProbe->LastRequestError(), c.error);
    EXPECT_FALSE(FileExists(FDir + "/never"));

    std::string response;
    try {
      FProbe->HttpsDelete(c.host, "/x", {}, response);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // DELETE raises its own text, built from the error code and the same description HttpError
      // gives for that code.
      EXPECT_EQ(e.Message(), "HttpSendRequest Error " + std::to_string(c.error) + " Description " +
                                 c.description);
    }
    EXPECT_EQ(TCloudBase::HttpError(c.error), c.description);
  }
  RemoveHttpConnectTo("closed.fake.test", 443);
}

// Each case starts from a removed log, so the lines compared are that call's alone. A stream GET
// logs the stream's size: 2 bytes already there plus the 4 of the body make 6. A memory-stream GET
// with a size logs its body only at llDetail.
TEST_F(HttpGetTest, EachRoutineLogsWhatItShould) {
  FFake.On("GET", "/l").Reply(FakeReply::Text(200, "body")).Repeat();
  const std::string url = FFake.Url("/l?token=T");
  const std::string masked = FFake.Url("/l?token=***");
  FProbe->Logging = true;
  struct Case {
    const char* name;
    TLogLevel level;
    std::function<void()> call;
    GetNames lines;
  } const cases[] = {
      {"text", llBasic, [&] { FProbe->HttpsGet(url); },
       GetNames{"HTTPS GET: " + masked, "HTTPS GET RESULT:body"}},
      {"stream", llBasic,
       [&] {
         TMemoryStream s;
         s.WriteBuffer("12", 2);
         FProbe->HttpsGet(url, s, TCoreCloudHeaders());
       },
       GetNames{"HTTPS GET: " + masked, "HTTPS GET RESULT:6"}},
      {"memory stream, basic", llBasic,
       [&] {
         TMemoryStream s;
         FProbe->HttpsGet(url, s, 0);
       },
       GetNames{"HTTPS GET: " + masked}},
      {"memory stream, detail", llDetail,
       [&] {
         TMemoryStream s;
         FProbe->HttpsGet(url, s, 0);
       },
       GetNames{"HTTPS GET: " + masked, "HTTPS GET RESULT:body"}},
      {"file", llBasic, [&] { FProbe->HttpsGet(url, FDir + "/f", 0); },
       GetNames{"HTTPS GET: " + masked, "HTTPS GET RESULT:body"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(FProbe->LogFileName);
    FProbe->LogLevel = c.level;
    c.call();
    EXPECT_EQ(LogLines(), c.lines);
  }
}

// GetJSONObject skips a UTF-8 byte order mark, keeps the UTF-8 bytes and accepts CR LF and tabs
// between tokens. It answers nullptr for a body that is not JSON and raises EInvalidCast for JSON
// that is not an object. GetJSONValue answers a number as its text.
TEST_F(HttpGetTest, GetJSONObjectParsesObjectsOnly) {
  FFake.On("GET", "/bom").Reply(FakeReply::Json(200, "\xEF\xBB\xBF{\"name\":\"caf\xC3\xA9\"}"));
  FFake.On("GET", "/tabs").Reply(FakeReply::Json(200, "{\r\n\t\"a\":\t\"x\ty\"\r\n}"));
  FFake.On("GET", "/broken").Reply(FakeReply::Json(500, "<html>oops</html>"));
  FFake.On("GET", "/array").Reply(FakeReply::Json(200, "[1,2]"));
  FFake.On("GET", "/value").Reply(FakeReply::Json(200, "{\"id\":42}"));

  auto bom = FProbe->GetJSONObject(FFake.Url("/bom"));
  ASSERT_NE(bom, nullptr);
  EXPECT_EQ(TCloudBase::GetJSONProp(bom.get(), "name"), "caf\xC3\xA9");
  auto tabs = FProbe->GetJSONObject(FFake.Url("/tabs"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(TCloudBase::GetJSONProp(tabs.get(), "a"), "xy");
  EXPECT_EQ(FProbe->GetJSONObject(FFake.Url("/broken")), nullptr);
  EXPECT_THROW(FProbe->GetJSONObject(FFake.Url("/array")), EInvalidCast);
  EXPECT_EQ(FProbe->GetJSONValue(FFake.Url("/value"), "id"), "42");
}

}  // namespace
}  // namespace nephora
