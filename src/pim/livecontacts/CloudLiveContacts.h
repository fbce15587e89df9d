#pragma once
// The Live contacts component that applications place.

#include <string>

#include "pim/livecontacts/CloudCustomLiveContacts.h"

namespace nephora::livecontacts {

/// TWexCustomLiveContacts as a component; adds nothing.
class TWexLiveContacts : public TWexCustomLiveContacts {
 public:
  using TWexCustomLiveContacts::TWexCustomLiveContacts;
  std::string ClassName() const override { return "TWexLiveContacts"; }
};

}  // namespace nephora::livecontacts
