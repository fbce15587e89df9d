#pragma once
// The file conversion component: the conversion logic as a palette component.

#include <string>

#include "services/convert/CloudCustomConvert.h"

namespace nephora::convert {

/// TWexCustomCloudConvert on the palette; it adds nothing.
class TWexCloudConvert : public TWexCustomCloudConvert {
 public:
  using TWexCustomCloudConvert::TWexCustomCloudConvert;
  std::string ClassName() const override { return "TWexCloudConvert"; }
};

}  // namespace nephora::convert
