/*
 * Implements the TDateTime calendar and clock. A value is a day number plus the time of day as a
 * fraction, and the fraction counts backwards from the day when the day is negative. Split breaks
 * a value into a day and rounded milliseconds, and Join puts them back. ToLinear and FromLinear
 * map the pair onto one millisecond line, so additions cross midnight and zero the same way. Dates
 * go through the civil day arithmetic shifted by kUnixDay, and local time uses the C library's
 * zone offset from localtime_r.
 */
#include "platform/values/DateUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/objects/Exceptions.h"
#include "platform/system/Environment.h"
#include "platform/values/CivilDays.h"

namespace nephora {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kFirstDay = -693593;  // 0001-01-01
constexpr std::int64_t kLastDay = 2958465;   // 9999-12-31
constexpr std::int64_t kUnixDay = 25569;     // 1970-01-01

using civil::DaysFromCivil;
using civil::FloorDiv;

// The remainder of a by b in 0 .. b - 1 (b > 0), without the overflow of a - FloorDiv(a, b) * b.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// The date of a day number since 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) noexcept {
  const civil::TCivilDate date = civil::CivilFromDays(z);
  year = static_cast<int>(date.Year);
  month = date.Month;
  day = date.Day;
}

// A TDateTime as a day number and the milliseconds of that day, rounded to the nearest
// millisecond (a full day carries into the next day).
struct DayMs {
  std::int64_t day = 0;
  std::int64_t ms = 0;
};

bool Split(TDateTime value, DayMs& out) noexcept {
  // Non-finite values and those beyond 1e8 days are refused, which keeps day * kMsPerDay in
  // ToLinear far from 64-bit overflow.
  if (!std::isfinite(value) || std::fabs(value) > 1e8) return false;
  const double dayPart = std::trunc(value);
  out.day = static_cast<std::int64_t>(dayPart);
  // The size of the fraction is the time whatever the sign: -1.25 gives day -1 and 21600000 ms.
  // Rounding can reach a whole day: 1.9999999999 gives 86400000, which is carried to day 2 with 0
  // ms.
  out.ms = std::llround(std::fabs(value - dayPart) * MSecsPerDay);
  if (out.ms >= kMsPerDay) {
    out.ms -= kMsPerDay;
    ++out.day;  // the next calendar day, for negative day numbers too
  }
  return true;
}

TDateTime Join(std::int64_t day, std::int64_t ms) noexcept {
  const double fraction = static_cast<double>(ms) / MSecsPerDay;
  // Day 0 takes the positive branch, so a value between -1 and 0 never comes out of Join.
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// Milliseconds on a linear time line (0 = 1899-12-30 00:00), and back.
std::int64_t ToLinear(const DayMs& d) noexcept {
  // Because ms always runs forward from the start of its day, the line is continuous across zero.
  // Day -1 at 06:00 is -64800000, which FromLinear's FloorDiv and FloorMod split back to day -1
  // and 21600000.
  return d.day * kMsPerDay + d.ms;
}

TDateTime FromLinear(std::int64_t linear) noexcept {
  return Join(FloorDiv(linear, kMsPerDay), FloorMod(linear, kMsPerDay));
}

// Sum and product held at the 64-bit limits: a count that large leads far outside the years
// 1 to 9999 either way, and must not overflow on the way there.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r;
  // __builtin_add_overflow (GCC and Clang) reports whether the exact sum fits; when it does not,
  // the sign of b tells which limit was passed.
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

TDateTime AddMs(TDateTime value, std::int64_t ms) noexcept {
  DayMs d;
  if (!Split(value, d)) return value;
  return FromLinear(SaturatingAdd(ToLinear(d), ms));
}

// The zone offset in seconds at Unix time t, from the C library (TZ).
long OffsetAt(std::time_t t, int* isDst = nullptr) noexcept {
  std::tm tm{};
  // tm_gmtoff is the offset east of UTC in seconds. A failed conversion counts as 0 and leaves
  // isDst untouched.
  if (!localtime_r(&t, &tm)) return 0;
  if (isDst) *isDst = tm.tm_isdst;
  return tm.tm_gmtoff;
}

}  // namespace

bool IsLeapYear(int year) noexcept {
  return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month) noexcept {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) noexcept {
  if (day < 1 || day > DaysInAMonth(year, month)) return false;
  value = static_cast<double>(
      DaysFromCivil(year, month, day) + kUnixDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v = 0;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError("Invalid argument to date encode");
  return v;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) noexcept {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  // 12:00 is 43200000 ms, so the result is 0.5. The largest count, 86399999, fits in an int.
  value = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime v = 0;
  if (!TryEncodeTime(hour, min, sec, msec, v))
    throw EConvertError("Invalid argument to time encode");
  return v;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& value) noexcept {
  TDateTime d = 0, t = 0;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
  value = Join(static_cast<std::int64_t>(d), std::llround(t * MSecsPerDay));
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, min, sec, msec);
  return Join(static_cast<std::int64_t>(d), std::llround(t * MSecsPerDay));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) noexcept {
  DayMs d;
  // A refused value, or a day outside years 1 to 9999, gives all zeros.
  if (!Split(value, d) || d.day < kFirstDay || d.day > kLastDay) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(d.day - kUnixDay, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) noexcept {
  DayMs d;
  // A refused value decodes as midnight. Split keeps ms below kMsPerDay, so hour is 0 to 23.
  if (!Split(value, d)) d = DayMs{};
  msec = static_cast<int>(d.ms % 1000);
  sec = static_cast<int>(d.ms / 1000 % 60);
  min = static_cast<int>(d.ms / 60000 % 60);
  hour = static_cast<int>(d.ms / 3600000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) noexcept {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) noexcept {
  DayMs d;
  // Refused values give 0; otherwise 1 is Sunday. The C++ remainder of a negative day is negative,
  // hence the +7: day -1 gives (-1 + 13) % 7 + 1 = 6, a Friday.
  if (!Split(value, d)) return 0;
  // 1899-12-30 was a Saturday (7).
  return static_cast<int>((d.day % 7 + 7 + 6) % 7) + 1;
}

TDateTime DateOf(TDateTime value) noexcept {
  DayMs d;
  // For -1.25, DateOf gives -1 and TimeOf gives 0.25; TimeOf is never negative for an accepted
  // value.
  return Split(value, d) ? static_cast<double>(d.day) : value;
}

TDateTime TimeOf(TDateTime value) noexcept {
  DayMs d;
  return Split(value, d) ? static_cast<double>(d.ms) / MSecsPerDay : value;
}

TDateTime IncMilliSecond(TDateTime value, std::int64_t count) noexcept {
  return AddMs(value, count);
}
TDateTime IncSecond(TDateTime value, std::int64_t count) noexcept {
  // Counts are scaled with saturation, so a huge count drives the value far out of range rather
  // than wrapping.
  return AddMs(value, SaturatingMul(count, 1000));
}
TDateTime IncMinute(TDateTime value, std::int64_t count) noexcept {
  return AddMs(value, SaturatingMul(count, 60000));
}
TDateTime IncHour(TDateTime value, std::int64_t count) noexcept {
  return AddMs(value, SaturatingMul(count, 3600000));
}
TDateTime IncDay(TDateTime value, std::int64_t count) noexcept {
  return AddMs(value, SaturatingMul(count, kMsPerDay));
}

TDateTime IncMonth(TDateTime value, int count) noexcept {
  DayMs d;
  // Dates outside years 1 to 9999, and results that would leave that range, come back unchanged.
  if (!Split(value, d) || d.day < kFirstDay || d.day > kLastDay) return value;
  int year, month, day;
  CivilFromDays(d.day - kUnixDay, year, month, day);
  // Counting months from year 0 lets one FloorDiv handle negative counts: year 2024, month 1,
  // count -1 gives 24287, which is year 2023, month 12.
  const std::int64_t months = static_cast<std::int64_t>(year) * 12 + (month - 1) + count;
  const std::int64_t newYear = FloorDiv(months, 12);
  if (newYear < 1 || newYear > 9999) return value;
  const int newMonth = static_cast<int>(months - newYear * 12) + 1;
  const int maxDay = DaysInAMonth(static_cast<int>(newYear), newMonth);
  // The day is clamped to the length of the new month, so the 31st plus one month in a leap year's
  // January gives the 29th. The time of day is kept.
  if (day > maxDay) day = maxDay;
  return Join(DaysFromCivil(newYear, newMonth, day) +
                  kUnixDay,
              d.ms);
}

std::int64_t DateTimeToUnixMs(TDateTime value) noexcept {
  DayMs d;
  if (!Split(value, d)) return 0;
  return ToLinear(d) - kUnixDay * kMsPerDay;
}

TDateTime UnixMsToDateTime(std::int64_t milliseconds) noexcept {
  return Join(FloorDiv(milliseconds, kMsPerDay) + kUnixDay, FloorMod(milliseconds, kMsPerDay));
}

bool TryUnixMsToDateTime(std::int64_t milliseconds, TDateTime& value) noexcept {
  const std::int64_t day = FloorDiv(milliseconds, kMsPerDay) + kUnixDay;
  if (day < kFirstDay || day > kLastDay) return false;
  value = UnixMsToDateTime(milliseconds);
  return true;
}

std::int64_t DateTimeToUnix(TDateTime value) noexcept {
  // Rounds to the nearest second with halves going upward: 1500 ms gives 2, and -1500 gives -1.
  return FloorDiv(DateTimeToUnixMs(value) + 500, 1000);
}

TDateTime UnixToDateTime(std::int64_t seconds) noexcept {
  return Join(FloorDiv(seconds, 86400) + kUnixDay, FloorMod(seconds, 86400) * 1000);
}

bool TryUnixToDateTime(std::int64_t seconds, TDateTime& value) noexcept {
  const std::int64_t day = FloorDiv(seconds, 86400) + kUnixDay;
  if (day < kFirstDay || day > kLastDay) return false;
  value = UnixToDateTime(seconds);
  return true;
}

TDateTime NowUTC() {
  using namespace std::chrono;
  return UnixMsToDateTime(duration_cast<milliseconds>(CurrentTime().time_since_epoch()).count());
}

TDateTime Now() {
  using namespace std::chrono;
  const std::int64_t ms = duration_cast<milliseconds>(CurrentTime().time_since_epoch()).count();
  const std::int64_t secs = FloorDiv(ms, 1000);
  return UnixMsToDateTime(ms + static_cast<std::int64_t>(OffsetAt(secs)) * 1000);
}

TDateTime Date() {
  return DateOf(Now());
}
TDateTime Time() {
  return TimeOf(Now());
}

int UTCOffsetSecondsAt(TDateTime utc) {
  return static_cast<int>(OffsetAt(FloorDiv(DateTimeToUnixMs(utc), 1000)));
}

TDateTime UTCToLocal(TDateTime utc) {
  const std::int64_t ms = DateTimeToUnixMs(utc);
  return UnixMsToDateTime(ms + static_cast<std::int64_t>(OffsetAt(FloorDiv(ms, 1000))) * 1000);
}

TDateTime LocalToUTC(TDateTime local) {
  const std::int64_t wallMs = DateTimeToUnixMs(local);
  const std::int64_t wall = FloorDiv(wallMs, 1000);
  // The offsets a day before and after cover any single change around this wall time; each
  // gives a candidate instant that is valid when it shows this wall time.
  const long before = OffsetAt(wall - 86400);
  const long after = OffsetAt(wall + 86400);
  // Each candidate reads the wall time as UTC and subtracts an offset. A candidate is valid when
  // the zone's offset at that instant is the one assumed.
  const std::int64_t tBefore = wall - before, tAfter = wall - after;
  int dstBefore = 0, dstAfter = 0;
  const bool validBefore = OffsetAt(tBefore, &dstBefore) == before;
  const bool validAfter = OffsetAt(tAfter, &dstAfter) == after;
  long offset = before;  // a skipped local time keeps the offset of before the change
  // Take a zone going from +7200 to +3600 at 01:00 UTC. Wall 02:30 has valid candidates 00:30 UTC
  // (offset 7200) and 01:30 UTC (offset 3600). Their DST flags differ, so the standard 3600 wins,
  // giving 01:30 UTC.
  if (validBefore && validAfter && tBefore != tAfter) {
    // A repeated local time: standard time wins; otherwise the later instant.
    if ((dstBefore == 0) != (dstAfter == 0))
      offset = dstBefore == 0 ? before : after;
    else
      offset = std::min(before, after);
  } else if (validAfter && !validBefore) {
    offset = after;
  }
  // In a skipped hour neither candidate fits. Going from +3600 to +7200 at 01:00 UTC, wall 02:30
  // keeps offset 3600, giving 01:30 UTC, which shows as 03:30.
  return UnixMsToDateTime(wallMs - static_cast<std::int64_t>(offset) * 1000);
}

}  // namespace nephora
