#include "platform/values/SystemTimeZone.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/system/Environment.h"
#include "platform/values/DateUtils.h"
#include "platform/values/TimeZones.h"

namespace nephora {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

struct Change {
  std::int64_t At = 0;  // first second of the new state
  TZoneOffsetInfo Before;
  TZoneOffsetInfo After;
};

bool SameState(const TZoneOffsetInfo& a, const TZoneOffsetInfo& b) {
  return a.UTCOffset == b.UTCOffset && a.IsDST == b.IsDST;
}

// Every change of offset or daylight flag in [start, end). Zones change at most a few times a
// year and never twice within a day, so a daily step finds each change, and a bisection then
// finds its exact second.
std::vector<Change> ChangesBetween(const TTimeZone& zone, std::int64_t start, std::int64_t end) {
  std::vector<Change> changes;
  std::int64_t t = start;
  TZoneOffsetInfo current = zone.OffsetAt(t);
  while (t < end) {
    const std::int64_t next = std::min(t + kSecondsPerDay, end);
    if (SameState(zone.OffsetAt(next), current)) {
      t = next;
      continue;
    }
    std::int64_t lo = t, hi = next;
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (SameState(zone.OffsetAt(mid), current))
        lo = mid;
      else
        hi = mid;
    }
    Change c{hi, current, zone.OffsetAt(hi)};
    current = c.After;
    changes.push_back(std::move(c));
    t = hi;
  }
  return changes;
}

// The rule of a change, on the local clock in force before it.
TTransitionRule RuleOf(const Change& change) {
  const TDateTime wall = UnixToDateTime(change.At + change.Before.UTCOffset);
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(wall, year, month, day, hour, minute, second, msec);
  TTransitionRule rule;
  rule.Month = month;
  rule.DayOfWeek = DayOfWeek(wall) - 1;
  // The last weekday of its kind in the month is written as 5, as the recurring rule says.
  rule.Occurrence = day + 7 > DaysInAMonth(year, month) ? 5 : (day - 1) / 7 + 1;
  rule.Hour = hour;
  rule.Minute = minute;
  rule.Second = second;
  return rule;
}

int MinutesWest(std::int32_t secondsEast) {
  return -secondsEast / 60;
}

}  // namespace

TSystemTimeZone SystemTimeZoneOf(const TTimeZone& Zone, std::int64_t NowUnix) {
  const TZoneOffsetInfo now = Zone.OffsetAt(NowUnix);
  TSystemTimeZone result;
  result.Bias = MinutesWest(now.UTCOffset);
  result.StandardName = result.DaylightName = now.Abbreviation;

  int year, month, day;
  DecodeDate(UnixToDateTime(Zone.UnixToWall(NowUnix)), year, month, day);
  if (year < 1 || year > 9999) return result;
  const std::int64_t startWall = DateTimeToUnix(EncodeDate(year, 1, 1));
  const std::int64_t endWall = startWall + (IsLeapYear(year) ? 366 : 365) * kSecondsPerDay;
  const std::vector<Change> changes =
      ChangesBetween(Zone, Zone.WallToUnix(startWall), Zone.WallToUnix(endWall));

  std::optional<Change> intoDaylight, outOfDaylight;
  for (const Change& c : changes) {
    if (!intoDaylight && !c.Before.IsDST && c.After.IsDST) intoDaylight = c;
    if (!outOfDaylight && c.Before.IsDST && !c.After.IsDST) outOfDaylight = c;
  }
  if (!intoDaylight && !outOfDaylight) return result;

  // The two states' offsets, from the changes themselves (either may be missing in a year
  // when a zone starts or gives up daylight saving).
  const TZoneOffsetInfo& standard = outOfDaylight ? outOfDaylight->After : intoDaylight->Before;
  const TZoneOffsetInfo& daylight = intoDaylight ? intoDaylight->After : outOfDaylight->Before;
  result.Bias = MinutesWest(standard.UTCOffset);
  result.StandardBias = 0;
  result.DaylightBias = MinutesWest(daylight.UTCOffset - standard.UTCOffset);
  result.StandardName = standard.Abbreviation;
  result.DaylightName = daylight.Abbreviation;
  if (outOfDaylight) result.StandardDate = RuleOf(*outOfDaylight);
  if (intoDaylight) result.DaylightDate = RuleOf(*intoDaylight);
  result.State = now.IsDST ? tzsDaylight : tzsStandard;
  return result;
}

TSystemTimeZone GetSystemTimeZone() {
  using namespace std::chrono;
  const std::int64_t now = duration_cast<seconds>(CurrentTime().time_since_epoch()).count();
  return SystemTimeZoneOf(*TTimeZone::Local(), now);
}

}  // namespace nephora
