#pragma once
// Date and time texts, as the text functions and the data-set fields show them: written with
// the short date and long time formats of a TFormatSettings and read back in the order those
// formats give.

#include <string>
#include <string_view>

#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora::internal {

/// What a date and time text holds.
enum class TDateTimeKind { Date, Time, DateTime };

/// Value written with Format: y, m, d, h, n, s, z runs ("yyyy", "MM", "d", "hh", "nn", ...;
/// letter case ignored; "m" right after an hour means minutes), "/" and ":" as the record's
/// separators, quoted literals, and "c" for the short date followed by the long time when the
/// time of day is not zero.
std::string FormatDateTimeText(std::string_view Format, TDateTime Value,
                               const TFormatSettings& Settings);

/// The text of Value as a date, a time, or both (the time left out at midnight).
std::string DateTimeFieldText(TDateTimeKind Kind, TDateTime Value, const TFormatSettings& Settings);

/// Reads a field's date, time or date-and-time text: the date's numbers in the order of the
/// short date format, separated by the date separator (a year of one or two digits lies
/// within fifty years of the current one), then hours and minutes with optional seconds and
/// milliseconds, separated by the time separator, and an optional AM or PM. A date-and-time
/// text takes a date, a date with a time, or a time alone.
bool TryReadDateTimeText(std::string_view Text, TDateTimeKind Kind, const TFormatSettings& Settings,
                         TDateTime& Value);

}  // namespace nephora::internal
