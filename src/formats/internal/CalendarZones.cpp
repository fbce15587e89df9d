/*
 * Turns VTIMEZONE definitions into zones that give the UTC offset of an instant, finds tzdata
 * zones by name, by a trailing part of the name or by a Windows zone name, and writes VTIMEZONE
 * lines for a tzdata zone over a span of years. ZoneFromDefinition gathers each STANDARD or
 * DAYLIGHT block into a TObservance. TDefinedZone answers OffsetAt with the observance whose
 * latest onset is latest, caching rule onsets per year. The base class's wall-time conversions
 * rest on OffsetAt alone. GenerateZoneDefinition samples a zone daily, bisects each change to the
 * second and folds yearly repeats into RRULEs.
 */
#include "formats/internal/CalendarZones.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>

#include "formats/internal/ContentLines.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/CivilDays.h"
#include "platform/values/TimeZones.h"

namespace nephora::internal {

namespace {

constexpr std::int64_t kDay = 86400;

using civil::CivilFromDays;
using civil::DaysFromCivil;
using civil::FloorDiv;
using TCivil = civil::TCivilDate;

// The day count between the first of this month and the first of the next; for 2024 and 2 that is
// 29, and December uses January of the next year.
int DaysInMonth(std::int64_t y, int m) {
  return static_cast<int>(DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) -
                          DaysFromCivil(y, m, 1));
}

// 0 = Sunday.
int WeekdayOf(std::int64_t days) {
  // Day 0 is 1970-01-01, a Thursday, hence the 4; the second modulo keeps days before 1970 in
  // 0..6, e.g. -1 gives 3, a Wednesday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

std::int64_t YearOfSeconds(std::int64_t t) {
  return CivilFromDays(FloorDiv(t, kDay)).Year;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// No sign or overflow handling: callers pass only short runs already checked with AllDigits.
int Number(std::string_view s) {
  int v = 0;
  for (const char c : s) v = v * 10 + (c - '0');
  return v;
}

// YYYYMMDD[THHMMSS[Z]] as seconds (wall or UTC, as written); nullopt when malformed.
std::optional<std::int64_t> ParseStamp(std::string_view s) {
  // The first eight characters must be digits forming a real date, so 20230230 is rejected. A time
  // is added only after a T or t with six digits, else the stamp is midnight; a trailing Z is left
  // to the caller. E.g. 20240310T020000 gives DaysFromCivil(2024, 3, 10) * 86400 + 7200.
  if (s.size() < 8 || !AllDigits(s.substr(0, 8))) return std::nullopt;
  const int y = Number(s.substr(0, 4)), m = Number(s.substr(4, 2)), d = Number(s.substr(6, 2));
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  std::int64_t secs = DaysFromCivil(y, m, d) * kDay;
  if (s.size() >= 15 && (s[8] == 'T' || s[8] == 't') && AllDigits(s.substr(9, 6)))
    secs += Number(s.substr(9, 2)) * 3600 + Number(s.substr(11, 2)) * 60 + Number(s.substr(13, 2));
  return secs;
}

// "+HHMM[SS]" / "-HHMM[SS]" in seconds.
std::optional<std::int32_t> ParseOffset(std::string_view s) {
  // A missing sign counts as plus; -0500 gives -18000 and +053045 gives 19845.
  int sign = 1;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    sign = s[0] == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  if ((s.size() != 4 && s.size() != 6) || !AllDigits(s)) return std::nullopt;
  const int secs = s.size() == 6 ? Number(s.substr(4, 2)) : 0;
  return sign * (Number(s.substr(0, 2)) * 3600 + Number(s.substr(2, 2)) * 60 + secs);
}

// One STANDARD or DAYLIGHT block.
struct TObservance {
  std::int64_t StartWall = 0;  // onset, in the clock of OffsetFrom
  std::int32_t From = 0, To = 0;
  bool HasRule = false;
  // Cleared by ParseRule unless FREQ is YEARLY; then only DTSTART and the RDATEs are onsets.
  bool RuleUsable = true;
  int Interval = 1;
  // 0 when the rule has no usable COUNT: the onsets are then not limited by number.
  int Count = 0;
  std::optional<std::int64_t> Until;  // UTC seconds (a date-only UNTIL: the end of that day)
  std::vector<int> Months;
  std::vector<std::pair<int, int>> Days;  // (ordinal, weekday 0 = Sunday); ordinal 0: every
  std::vector<int> MonthDays;
  std::vector<std::int64_t> RDates;  // wall seconds
};

// Parts are split on unescaped semicolons, with keys and values trimmed and upper-cased; parts
// without '=' and unknown keys are ignored. UNTIL reads o.From, so this must run after the block's
// TZOFFSETFROM is known, as ZoneFromDefinition does at END.
void ParseRule(std::string_view rule, TObservance& o) {
  o.HasRule = true;
  static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string freq;
  for (const std::string& part : SplitUnescaped(rule, ";")) {
    const std::size_t eq = part.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = UpperCase(Trim(part.substr(0, eq)));
    const std::string value = UpperCase(Trim(part.substr(eq + 1)));
    const std::vector<std::string> items = SplitUnescaped(value, ",");
    if (key == "FREQ") {
      freq = value;
    } else if (key == "INTERVAL") {
      // At most three digits; 0 becomes 1 and malformed text 1, so the year step is never zero.
      o.Interval = AllDigits(value) && value.size() < 4 ? std::max(1, Number(value)) : 1;
    } else if (key == "COUNT") {
      o.Count = AllDigits(value) && value.size() < 6 ? Number(value) : 0;
    } else if (key == "UNTIL") {
      // A date-only UNTIL becomes the last second of that day; a date-time with Z is UTC already,
      // and one without is wall time in the From clock, e.g. 20301027T010000 with From 7200
      // becomes the stamp less 7200.
      if (const auto t = ParseStamp(value))
        o.Until = value.size() <= 8 ? *t + kDay - 1 : *t - (value.back() == 'Z' ? 0 : o.From);
    } else if (key == "BYMONTH") {
      for (const std::string& m : items)
        if (AllDigits(m) && m.size() <= 2 && Number(m) >= 1 && Number(m) <= 12)
          o.Months.push_back(Number(m));
    } else if (key == "BYMONTHDAY") {
      for (std::string m : items) {
        const bool negative = !m.empty() && m[0] == '-';
        if (!m.empty() && (m[0] == '-' || m[0] == '+')) m.erase(0, 1);
        if (AllDigits(m) && m.size() <= 2 && Number(m) >= 1 && Number(m) <= 31)
          o.MonthDays.push_back(negative ? -Number(m) : Number(m));
      }
    } else if (key == "BYDAY") {
      for (const std::string& d : items) {
        if (d.size() < 2) continue;
        // The last two characters are the weekday, anything before them a signed one-digit
        // ordinal: -1SU gives (-1, 0), 2MO gives (2, 1), SU gives (0, 0). Two-digit ordinals and
        // unknown weekday codes add nothing.
        const std::string wd = d.substr(d.size() - 2);
        std::string n = d.substr(0, d.size() - 2);
        const bool negative = !n.empty() && n[0] == '-';
        if (!n.empty() && (n[0] == '-' || n[0] == '+')) n.erase(0, 1);
        if (!n.empty() && (!AllDigits(n) || n.size() > 1)) continue;
        const int ordinal = n.empty() ? 0 : (negative ? -Number(n) : Number(n));
        for (int i = 0; i < 7; ++i)
          if (wd == kDays[i]) o.Days.emplace_back(ordinal, i);
      }
    }
  }
  o.RuleUsable = freq == "YEARLY";
}

class TDefinedZone final : public TCalendarZone {
 public:
  explicit TDefinedZone(std::vector<TObservance> observances)
      : FObservances(std::move(observances)), FOnsets(FObservances.size()) {}

  // Each observance offers its latest onset at or before the instant; the latest of these wins and
  // its To is the offset. On a tie the observance listed later wins, since >= replaces the earlier
  // one.
  std::int32_t OffsetAt(std::int64_t Unix) const override {
    std::optional<std::int64_t> best;
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < FObservances.size(); ++i) {
      const TObservance& o = FObservances[i];
      const auto onset = LatestOnset(i, Unix);
      if (onset && (!best || *onset >= *best)) {
        best = onset;
        offset = o.To;
      }
    }
    if (best) return offset;
    // Before every onset: the offset the earliest observance changes from.
    const TObservance* first = &FObservances.front();
    for (const TObservance& o : FObservances)
      if (o.StartWall - o.From < first->StartWall - first->From) first = &o;
    return first->From;
  }

 private:
  // The onsets (wall seconds) a rule gives in one year, in time order.
  static std::vector<std::int64_t> RuleOnsets(const TObservance& o, std::int64_t year) {
    std::vector<std::int64_t> out;
    const std::int64_t startDays = FloorDiv(o.StartWall, kDay);
    const TCivil start = CivilFromDays(startDays);
    const std::int64_t timeOfDay = o.StartWall - startDays * kDay;
    // A year gives onsets only from DTSTART's year on and only every Interval years: with 2 from
    // 2020, 2022 has onsets and 2023 none.
    if (year < start.Year || (year - start.Year) % o.Interval != 0) return out;
    // Without BYMONTH the rule recurs in DTSTART's month. Days come from BYDAY filtered by
    // BYMONTHDAY, else from BYMONTHDAY, else DTSTART's day where the month has it. Every onset
    // keeps DTSTART's time of day.
    const std::vector<int> months = o.Months.empty() ? std::vector<int>{start.Month} : o.Months;
    for (const int m : months) {
      const int dim = DaysInMonth(year, m);
      const std::int64_t first = DaysFromCivil(year, m, 1);
      std::vector<int> days;
      auto monthDayOk = [&](int d) {
        if (o.MonthDays.empty()) return true;
        for (const int md : o.MonthDays)
          if (md == d || (md < 0 && dim + md + 1 == d)) return true;
        return false;
      };
      if (!o.Days.empty()) {
        for (const auto& [ordinal, wd] : o.Days) {
          std::vector<int> matching;
          // The first day of the month with weekday wd, then every seventh: a month starting on
          // Wednesday (3) gives Sundays 5, 12, 19, 26.
          for (int d = 1 + (wd - WeekdayOf(first) + 7) % 7; d <= dim; d += 7) matching.push_back(d);
          if (ordinal == 0) {
            for (const int d : matching)
              if (monthDayOk(d)) days.push_back(d);
          } else {
            const int n = static_cast<int>(matching.size());
            // Ordinal -1 takes the last match and 2 the second; an ordinal past the matches, like
            // 5 in a month with four such weekdays, adds nothing.
            const int index = ordinal > 0 ? ordinal - 1 : n + ordinal;
            if (index >= 0 && index < n && monthDayOk(matching[index]))
              days.push_back(matching[index]);
          }
        }
      } else if (!o.MonthDays.empty()) {
        for (const int md : o.MonthDays) {
          const int d = md > 0 ? md : dim + md + 1;
          if (d >= 1 && d <= dim) days.push_back(d);
        }
      } else if (start.Day <= dim) {
        days.push_back(start.Day);
      }
      for (const int d : days) out.push_back((first + d - 1) * kDay + timeOfDay);
    }
    // Several months or BYDAY entries can name the same day, so duplicates are dropped after
    // sorting.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  // The onsets of the i-th observance's rule in one year: worked out once for each year asked
  // about, since reading a calendar asks about the same few years for every time in it. Only
  // so many years are kept for each observance (a file cannot make the zone grow without
  // bound); beyond them the onsets are worked out into Spare.
  const std::vector<std::int64_t>& Onsets(std::size_t i, std::int64_t year,
                                          std::vector<std::int64_t>& Spare) const {
    constexpr std::size_t kKeptYears = 256;
    auto& years = FOnsets[i];
    const auto found = years.find(year);
    if (found != years.end()) return found->second;
    if (years.size() < kKeptYears)  // references to kept years stay valid as more are kept
      return years.emplace(year, RuleOnsets(FObservances[i], year)).first->second;
    // Spare belongs to the caller and is overwritten only by the caller's next call, so the
    // returned reference holds while it walks the onsets; OccurrenceNumber, run inside
    // LatestOnset's walk, uses its own spare and leaves LatestOnset's list intact.
    Spare = RuleOnsets(FObservances[i], year);
    return Spare;
  }

  // The 1-based number of an onset among the rule's onsets, for COUNT.
  int OccurrenceNumber(std::size_t i, std::int64_t wall) const {
    // Counts the rule's onsets in [StartWall, wall], from DTSTART's year on; the year walk stops
    // once the count passes Count, which is all the caller needs to exclude the onset. Called only
    // when Count is above 0.
    const TObservance& o = FObservances[i];
    const std::int64_t startYear = CivilFromDays(FloorDiv(o.StartWall, kDay)).Year;
    int n = 0;
    std::vector<std::int64_t> spare;
    for (std::int64_t y = startYear; y <= YearOfSeconds(wall) && n <= o.Count; ++y)
      for (const std::int64_t t : Onsets(i, y, spare))
        if (t >= o.StartWall && t <= wall) ++n;
    return n;
  }

  // The latest onset of the i-th observance at or before the instant, as UTC seconds.
  std::optional<std::int64_t> LatestOnset(std::size_t i, std::int64_t unix) const {
    // DTSTART and every RDATE are candidates, turned into UTC by subtracting From. The rule's
    // years are then walked back from the limit's wall-time year, newest onset first; the first
    // onset that is not before DTSTART, not past the instant or UNTIL, and within COUNT is the
    // rule's latest, so the search returns on it.
    const TObservance& o = FObservances[i];
    std::optional<std::int64_t> best;
    auto consider = [&](std::int64_t utc) {
      if (utc <= unix && (!best || utc > *best)) best = utc;
    };
    consider(o.StartWall - o.From);
    for (const std::int64_t r : o.RDates) consider(r - o.From);
    if (!o.HasRule || !o.RuleUsable) return best;
    std::int64_t limit = unix;
    if (o.Until) limit = std::min(limit, *o.Until);
    const std::int64_t startYear = CivilFromDays(FloorDiv(o.StartWall, kDay)).Year;
    std::vector<std::int64_t> spare;
    // Years with no onset at all (a rule for 30 February) end the search after a bounded walk.
    for (std::int64_t y = YearOfSeconds(limit + o.From), steps = 0; y >= startYear && steps < 400;
         --y, ++steps) {
      const auto& onsets = Onsets(i, y, spare);
      for (auto it = onsets.rbegin(); it != onsets.rend(); ++it) {
        const std::int64_t utc = *it - o.From;
        if (*it < o.StartWall || utc > limit) continue;
        if (o.Count > 0 && OccurrenceNumber(i, *it) > o.Count) continue;
        consider(utc);
        return best;
      }
    }
    return best;
  }

  std::vector<TObservance> FObservances;
  // Onsets by observance, then by year.
  mutable std::vector<std::unordered_map<std::int64_t, std::vector<std::int64_t>>> FOnsets;
};

// A tzdata zone seen as a calendar zone: offsets come from the zone, and the zone itself resolves
// wall times with rtFirst instead of the base class's offset probing.
class TTzdataZone final : public TCalendarZone {
 public:
  explicit TTzdataZone(std::shared_ptr<const TTimeZone> zone) : FZone(std::move(zone)) {}
  std::int32_t OffsetAt(std::int64_t Unix) const override {
    return FZone->OffsetAt(Unix).UTCOffset;
  }
  std::int64_t WallToUnix(std::int64_t Wall) const override {
    return FZone->WallToUnix(Wall, rtFirst);
  }

 private:
  std::shared_ptr<const TTimeZone> FZone;
};

struct TWindowsZone {
  const char* Windows;
  const char* Iana;
};

// Searched with lower_bound, so the included entries must be sorted by Windows name in byte order.
constexpr TWindowsZone kWindowsZones[] = {
#include "formats/internal/WindowsZones.inc"
};

std::string Two(std::int64_t v) {
  return std::string(v < 10 ? "0" : "") + IntToStr(static_cast<int>(v));
}

// A stamp in the form ParseStamp reads: 0 gives 19700101T000000, with Z appended when utc is set;
// years below 1000 are zero-padded to four digits.
std::string StampText(std::int64_t secs, bool utc) {
  const std::int64_t days = FloorDiv(secs, kDay);
  const TCivil c = CivilFromDays(days);
  const std::int64_t t = secs - days * kDay;
  std::string y = IntToStr(static_cast<int>(c.Year));
  if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
  return y + Two(c.Month) + Two(c.Day) + "T" + Two(t / 3600) + Two(t / 60 % 60) + Two(t % 60) +
         (utc ? "Z" : "");
}

// Seconds are added only when the offset is not whole minutes: -18000 gives -0500, 19800 gives
// +0530, 3661 gives +010101, and 0 gives +0000.
std::string OffsetText(std::int32_t secs) {
  std::string s = secs < 0 ? "-" : "+";
  if (secs < 0) secs = -secs;
  s += Two(secs / 3600) + Two(secs / 60 % 60);
  if (secs % 60) s += Two(secs % 60);
  return s;
}

}  // namespace

// With a change from +3600 to +7200 at wall 02:00, wall 02:30 fits neither reading and is read
// with +3600, landing after the change. In a repeated hour, from +7200 to +3600 at wall 03:00,
// wall 02:30 fits both and the earlier instant is taken. 93600 seconds is 26 hours.
std::int64_t TCalendarZone::WallToUnix(std::int64_t Wall) const {
  // Within a day and a bit of any wall time there is at most one change in real zones: the
  // offsets on either side are the only readings to try.
  const std::int32_t before = OffsetAt(Wall - 93600), after = OffsetAt(Wall + 93600);
  const std::int64_t first = Wall - before, second = Wall - after;
  const bool firstOk = OffsetAt(first) == before, secondOk = OffsetAt(second) == after;
  if (firstOk && secondOk) return std::min(first, second);
  if (secondOk) return second;
  return first;  // valid, or a skipped time read with the offset before the change
}

// Only whole seconds go through WallToUnix; the millisecond part is carried along unchanged, and
// FloorDiv keeps times before 1970 from rounding toward zero.
TDateTime TCalendarZone::WallToUTC(TDateTime Wall) const {
  const std::int64_t ms = DateTimeToUnixMs(Wall);
  const std::int64_t secs = FloorDiv(ms, 1000);
  return UnixMsToDateTime(ms + (WallToUnix(secs) - secs) * 1000);
}

TDateTime TCalendarZone::UTCToWall(TDateTime UTC) const {
  const std::int64_t ms = DateTimeToUnixMs(UTC);
  return UnixMsToDateTime(ms + std::int64_t{OffsetAt(FloorDiv(ms, 1000))} * 1000);
}

// Block depth comes from BEGIN and END. STANDARD and DAYLIGHT blocks count only at depth 2, inside
// the VTIMEZONE, and the lines of blocks nested in them are ignored. Lines that do not parse are
// skipped. Returns nullptr when no block gave an observance.
std::shared_ptr<const TCalendarZone> ZoneFromDefinition(const std::vector<std::string>& Lines) {
  std::vector<TObservance> observances;
  std::optional<TObservance> current;
  bool hasTo = false, hasFrom = false;
  std::string rule;
  std::vector<std::string> rdates;
  int depth = 0;
  for (const std::string& line : Lines) {
    TContentLine cl;
    if (!ParseContentLine(line, cl)) continue;
    const std::string name = UpperCase(cl.Name);
    const std::string value = Trim(cl.Value);
    if (name == "BEGIN") {
      ++depth;
      const std::string block = UpperCase(value);
      if (depth == 2 && (block == "STANDARD" || block == "DAYLIGHT")) {
        current = TObservance();
        hasTo = hasFrom = false;
        rule.clear();
        rdates.clear();
      }
    } else if (name == "END") {
      // A block is kept only with a readable TZOFFSETTO; a missing or malformed TZOFFSETFROM takes
      // TZOFFSETTO's value. RRULE and RDATE wait until here because their UTC forms need From,
      // which may come later in the block.
      if (depth == 2 && current && hasTo) {
        if (!hasFrom) current->From = current->To;
        if (!rule.empty()) ParseRule(rule, *current);
        // An RDATE period uses its start; a UTC date-time is moved to wall time by adding From,
        // and other values are taken as wall time.
        for (const std::string& r : rdates)
          if (const auto t = ParseStamp(r.substr(0, r.find('/'))))
            current->RDates.push_back(r.size() > 8 && r.back() == 'Z' ? *t + current->From : *t);
        observances.push_back(*current);
      }
      if (depth == 2) current.reset();
      --depth;
    } else if (current && depth == 2) {
      if (name == "DTSTART") {
        if (const auto t = ParseStamp(value)) current->StartWall = *t;
      } else if (name == "TZOFFSETTO") {
        if (const auto o = ParseOffset(value)) current->To = *o, hasTo = true;
      } else if (name == "TZOFFSETFROM") {
        if (const auto o = ParseOffset(value)) current->From = *o, hasFrom = true;
      } else if (name == "RRULE") {
        rule = value;
      } else if (name == "RDATE") {
        for (const std::string& r : SplitUnescaped(value, ",")) rdates.push_back(Trim(r));
      }
    }
  }
  if (observances.empty()) return nullptr;
  return std::make_shared<TDefinedZone>(std::move(observances));
}

std::string WindowsZoneToIana(std::string_view Name) {
  const auto* end = std::end(kWindowsZones);
  const auto* it = std::lower_bound(
      std::begin(kWindowsZones), end, Name,
      [](const TWindowsZone& z, std::string_view n) { return std::string_view(z.Windows) < n; });
  return it != end && Name == it->Windows ? it->Iana : "";
}

std::shared_ptr<const TTimeZone> FindTzdataZone(std::string_view Tzid) {
  // Tries the whole TZID, then the part after each slash from left to right, so /abc/Europe/Berlin
  // tries abc/Europe/Berlin and then Europe/Berlin; last, the TZID as a Windows zone name.
  if (auto zone = TTimeZone::FindByName(Tzid)) return zone;
  // Globally unique ids end with the zone name. A zone name is at most 255 characters, so
  // only the slashes near the end need trying (the look-up stays linear in the TZID).
  const std::size_t from = Tzid.size() > 256 ? Tzid.size() - 256 : 0;
  for (std::size_t slash = Tzid.find('/', from); slash != std::string_view::npos;
       slash = Tzid.find('/', slash + 1))
    if (auto zone = TTimeZone::FindByName(Tzid.substr(slash + 1))) return zone;
  const std::string iana = WindowsZoneToIana(Tzid);
  return iana.empty() ? nullptr : TTimeZone::FindByName(iana);
}

std::shared_ptr<const TCalendarZone> FindCalendarZone(const std::string& Tzid,
                                                      const TZoneDefinitions& Definitions) {
  // A definition in the calendar wins over a tzdata zone of the same name; one with no usable
  // observance falls through to the tzdata look-up.
  const auto def = Definitions.find(Tzid);
  if (def != Definitions.end())
    if (auto zone = ZoneFromDefinition(def->second)) return zone;
  if (auto zone = FindTzdataZone(Tzid)) return std::make_shared<TTzdataZone>(std::move(zone));
  return nullptr;
}

// Returns the unescaped, trimmed TZID at depth 1, that of the VTIMEZONE block itself and not of
// its STANDARD or DAYLIGHT blocks, or an empty text when there is none.
std::string DefinitionTzid(const std::vector<std::string>& Lines) {
  int depth = 0;
  for (const std::string& line : Lines) {
    TContentLine cl;
    if (!ParseContentLine(line, cl)) continue;
    if (SameText(cl.Name, "BEGIN")) ++depth;
    if (SameText(cl.Name, "END")) --depth;
    if (depth == 1 && SameText(cl.Name, "TZID")) return UnescapeText(Trim(cl.Value));
  }
  return "";
}

// Each day's sample compares offset, DST flag and abbreviation with the last reading; on a
// difference, bisection narrows (a, b] until b is the first second with the new reading, which
// becomes the change's UTC instant.
std::vector<std::string> GenerateZoneDefinition(const TTimeZone& Zone, const std::string& Tzid,
                                                int FirstYear, int LastYear) {
  struct TChange {
    std::int64_t At;  // UTC
    std::int32_t From, To;
    bool Dst;
    std::string Name;
  };
  // Changes from a year before the first year (the one in force at its start) to the end of
  // the last: found day by day, then to the second.
  const std::int64_t lo = DaysFromCivil(FirstYear - 1, 1, 1) * kDay;
  const std::int64_t hi = DaysFromCivil(LastYear + 1, 1, 1) * kDay;
  std::vector<TChange> changes;
  TZoneOffsetInfo prev = Zone.OffsetAt(lo);
  for (std::int64_t t = lo + kDay; t <= hi; t += kDay) {
    const TZoneOffsetInfo now = Zone.OffsetAt(t);
    if (now.UTCOffset == prev.UTCOffset && now.IsDST == prev.IsDST &&
        now.Abbreviation == prev.Abbreviation)
      continue;
    std::int64_t a = t - kDay, b = t;  // the change lies in (a, b]
    while (b - a > 1) {
      const std::int64_t mid = a + (b - a) / 2;
      const TZoneOffsetInfo m = Zone.OffsetAt(mid);
      if (m.UTCOffset == prev.UTCOffset && m.IsDST == prev.IsDST &&
          m.Abbreviation == prev.Abbreviation)
        a = mid;
      else
        b = mid;
    }
    changes.push_back({b, prev.UTCOffset, now.UTCOffset, now.IsDST, now.Abbreviation});
    prev = now;
  }
  // Keep the last change before the first year and every one after it.
  const std::int64_t firstStart = DaysFromCivil(FirstYear, 1, 1) * kDay;
  // keepFrom ends on the last change before the first year, so the offset in force on its first
  // day is described; with no such change, nothing is dropped.
  std::size_t keepFrom = 0;
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (changes[i].At < firstStart) keepFrom = i;
  changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(keepFrom));

  std::vector<std::string> out{"BEGIN:VTIMEZONE", "TZID:" + EscapeText(Tzid)};
  auto observance = [&](bool dst, std::int32_t from, std::int32_t to, const std::string& name,
                        std::int64_t startWall, const std::string& rule) {
    out.push_back(dst ? "BEGIN:DAYLIGHT" : "BEGIN:STANDARD");
    out.push_back("DTSTART:" + StampText(startWall, false));
    if (!rule.empty()) out.push_back("RRULE:" + rule);
    out.push_back("TZOFFSETFROM:" + OffsetText(from));
    out.push_back("TZOFFSETTO:" + OffsetText(to));
    if (!name.empty()) out.push_back("TZNAME:" + EscapeText(name));
    out.push_back(dst ? "END:DAYLIGHT" : "END:STANDARD");
  };
  // A zone without changes gets one block from 1970 with equal offsets, STANDARD or DAYLIGHT as
  // the first year's start says.
  if (changes.empty()) {
    const TZoneOffsetInfo info = Zone.OffsetAt(firstStart);
    observance(info.IsDST, info.UTCOffset, info.UTCOffset, info.Abbreviation,
               DaysFromCivil(1970, 1, 1) * kDay, "");
    out.push_back("END:VTIMEZONE");
    return out;
  }

  // A change's yearly pattern: month, weekday, week of the month (-1: the last) and time.
  struct TPattern {
    int Month, Weekday, Week;
    std::int64_t Time;
    bool operator==(const TPattern&) const = default;
  };
  auto pattern = [](std::int64_t wall) {
    const std::int64_t days = FloorDiv(wall, kDay);
    const TCivil c = CivilFromDays(days);
    // Within the last seven days of the month the week is -1, else the week number: 31 March 2024,
    // a Sunday, gives -1SU, and 8 October gives week 2.
    const int week = c.Day + 7 > DaysInMonth(c.Year, c.Month) ? -1 : (c.Day - 1) / 7 + 1;
    return TPattern{c.Month, WeekdayOf(days), week, wall - days * kDay};
  };
  static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::vector<bool> used(changes.size(), false);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (used[i]) continue;
    const TChange& c = changes[i];
    // DTSTART is the wall time of the change in the clock before it.
    const std::int64_t wall = c.At + c.From;
    const TPattern p = pattern(wall);
    // The run of later changes alike in kind, offsets and pattern, one a year.
    std::size_t last = i;
    // Changes of another kind, such as the other observance's, are passed over; the first alike
    // change that is not in the next year or not on the same pattern ends the run.
    for (std::size_t j = i + 1; j < changes.size(); ++j) {
      const TChange& n = changes[j];
      if (n.Dst != c.Dst || n.From != c.From || n.To != c.To || n.Name != c.Name) continue;
      if (YearOfSeconds(n.At + n.From) != YearOfSeconds(changes[last].At + c.From) + 1 ||
          !(pattern(n.At + n.From) == p))
        break;
      last = j;
    }
    for (std::size_t j = i; j <= last; ++j)
      if (changes[j].Dst == c.Dst && changes[j].From == c.From && changes[j].To == c.To &&
          changes[j].Name == c.Name)
        used[j] = true;
    // A run reaching LastYear gets no UNTIL, so it goes on past the generated span; a single
    // change gets a rule only when it is an open DAYLIGHT one.
    const bool open = YearOfSeconds(changes[last].At + c.From) == LastYear;
    std::string rule;
    if (last != i || (open && c.Dst)) {
      rule = "FREQ=YEARLY;BYMONTH=" + IntToStr(p.Month) + ";BYDAY=" + IntToStr(p.Week) +
             kDays[p.Weekday];
      if (!open) rule += ";UNTIL=" + StampText(changes[last].At, true);
    }
    observance(c.Dst, c.From, c.To, c.Name, wall, rule);
  }
  out.push_back("END:VTIMEZONE");
  return out;
}

}  // namespace nephora::internal
