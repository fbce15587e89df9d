#pragma once
// The Outlook contacts component that applications place.

#include <string>

#include "pim/outlookcontacts/CloudCustomOutlookContacts.h"

namespace nephora::outlookcontacts {

/// TWexCustomOutlookContacts as a component; adds nothing.
class TWexOutlookContacts : public TWexCustomOutlookContacts {
 public:
  using TWexCustomOutlookContacts::TWexCustomOutlookContacts;
  std::string ClassName() const override { return "TWexOutlookContacts"; }
};

}  // namespace nephora::outlookcontacts
