#pragma once
// The Cloudinary component.

#include <string>

#include "social/cloudinary/CloudCustomCloudinary.h"

namespace nephora::cloudinary {

/// The Cloudinary component: TWexCustomCloudinary as it stands (no sign-in).
class TWexCloudinary : public TWexCustomCloudinary {
 public:
  using TWexCustomCloudinary::TWexCustomCloudinary;
  std::string ClassName() const override { return "TWexCloudinary"; }
};

}  // namespace nephora::cloudinary
