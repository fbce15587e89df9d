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
//   NEPHORA_CONFORMANCE(Service, MultipartConformance, Traits);
//
// The test body lives in MultipartConformance.cpp and is compiled once; the template below
// only ties it to the service's component class and traits.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/CloudUpload.h"
#include "platform/objects/Classes.h"
#include "support/Conformance.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/TempFolder.h"

namespace nephora::test {

/// The suite's fixture and test body, for any upload; MultipartConformance<Traits> ties it to
/// a service.
class MultipartConformanceBase : public ConformanceFixture<::testing::Test> {
 public:
  using ConformanceBase = MultipartConformanceBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, MultipartConformanceBase* (*Make)());

 protected:
  explicit MultipartConformanceBase(FakeService::Options Fake) : FFake(std::move(Fake)) {}
  void SetUp() override;
  void TearDown() override;

  // The service's traits.
  virtual void SignIn() = 0;
  virtual void ScriptUpload() = 0;
  virtual void Upload(const std::string& File, const std::string& Caption) = 0;
  virtual std::string FilePart() const = 0;
  virtual std::string CaptionPart() const = 0;
  virtual std::string SentCaption(const std::string& Caption) const = 0;
  virtual std::string BoundaryBase() const = 0;

  /// The last multipart request the fake got.
  RecordedRequest LastMultipart() const;

  // The test body.
  void RunBoundaryLinesInTheFileOrCaptionChangeNothing();

  TUploadPauseProc FSavedPause = nullptr;
  TempFolder FFolder{"nephora-multipart"};
  FakeService FFake;
};

template <class Traits>
class MultipartConformance : public MultipartConformanceBase {
 protected:
  MultipartConformance() : MultipartConformanceBase(Traits::Fake()) {}

  void SignIn() override { Traits::SignIn(*FComponent); }
  void ScriptUpload() override { Traits::ScriptUpload(FFake); }
  void Upload(const std::string& File, const std::string& Caption) override {
    Traits::Upload(*FComponent, File, Caption);
  }
  std::string FilePart() const override { return Traits::FilePart(); }
  std::string CaptionPart() const override {
    if constexpr (requires { Traits::CaptionPart(); })
      return Traits::CaptionPart();
    else
      return std::string();
  }
  std::string SentCaption(const std::string& Caption) const override {
    if constexpr (requires { Traits::SentCaption(Caption); })
      return Traits::SentCaption(Caption);
    else
      return Caption;
  }
  std::string BoundaryBase() const override {
    if constexpr (requires { Traits::BoundaryBase(); })
      return Traits::BoundaryBase();
    else
      return "AaB03x";
  }

  std::unique_ptr<typename Traits::Component> FComponent =
      MakeComponent<typename Traits::Component>();
};

}  // namespace nephora::test
