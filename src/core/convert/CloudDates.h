#pragma once
// Date and time conversions between the services' text forms (ISO 8601 / RFC 3339, Unix
// times, the long English date of some APIs) and TDateTime. None reads the user's date
// format. Each states its zone handling: several write a value's own clock time with "Z" or
// read a text without regard to its zone, because services hand their UTC clock values
// around as they are.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/DateUtils.h"

namespace nephora {

/// Compact stamp YYYYMMDD "T" HHNNSS (20150601T093005); milliseconds are not written.
std::string DateTimeToIso(TDateTime Value);
/// YYYY-MM-DD "T" HH:NN:SS ".000Z": the value's own clock time, no zone conversion.
std::string DateTimeToIsoDelimited(TDateTime Value);
/// YYYY-MM-DD "T" HH:NN:SS.
std::string DateTimeToIsoDelimitedNoMS(TDateTime Value);
/// Y-MM-DD "T" HH:NN:SS and the local zone's offset at that local date-time, with its
/// minutes ("+02:00", "+05:30", "-03:30", "+00:00"). The year is not padded.
std::string DateTimeToWL(TDateTime Value);
/// Y-MM-DD "T00:00:00Z" (the year not padded).
std::string DateToWL(TDateTime Value);
/// Decimal text of the whole seconds (rounded) from 1970-01-01 00:00 UTC to the local
/// date-time Value. Seconds, despite the name.
std::string DateTimeToMSec(TDateTime Value);
/// Milliseconds since 1970-01-01 00:00 as a date-time; no zone conversion. Raises
/// EConvertError for an instant outside the years 1 to 9999.
TDateTime MSecToTime(std::int64_t MSec);
/// Decimal Unix seconds (64-bit) as a UTC date-time. Raises EConvertError for text that
/// is not an integer and for an instant outside the years 1 to 9999.
TDateTime EpochToTime(std::string_view Value);

/// Reads year, month, day, hours, minutes and seconds at their fixed positions
/// (YYYY-MM-DDTHH:NN:SS); a missing part reads as 0, a year, month or day of 0 as 1.
/// Fractions of seconds and any zone suffix are ignored. Raises EConvertError for a part out
/// of range.
TDateTime IsoToDateTime(std::string_view Value);
/// Reads an RFC 3339 date-time (the fixed positions above, an optional fraction of a second,
/// then "Z", "+hh:mm", "+hhmm", "+hh" or nothing for UTC) and gives it in UTC when IsUTC,
/// else in local time. The fraction is read over and not kept, as in the form above. Raises
/// EConvertError for an offset beyond 23:59 or not in those forms ("+5:30"), and for a
/// result outside the years 1 to 9999.
TDateTime IsoToDateTime(std::string_view Value, bool IsUTC);
/// The date of YYYY-MM-DD at 00:00 (0 reads as 1, as above).
TDateTime IsoToDate(std::string_view Value);
/// Reads "Wed Aug 27 13:08:45 +0000 2008" as 2008-08-27 13:08:45; the zone is ignored and
/// a month name other than the twelve English ones (case-sensitive) reads as January.
/// Raises EConvertError for numbers that cannot be read or are out of range.
TDateTime LongDateStrToDateTime(std::string_view Value);
/// Value moved by one hour when its daylight-saving state (by the system zone's yearly
/// rules, see SystemTimeZone.h) differs from that of now, and without its milliseconds.
TDateTime DateTimeToDaylightSavings(TDateTime Value);

}  // namespace nephora
