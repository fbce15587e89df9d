// The multipart suite's fixture and test body, compiled once for every upload that
// instantiates it.

#include "support/MultipartConformance.h"

#include <vector>

#include "platform/system/Files.h"

namespace nephora::test {

void MultipartConformanceBase::SetUp() {
  // The hook is cleared for the test's uploads and put back in TearDown.
  FSavedPause = UploadPauseHook;
  UploadPauseHook = nullptr;  // a file upload's pause before it ends
  SignIn();
}

void MultipartConformanceBase::TearDown() { UploadPauseHook = FSavedPause; }

// Each later match overwrites the earlier one, so the last request whose Content-Type names a
// boundary wins; the result is a default RecordedRequest when no request named one.
RecordedRequest MultipartConformanceBase::LastMultipart() const {
  RecordedRequest found;
  for (const RecordedRequest& r : FFake.Requests())
    if (!MultipartBoundary(r).empty()) found = r;
  return found;
}

void MultipartConformanceBase::RunBoundaryLinesInTheFileOrCaptionChangeNothing() {
  // Lines of the fixed boundary that would end the part and start a field of their own.
  const std::string injected =
      "\r\n--AaB03x\r\nContent-Disposition: form-data; "
      "name=\"evil\"\r\n\r\nowned\r\n--AaB03x--\r\n";
  // The trailing bytes 0x01 and 0xFF check that binary content arrives unchanged.
  const std::string content = "before" + injected + "after\x01\xFF";
  const std::string caption = "hi" + injected + "there";
  const std::string file = FFolder.Path("photo.jpg");
  WriteFileAtomic(file, content, 0600);

  std::string previous;
  // Two uploads, so the check below can see a fresh boundary per request; previous starts empty,
  // which no boundary passing IsRequestBoundary equals.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ScriptUpload();
    Upload(file, caption);
    const RecordedRequest r = LastMultipart();
    const std::string boundary = MultipartBoundary(r);
    EXPECT_TRUE(IsRequestBoundary(boundary, BoundaryBase())) << boundary;
    EXPECT_NE(boundary, previous) << "one boundary per request";
    previous = boundary;

    const std::vector<ParsedPart> parts = ParseMultipart(r);
    int files = 0, captions = 0;
    for (const ParsedPart& part : parts) {
      // A part named evil can only appear if the injected lines ended the file or caption part,
      // meaning the request used the fixed boundary.
      EXPECT_NE(part.Name, "evil") << "a field came from the file or the caption";
      if (part.Name == FilePart()) {
        ++files;
        EXPECT_EQ(part.Payload, content);
      } else if (part.Name == CaptionPart()) {
        ++captions;
        EXPECT_EQ(part.Payload, SentCaption(caption));
      }
    }
    EXPECT_EQ(files, 1);
    // A service without a caption field must send no caption part at all.
    EXPECT_EQ(captions, CaptionPart().empty() ? 0 : 1);
  }
}

void MultipartConformanceBase::RegisterTests(const ConformanceSite& Site,
                                             MultipartConformanceBase* (*Make)()) {
  // Registers the single test body under its name for the service that Make builds.
  RegisterConformanceCases<MultipartConformanceBase>(
      Site, Make,
      {
          {"BoundaryLinesInTheFileOrCaptionChangeNothing",
           &MultipartConformanceBase::RunBoundaryLinesInTheFileOrCaptionChangeNothing},
      });
}

}  // namespace nephora::test
