#pragma once
// The Gmail component: the client with the Google account base's sign-in, adding nothing.

#include <string>

#include "pim/gmail/CloudCustomGMail.h"

namespace nephora::gmail {

/// The Gmail component an application drops on a form or makes in code.
class TWexGMail : public TWexCustomGMail {
 public:
  explicit TWexGMail(TComponent* AOwner);
  ~TWexGMail() override;
  std::string ClassName() const override { return "TWexGMail"; }
};

}  // namespace nephora::gmail
