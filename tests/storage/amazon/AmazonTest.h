#pragma once
// Shared pieces of the Amazon Cloud Drive tests: the component with settable tokens and
// endpoints, and readers of the bodies it sends.

#include <memory>
#include <string>

#include "platform/markup/Json.h"
#include "storage/amazon/CloudAmazonCloudDrive.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::amazon::test {

/// The component as a finished sign-in leaves it: tokens and the fake's endpoints set.
class AmazonUnderTest : public nephora::test::WithTokens<TWexAmazonCloudDrive> {
 public:
  using WithTokens::WithTokens;
  void SetEndpoints(const std::string& Metadata, const std::string& Content) {
    FMetadataUrl = Metadata;
    FContentUrl = Content;
  }
  void SignIn() {
    SetTokens("acc", "ref");
    SetEndpoints("https://cdws.amazon.test", "https://content.amazon.test");
  }
};

/// The multipart upload body's two parts: the metadata JSON line and the file's bytes.
struct TUploadParts {
  std::string Metadata;
  std::string Content;
};

inline TUploadParts SplitUpload(const std::string& Body) {
  TUploadParts parts;
  const std::string metaStart = "name=metadata\r\n\r\n";
  const std::size_t m = Body.find(metaStart);
  if (m == std::string::npos) return parts;
  const std::size_t mEnd = Body.find("\r\n", m + metaStart.size());
  parts.Metadata = Body.substr(m + metaStart.size(), mEnd - m - metaStart.size());
  const std::string contentStart = "Content-Type: image/jpeg\r\n\r\n";
  const std::size_t c = Body.find(contentStart);
  const std::size_t cEnd = Body.rfind("\r\n--");
  if (c != std::string::npos && cEnd != std::string::npos && cEnd >= c + contentStart.size())
    parts.Content = Body.substr(c + contentStart.size(), cEnd - c - contentStart.size());
  return parts;
}

/// The text of member Name of a JSON object text; empty when absent.
inline std::string JsonMember(const std::string& Json, const std::string& Name) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Json);
  const auto* object = dynamic_cast<const TJSONObject*>(value.get());
  const auto* text =
      object != nullptr ? dynamic_cast<const TJSONString*>(object->GetValue(Name)) : nullptr;
  return text != nullptr ? text->Value() : std::string();
}

}  // namespace nephora::amazon::test
