#pragma once
// What every multipart upload of a service guarantees, run against the service's fake and
// read back by an independent parser (Python's email package): the body travels with a
// boundary of its own, chosen for the request, so that a file or a caption holding lines of
// the fixed boundary "--AaB03x" reaches the server whole and adds no form field. A service
// instantiates it with a traits type:
//
//   struct Traits {
//     using Component = ...;                     // made by MakeComponent
//     static FakeService::Options Fake();
//     static void SignIn(Component&);            // tokens (and endpoints) set
//     static void ScriptUpload(FakeService&);    // the replies of one upload, all granted
//     // Uploads the local file File; Caption is the text the user gives with it (a
//     // tweet, a photo's message or title), unused by a service that sends none.
//     static void Upload(Component&, const std::string& File, const std::string& Caption);
//     static std::string FilePart();             // the form field of the file
//     // Optional: the form field of the caption (none by default), the caption as the
//     // service sends it (as given by default), and the boundary's start ("AaB03x").
//     static std::string CaptionPart();
//     static std::string SentCaption(const std::string& Caption);
//     static std::string BoundaryBase();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Service, MultipartConformance, Traits);

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CloudUpload.h"
#include "platform/objects/Classes.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/TempFolder.h"

namespace nephora::test {

template <class Traits>
std::string UploadCaptionPart() {
  if constexpr (requires { Traits::CaptionPart(); })
    return Traits::CaptionPart();
  else
    return std::string();
}

template <class Traits>
std::string UploadSentCaption(const std::string& Caption) {
  if constexpr (requires { Traits::SentCaption(Caption); })
    return Traits::SentCaption(Caption);
  else
    return Caption;
}

template <class Traits>
std::string UploadBoundaryBase() {
  if constexpr (requires { Traits::BoundaryBase(); })
    return Traits::BoundaryBase();
  else
    return "AaB03x";
}

template <class Traits>
class MultipartConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedPause = UploadPauseHook;
    UploadPauseHook = nullptr;  // a file upload's pause before it ends
    Traits::SignIn(*FComponent);
  }
  void TearDown() override { UploadPauseHook = FSavedPause; }

  /// The last multipart request the fake got.
  RecordedRequest LastMultipart() const {
    RecordedRequest found;
    for (const RecordedRequest& r : FFake.Requests())
      if (!MultipartBoundary(r).empty()) found = r;
    return found;
  }

  TUploadPauseProc FSavedPause = nullptr;
  TempFolder FFolder{"nephora-multipart"};
  FakeService FFake{Traits::Fake()};
  std::unique_ptr<typename Traits::Component> FComponent =
      MakeComponent<typename Traits::Component>();
};

TYPED_TEST_SUITE_P(MultipartConformance);

TYPED_TEST_P(MultipartConformance, BoundaryLinesInTheFileOrCaptionChangeNothing) {
  // Lines of the fixed boundary that would end the part and start a field of their own.
  const std::string injected =
      "\r\n--AaB03x\r\nContent-Disposition: form-data; "
      "name=\"evil\"\r\n\r\nowned\r\n--AaB03x--\r\n";
  const std::string content = "before" + injected + "after\x01\xFF";
  const std::string caption = "hi" + injected + "there";
  const std::string file = this->FFolder.Path("photo.jpg");
  WriteFileAtomic(file, content, 0600);

  std::string previous;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TypeParam::ScriptUpload(this->FFake);
    TypeParam::Upload(*this->FComponent, file, caption);
    const RecordedRequest r = this->LastMultipart();
    const std::string boundary = MultipartBoundary(r);
    EXPECT_TRUE(IsRequestBoundary(boundary, UploadBoundaryBase<TypeParam>())) << boundary;
    EXPECT_NE(boundary, previous) << "one boundary per request";
    previous = boundary;

    const std::vector<ParsedPart> parts = ParseMultipart(r);
    int files = 0, captions = 0;
    for (const ParsedPart& part : parts) {
      EXPECT_NE(part.Name, "evil") << "a field came from the file or the caption";
      if (part.Name == TypeParam::FilePart()) {
        ++files;
        EXPECT_EQ(part.Payload, content);
      } else if (part.Name == UploadCaptionPart<TypeParam>()) {
        ++captions;
        EXPECT_EQ(part.Payload, UploadSentCaption<TypeParam>(caption));
      }
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(captions, UploadCaptionPart<TypeParam>().empty() ? 0 : 1);
  }
}

REGISTER_TYPED_TEST_SUITE_P(MultipartConformance, BoundaryLinesInTheFileOrCaptionChangeNothing);

}  // namespace nephora::test
