#pragma once
// The Live calendar component that applications place.

#include <string>

#include "pim/livecalendar/CloudCustomLiveCalendar.h"

namespace nephora::livecalendar {

/// TWexCustomLiveCalendar as a component; adds nothing.
class TWexLiveCalendar : public TWexCustomLiveCalendar {
 public:
  using TWexCustomLiveCalendar::TWexCustomLiveCalendar;
  std::string ClassName() const override { return "TWexLiveCalendar"; }
};

}  // namespace nephora::livecalendar
