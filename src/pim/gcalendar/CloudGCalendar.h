#pragma once
// The Google Calendar component: the client with the Google account base's sign-in.

#include <string>

#include "pim/gcalendar/CloudCustomGCalendar.h"

namespace nephora::gcalendar {

/// The component an application drops on a form; TWexCustomGCalendar as it stands.
class TWexGCalendar : public TWexCustomGCalendar {
 public:
  explicit TWexGCalendar(TComponent* AOwner);
  ~TWexGCalendar() override;
  std::string ClassName() const override { return "TWexGCalendar"; }
};

}  // namespace nephora::gcalendar
