#pragma once
// Private helpers shared by the calendar component's reader and writer.

#include <string>

#include "formats/CloudvCalRecords.h"

namespace nephora {
class TStream;
class TWexvCalendar;
}  // namespace nephora

namespace nephora::internal {

/// The file word of a category ("PHONE CALL"); "" outside the type.
const char* CategoryWord(TvEventCategory Category);

/// The text from the stream's position to its end, without a UTF-8 byte-order mark. Raises
/// EConvertError when it is not UTF-8.
std::string ReadCalendarBytes(TStream& Stream);

/// Appends the events of the text to the calendar.
void ReadCalendarText(TWexvCalendar& Calendar, const std::string& Text);

}  // namespace nephora::internal
