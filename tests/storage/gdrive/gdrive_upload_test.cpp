// Google Drive uploads: the metadata step, the multipart content step, conversion, new
// content for a file and the resumable session.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/base/CloudUpload.h"
#include "platform/objects/Exceptions.h"
#include "storage/gdrive/CloudCustomGDrive.h"
#include "storage/gdrive/GDriveTest.h"
#include "support/Multipart.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::gdrive {
namespace {

using test::FakeReply;
using test::GDrivePreset;

// The resumable steps are not public: the tests reach them through this class.
class TResumableGDrive : public TTestGDrive {
 public:
  using TTestGDrive::TTestGDrive;
  using TWexCustomGDrive::ResumableUpload;
  using TWexCustomGDrive::ResumeUpload;
};

// Writes Body to a temporary folder, with ContentType beside it as "body.type", runs Script on the
// body's path and returns what the script prints. JSON and multipart bodies are then judged by an
// independent parser rather than byte for byte. A nonzero exit status fails the test and shows the
// output.
std::string GDriveBodyAsPythonSeesIt(const std::string& Script, const std::string& Body,
                                     const std::string& ContentType) {
  test::TempFolder dir("nephora-gdrive-py");
  std::ofstream(dir.Path("body"), std::ios::binary) << Body;
  std::ofstream(dir.Path("body.type"), std::ios::binary) << ContentType;
  int status = 0;
  std::string out = test::RunPythonScript(Script, dir.Path("body"), status);
  EXPECT_EQ(status, 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The reply that opens an upload session, with these "Location" headers.
FakeReply GDriveSessionReply(std::initializer_list<std::string> Locations) {
  // Each location becomes its own "Location" header, in the order given.
  FakeReply reply = FakeReply::Text(200, "");
  for (const std::string& location : Locations) reply.Headers.emplace_back("Location", location);
  return reply;
}

class GDriveUploadTest : public GDriveTest {
 protected:
  void SetUp() override {
    GDriveTest::SetUp();
    // The hook is saved and cleared so the uploads here run without a pause, and TearDown puts it
    // back for later tests.
    FSavedPause = UploadPauseHook;
    UploadPauseHook = nullptr;
  }
  void TearDown() override {
    UploadPauseHook = FSavedPause;
    GDriveTest::TearDown();
  }

  // Writes Content into the fixture's temporary folder under Name, replacing any file of that
  // name, and returns the full path.
  std::string LocalFile(const std::string& Name, const std::string& Content) {
    const std::string path = FDir.Path(Name);
    std::ofstream(path, std::ios::binary) << Content;
    return path;
  }

  // The metadata reply (a new file "n1") and the content reply for a file titled Title.
  void ScriptUpload(const std::string& Title, const std::string& More = std::string()) {
    // The metadata POST answers with the new resource "n1". The content PUT to "n1" answers with
    // its size, type and a description, and More is appended to those JSON members.
    FFake.On("POST", GDrivePreset::Files).Reply(FakeReply::Json(200, Resource("n1", Title)));
    FFake.On("PUT", "/upload/drive/v2/files/n1/")
        .Reply(FakeReply::Json(200, Resource("n1", Title,
                                             "\"fileSize\": \"5\", \"mimeType\": \"text/plain\", "
                                             "\"description\": \"from reply\"" +
                                                 More)));
  }

  // The folder lives as long as the fixture, so the files from LocalFile last until the test ends.
  test::TempFolder FDir{"nephora-gdrive-up"};
  TUploadPauseProc FSavedPause = nullptr;
};

TEST_F(GDriveUploadTest, UploadCreatesTheResourceThenSendsTheContent) {
  // metadata is the JSON as json_members.py prints it back. An empty filename skips the exact
  // multipart comparison, because that name holds quotes; the next test checks such names through
  // a parser.
  struct Case {
    const char* name;
    std::string file;
    bool inFolder;
    std::string metadata;  // as Python's json.dumps writes it
    std::string filename;  // the part's file name as Python's email package reads it
  } const cases[] = {
      {"plain name at the root", "plain.txt", false,
       "{\"description\": \"d\", \"mimeType\": \"text/plain\", \"title\": \"plain.txt\"}",
       "plain.txt"},
      {"unknown extension in a folder", "data.zzqx", true,
       "{\"description\": \"d\", \"mimeType\": \"application/octet-stream\", \"parents\": "
       "[{\"id\": \"F\", \"isRoot\": false, \"kind\": \"drive#parentReference\"}], \"title\": "
       "\"data.zzqx\"}",
       "data.zzqx"},
      {"quotes, backslash and non-ASCII", "it's \"Z\xC3\xBCrich\" a\\b.txt", false,
       "{\"description\": \"d\", \"mimeType\": \"text/plain\", \"title\": \"it's "
       "\\\"Z\\u00fcrich\\\" a\\\\b.txt\"}",
       ""},
  };
  TGDriveItem* folder = DriveItem("F", ciFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taking the count before each case means requests first and first + 1 are this case's
    // metadata POST and content PUT.
    const std::size_t first = FFake.RequestCount();
    const std::string local = LocalFile(c.file, "hello");
    // The reply's title differs from the file's name, and the expected metadata shows that the
    // title sent is the local file name.
    ScriptUpload("title");
    TCloudItem* item = FDrive->Upload(c.inFolder ? folder : nullptr, local, "d");
    ASSERT_NE(item, nullptr);
    // With no parent the item lands in the root collection GDrive(); with a folder it lands in
    // that folder's sub-collection.
    EXPECT_EQ(item->Collection(), c.inFolder ? folder->Folder() : FDrive->GDrive());
    EXPECT_EQ(item->ItemType, ciFile);
    // The size 5 comes from the reply's "fileSize": "5".
    EXPECT_EQ(item->Size, 5);
    EXPECT_EQ(static_cast<TGDriveItem*>(item)->Description, "") << "not taken from the reply";
    const test::RecordedRequest meta = FFake.Request(first);
    EXPECT_EQ(GDriveBodyAsPythonSeesIt("gdrive/json_members.py", meta.Body, ""), c.metadata);
    const test::RecordedRequest content = FFake.Request(first + 1);
    // A new boundary is made for each request, so the test checks its form and the Content-Type
    // that names it. WithBoundary then swaps the template's "AaB03x" for it.
    const std::string b = test::MultipartBoundary(content);
    EXPECT_TRUE(test::IsRequestBoundary(b)) << b;
    EXPECT_EQ(content.Header("Content-Type"), "multipart/form-data; boundary=" + b);
    if (!c.filename.empty()) {
      EXPECT_EQ(
          content.Body,
          test::WithBoundary(
              "--AaB03x\r\nContent-Disposition: form-data; name=\"userfile\"; filename=\"" +
                  c.filename +
                  "\"\r\nContent-Type: application/octet-stream\r\n\r\nhello\r\n--AaB03x--\r\n",
              b));
    }
  }
}

// A name that would end the quoted file name or start a header line of its own.
TEST_F(GDriveUploadTest, ThePartHeaderHoldsAnyFileNameSafely) {
  // parsed is the file name as multipart_parts.py reports it, JSON-escaped. A quote survives as a
  // quote, and CR LF is dropped, so "two\r\nX-Evil: 1.txt" reads "twoX-Evil: 1.txt" and no extra
  // header line appears.
  struct Case {
    const char* name;
    std::string file;
    std::string parsed;
  } const cases[] = {
      {"double quote", "say \"hi\".txt", "say \\\"hi\\\".txt"},
      {"line break", "two\r\nX-Evil: 1.txt", "twoX-Evil: 1.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t first = FFake.RequestCount();
    ScriptUpload("t");
    ASSERT_NE(FDrive->Upload(nullptr, LocalFile(c.file, "hello")), nullptr);
    const test::RecordedRequest content = FFake.Request(first + 1);
    EXPECT_EQ(GDriveBodyAsPythonSeesIt("gdrive/multipart_parts.py", content.Body,
                                       content.Header("Content-Type")),
              "[{\"content\": \"hello\", \"filename\": \"" + c.parsed +
                  "\", \"name\": \"userfile\", \"type\": \"application/octet-stream\"}]");
  }
}

TEST_F(GDriveUploadTest, FailedStepsMakeNoItem) {
  const std::string local = LocalFile("f.txt", "hello");
  // There is one metadata reply per Upload call below. A 403 raises with the reply's body; an HTML
  // 502 returns nil; the last two create "n1", whose content step then fails.
  FFake.On("POST", GDrivePreset::Files)
      .Reply(FakeReply::Json(403, "{\"error\": {\"message\": \"quota\"}}"))
      .Reply(FakeReply::Text(502, "<html>bad gateway</html>"))
      .Reply(FakeReply::Json(200, Resource("n1", "f.txt")))
      .Reply(FakeReply::Json(200, Resource("n1", "f.txt")));
  // The content replies go to the third and fourth calls: an "error" object and a resource with no
  // "id" both count as failures.
  FFake.On("PUT", "/upload/drive/v2/files/n1/")
      .Reply(FakeReply::Json(200, "{\"error\": {\"code\": 500}, \"id\": \"n1\"}"))
      .Reply(FakeReply::Json(200, "{\"title\": \"f.txt\"}"));
  try {
    FDrive->Upload(nullptr, local);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Upload Error: {\"error\": {\"message\": \"quota\"}}");
  }
  // A reply that does not parse stops before the content step, so no PUT goes out.
  EXPECT_EQ(FDrive->Upload(nullptr, local), nullptr) << "no reply that parses: nothing sent";
  EXPECT_EQ(FDrive->Upload(nullptr, local), nullptr) << "an error object";
  EXPECT_EQ(FDrive->Upload(nullptr, local), nullptr) << "no id";
  EXPECT_EQ(FDrive->GDrive()->Count(), 0);
  // Six requests: four metadata POSTs and only two content PUTs, because the 403 and 502 attempts
  // never reach the content step.
  EXPECT_EQ(FFake.RequestCount(), 6u);
}

TEST_F(GDriveUploadTest, SimpleUploadAsksForConversion) {
  const std::string local = LocalFile("report.docx", "hello");
  ScriptUpload("report");
  // SimpleUpload sends the name without its extension as both title and description, adds
  // "convert": "true" as a string, and takes the type from GetMimeType.
  TGDriveItem* item = FDrive->SimpleUpload(nullptr, local);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->FileName, "report");
  EXPECT_EQ(GDriveBodyAsPythonSeesIt("gdrive/json_members.py", FFake.Request(0).Body, ""),
            "{\"convert\": \"true\", \"description\": \"report\", \"mimeType\": \"" +
                FDrive->GetMimeType(local) + "\", \"title\": \"report\"}");
}

TEST_F(GDriveUploadTest, UpdateRefreshesTheItemPassedIn) {
  // The item is already in the collection. Update sends the content to its ID and refreshes that
  // same object from the reply instead of adding a new one.
  TGDriveItem* item = DriveItem("u1");
  item->ItemType = ciFolder;  // whatever it is, it stays
  item->Description = "mine";
  FFake.On("PUT", "/upload/drive/v2/files/u1/")
      .Reply(FakeReply::Json(200, Resource("u1", "new \xC3\xA9.txt",
                                           "\"fileSize\": \"5\", \"description\": \"theirs\"")));
  // Only the name and size are copied from the reply, while ItemType and Description keep their
  // values. The count stays 1 because nothing is added.
  EXPECT_EQ(FDrive->Update(item, LocalFile("new.txt", "hello")), item);
  EXPECT_EQ(item->FileName, "new \xC3\xA9.txt");
  EXPECT_EQ(item->Size, 5);
  EXPECT_EQ(item->ItemType, ciFolder);
  EXPECT_EQ(item->Description, "mine");
  EXPECT_EQ(FDrive->GDrive()->Count(), 1);
}

TEST_F(GDriveUploadTest, ResumableUploadSendsTheWholeFileToTheSession) {
  // TResumableGDrive adds only using-declarations, so the fixture's drive is used through it to
  // reach the resumable steps.
  TResumableGDrive& drive = static_cast<TResumableGDrive&>(*FDrive);
  const std::string local = LocalFile("ten.bin", "0123456789");
  TGDriveItem* folder = DriveItem("F", ciFolder);
  // The session is opened with a POST to uploadType=resumable, and the reply carries two Location
  // headers.
  FFake.On("POST", "/upload/drive/v2/files?uploadType=resumable")
      .Reply(GDriveSessionReply({"https://www.googleapis.com/upload/first",
                                 "https://www.googleapis.com/upload/s?upload_id=x%2B1"}));
  // Only the second Location has a PUT registered, so the content goes to the last header given.
  // Its target keeps "%2B" exactly as received.
  FFake.On("PUT", "/upload/s?upload_id=x%2B1")
      .Reply(FakeReply::Json(200, Resource("r1", "ten.bin", "\"fileSize\": \"10\"")));
  TGDriveItem* item = drive.ResumableUpload(folder, local, "d");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Collection(), folder->Folder());
  EXPECT_EQ(item->ID, "r1");
  // A transfer that completes leaves no resume address and a StartRange of 0.
  EXPECT_EQ(item->Resumeurl, "");
  EXPECT_EQ(item->StartRange, 0);

  const test::RecordedRequest session = FFake.Request(0);
  // The session request announces the type and the 10-byte length before any content is sent.
  EXPECT_EQ(session.Header("X-Upload-Content-Type"), "application/octet-stream");
  EXPECT_EQ(session.Header("X-Upload-Content-Length"), "10");
  EXPECT_EQ(GDriveBodyAsPythonSeesIt("gdrive/json_members.py", session.Body, ""),
            "{\"description\": \"d\", \"mimeType\": \"application/octet-stream\", \"parents\": "
            "[{\"id\": \"F\", \"isRoot\": false, \"kind\": \"drive#parentReference\"}], "
            "\"title\": \"ten.bin\"}");
  const test::RecordedRequest put = FFake.Request(1);
  // The whole file goes in one PUT as "first-last/total", with last = size - 1: 10 bytes give
  // "bytes 0-9/10".
  EXPECT_EQ(put.Header("Content-Range"), "bytes 0-9/10");
  EXPECT_EQ(put.Body, "0123456789");
  EXPECT_FALSE(put.HasHeader("Authorization")) << "the session address needs no token";

  try {
    // The item has an empty Resumeurl, so there is nothing to resume and the call raises.
    drive.ResumeUpload(item);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Item does not support resume");
  }
}

TEST_F(GDriveUploadTest, ABrokenTransferIsResumedFromTheFirstByte) {
  TResumableGDrive& drive = static_cast<TResumableGDrive&>(*FDrive);
  // 8 << 20 = 8388608 bytes, far beyond the 65536 bytes after which the first transfer's body
  // breaks.
  const std::string content = test::LetterPattern(8 << 20);
  const std::string local = LocalFile("big.bin", content);
  FFake.On("POST", "/upload/drive/v2/files?uploadType=resumable")
      .Reply(GDriveSessionReply({"https://www.googleapis.com/upload/s1"}));
  FFake.On("PUT", "/upload/s1")
      .BreakBody(65536)
      .Sink()
      .Reply(FakeReply::Json(200, Resource("b", "big.bin")));
  // A broken transfer still returns an item. The item keeps the session address in Resumeurl and a
  // StartRange strictly inside the file, and LastError is set.
  TGDriveItem* item = drive.ResumableUpload(nullptr, local, "");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Collection(), FDrive->GDrive());
  EXPECT_EQ(item->Resumeurl, "https://www.googleapis.com/upload/s1");
  EXPECT_GT(item->StartRange, 0);
  EXPECT_LT(item->StartRange, static_cast<std::int64_t>(content.size()));
  EXPECT_NE(FDrive->LastError(), 0);

  // The resumed PUT starts again at byte 0 and carries the whole body, for example "bytes
  // 0-8388607/8388608", even though StartRange was past 0. Success then clears Resumeurl and takes
  // the ID from the reply.
  EXPECT_EQ(drive.ResumeUpload(item), item);
  const test::RecordedRequest again = FFake.Requests().back();
  EXPECT_EQ(again.Header("Content-Range"),
            "bytes 0-" + std::to_string(content.size() - 1) + "/" + std::to_string(content.size()));
  EXPECT_EQ(again.BodySize, content.size());
  EXPECT_EQ(item->Resumeurl, "");
  EXPECT_EQ(item->ID, "b");
}

}  // namespace
}  // namespace nephora::gdrive
