/*
 * Exercises the Dropbox component's upload and download against a fake HTTP service, plus the
 * escaping of the JSON text that travels in a request header. Each fixture test gets a temporary
 * folder, a fake service built from the Dropbox preset and a component whose access token SetUp
 * sets to "tok". A test queues replies on a route with On(...).Reply(...) before making the call;
 * the replies are used in queue order. It then reads the recorded requests back by index to check
 * the body, the bearer header and the Dropbox-API-Arg header, and reads the local target file to
 * see what a download left there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::dropbox {
namespace {

using test::FakeReply;
using test::FakeService;

using TTestDropBox = test::WithTokens<TWexCustomDropBox>;

// Binary mode keeps the bytes exactly as given. The temporary stream is flushed and closed at the
// end of the statement, so the file is complete before the next line uses it.
void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// Members are built in declaration order and destroyed in reverse, so the temporary folder and the
// fake service exist before the component is made and outlive it.
class DropBoxTransferTest : public ::testing::Test {
 protected:
  // Upload later checks that this token is sent as "Bearer tok".
  void SetUp() override { FBox->SetTokens("tok"); }

  test::TempFolder FDir{"nephora-dropbox"};
  FakeService FFake{test::DropBoxPreset::Options()};
  std::unique_ptr<TTestDropBox> FBox = MakeComponent<TTestDropBox>();
};

TEST(DropBoxHeaderEscape, EscapesJsonSpecialsControlsAndNonAscii) {
  struct Case {
    const char* name;
    const char* text;
    const char* escaped;
  } const cases[] = {
      {"plain", "/report 1.txt", "/report 1.txt"},
      {"e acute", "/caf\xC3\xA9", "/caf\\u00E9"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
      {"specials", "a\"b\\c\td\n", "a\\u0022b\\u005Cc\\u0009d\\u000A"},
      {"other controls and DEL", "a\001b\177", "a\\u0001b\\u007F"},
  };
  for (const auto& c : cases) {
    // Labels any failure inside this iteration with the case name.
    SCOPED_TRACE(c.name);
    // The header form has one space after the colon and no short escapes such as \" or \\.
    EXPECT_EQ(TJSONBody().Add("path", c.text).HeaderText(),
              std::string("{\"path\": \"") + c.escaped + "\"}");
  }
}

TEST_F(DropBoxTransferTest, UploadSendsTheFileWithTheEscapedTargetPath) {
  const std::string local = FDir.Path("caf\xC3\xA9 1.txt");
  WriteFile(local, "hello");
  // The first reply answers the root upload and the 409 answers the overwrite attempt; the upload
  // of the missing file must never use a reply.
  FFake.On("POST", "/2/files/upload")
      .Reply(FakeReply::Json(200,
                             "{\"name\": \"caf\xC3\xA9 1.txt\", \"path_display\": \"/caf\xC3\xA9 "
                             "1.txt\", \"id\": \"id:1\", \"rev\": \"r\", \"size\": 5}"))
      .Reply(FakeReply::Json(409, "{\"error_summary\": \"x\", \"error\": {}}"));

  // With no target folder the item goes under the root, so the target path is "/" followed by the
  // local file name.
  TCloudItem* item = FBox->Upload(nullptr, local);
  ASSERT_NE(item, nullptr);
  // The new item joins the component's drive collection and takes its name, size and rev from the
  // reply.
  EXPECT_EQ(item->Collection(), FBox->DDrive());
  EXPECT_EQ(item->FileName, "caf\xC3\xA9 1.txt");
  EXPECT_EQ(item->Size, 5);
  EXPECT_EQ(static_cast<TDropBoxItem*>(item)->Revision, "r");

  const auto r = FFake.Request(0);
  EXPECT_EQ(r.Body, "hello");
  EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
  // The default mode is "add" with autorename on, and the é of the target name is escaped.
  EXPECT_EQ(r.Header("Dropbox-API-Arg"),
            "{\"path\": \"/caf\\u00E9 1.txt\", \"mode\": \"add\", \"autorename\": true, "
            "\"mute\": false}");

  // The overwrite mode and the "/Docs" folder both appear in the next request; find checks just
  // that part of the header.
  FBox->UploadMode = umOverwrite;
  // The queued 409 reply makes this upload give nullptr.
  EXPECT_EQ(FBox->Upload("/Docs", local), nullptr);  // the service refused it
  EXPECT_NE(FFake.Request(1)
                .Header("Dropbox-API-Arg")
                .find("\"path\": \"/Docs/caf\\u00E9 1.txt\", "
                      "\"mode\": \"overwrite\""),
            std::string::npos);

  // A local file that does not exist gives nullptr before any request: the count stays at the two
  // sends above.
  EXPECT_EQ(FBox->Upload(nullptr, FDir.Path("absent.txt")), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

// All four replies are queued on one route and used in case order. The target holds "content"
// after the first case, and each later failure must leave it as it is, neither emptied nor partly
// written.
TEST_F(DropBoxTransferTest, DownloadReplacesTheTargetOnlyWithAWholeSuccessReply) {
  const std::string target = FDir.Path("out.bin");
  struct Case {
    const char* name;
    FakeReply reply;
    bool ok;
    const char* content;
  } cases[] = {
      {"success", FakeReply::Text(200, "content", "application/octet-stream"), true, "content"},
      {"error reply", FakeReply::Json(401, "{\"error\": \"expired\"}"), false, "content"},
      {"conflict", FakeReply::Json(409, "{\"error\": {}}"), false, "content"},
      {"cut short", FakeReply::Text(200, "0123456789", "application/octet-stream"), false,
       "content"},
  };
  // Makes the fake drop the fourth reply's connection before its whole body is sent.
  cases[3].reply.CloseAfter = 4;
  // The route reference lets the loop queue every case's reply on the same route.
  auto& route = FFake.On("POST", "/2/files/download");
  for (const auto& c : cases) route.Reply(c.reply);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A reply cut short raises the transport error; the target stays as it was.
    if (c.reply.CloseAfter)
      EXPECT_THROW(FBox->Download("a b.txt", target), Exception);
    else
      EXPECT_EQ(FBox->Download("a b.txt", target), c.ok);
    // This runs after both the returning and the throwing calls, so it covers the cut-short case
    // too.
    EXPECT_EQ(ReadFileBytes(target), c.content);
  }
  // A bare name gets a leading "/", and the space stays unescaped; the download request has an
  // empty body.
  EXPECT_EQ(FFake.Request(0).Header("Dropbox-API-Arg"), "{\"path\": \"/a b.txt\"}");
  EXPECT_EQ(FFake.Request(0).Body, "");

  TCloudItem plain;  // an item of another storage
  // A base TCloudItem that is not a Dropbox item gives false.
  EXPECT_FALSE(FBox->Download(&plain, target));
}

TEST_F(DropBoxTransferTest, AFileDirectlyUnderTheRootIsNeverTakenFromTheCurrentFolder) {
  // The same name exists in the current folder but not under "/": nothing may be sent.
  const std::string name = "nephora-root-upload-" + std::to_string(::getpid()) + ".txt";
  ASSERT_FALSE(FileExists("/" + name));
  WriteFile(FDir.Path(name), "from the current folder");
  const auto cwd = std::filesystem::current_path();
  // The working directory is moved into the temporary folder, where the same name does exist, and
  // restored straight after the call, so later tests run in the original directory.
  std::filesystem::current_path(FDir.Path());
  TCloudItem* item = FBox->Upload(nullptr, "/" + name);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(item, nullptr);
  // No request at all shows the relative copy was never read or sent.
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

TEST_F(DropBoxTransferTest, DownloadOfANameWithControlCharactersAndDelIsSentEscaped) {
  const std::string target = FDir.Path("out.bin");
  FFake.On("POST", "/2/files/download")
      .Reply(FakeReply::Text(200, "content", "application/octet-stream"));
  EXPECT_TRUE(FBox->Download("a\177\001b", target));
  EXPECT_EQ(FFake.Request(0).Header("Dropbox-API-Arg"), "{\"path\": \"/a\\u007F\\u0001b\"}");
  EXPECT_EQ(ReadFileBytes(target), "content");
}

// The first download is cut short and throws; the second succeeds.
TEST_F(DropBoxTransferTest, DownloadLeavesLastErrorAsItWas) {
  const std::string target = FDir.Path("out.bin");
  FakeReply cut = FakeReply::Text(200, "0123456789", "application/octet-stream");
  cut.CloseAfter = 4;
  FFake.On("POST", "/2/files/download")
      .Reply(cut)
      .Reply(FakeReply::Text(200, "whole", "application/octet-stream"));
  EXPECT_THROW(FBox->Download("a.txt", target), Exception);
  // The transport failure must have set a nonzero LastError, kept here to compare after the
  // success.
  const std::int32_t failure = FBox->LastError();
  EXPECT_NE(failure, 0);
  EXPECT_TRUE(FBox->Download("a.txt", target));
  EXPECT_EQ(FBox->LastError(), failure) << "a success does not reset LastError";
}

}  // namespace
}  // namespace nephora::dropbox
