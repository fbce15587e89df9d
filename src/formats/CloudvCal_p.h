#pragma once
// Private helpers shared by the calendar component's reader and writer.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CloudvCalRecords.h"
#include "formats/internal/CalendarZones.h"

namespace nephora {
class TStream;
class TWexvCalendar;
}  // namespace nephora

namespace nephora::internal {

/// The reader's access to an event's private parts.
struct TvEventAccess {
  /// Gives a new event (no zone of its own yet) the calendar's zone as read, shared with
  /// the other events read with it; a blank zone leaves the event's zone unmade.
  static void ShareReadZone(TvEvent& Event, std::shared_ptr<const TvTimeZone> Zone);
};

/// The file word of a category ("PHONE CALL"); "" outside the type.
const char* CategoryWord(TvEventCategory Category);

/// The text from the stream's position to its end, without a UTF-8 byte-order mark: a view
/// into a memory stream, else into Buffer (see StreamBytes). Raises EConvertError when it is
/// not UTF-8.
std::string_view ReadCalendarBytes(TStream& Stream, std::string& Buffer);

/// Appends the events of the text to the calendar.
void ReadCalendarText(TWexvCalendar& Calendar, std::string_view Text);

/// A fingerprint of the event's value of a modelled property (by upper-case name: "DTSTART",
/// "SUMMARY", "EXDATE", ...): equal fingerprints mean an unchanged value. "" for a name the
/// record does not model.
std::string PropertyFingerprint(const TvEvent& Event, std::string_view Name);
/// True when the property's value in the event still has the fingerprint it was read with.
bool SameFingerprint(const TvEvent& Event, const TvReadProperty& Read);

/// The parameter section (";A=1;B=\"x;y\"") without the parameters of the given names (ASCII
/// case-insensitive); a bare word parameter counts under the name "" and also matches the
/// name it stands for when that is ENCODING (QUOTED-PRINTABLE, BASE64, 8BIT).
std::string ParamsWithout(std::string_view Params, std::initializer_list<std::string_view> Names);

/// The VTIMEZONE blocks among the lines (at any depth), by TZID; the first of a TZID counts.
TZoneDefinitions KeptZoneDefinitions(const std::vector<std::string>& Lines);

}  // namespace nephora::internal
