// File conversion against a fake of the service on loopback: the multipart upload read back
// by Python's email package, the process description read into ConvertResult, the formats
// taken from the file names, the download of the converted file (2xx only) and the calls
// that send nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/values/DateUtils.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "services/convert/CloudConvert.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/TempFolder.h"

namespace nephora::convert {
namespace {

using test::ConvertPreset;
using test::FakeReply;
using test::ParsedPart;

// The process description mixes number forms: starttime and expire are numbers while endtime is a
// string, and the input size is a string while the output size is a number, so the reader must
// accept both. The addresses start with "//". The output file names hold a comma, quotes and
// brackets, which tests how the list is split.
constexpr const char* kProcess =
    R"({"id": "p1", "url": "//host123d1qm.cloudconvert.com/process/p1",
        "starttime": 1500000000, "endtime": "1500000060", "expire": 1500086400,
        "input": {"filename": "report q1.docx", "size": "12", "type": "upload"},
        "output": {"filename": "report q1.pdf", "size": 2048,
                   "url": "//host123d1qm.cloudconvert.com/download/~x",
                   "files": ["a, b.pdf", "c \"d\" [1].pdf"]}})";

// Reads the whole file in binary mode, so the input's zero byte survives when it is compared with
// the uploaded part.
std::string ConvertFileText(const std::string& FileName) {
  std::stringstream text;
  text << std::ifstream(FileName, std::ios::binary).rdbuf();
  return text.str();
}

// Each test gets a fresh service, temp folder, input file and component. Members are built in
// declaration order, so FFolder must stay above FInput, which takes its path from it.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a key the conversion sends nothing, as the last request-free test shows after
    // clearing it.
    FConvert->App()->SetKey("k3y");
    // The explicit length of 16 keeps the zero byte inside the content.
    std::ofstream(FInput, std::ios::binary) << std::string("PK\x03\x04 docx\0bytes", 16);
  }

  test::FakeService FFake{ConvertPreset::Options()};
  const test::TempFolder FFolder{"convert"};
  const std::string FInput = FFolder.Path("report q1.docx");
  std::unique_ptr<TWexCloudConvert> FConvert = MakeComponent<TWexCloudConvert>();
};

TEST_F(ConvertTest, ConvertsUploadsAndDownloads) {
  FFake.On("POST", ConvertPreset::Convert).Reply(FakeReply::Json(200, kProcess));
  FFake.On("GET", "/download/~x").Reply(FakeReply::Text(200, "%PDF-1.4 result", "application/pdf"));
  TStringList options;
  // Each "name=value" entry is sent as its own part, named converteroptions[name].
  options.Add("quality=80");
  const std::string output = FFolder.Path("out.pdf");
  // Both formats are left empty, so they come from the file extensions: docx from the input and
  // pdf from out.pdf.
  ASSERT_TRUE(FConvert->ConvertAndDownload(FInput, output, "", "", "libreoffice", &options));
  EXPECT_EQ(ConvertFileText(output), "%PDF-1.4 result");

  // Exactly two requests, in order: the upload, then the download from the address in the reply.
  ASSERT_EQ(FFake.RequestCount(), 2u);
  const auto upload = FFake.Request(0);
  // The 14 characters stop after "/convert" and a space, so the request line has no query string.
  EXPECT_EQ(upload.RequestLine.substr(0, 14), "POST /convert ");
  EXPECT_EQ(upload.Header("Authorization"), "Bearer k3y");
  EXPECT_EQ(upload.Header("MIME-version"), "1.0");
  EXPECT_TRUE(test::IsRequestBoundary(test::MultipartBoundary(upload)));
  // Parts come in a fixed order with the file last. Its name is the bare file name, and its
  // content is the bytes of the input file.
  EXPECT_EQ(test::ParseMultipart(upload),
            (std::vector<ParsedPart>{{"converter", "-", "libreoffice"},
                                     {"converteroptions[quality]", "-", "80"},
                                     {"input", "-", "upload"},
                                     {"download", "-", "false"},
                                     {"save", "-", "true"},
                                     {"inputformat", "-", "docx"},
                                     {"outputformat", "-", "pdf"},
                                     {"file", "report q1.docx", ConvertFileText(FInput)}}));
  // The file goes without its folder, labelled as text.
  EXPECT_EQ(upload.Body.find(FFolder.Path("")), std::string::npos);
  EXPECT_NE(upload.Body.find("filename=\"report q1.docx\"\r\nContent-Type: text/plain\r\n"),
            std::string::npos);
  // The download uses the path from the reply's output url, and the bearer key is not sent along.
  EXPECT_EQ(FFake.Request(1).Target, "/download/~x");
  EXPECT_EQ(FFake.Request(1).Header("Authorization"), "");

  const TConvertResult& result = *FConvert->ConvertResult();
  EXPECT_EQ(result.ID, "p1");
  // endtime is 60 seconds after starttime, so EndTime is one minute later. expire is 86400 seconds
  // after it, so ExpiryTime is one day later.
  EXPECT_EQ(result.StartTime, EncodeDateTime(2017, 7, 14, 2, 40, 0, 0));
  EXPECT_EQ(result.EndTime, EncodeDateTime(2017, 7, 14, 2, 41, 0, 0));
  EXPECT_EQ(result.ExpiryTime, EncodeDateTime(2017, 7, 15, 2, 40, 0, 0));
  EXPECT_EQ(result.InputFile()->FileName, "report q1.docx");
  // The size arrived as the string "12" and is read as a number.
  EXPECT_EQ(result.InputFile()->FileSize, 12);
  // The input object has no url, so Url stays empty.
  EXPECT_EQ(result.InputFile()->Url, "");
  EXPECT_EQ(result.OutputFile()->FileSize, 2048);
  // The reply's "//" address gets "https:" in front.
  EXPECT_EQ(result.OutputFile()->Url, "https://host123d1qm.cloudconvert.com/download/~x");
  ASSERT_EQ(result.OutputFile()->Files()->Count(), 2);
  EXPECT_EQ(result.OutputFile()->Files()->Strings(0), "a, b.pdf");
  EXPECT_EQ(result.OutputFile()->Files()->Strings(1), "c \"d\" [1].pdf");
}

// The service's refusal is an object without "output": no address, and ConvertResult holds
// only what that reply carried. A download that fails leaves the target as it was.
TEST_F(ConvertTest, RefusalsAndFailedDownloads) {
  FFake.On("POST", ConvertPreset::Convert).Reply(FakeReply::Json(200, kProcess));
  // ConvertFile with explicit formats returns the output address and downloads nothing. With an
  // empty converter no converter part is sent, so "input" comes first.
  EXPECT_EQ(FConvert->ConvertFile(FInput, "docx", "pdf", "", nullptr),
            "https://host123d1qm.cloudconvert.com/download/~x");
  const auto parts = test::ParseMultipart(FFake.Requests().back());
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts[0].Name, "input");

  FFake.On("POST", ConvertPreset::Convert)
      .Reply(FakeReply::Json(401, R"({"error": "Invalid API key", "code": 401})"));
  // The 401 error object resets ConvertResult: the ID and the file list from the previous reply
  // are both gone.
  EXPECT_EQ(FConvert->ConvertFile(FInput, "docx", "pdf", "", nullptr), "");
  EXPECT_EQ(FConvert->ConvertResult()->ID, "");
  EXPECT_EQ(FConvert->ConvertResult()->OutputFile()->Files()->Count(), 0);

  const std::string output = FFolder.Path("kept.pdf");
  // An existing target shows that a failed download leaves it as it was.
  std::ofstream(output) << "kept";
  FFake.On("POST", ConvertPreset::Convert).Reply(FakeReply::Json(200, kProcess));
  FFake.On("GET", "/download/~x").Reply(FakeReply::Text(404, "<html>gone</html>", "text/html"));
  // The conversion succeeds but the download gets a 404, so the call returns false and the file
  // keeps "kept".
  EXPECT_FALSE(FConvert->ConvertAndDownload(FInput, output, "", "", "", nullptr));
  EXPECT_EQ(ConvertFileText(output), "kept");
  FFake.On("GET", "/download/~x").Reply(FakeReply::Text(500, "oops"));
  // Download on its own, given a 500, also leaves the file as it was.
  EXPECT_FALSE(FConvert->Download("https://host123d1qm.cloudconvert.com/download/~x", output));
  EXPECT_EQ(ConvertFileText(output), "kept");

  // A size that is no number raises the conversion error while the reply is read.
  FFake.On("POST", ConvertPreset::Convert)
      .Reply(FakeReply::Json(200, R"({"output": {"size": "big"}})"));
  // A size that is no number surfaces as EConvertError instead of an empty result.
  EXPECT_THROW(FConvert->ConvertFile(FInput, "docx", "pdf", "", nullptr), EConvertError);
}

TEST_F(ConvertTest, CallsWithoutTheirInputsSendNothing) {
  // A file without an extension gives no input format, so nothing can be sent.
  const std::string bare = FFolder.Path("README");
  std::ofstream(bare) << "text";
  const std::string output = FFolder.Path("out.pdf");
  EXPECT_FALSE(FConvert->ConvertAndDownload(bare, output, "", "", "", nullptr));
  // An output name without an extension gives no output format.
  EXPECT_FALSE(FConvert->ConvertAndDownload(FInput, FFolder.Path("out"), "", "", "", nullptr));
  EXPECT_FALSE(FConvert->ConvertAndDownload("", output, "docx", "pdf", "", nullptr));
  EXPECT_FALSE(FConvert->ConvertAndDownload(FInput, "", "docx", "pdf", "", nullptr));
  // A missing input file returns an empty address rather than sending.
  EXPECT_EQ(FConvert->ConvertFile(FFolder.Path("missing.docx"), "docx", "pdf", "", nullptr), "");
  EXPECT_FALSE(FConvert->Download("", output));
  EXPECT_FALSE(FConvert->Download("https://host123d1qm.cloudconvert.com/x", ""));
  FConvert->App()->SetKey("");
  EXPECT_EQ(FConvert->ConvertFile(FInput, "docx", "pdf", "", nullptr), "");
  // None of the calls above reached the service, and out.pdf was never created.
  EXPECT_EQ(FFake.RequestCount(), 0u);
  EXPECT_FALSE(FileExists(output));
}

TEST(ConvertComponent, Defaults) {
  auto fresh = MakeComponent<TWexCloudConvert>();
  // The API base is the default the conversion requests are built on.
  EXPECT_EQ(fresh->APIBase, "https://api.cloudconvert.com");
  EXPECT_EQ(fresh->Version(), "1.0.0.0");
}

}  // namespace
}  // namespace nephora::convert
