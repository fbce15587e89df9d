#pragma once
// Date and time routines of the run-time library stand-in. A TDateTime is a double counting
// days since 1899-12-30 00:00; its fraction is the time of day. For negative values the
// integral part is the day and the fraction's absolute value the time of day (-1.25 is
// 1899-12-29 06:00), as the platform reads them. Values carry no zone: Now() gives local
// wall-clock time, NowUTC() UTC, and the Unix conversions treat the value as UTC.

#include <cstdint>

namespace nephora {

using TDateTime = double;
using TDate = double;
using TTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = 24 * 60 * 60 * 1000.0;
/// TDateTime of 1970-01-01 00:00.
inline constexpr TDateTime UnixDateDelta = 25569;

bool IsLeapYear(int year) noexcept;
/// Days of the month (28..31); 0 when year or month is out of range.
int DaysInAMonth(int year, int month) noexcept;

/// Valid years are 1..9999.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) noexcept;
/// Raises EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(int year, int month, int day);
/// hour 0..23, min 0..59, sec 0..59, msec 0..999.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) noexcept;
/// Raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& value) noexcept;
/// Raises the error of EncodeDate or of EncodeTime, whichever part is invalid.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// Decoding rounds the value to the nearest millisecond first, so 23:59:59.9996 reads as the
// next day's 00:00:00.000 rather than drifting. A value outside the years 1..9999 (or NaN)
// decodes as year, month and day 0.
void DecodeDate(TDateTime value, int& year, int& month, int& day) noexcept;
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) noexcept;
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) noexcept;

/// Day of the week, Sunday = 1 .. Saturday = 7.
int DayOfWeek(TDateTime value) noexcept;
/// The day at 00:00 / the time of day on 1899-12-30.
TDateTime DateOf(TDateTime value) noexcept;
TDateTime TimeOf(TDateTime value) noexcept;

/// Moving by a count that leads beyond the years 1 to 9999 gives a value outside them (which
/// decodes as year 0); a count near the 64-bit limits does not wrap around.
TDateTime IncMilliSecond(TDateTime value, std::int64_t count = 1) noexcept;
TDateTime IncSecond(TDateTime value, std::int64_t count = 1) noexcept;
TDateTime IncMinute(TDateTime value, std::int64_t count = 1) noexcept;
TDateTime IncHour(TDateTime value, std::int64_t count = 1) noexcept;
TDateTime IncDay(TDateTime value, std::int64_t count = 1) noexcept;
/// Moves by whole months; a day beyond the new month's end becomes its last day.
TDateTime IncMonth(TDateTime value, int count = 1) noexcept;

/// Whole seconds since 1970-01-01 00:00 of the value read as UTC (rounded to the second).
std::int64_t DateTimeToUnix(TDateTime value) noexcept;
/// The UTC date-time of Unix seconds.
TDateTime UnixToDateTime(std::int64_t seconds) noexcept;
/// The same; false (value untouched) for an instant outside the years 1 to 9999.
bool TryUnixToDateTime(std::int64_t seconds, TDateTime& value) noexcept;

/// Milliseconds since 1970-01-01 00:00 of the value read as UTC (rounded), and back.
std::int64_t DateTimeToUnixMs(TDateTime value) noexcept;
TDateTime UnixMsToDateTime(std::int64_t milliseconds) noexcept;
/// The same; false (value untouched) for an instant outside the years 1 to 9999.
bool TryUnixMsToDateTime(std::int64_t milliseconds, TDateTime& value) noexcept;

/// Current local date-time, from the clock of Environment.h and the system's zone (TZ).
TDateTime Now();
/// Today at 00:00 / the current time of day, local.
TDateTime Date();
TDateTime Time();
/// Current UTC date-time.
TDateTime NowUTC();

/// Local wall-clock time of a UTC date-time in the system's zone.
TDateTime UTCToLocal(TDateTime utc);
/// UTC of a local wall-clock time. An ambiguous local time (the repeated hour when clocks go
/// back) is read as standard time; a local time that does not exist (skipped when clocks go
/// forward) is read with the offset in force before the change.
TDateTime LocalToUTC(TDateTime local);
/// Offset of the system's zone from UTC at a UTC instant, in seconds (east positive).
int UTCOffsetSecondsAt(TDateTime utc);

}  // namespace nephora
