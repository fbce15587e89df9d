/*
 * Converts between TDateTime values and text: compact and delimited ISO 8601, a "WL" form with the
 * local offset, Unix epoch numbers and a long date form with weekday, month name, day, time and a
 * trailing year. ISO text is read at fixed positions, then its zone suffix moves the value to UTC
 * and, on request, on to local time. IsoToLocalTime keeps both readings in a TReadInstant so that
 * DateTimeToWL can later write the same instant back, even when the local time alone is ambiguous.
 * DateTimeToDaylightSavings shifts a value by one hour when its daylight state under the system
 * zone's rules differs from the present one.
 */
#include "core/convert/CloudDates.h"

#include <cstdlib>

#include "core/convert/CloudReadInstant.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/SystemTimeZone.h"

namespace nephora {

namespace {

// Zero-pads the absolute value and puts the sign in front, so Pad(-5, 2) gives "-05"; longer
// numbers are never cut, so Pad(12345, 4) stays "12345".
std::string Pad(int value, int digits) {
  std::string s = IntToStr(value < 0 ? -value : value);
  if (static_cast<int>(s.size()) < digits)
    s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return value < 0 ? "-" + s : s;
}

struct Parts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// Milliseconds are decoded but dropped, so every text form below writes whole seconds.
Parts DecodeParts(TDateTime value) {
  Parts p;
  int msec;
  DecodeDateTime(value, p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, msec);
  return p;
}

// A yearDigits of 1 writes the year without padding.
std::string DatePart(const Parts& p, int yearDigits) {
  return Pad(p.Year, yearDigits) + '-' + Pad(p.Month, 2) + '-' + Pad(p.Day, 2);
}

std::string TimePart(const Parts& p) {
  return Pad(p.Hour, 2) + ':' + Pad(p.Minute, 2) + ':' + Pad(p.Second, 2);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number written at value[pos, pos + len): its leading digits, 0 when there are none
// (also when the text is too short).
int NumberAt(std::string_view value, std::size_t pos, std::size_t len) {
  // substr clips len to the text's end, so a short text reads only the digits it has, and a
  // position past the end gives 0.
  if (pos >= value.size()) return 0;
  const std::string_view part = value.substr(pos, len);
  int n = 0;
  for (char c : part) {
    if (!IsDigit(c)) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

struct IsoDate {
  int Year, Month, Day;
};

// The fields sit at fixed positions 0, 5 and 8, so each separator must be exactly one character. A
// missing or zero field becomes 1, so a text holding only a year reads as the first day of
// January.
IsoDate ReadIsoDate(std::string_view value) {
  IsoDate d{NumberAt(value, 0, 4), NumberAt(value, 5, 2), NumberAt(value, 8, 2)};
  if (d.Year == 0) d.Year = 1;
  if (d.Month == 0) d.Month = 1;
  if (d.Day == 0) d.Day = 1;
  return d;
}

EConvertError NotADateTime(std::string_view value) {
  return EConvertError("'" + std::string(value) + "' is not a valid date and time");
}

// The zone suffix after the seconds, in minutes east of UTC: an optional fraction of a second,
// then "Z", "+hh:mm", "+hhmm" or "+hh" (or "-"); anything else after the seconds, or nothing,
// is UTC. A sign followed by an offset that is not one of those forms, with hours up to 23
// and minutes up to 59, raises EConvertError: read as UTC it would shift the value silently.
int IsoOffsetMinutes(std::string_view value) {
  // Position 19 is just past "YYYY-MM-DDTHH:MM:SS".
  std::size_t pos = 19;
  if (pos < value.size() && (value[pos] == '.' || value[pos] == ',')) {
    ++pos;
    while (pos < value.size() && IsDigit(value[pos])) ++pos;
  }
  // No sign after the optional fraction gives 0, which covers "Z", a missing suffix and any other
  // trailing text.
  if (pos >= value.size() || (value[pos] != '+' && value[pos] != '-')) return 0;
  const int sign = value[pos] == '-' ? -1 : 1;
  std::string_view rest = value.substr(pos + 1);
  auto twoDigits = [](std::string_view s) {
    return s.size() >= 2 && IsDigit(s[0]) && IsDigit(s[1]);
  };
  // Worked cases: "+05:30" gives 330, "-0800" gives -480 and "+05" gives 300; "+05:3" and "+053"
  // raise, because a colon or a lone digit starts minutes that are not two digits.
  if (!twoDigits(rest)) throw NotADateTime(value);
  const int hours = (rest[0] - '0') * 10 + (rest[1] - '0');
  rest.remove_prefix(2);
  const bool colon = !rest.empty() && rest.front() == ':';
  if (colon) rest.remove_prefix(1);
  int minutes = 0;
  if (twoDigits(rest))
    minutes = (rest[0] - '0') * 10 + (rest[1] - '0');
  else if (colon || (!rest.empty() && IsDigit(rest.front())))
    throw NotADateTime(value);
  if (hours > 23 || minutes > 59) throw NotADateTime(value);
  return sign * (hours * 60 + minutes);
}

// The time "HH:NN[:SS]" of the long date form; raises the platform's time error.
void ReadClock(std::string_view text, int& hour, int& minute, int& second) {
  // Up to three colon-separated pieces, each trimmed and non-negative; seconds are optional, so
  // "9:5" gives 9, 5 and 0, and a fourth piece raises.
  const std::string bad = "'" + std::string(text) + "' is not a valid time";
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t colon = text.find(':', pos);
    const std::string_view piece =
        text.substr(pos, colon == std::string_view::npos ? colon : colon - pos);
    if (count == 3 || !TryStrToInt(Trim(piece), parts[count]) || parts[count] < 0)
      throw EConvertError(bad);
    ++count;
    if (colon == std::string_view::npos) break;
    pos = colon + 1;
  }
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) throw EConvertError(bad);
  hour = parts[0];
  minute = parts[1];
  second = parts[2];
}

// The day a yearly rule gives in `year`, at 00:00; 0 for an empty or unusable rule.
TDateTime RuleDate(const TTransitionRule& rule, int year) {
  // A rule whose year, month and occurrence are all zero counts as no rule.
  if (rule.Year == 0 && rule.Month == 0 && rule.Occurrence == 0) return 0;
  TDateTime first;
  if (!TryEncodeDate(year, rule.Month, 1, first)) return 0;
  // Gives the first day of the month, counted from 1, that falls on the rule's weekday; the second
  // modulo keeps the step in 0..6 when the difference is negative.
  const int firstMatch = 1 + ((rule.DayOfWeek - (DayOfWeek(first) - 1)) % 7 + 7) % 7;
  int day = 1;
  // Occurrences 1 to 4 take that weekday's nth date, 5 takes its last date in the month, and any
  // other occurrence keeps day 1.
  if (rule.Occurrence >= 1 && rule.Occurrence <= 4) {
    day = firstMatch + 7 * (rule.Occurrence - 1);
  } else if (rule.Occurrence == 5) {
    day = firstMatch;
    while (day + 7 <= DaysInAMonth(year, rule.Month)) day += 7;
  }
  TDateTime result;
  return TryEncodeDate(year, rule.Month, day, result) ? result : 0;
}

bool IsDaylightTime(TDateTime value, const TSystemTimeZone& zone) {
  const bool observes =
      zone.State == tzsDaylight || (zone.State == tzsStandard && zone.StandardDate.Month != 0);
  if (!observes) return false;
  int year, month, day;
  DecodeDate(value, year, month, day);
  const TDateTime start = RuleDate(zone.DaylightDate, year);
  const TDateTime end = RuleDate(zone.StandardDate, year);
  // The switch is taken at 00:00 of the rule's day, and its hour is never read. When start comes
  // after end, the daylight period spans the turn of the year.
  if (start <= end) return start <= value && value < end;
  return value < end || value >= start;  // southern hemisphere
}

}  // namespace

// The compact form has no separators and no zone suffix, and the year is padded to four digits.
std::string DateTimeToIso(TDateTime Value) {
  const Parts p = DecodeParts(Value);
  return Pad(p.Year, 4) + Pad(p.Month, 2) + Pad(p.Day, 2) + 'T' + Pad(p.Hour, 2) +
         Pad(p.Minute, 2) + Pad(p.Second, 2);
}

std::string DateTimeToIsoDelimited(TDateTime Value) {
  // The ".000Z" is appended as text; the value itself is not moved to UTC.
  return DateTimeToIsoDelimitedNoMS(Value) + ".000Z";
}

std::string DateTimeToIsoDelimitedNoMS(TDateTime Value) {
  const Parts p = DecodeParts(Value);
  return DatePart(p, 4) + 'T' + TimePart(p);
}

namespace {

// Writes the year unpadded and the offset in seconds as ±hh:mm, so -16200 gives "-04:30"; leftover
// seconds of the offset are dropped.
std::string WLText(TDateTime Local, int OffsetSeconds) {
  const Parts p = DecodeParts(Local);
  const int abs = std::abs(OffsetSeconds);
  return DatePart(p, 1) + 'T' + TimePart(p) + (OffsetSeconds < 0 ? '-' : '+') + Pad(abs / 3600, 2) +
         ':' + Pad(abs % 3600 / 60, 2);
}

}  // namespace

std::string DateTimeToWL(TDateTime Value) {
  // The offset in force at the written local time, not at the moment of the call.
  return WLText(Value, UTCOffsetSecondsAt(LocalToUTC(Value)));
}

TDateTime IsoToLocalTime(std::string_view Value, TReadInstant& Read) {
  // The same text is read twice, so that the UTC instant and its local reading are recorded
  // together.
  const TDateTime utc = IsoToDateTime(Value, true);
  const TDateTime local = IsoToDateTime(Value, false);
  Read.Local = local;
  Read.UTC = utc;
  Read.Known = true;
  return local;
}

std::string DateTimeToWL(TDateTime Local, const TReadInstant& Read) {
  // The record is used only when it belongs to exactly this local value; any other value falls
  // back to the offset in force at its local time.
  if (!Read.Known || Read.Local != Local) return DateTimeToWL(Local);
  // The instant as read: in the repeated autumn hour its local time alone names two.
  return WLText(UTCToLocal(Read.UTC), UTCOffsetSecondsAt(Read.UTC));
}

std::string DateToWL(TDateTime Value) {
  return DatePart(DecodeParts(Value), 1) + "T00:00:00Z";
}

std::string DateTimeToMSec(TDateTime Value) {
  // The value is taken as local time and moved to UTC before DateTimeToUnix turns it into an epoch
  // number.
  return IntToStr(DateTimeToUnix(LocalToUTC(Value)));
}

TDateTime MSecToTime(std::int64_t MSec) {
  TDateTime value = 0;
  // A count that cannot be converted raises EConvertError with the number in its message.
  if (!TryUnixMsToDateTime(MSec, value)) throw NotADateTime(IntToStr(MSec));
  return value;
}

TDateTime EpochToTime(std::string_view Value) {
  TDateTime value = 0;
  if (!TryUnixToDateTime(StrToInt64(Value), value)) throw NotADateTime(Value);
  return value;
}

TDateTime IsoToDateTime(std::string_view Value) {
  // The zone suffix and any fraction are ignored here; time fields sit at positions 11, 14 and 17,
  // and a missing one reads as 0.
  const IsoDate d = ReadIsoDate(Value);
  return EncodeDateTime(d.Year, d.Month, d.Day, NumberAt(Value, 11, 2), NumberAt(Value, 14, 2),
                        NumberAt(Value, 17, 2), 0);
}

TDateTime IsoToDateTime(std::string_view Value, bool IsUTC) {
  const TDateTime written = IsoToDateTime(Value);
  const int offset = IsoOffsetMinutes(Value);
  // The written time minus its offset gives UTC, so 10:00 with "+02:00" becomes 08:00.
  const TDateTime utc = IncMinute(written, -offset);
  const TDateTime result = IsUTC ? utc : UTCToLocal(utc);
  // Moved past 9999-12-31 or before 0001-01-01, the value would decode as year 0.
  int year, month, day;
  DecodeDate(result, year, month, day);
  if (year == 0) throw NotADateTime(Value);
  return result;
}

TDateTime IsoToDate(std::string_view Value) {
  const IsoDate d = ReadIsoDate(Value);
  return EncodeDate(d.Year, d.Month, d.Day);
}

TDateTime LongDateStrToDateTime(std::string_view Value) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto dropFront = [](std::string_view s, std::size_t n) {
    return n >= s.size() ? std::string_view() : s.substr(n);
  };
  // The expected layout is a three-letter weekday and blank, a three-letter month and blank, a
  // two-digit day, a blank, the time, and the year as the last four characters; an unknown month
  // name stays January.
  std::string_view rest = dropFront(Value, 4);  // weekday and blank
  int month = 1;
  for (int i = 0; i < 12; ++i)
    if (rest.substr(0, 3) == kMonths[i]) month = i + 1;
  const int year = StrToInt(Value.size() > 4 ? Value.substr(Value.size() - 4) : Value);
  rest = dropFront(rest, 4);  // month and blank
  const int day = StrToInt(Trim(rest.substr(0, 2)));
  const std::size_t blank = rest.find(' ');
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  int hour, minute, second;
  ReadClock(rest.substr(0, 8), hour, minute, second);
  return EncodeDateTime(year, month, day, hour, minute, second, 0);
}

TDateTime DateTimeToDaylightSavings(TDateTime Value) {
  const TSystemTimeZone zone = GetSystemTimeZone();
  const bool nowDaylight = IsDaylightTime(Now(), zone);
  const bool valueDaylight = IsDaylightTime(Value, zone);
  TDateTime moved = Value;
  // Adds an hour when daylight time is in force now but not at Value, and takes one away in the
  // opposite case.
  if (nowDaylight && !valueDaylight)
    moved = IncHour(Value, 1);
  else if (!nowDaylight && valueDaylight)
    moved = IncHour(Value, -1);
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(moved, year, month, day, hour, minute, second, msec);
  TDateTime result;
  // Re-encoding clears the milliseconds; if it fails, the shifted value is returned unchanged.
  return TryEncodeDateTime(year, month, day, hour, minute, second, 0, result) ? result : moved;
}

}  // namespace nephora
