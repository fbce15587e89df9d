#pragma once
// The Outlook mail component that applications place.

#include <string>

#include "pim/outlookmail/CloudCustomOutlookMail.h"

namespace nephora::outlookmail {

/// TWexCustomOutlookMail as a component; adds nothing.
class TWexOutlookMail : public TWexCustomOutlookMail {
 public:
  using TWexCustomOutlookMail::TWexCustomOutlookMail;
  std::string ClassName() const override { return "TWexOutlookMail"; }
};

}  // namespace nephora::outlookmail
