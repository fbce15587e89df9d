#pragma once
// The error-reporting component that applications place on a form.

#include <string>

#include "services/exceptionless/CloudCustomExceptionless.h"

namespace nephora::exceptionless {

/// The error-reporting component: the client as it stands.
class TWexExceptionLess : public TWexCustomExceptionless {
 public:
  using TWexCustomExceptionless::TWexCustomExceptionless;
  std::string ClassName() const override { return "TWexExceptionLess"; }
};

}  // namespace nephora::exceptionless
