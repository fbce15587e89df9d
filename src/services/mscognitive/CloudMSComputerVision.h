#pragma once
// The computer-vision component.

#include <string>

#include "services/mscognitive/CloudCustomMSComputerVision.h"

namespace nephora::mscognitive {

/// The computer-vision component: TWexCustomMSComputerVision as it stands.
class TWexMSComputerVision : public TWexCustomMSComputerVision {
 public:
  using TWexCustomMSComputerVision::TWexCustomMSComputerVision;
  std::string ClassName() const override { return "TWexMSComputerVision"; }
};

}  // namespace nephora::mscognitive
