#pragma once
// The Outlook calendar component that applications place.

#include <string>

#include "pim/outlookcalendar/CloudCustomOutlookCalendar.h"

namespace nephora::outlookcalendar {

/// TWexCustomOutlookCalendar as a component; adds nothing.
class TWexOutlookCalendar : public TWexCustomOutlookCalendar {
 public:
  using TWexCustomOutlookCalendar::TWexCustomOutlookCalendar;
  std::string ClassName() const override { return "TWexOutlookCalendar"; }
};

}  // namespace nephora::outlookcalendar
