#pragma once
// The instant behind a local date-time a service gave: read with its offset, kept with the
// record, and written back unchanged while the application leaves the time alone. Calendar
// records hold one per time they read.

#include <string>
#include <string_view>

#include "platform/values/DateUtils.h"

namespace nephora {

/// A local date-time read from a service together with the instant it stood for. In the
/// hour a zone repeats when its clocks go back, one local time names two instants, and
/// DateTimeToWL alone would write the standard-time one; a record keeps one of these for
/// each time it reads, so that writing the time back keeps the event where it was.
struct TReadInstant {
  /// The local date-time as read.
  TDateTime Local = 0;
  /// The instant (UTC) the text named.
  TDateTime UTC = 0;
  bool Known = false;
};
/// IsoToDateTime(Value, false), remembering in Read the local value and the instant the text
/// named. Raises as IsoToDateTime does, leaving Read as it was.
TDateTime IsoToLocalTime(std::string_view Value, TReadInstant& Read);
/// DateTimeToWL(Local); but while Local is still the value Read holds, the instant read, as
/// its local date-time and the offset in force at that instant ("02:30:00+02:00" for the
/// first 02:30 of an autumn night in Berlin).
std::string DateTimeToWL(TDateTime Local, const TReadInstant& Read);

}  // namespace nephora
