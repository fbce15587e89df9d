/*
 * Tests the upload path of TCloudBase::HttpsPut against a local FakeService that records every
 * request it gets. TUploadProbe records each progress callback. The fixture makes a temporary
 * folder for upload files and the log, installs a counting pause hook, and restores the old hook
 * when the test ends. Each test registers replies, uploads from a folder and name or from a
 * stream, and compares the recorded request line, headers, body, progress events, LastError and
 * log lines. The multipart tests read back the boundary each request chose, and FirstBoundaryZeros
 * fixes the random bytes so that the first boundary a request tries is known in advance.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/rpc/CloudRpc.h"
#include "platform/net/Http.h"
#include "platform/objects/Streams.h"
#include "platform/system/Environment.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/NetworkGuard.h"
#include "support/ServiceTest.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Records every DoUploadProgress call in Uploads, in call order, so a test can compare the whole
// progress sequence with the blocks it expects.
class TUploadProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TProbe"; }
  using TCloudBase::FPort;

  // One progress event. The defaulted == lets EXPECT_EQ compare whole vectors of events, and the
  // operator<< below prints them when a comparison fails.
  struct Progress {
    std::string name;
    std::int64_t position;
    std::int64_t total;
    bool operator==(const Progress&) const = default;
  };
  // Grows across uploads; a test clears it before any upload whose events it checks one by one.
  std::vector<Progress> Uploads;

 protected:
  void DoUploadProgress(const std::string& FileName, std::int64_t Position,
                        std::int64_t Total) override {
    Uploads.push_back({FileName, Position, Total});
  }
};

std::ostream& operator<<(std::ostream& os, const TUploadProbe::Progress& p) {
  return os << "{" << p.name << ", " << p.position << ", " << p.total << "}";
}

// Byte i is i*7 mod 251, so bytes 0, 1, 2 are 0, 7, 14 and byte 36 is 1. The sequence repeats
// every 251 bytes, which does not divide 4096, so a dropped or reordered 4096-byte block changes
// the body.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

// The request's headers without the two every request has.
Pairs OwnHeaders(const RecordedRequest& r) {
  // Keeps the remaining headers in the order they were sent, so each comparison also checks header
  // order.
  Pairs own;
  for (const auto& h : r.Headers)
    if (h.first != "Host" && h.first != "User-Agent") own.push_back(h);
  return own;
}

// Counts calls of the pause hook. It is global because the hook installed in SetUp captures
// nothing, so it can only count through shared state; SetUp resets it to zero.
int GPauses = 0;

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nephora-upload-XXXXXX";
    // mkdtemp rewrites the XXXXXX in tmpl in place, so FDir gets the created folder's name. ASSERT
    // ends SetUp if the folder cannot be made.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    FDir = tmpl;
    // The log lives inside the temporary folder, so TearDown deletes it along with the upload
    // files.
    FProbe->LogFileName = FDir + "/probe.log";
    AddHeader(FCustom, "X-Custom", "c");
    // The hook is process-wide; saving it here and restoring it in TearDown keeps the stub from
    // outliving this test.
    FSavedPause = UploadPauseHook;
    GPauses = 0;
    // The stub expects a 200 ms pause and only counts it, so uploads never wait and tests can
    // check how many pauses happened.
    UploadPauseHook = [](std::chrono::milliseconds d) {
      EXPECT_EQ(d.count(), 200);
      ++GPauses;
    };
  }
  void TearDown() override {
    UploadPauseHook = FSavedPause;
    std::filesystem::remove_all(FDir);
  }

  // Returns the full path, which a file upload reports as the name in its progress events.
  std::string MakeFile(const std::string& name, const std::string& content) {
    const std::string path = FDir + "/" + name;
    WriteFileAtomic(path, content);
    return path;
  }

  std::vector<std::string> LogLines() { return test::LogLinesWithoutStamps(FProbe->LogFileName); }

  std::string FDir;
  FakeService FFake;
  TCoreCloudHeaders FCustom;
  TUploadPauseProc FSavedPause = nullptr;
  // gtest builds a new fixture for each test, so Uploads, LastError and logging settings start
  // fresh every time.
  std::unique_ptr<TUploadProbe> FProbe = MakeComponent<TUploadProbe>();
};

// kData is 8 bytes long, which is why "8" appears as the Content-Length below.
const std::string kData = "DATA-123";
// The part header that tests pass as custom data; in a multipart body it sits between the opening
// delimiter and the file's bytes.
const std::string kCustom = "Content-Disposition: form-data; name=\"f\"\r\n\r\n";
// Delimiters for the fixed boundary AaB03x; before comparing, tests rewrite them to the boundary
// the request actually used with test::WithBoundary.
const std::string kOpen = "--AaB03x\r\n";
const std::string kClose = "\r\n--AaB03x--\r\n";
// The headers a raw hcPost, hcPut or hcPatch file upload adds after the caller's headers, in this
// order.
const Pairs kContent = {{"Content-Length", "8"},
                        {"Content-Type", "application/octet-stream"},
                        {"Content-Transfer-Encoding", "binary"}};

// Appends b to a copy of a in order, since the tests compare header order as well.
Pairs Join(Pairs a, const Pairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Length(std::size_t n) {
  return std::to_string(n);
}

// Each case names a command and a source, and gives the exact request line, own headers and body
// the fake service must record.
TEST_F(UploadTest, EachCommandFramesItsHeadersAndBody) {
  FFake.On("POST", "/u").Reply(FakeReply::Text(200, "posted")).Repeat();
  FFake.On("PUT", "/u").Reply(FakeReply::Text(200, "put")).Repeat();
  FFake.On("PATCH", "/u").Reply(FakeReply::Text(200, "patched")).Repeat();
  MakeFile("photo.jpg", kData);
  const std::string multipart = kOpen + kCustom + kData + kClose;
  // An hcPostMultiPartRelated body opens with a bare CRLF before the custom data, not with the
  // opening delimiter.
  const std::string related = "\r\n" + kCustom + kData + kClose;
  const Pairs custom = {{"X-Custom", "c"}};

  struct Case {
    const char* name;
    THTTPCommand command;
    bool stream;
    std::string line;
    Pairs headers;
    std::string body;
  } const cases[] = {
      {"hcPost", hcPost, false, "POST /u HTTP/1.1", Join(custom, kContent), kData},
      {"hcPut", hcPut, false, "PUT /u HTTP/1.1", Join(custom, kContent), kData},
      {"hcPostMultiPart", hcPostMultiPart, false, "POST /u HTTP/1.1",
       Join(custom, {{"Content-Type", "multipart/form-data; boundary=AaB03x"},
                     {"Content-Length", Length(multipart.size())}}),
       multipart},
      {"hcPostMultiPartRelated", hcPostMultiPartRelated, false, "POST /u HTTP/1.1",
       Join(custom, {{"Content-Type", "multipart/related; boundary=AaB03x"},
                     {"Content-Length", Length(related.size())}}),
       related},
      {"hcPutMultiPart", hcPutMultiPart, false, "PUT /u HTTP/1.1",
       Join(custom, {{"Content-Type", "multipart/form-data; boundary=AaB03x"},
                     {"Content-Length", Length(multipart.size())}}),
       multipart},
      {"hcPutNoHeader",
       hcPutNoHeader,
       false,
       "PUT /u HTTP/1.1",
       {{"Content-Type", "text/plain"}, {"Content-Length", "8"}},
       kData},
      {"hcPutData", hcPutData, false, "PUT /u HTTP/1.1", Join(custom, {{"Content-Length", "8"}}),
       kData},
      {"hcPatch", hcPatch, false, "PATCH /u HTTP/1.1", Join(custom, kContent), kData},
      {"stream hcPost", hcPost, true, "POST /u HTTP/1.1", Join(custom, kContent), kData},
      {"stream hcPut", hcPut, true, "PUT /u HTTP/1.1", Join(custom, kContent), kData},
      {"stream hcPostMultiPart", hcPostMultiPart, true, "POST /u HTTP/1.1",
       Join(custom, {{"Content-Type", "multipart/form-data; boundary=AaB03x"},
                     {"Content-Length", Length(multipart.size())}}),
       multipart},
      {"stream hcPostMultiPartRelated", hcPostMultiPartRelated, true, "POST /u HTTP/1.1",
       Join(custom, {{"Content-Type", "multipart/related; boundary=AaB03x"},
                     {"Content-Length", Length(related.size())}}),
       related},
      {"stream hcPutMultiPart", hcPutMultiPart, true, "PUT /u HTTP/1.1",
       Join(custom, {{"Content-Type", "multipart/form-data; boundary=AaB03x"},
                     {"Content-Length", Length(multipart.size())}}),
       multipart},
      {"stream hcPutNoHeader",
       hcPutNoHeader,
       true,
       "PUT /u HTTP/1.1",
       {{"Content-Length", "8"}},
       kData},
      {"stream hcPutData", hcPutData, true, "PUT /u HTTP/1.1",
       Join(custom, {{"Content-Length", "8"}}), kData},
      {"stream hcPatch", hcPatch, true, "PUT /u HTTP/1.1", {{"Content-Length", "8"}}, kData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake keeps the requests of all earlier cases, so the new request is read at index
    // before.
    const std::size_t before = FFake.RequestCount();
    std::string reply;
    if (c.stream) {
      TStringStream s(kData);
      reply = FProbe->HttpsPut(FFake.Url("/u"), s, FCustom, kCustom, c.command);
    } else {
      reply = FProbe->HttpsPut(FFake.Url("/u"), FDir, "photo.jpg", FCustom, kCustom, c.command);
    }
    EXPECT_FALSE(reply.empty());
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const RecordedRequest r = FFake.Request(before);
    EXPECT_EQ(r.RequestLine, c.line);
    // A multipart body travels with a boundary of its own; otherwise it is as written.
    const std::string b = test::MultipartBoundary(r);
    Pairs headers = c.headers;
    std::string body = c.body;
    // When the request chose a boundary, the expected body and Content-Type take it in place of
    // AaB03x. Content-Length is recomputed from the rewritten body, because the chosen boundary
    // need not be six characters long.
    if (!b.empty()) {
      EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
      body = test::WithBoundary(body, b);
      for (auto& h : headers)
        h.second =
            h.first == "Content-Length" ? Length(body.size()) : test::WithBoundary(h.second, b);
    }
    EXPECT_EQ(OwnHeaders(r), headers);
    EXPECT_EQ(r.Body, body);
    // Whatever the boundary, the announced length must match the bytes actually received.
    EXPECT_EQ(r.Header("Content-Length"), Length(r.Body.size()));
  }
  // Eight cases upload from a file and eight from a stream, and only the file uploads pause.
  EXPECT_EQ(GPauses, 8) << "one pause per file upload, none for a stream";
}

// hcPost overwrites the caller's Content-Type where it stands and appends its other headers. hcPut
// keeps the caller's headers and appends kContent after them, so that request carries two
// Content-Type headers.
TEST_F(UploadTest, CustomHeadersAreReplacedOnlyByThePostHeaders) {
  // Without Repeat, each route answers one request, which is all this test sends.
  FFake.On("POST", "/u").Reply(FakeReply::Text(200, "ok"));
  FFake.On("PUT", "/u").Reply(FakeReply::Text(200, "ok"));
  MakeFile("a.bin", kData);
  const TCoreCloudHeaders typed{{"Content-Type", "image/jpeg"}, {"X-A", "1"}};
  FProbe->HttpsPut(FFake.Url("/u"), FDir, "a.bin", typed, "", hcPost);
  FProbe->HttpsPut(FFake.Url("/u"), FDir, "a.bin", typed, "", hcPut);
  EXPECT_EQ(OwnHeaders(FFake.Request(0)), (Pairs{{"Content-Type", "application/octet-stream"},
                                                 {"X-A", "1"},
                                                 {"Content-Length", "8"},
                                                 {"Content-Transfer-Encoding", "binary"}}));
  EXPECT_EQ(OwnHeaders(FFake.Request(1)),
            Join({{"Content-Type", "image/jpeg"}, {"X-A", "1"}}, kContent));
}

// The sizes sit around the 4096-byte block: empty, one short block, exactly two blocks, two blocks
// plus one byte, and a partial fourth block.
TEST_F(UploadTest, TheAnnouncedLengthIsWhatIsSent) {
  FFake.On("POST", "/u").Reply(FakeReply::Text(201, "ok")).Repeat();
  for (const std::size_t size : {std::size_t{0}, std::size_t{4095}, std::size_t{8192},
                                 std::size_t{8193}, std::size_t{12345}}) {
    for (const THTTPCommand command : {hcPost, hcPostMultiPart}) {
      SCOPED_TRACE(std::to_string(size) + (command == hcPost ? " raw" : " multipart"));
      const std::string data = Pattern(size);
      const std::string path = MakeFile("f.bin", data);
      FProbe->Uploads.clear();
      const std::size_t before = FFake.RequestCount();
      // A raw hcPost sends only the file's bytes even though kCustom is passed; hcPostMultiPart
      // wraps them in the custom data and the delimiters.
      EXPECT_EQ(FProbe->HttpsPut(FFake.Url("/u"), FDir, "f.bin", {}, kCustom, command), "ok");
      const RecordedRequest r = FFake.Request(before);
      EXPECT_EQ(r.Header("Content-Length"), Length(r.Body.size()));
      const std::string b = test::MultipartBoundary(r);
      EXPECT_EQ(r.Body, command == hcPost ? data
                                          : test::WithBoundary(kOpen + kCustom, b) + data +
                                                test::WithBoundary(kClose, b));
      // One event per block of 4096 bytes; none for the empty read that ends the loop.
      std::vector<TUploadProbe::Progress> expected;
      // Size 8193 yields 4096, 8192 and 8193. The loop then stops at sent 16384, because 12288 is
      // not below 8193. Size 0 yields nothing. The total is always the file size, so framing bytes
      // are never counted as progress.
      for (std::size_t sent = 4096; sent - 4096 < size; sent += 4096) {
        const std::int64_t at = static_cast<std::int64_t>(std::min(sent, size));
        expected.push_back({path, at, static_cast<std::int64_t>(size)});
      }
      EXPECT_EQ(FProbe->Uploads, expected);
    }
  }
  // None of the ten uploads may leave an error behind.
  EXPECT_EQ(FProbe->LastError(), 0);
}

TEST_F(UploadTest, TheLocalFileIsFoundFromFolderAndName) {
  FFake.On("PUT", "/files/report.txt").Reply(FakeReply::Text(200, "ok")).Repeat();
  MakeFile("report.txt", kData);
  const std::string url = FFake.Url("/files/report.txt");
  struct Case {
    const char* name;
    std::string dir;
    std::string file;
    bool sent;
  } const cases[] = {
      {"folder and name", FDir, "report.txt", true},
      {"folder with a trailing slash", FDir + "/", "report.txt", true},
      {"name from the address", FDir, "", true},
      {"missing file", FDir, "absent.txt", false},
      {"missing folder", FDir + "/none", "report.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = FFake.RequestCount();
    // Starting with "stale" shows that a failed local open clears the out-parameter rather than
    // leaving its old text.
    std::string headers = "stale";
    const std::string reply = FProbe->HttpsPut(url, c.dir, c.file, {}, "", hcPut, headers);
    EXPECT_EQ(reply, c.sent ? "ok" : "");
    EXPECT_EQ(FFake.RequestCount(), before + (c.sent ? 1 : 0));
    if (!c.sent) {
      EXPECT_EQ(headers, "");
    }
  }
  // A missing local file or folder sends nothing and still leaves LastError at 0.
  EXPECT_EQ(FProbe->LastError(), 0);
}

TEST_F(UploadTest, ASendThatCannotBeginSetsLastErrorAndAnswersEmptyText) {
  // Routes the host's port 443 to a loopback port with no listener, so connecting fails before any
  // byte is sent.
  SetHttpConnectTo("closed.fake.test", 443, "127.0.0.1", test::ClosedLoopbackPort());
  MakeFile("a.bin", kData);
  EXPECT_EQ(FProbe->HttpsPut("https://closed.fake.test/u", FDir, "a.bin", {}, "", hcPost), "");
  EXPECT_EQ(FProbe->LastError(), hecCannotConnect);
  TStringStream s(kData);
  EXPECT_EQ(FProbe->HttpsPut("https://closed.fake.test/u", s, {}, "", hcPut), "");
  // Neither failed send reports any progress.
  EXPECT_TRUE(FProbe->Uploads.empty());
  // Removes the routing so that it cannot reach later tests.
  RemoveHttpConnectTo("closed.fake.test", 443);

  // A later success does not reset it.
  FFake.On("PUT", "/u").Reply(FakeReply::Text(200, "ok"));
  EXPECT_EQ(FProbe->HttpsPut(FFake.Url("/u"), FDir, "a.bin", {}, "", hcPut), "ok");
  // LastError is sticky: the successful upload leaves the earlier hecCannotConnect in place.
  EXPECT_EQ(FProbe->LastError(), hecCannotConnect);
}

TEST_F(UploadTest, TheReplyComesBackWhateverTheStatusWithItsHeadersCut) {
  // The body holds a NUL and is built with an explicit length of 6, so the comparison shows the
  // reply is passed back whole rather than cut at the NUL.
  FakeReply big = FakeReply::Text(500, std::string("err\0or", 6));
  // A 3000-byte header pushes the header block past the 2048 bytes kept.
  big.Headers.emplace_back("X-Long", std::string(3000, 'x'));
  FakeReply small = FakeReply::Text(201, "made");
  FFake.On("PUT", "/u").Reply(big).Reply(small);
  MakeFile("a.bin", kData);
  std::string headers;
  EXPECT_EQ(FProbe->HttpsPut(FFake.Url("/u"), FDir, "a.bin", {}, "", hcPut, headers),
            std::string("err\0or", 6));
  EXPECT_EQ(headers.size(), 2048u);
  EXPECT_EQ(headers.rfind("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n", 0),
            0u);
  // The second call replaces the out-parameter with its own full, shorter header block.
  EXPECT_EQ(FProbe->HttpsPut(FFake.Url("/u"), FDir, "a.bin", {}, "", hcPut, headers), "made");
  EXPECT_EQ(headers,
            "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n");
}

// Starting at position 1000 of 5000, the upload sends the last 4000 bytes, and its one progress
// event is named doc.pdf after the address's last segment.
TEST_F(UploadTest, AStreamIsSentFromItsPosition) {
  FFake.On("POST", "/up/doc.pdf").Reply(FakeReply::Text(200, "ok"));
  const std::string data = Pattern(5000);
  TStringStream s(data);
  s.SetPosition(1000);
  EXPECT_EQ(FProbe->HttpsPut(FFake.Url("/up/doc.pdf"), s, {}, "", hcPost), "ok");
  const RecordedRequest r = FFake.Request(0);
  EXPECT_EQ(r.Body, data.substr(1000));
  EXPECT_EQ(r.Header("Content-Length"), "4000");
  const std::vector<TUploadProbe::Progress> expected = {{"doc.pdf", 4000, 4000}};
  EXPECT_EQ(FProbe->Uploads, expected);
}

// Every multipart request takes a boundary of its own that no one can guess, whatever its
// content: the caller's boundary lines move to it, and a file or field text that holds the
// fixed boundary cannot end a part.
TEST_F(UploadTest, EveryMultipartRequestHasABoundaryOfItsOwn) {
  FFake.On("POST", "/u").Reply(FakeReply::Text(200, "ok")).Repeat();
  const std::string field =
      "Content-Disposition: form-data; name=\"title\"\r\n\r\nholiday\r\n--AaB03x\r\n" + kCustom;
  struct Case {
    const char* name;
    THTTPCommand command;
    std::string custom;
    std::string data;
  } const cases[] = {
      {"plain content", hcPostMultiPart, field, "photo bytes"},
      {"in the file", hcPostMultiPart, field, "xx\r\n--AaB03x--\r\nyy"},
      {"in a field value", hcPostMultiPart,
       "Content-Disposition: form-data; name=\"t\"\r\n\r\nsee AaB03x\r\n--AaB03x\r\n" + kCustom,
       "photo bytes"},
      {"related", hcPostMultiPartRelated,
       "preamble\r\n--AaB03x\r\nContent-Type: application/json\r\n\r\n{}\r\n--AaB03x\r\n"
       "Content-Type: image/png\r\n\r\n",
       "png AaB03x"},
  };
  // Collects the boundaries of all eight requests, so a repeat anywhere fails.
  std::vector<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(stream ? "stream" : "file");
      MakeFile("f.bin", c.data);
      TStringStream s(c.data);
      const std::size_t before = FFake.RequestCount();
      if (stream)
        FProbe->HttpsPut(FFake.Url("/u"), s, {}, c.custom, c.command);
      else
        FProbe->HttpsPut(FFake.Url("/u"), FDir, "f.bin", {}, c.custom, c.command);
      const RecordedRequest r = FFake.Request(before);
      const std::string b = test::MultipartBoundary(r);
      EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), b), 0) << "a new boundary per request";
      seen.push_back(b);
      // The caller's boundary lines follow the boundary; its other text stays.
      std::string custom = c.custom;
      // The replacement starts after the "\n--", and the search resumes three bytes past the
      // match, so text like "see AaB03x" without a leading "\n--" stays as written.
      for (std::size_t at = 0; (at = custom.find("\n--AaB03x\r\n", at)) != std::string::npos;
           at += 3)
        custom.replace(at + 3, 6, b);
      // A boundary line at the very start of the text has no newline before it, so the loop above
      // misses it.
      if (custom.starts_with("--AaB03x\r\n")) custom.replace(2, 6, b);
      const std::string opening = c.command == hcPostMultiPartRelated ? "\r\n" : "--" + b + "\r\n";
      // The file's bytes go out untouched, so a "--AaB03x--" inside them stays as it is.
      EXPECT_EQ(r.Body, opening + custom + c.data + "\r\n--" + b + "--\r\n");
      EXPECT_EQ(r.Header("Content-Length"), Length(r.Body.size()));
    }
  }
}

// Random bytes whose first 12-byte draw (the first boundary a request tries) is all zeros and
// every later one 0x11, so that a test can put that first choice into a request's text.
class FirstBoundaryZeros {
 public:
  static constexpr const char* kFirst = "AaB03x000000000000000000000000";
  FirstBoundaryZeros() {
    // FDraws advances only on 12-byte draws, because && skips the increment otherwise; draws of
    // any other size get 0x11.
    SetRandomSource([this](unsigned char* Data, std::size_t Size) {
      std::fill(Data, Data + Size, Size == 12 && FDraws++ == 0 ? 0x00 : 0x11);
    });
  }
  // Uninstalls the source, so the lambda that holds this cannot be called after the object is
  // gone.
  ~FirstBoundaryZeros() { SetRandomSource(nullptr); }
  // Copying is deleted because a copy's destructor would uninstall the source while the original
  // still relies on it.
  FirstBoundaryZeros(const FirstBoundaryZeros&) = delete;
  FirstBoundaryZeros& operator=(const FirstBoundaryZeros&) = delete;

 private:
  int FDraws = 0;
};

// The search resumes past the inserted To, so a To that contains From, such as a boundary
// replacing "{B}", is not rewritten again.
std::string Replaced(std::string Text, std::string_view From, std::string_view To) {
  for (std::size_t at = 0; (at = Text.find(From, at)) != std::string::npos; at += To.size())
    Text.replace(at, From.size(), To);
  return Text;
}

// Of the caller's custom data only its boundary lines ("--AaB03x" alone on a line, written
// {B} below) move to the request's boundary; every other byte goes out as written, and the
// request's boundary is one the text does not hold.
TEST_F(UploadTest, CustomDataGoesOutAsWrittenButItsBoundaryLines) {
  FFake.On("POST", "/u").Reply(FakeReply::Text(200, "ok")).Repeat();
  const std::string field = "Content-Disposition: form-data; name=\"t\"\r\n\r\n";
  struct Case {
    const char* name;
    std::string custom;
  } const cases[] = {
      {"lines that start like the boundary",
       field + "--AaB03x-note\r\n--AaB03xyz\r\n--{B}\r\n" + kCustom},
      {"a closing delimiter in a value", field + "x\r\n--AaB03x--\r\n--{B}\r\n" + kCustom},
      {"binary bytes around it",
       field + std::string("\0\xFF\n--AaB03x\x01\r\n", 14) + "\r\n--{B}\n" + kCustom},
      {"the request's first choice in a value",
       field + "--" + FirstBoundaryZeros::kFirst + "\r\n--{B}\r\n" + kCustom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so FDraws restarts at zero and each request's first try is kFirst
    // again.
    const FirstBoundaryZeros random;
    // The text as a caller would write it, with AaB03x at every {B}.
    const std::string sent = Replaced(c.custom, "{B}", "AaB03x");
    TStringStream s("file");
    const std::size_t before = FFake.RequestCount();
    FProbe->HttpsPut(FFake.Url("/u"), s, {}, sent, hcPostMultiPart);
    const RecordedRequest r = FFake.Request(before);
    const std::string b = test::MultipartBoundary(r);
    EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
    // In the last case the text holds the first choice, so the request must go on to a later draw.
    EXPECT_EQ(sent.find(b), std::string::npos) << b;
    // Only the {B} positions change. "--AaB03x-note", "--AaB03xyz", "--AaB03x--" and the copy
    // followed by \x01 stay, while a boundary line ended by a bare LF still moves.
    EXPECT_EQ(r.Body,
              "--" + b + "\r\n" + Replaced(c.custom, "{B}", b) + "file\r\n--" + b + "--\r\n");
  }
}

// A form's parts go out exactly as given, wherever they hold text like a boundary line: the
// request's boundary is one no part holds, so that a server reads the parts back unchanged.
TEST_F(UploadTest, AFormsPartsGoOutExactlyAsGiven) {
  FFake.On("POST", "/form").Reply(FakeReply::Json(200, "{}")).Repeat();
  const std::string first = FirstBoundaryZeros::kFirst;
  struct Case {
    const char* name;
    std::string value;
  } const cases[] = {
      {"at a line start", "x\r\n--" + first + "\r\ny"},
      {"at the end", "x\r\n--" + first},
      {"in binary bytes", std::string("\0\xFF\r\n--", 6) + first + "--\r\n\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FirstBoundaryZeros random;
    TStringStream file("bytes");
    TRpcUpload upload;
    upload.Url = FFake.Url("/form");
    upload.Command = hcPostMultiPart;
    upload.Stream = &file;
    upload.Form.Field("caption", c.value)
        .FileHeader(FormDataPartHeader("file", "f.bin", "application/octet-stream"));
    const std::size_t before = FFake.RequestCount();
    UploadRpc(*FProbe, upload);
    const RecordedRequest r = FFake.Request(before);
    // Each caption holds the first choice, so keeping it would let the caption end a part early.
    EXPECT_NE(test::MultipartBoundary(r), first);
    // Parsing the body with the chosen boundary must give back both parts byte for byte.
    EXPECT_EQ(test::ParseMultipart(r), (std::vector<test::ParsedPart>{{"caption", "-", c.value},
                                                                      {"file", "f.bin", "bytes"}}));
  }
}

TEST_F(UploadTest, LogsTheAddressAndAtDetailTheReply) {
  FFake.On("PUT", "/u").Reply(FakeReply::Json(200, "{\"id\":\"1\",\"token\":\"t\"}")).Repeat();
  MakeFile("a.bin", kData);
  // With Logging on at the default level, only the method and address are written.
  FProbe->Logging = true;
  FProbe->HttpsPut(FFake.Url("/u"), FDir, "a.bin", {}, "", hcPut);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"HTTPS PUT: https://api.fake.test/u"});
  // Deleting the log makes the next check see only the second upload's lines.
  DeleteFile(FProbe->LogFileName);
  // At llDetail the reply is logged too, with the token's value masked as ***.
  FProbe->LogLevel = llDetail;
  TStringStream s(kData);
  FProbe->HttpsPut(FFake.Url("/u"), s, {}, "", hcPut);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"HTTPS PUT: https://api.fake.test/u",
                                      "HTTPS PUT RESULT:{\"id\":\"1\",\"token\":\"***\"}"}));
}

}  // namespace
}  // namespace nephora
