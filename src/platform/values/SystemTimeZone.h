#pragma once
// The system's time-zone record as the date routines read it: the standard bias, the extra
// biases of the standard and daylight states, the two yearly transition rules written as
// "n-th weekday of a month", and the state the zone is in now. There is no such record on
// this platform, so it is derived from the tz database for one year (the current one by
// default).

#include <cstdint>
#include <string>

namespace nephora {

class TTimeZone;

/// A yearly transition rule: at Hour:Minute:Second local time (the clock in force before the
/// change) on the Occurrence-th DayOfWeek of Month. Occurrence 5 means the last such day of
/// the month. A rule that is all zeros (Month 0) means "no transition". Year is 0: the rule
/// recurs every year.
struct TTransitionRule {
  int Year = 0;
  /// 1..12, 0 for none.
  int Month = 0;
  /// 0 = Sunday .. 6 = Saturday.
  int DayOfWeek = 0;
  /// 1..4, or 5 for the last one of the month.
  int Occurrence = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  bool operator==(const TTransitionRule&) const = default;
};

/// Which of its two states the zone is in.
enum TTimeZoneState {
  /// The zone has no daylight saving in the year.
  tzsUnknown,
  tzsStandard,
  tzsDaylight
};

/// Biases are minutes to add to local time to get UTC (west positive): Brussels has Bias -60,
/// StandardBias 0, DaylightBias -60; St. John's Bias 210. UTC = local + Bias + StandardBias
/// in standard time, local + Bias + DaylightBias in daylight time.
struct TSystemTimeZone {
  int Bias = 0;
  int StandardBias = 0;
  int DaylightBias = 0;
  /// When daylight time ends, and when it begins.
  TTransitionRule StandardDate;
  TTransitionRule DaylightDate;
  /// Abbreviations of the two states ("CET", "CEST"); the same text twice without daylight
  /// saving.
  std::string StandardName;
  std::string DaylightName;
  TTimeZoneState State = tzsUnknown;
};

/// The record of Zone for the local year of the instant NowUnix (seconds since 1970, UTC),
/// with the state at that instant. The first change into daylight time and the first change
/// out of it within that year make the two rules; a zone with no daylight time in that year
/// gets empty rules, the offset in force at NowUnix as its bias, and tzsUnknown.
TSystemTimeZone SystemTimeZoneOf(const TTimeZone& Zone, std::int64_t NowUnix);

/// The record of the process's local zone (TZ, else /etc/localtime) for the current year, at
/// the current time of the clock in Environment.h.
TSystemTimeZone GetSystemTimeZone();

}  // namespace nephora
