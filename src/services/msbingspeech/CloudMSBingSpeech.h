#pragma once
// The text-to-speech component that applications place on a form.

#include <string>

#include "services/msbingspeech/CloudCustomMSBingSpeech.h"

namespace nephora::msbingspeech {

/// The text-to-speech component: its sign-in fetches the access token.
class TWexMSBingSpeech : public TWexCustomMSBingSpeech {
 public:
  using TWexCustomMSBingSpeech::TWexCustomMSBingSpeech;
  std::string ClassName() const override { return "TWexMSBingSpeech"; }

  /// GetToken.
  void DoAuth() override;
};

}  // namespace nephora::msbingspeech
