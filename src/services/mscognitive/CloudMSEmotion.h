#pragma once
// The emotion component.

#include <string>

#include "services/mscognitive/CloudCustomMSEmotion.h"

namespace nephora::mscognitive {

/// The emotion component: TWexCustomMSEmotion as it stands.
class TWexMSEmotion : public TWexCustomMSEmotion {
 public:
  using TWexCustomMSEmotion::TWexCustomMSEmotion;
  std::string ClassName() const override { return "TWexMSEmotion"; }
};

}  // namespace nephora::mscognitive
