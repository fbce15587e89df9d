/*
 * Loads time zones from tz database TZif files or POSIX TZ rule texts, and answers for any Unix
 * second the offset, daylight flag and abbreviation in force. A TTimeZoneData holds a strictly
 * rising transition table, each entry naming a type, plus an optional POSIX footer rule that
 * decides instants past the table's end. TTimeZone wraps one such record behind a shared pointer;
 * FindByName and Local keep every zone they build in process-wide maps guarded by one mutex.
 * WallToUnix inverts the mapping by splitting a window around the wall time at the zone's changes,
 * and the TDateTime conversions apply that whole-second shift to millisecond values.
 */
#include "platform/values/TimeZones.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/values/CivilDays.h"

namespace nephora {

namespace {

constexpr std::int64_t kSecsPerDay = 86400;
// Offsets beyond +-26 hours are refused: no zone has them, and the bound keeps the arithmetic
// of wall times simple.
constexpr std::int32_t kMaxOffset = 26 * 3600;
// Instants far beyond any calendar are clamped so that year arithmetic cannot overflow.
constexpr std::int64_t kMaxInstant = std::int64_t{1} << 52;
// Files above 4 MiB (1 << 22 bytes) are not read at all by ReadSmallFile.
constexpr std::size_t kMaxFileSize = 1 << 22;

using civil::DaysFromCivil;
using civil::FloorDiv;

std::int64_t Clamp(std::int64_t t) noexcept {
  return std::clamp(t, -kMaxInstant, kMaxInstant);
}

// Day numbers count from 1970-01-01 as day 0, the same epoch WallIn's weekday formula assumes.
std::int64_t YearOfDays(std::int64_t z) noexcept {
  return civil::CivilFromDays(z).Year;
}

bool IsLeap(std::int64_t y) noexcept {
  return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0);
}

// m must be 1..12; it indexes the table directly.
int DaysInMonth(std::int64_t y, int m) noexcept {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// ---------------------------------------------------------------------------------------------
// POSIX TZ rule texts

struct TRuleDate {
  // Julian1 is the "Jn" form, which never counts 29 February; Julian0 is the plain "n" form, which
  // does.
  enum { Julian1, Julian0, MonthWeekDay } Kind = MonthWeekDay;
  int Day = 0;  // Julian1: 1..365, Julian0: 0..365, MonthWeekDay: weekday 0 (Sunday)..6
  int Month = 0;
  int Week = 0;
  // Two hours is the default the rule text implies when no "/time" follows a date.
  std::int32_t Time = 2 * 3600;  // local time of day of the change, may be negative or > 24 h

  // Local wall seconds of the change in year y.
  std::int64_t WallIn(std::int64_t y) const noexcept {
    std::int64_t days = 0;
    switch (Kind) {
      case Julian1:
        // Day 60 is always 1 March: in 2024, Jan 1 plus 59 plus the leap day gives day 60 of the
        // year, which is 1 March.
        days = DaysFromCivil(y, 1, 1) + Day - 1 + (IsLeap(y) && Day >= 60 ? 1 : 0);
        break;
      case Julian0:
        days = DaysFromCivil(y, 1, 1) + Day;
        break;
      case MonthWeekDay: {
        const std::int64_t first = DaysFromCivil(y, Month, 1);
        const int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 1970-01-01: Thu
        // First the month's first wanted weekday, then Week - 1 weeks on. M3.2.0 in 2024: 1 March
        // is a Friday (5), so day = 1 + 2 + 7 = 10. Week 5 overshoots short months and is pulled
        // back by whole weeks to the last such day.
        int day = 1 + (Day - firstWeekday + 7) % 7 + 7 * (Week - 1);
        while (day > DaysInMonth(y, Month)) day -= 7;
        days = first + day - 1;
        break;
      }
    }
    // Time is added after the days, so a negative or over-24-hour time lands on a neighbouring
    // day.
    return days * kSecsPerDay + Time;
  }
};

struct TPosixRule {
  // East positive here; Parse negates the west-positive POSIX text, so "CET-1" gives 3600.
  std::int32_t StdOffset = 0;  // east of UTC
  std::string StdName;
  bool HasDst = false;
  std::int32_t DstOffset = 0;
  std::string DstName;
  TRuleDate Start, End;

  struct TChange {
    std::int64_t At;
    bool ToDst;
  };

  // The changes of the years y-1 .. y+1, in time order.
  std::vector<TChange> ChangesAround(std::int64_t y) const {
    std::vector<TChange> changes;
    for (std::int64_t yy = y - 1; yy <= y + 1; ++yy) {
      changes.push_back({Start.WallIn(yy) - StdOffset, true});
      changes.push_back({End.WallIn(yy) - DstOffset, false});
    }
    std::sort(changes.begin(), changes.end(), [](const TChange& a, const TChange& b) {
      return a.At != b.At ? a.At < b.At : (!a.ToDst && b.ToDst);
    });
    return changes;
  }

  std::int64_t YearOf(std::int64_t t) const noexcept {
    // The year is judged on the standard local clock, which is the year the rule texts refer to.
    return YearOfDays(FloorDiv(t + StdOffset, kSecsPerDay));
  }

  TZoneOffsetInfo At(std::int64_t t) const {
    if (!HasDst) return {StdOffset, false, StdName};
    bool dst = false;
    const auto changes = ChangesAround(YearOf(t));
    bool found = false;
    for (const auto& c : changes) {
      if (c.At > t) break;
      dst = c.ToDst;
      found = true;
    }
    // With no change at or before t, the state is the opposite of the direction of the earliest
    // change.
    if (!found) dst = !changes.front().ToDst;
    return dst ? TZoneOffsetInfo{DstOffset, true, DstName}
               : TZoneOffsetInfo{StdOffset, false, StdName};
  }

  // Change instants in (a, b].
  void ChangesIn(std::int64_t a, std::int64_t b, std::vector<std::int64_t>& out) const {
    if (!HasDst) return;
    for (std::int64_t y = YearOf(a); y <= YearOf(b); ++y)
      for (const auto& c : ChangesAround(y))
        if (c.At > a && c.At <= b) out.push_back(c.At);
  }
};

class TPosixParser {
 public:
  explicit TPosixParser(std::string_view s) : s_(s) {}

  // Accepts std name, std offset, then optionally a daylight name, daylight offset (default one
  // hour ahead of standard) and two rule dates; any trailing text refuses the whole string.
  // "CET-1CEST,M3.5.0,M10.5.0/3" gives offsets 3600 and 7200, daylight from the last Sunday of
  // March at 02:00 to the last Sunday of October at 03:00.
  std::optional<TPosixRule> Parse() {
    TPosixRule r;
    std::int32_t west = 0;
    if (!Name(r.StdName) || !Offset(24, west)) return std::nullopt;
    r.StdOffset = -west;
    if (AtEnd()) return r;
    if (!Name(r.DstName)) return std::nullopt;
    r.HasDst = true;
    r.DstOffset = r.StdOffset + 3600;
    if (!AtEnd() && Peek() != ',') {
      if (!Offset(24, west)) return std::nullopt;
      r.DstOffset = -west;
    }
    if (AtEnd()) {
      // No rule given: the US rules, as the C library assumes.
      r.Start = {TRuleDate::MonthWeekDay, 0, 3, 2};
      r.End = {TRuleDate::MonthWeekDay, 0, 11, 1};
      return r;
    }
    if (!Eat(',') || !Date(r.Start) || !Eat(',') || !Date(r.End) || !AtEnd()) return std::nullopt;
    return r;
  }

 private:
  bool AtEnd() const { return p_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[p_]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++p_;
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  // The quoted form "<+03>" yields "+03"; the bare form takes letters only. Both need at least
  // three characters.
  bool Name(std::string& name) {
    const std::size_t start = p_;
    if (Eat('<')) {
      while (!AtEnd() && (IsAlpha(Peek()) || IsDigit(Peek()) || Peek() == '+' || Peek() == '-'))
        ++p_;
      name.assign(s_.substr(start + 1, p_ - start - 1));
      return Eat('>') && name.size() >= 3;
    }
    while (IsAlpha(Peek())) ++p_;
    name.assign(s_.substr(start, p_ - start));
    return name.size() >= 3;
  }

  // Stops after maxDigits even if digits follow, leaving them for the caller's next check to
  // refuse.
  bool Number(int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    while (IsDigit(Peek()) && digits < maxDigits) {
      value = value * 10 + (s_[p_++] - '0');
      ++digits;
    }
    return digits > 0;
  }

  // [+-]hh[:mm[:ss]] in seconds; hours up to maxHours.
  bool Offset(int maxHours, std::int32_t& seconds) {
    int sign = 1;
    if (Eat('-'))
      sign = -1;
    else
      Eat('+');
    int h = 0, m = 0, sec = 0;
    if (!Number(3, h) || h > maxHours) return false;
    if (Eat(':')) {
      if (!Number(2, m) || m > 59) return false;
      if (Eat(':') && (!Number(2, sec) || sec > 59)) return false;
    }
    seconds = sign * (h * 3600 + m * 60 + sec);
    return true;
  }

  bool Date(TRuleDate& d) {
    if (Eat('J')) {
      d.Kind = TRuleDate::Julian1;
      if (!Number(3, d.Day) || d.Day < 1 || d.Day > 365) return false;
    } else if (Eat('M')) {
      d.Kind = TRuleDate::MonthWeekDay;
      if (!Number(2, d.Month) || d.Month < 1 || d.Month > 12 || !Eat('.')) return false;
      if (!Number(1, d.Week) || d.Week < 1 || d.Week > 5 || !Eat('.')) return false;
      if (!Number(1, d.Day) || d.Day > 6) return false;
    } else {
      d.Kind = TRuleDate::Julian0;
      if (!Number(3, d.Day) || d.Day > 365) return false;
    }
    d.Time = 2 * 3600;
    if (Eat('/')) return Offset(167, d.Time);
    return true;
  }

  // A view only: the parsed text must outlive the parser. p_ is the next unread index.
  std::string_view s_;
  std::size_t p_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TZif files

class TReader {
 public:
  explicit TReader(std::string_view d) : d_(d) {}
  // Compared against the remaining bytes, so the test itself cannot overflow. The read methods do
  // not check bounds, so every read is preceded by a Has covering it.
  bool Has(std::uint64_t n) const { return n <= d_.size() - p_; }
  std::size_t Pos() const { return p_; }
  void Skip(std::size_t n) { p_ += n; }
  std::uint8_t U8() { return static_cast<std::uint8_t>(d_[p_++]); }
  // TZif integers are big-endian.
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | U8();
    return v;
  }
  std::int64_t I64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | U8();
    return static_cast<std::int64_t>(v);
  }
  std::string_view Rest() const { return d_.substr(p_); }

 private:
  std::string_view d_;
  std::size_t p_ = 0;
};

struct THeader {
  char Version = 0;
  std::uint32_t IsUtCnt = 0, IsStdCnt = 0, LeapCnt = 0, TimeCnt = 0, TypeCnt = 0, CharCnt = 0;

  // Bytes of one data block after its header: per transition a time and a one-byte type index, six
  // bytes per type, the abbreviation characters, leap records of a time plus four bytes, and one
  // byte per indicator. Computed in 64 bits, so four-billion counts cannot wrap.
  std::uint64_t BlockSize(int timeSize) const {
    return std::uint64_t{TimeCnt} * timeSize + TimeCnt + std::uint64_t{TypeCnt} * 6 + CharCnt +
           std::uint64_t{LeapCnt} * (timeSize + 4) + IsStdCnt + IsUtCnt;
  }
};

bool ReadHeader(TReader& r, THeader& h) {
  // 44 bytes: magic (4), version (1), reserved (15) and six 32-bit counts (24).
  if (!r.Has(44) || r.Rest().substr(0, 4) != "TZif") return false;
  r.Skip(4);
  h.Version = static_cast<char>(r.U8());
  r.Skip(15);
  h.IsUtCnt = r.U32();
  h.IsStdCnt = r.U32();
  h.LeapCnt = r.U32();
  h.TimeCnt = r.U32();
  h.TypeCnt = r.U32();
  h.CharCnt = r.U32();
  // Type indexes are single bytes, hence at most 256 types; at least one type is needed for
  // Types.front().
  return h.TypeCnt > 0 && h.TypeCnt <= 256 && h.CharCnt > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

/// The rules behind a TTimeZone: a transition table and, for instants after its last entry
/// (or for all instants when it has none), an optional POSIX rule.
class TTimeZoneData {
 public:
  std::string Name;
  std::vector<std::int64_t> Times;
  std::vector<std::uint8_t> TypeOf;  // index into Types for each transition
  std::vector<TZoneOffsetInfo> Types;
  std::optional<TPosixRule> Footer;

  // Clamping first keeps the footer's year arithmetic in range. Before the first transition the
  // first type holds; past the last, the footer decides, or without one the last transition's type
  // stays. upper_bound makes a transition at exactly t already in force at t.
  TZoneOffsetInfo At(std::int64_t t) const {
    t = Clamp(t);
    if (Times.empty() || t > Times.back()) {
      if (Footer) return Footer->At(t);
      if (Times.empty()) return Types.front();
      return Types[TypeOf.back()];
    }
    const auto it = std::upper_bound(Times.begin(), Times.end(), t);
    if (it == Times.begin()) return Types.front();
    return Types[TypeOf[static_cast<std::size_t>(it - Times.begin()) - 1]];
  }

  // Instants in (a, b] where the offset may change.
  std::vector<std::int64_t> ChangesIn(std::int64_t a, std::int64_t b) const {
    std::vector<std::int64_t> out;
    auto it = std::upper_bound(Times.begin(), Times.end(), a);
    for (; it != Times.end() && *it <= b; ++it) out.push_back(*it);
    if (Footer) {
      // The footer only speaks for instants after the table's last entry.
      const std::int64_t from = Times.empty() ? a : std::max(a, Times.back());
      if (from < b) Footer->ChangesIn(from, b, out);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
};

namespace {

std::unique_ptr<TTimeZoneData> ParseTZif(std::string_view bytes) {
  TReader r(bytes);
  THeader h;
  if (!ReadHeader(r, h)) return nullptr;
  int timeSize = 4;
  // A version byte of '2' or higher means a second header and block with 64-bit times follow the
  // first.
  if (h.Version >= '2') {
    // Version 2 and later repeat the data with 64-bit times; the first block is skipped.
    const std::uint64_t v1 = h.BlockSize(4);
    if (!r.Has(v1)) return nullptr;
    r.Skip(static_cast<std::size_t>(v1));
    if (!ReadHeader(r, h)) return nullptr;
    timeSize = 8;
  }
  if (!r.Has(h.BlockSize(timeSize))) return nullptr;

  auto data = std::make_unique<TTimeZoneData>();
  data->Times.reserve(h.TimeCnt);
  for (std::uint32_t i = 0; i < h.TimeCnt; ++i) {
    // 32-bit times are sign-extended, so instants before 1970 stay negative.
    const std::int64_t t = timeSize == 8 ? r.I64() : static_cast<std::int32_t>(r.U32());
    // Strictly rising times are required, as At's binary search depends on them.
    if (!data->Times.empty() && t <= data->Times.back()) return nullptr;
    data->Times.push_back(t);
  }
  for (std::uint32_t i = 0; i < h.TimeCnt; ++i) {
    const std::uint8_t idx = r.U8();
    if (idx >= h.TypeCnt) return nullptr;
    data->TypeOf.push_back(idx);
  }
  struct TRaw {
    std::int32_t Off;
    bool Dst;
    std::uint8_t Abbr;
  };
  std::vector<TRaw> raw;
  for (std::uint32_t i = 0; i < h.TypeCnt; ++i) {
    const auto off = static_cast<std::int32_t>(r.U32());
    const std::uint8_t dst = r.U8();
    const std::uint8_t abbr = r.U8();
    // Offsets beyond 26 hours, daylight flags other than 0 and 1, and abbreviation indexes outside
    // the character block refuse the file.
    if (off < -kMaxOffset || off > kMaxOffset || dst > 1 || abbr >= h.CharCnt) return nullptr;
    raw.push_back({off, dst == 1, abbr});
  }
  const std::string_view chars = r.Rest().substr(0, h.CharCnt);
  for (const auto& t : raw) {
    std::string_view a = chars.substr(t.Abbr);
    // An abbreviation runs to its NUL or, lacking one, to the block's end.
    a = a.substr(0, a.find('\0'));
    data->Types.push_back({t.Off, t.Dst, std::string(a)});
  }
  // Leap-second records and the standard/UT indicators are stepped over unused.
  r.Skip(static_cast<std::size_t>(h.CharCnt + std::uint64_t{h.LeapCnt} * (timeSize + 4) +
                                  h.IsStdCnt + h.IsUtCnt));
  if (timeSize == 8) {
    // Footer: "\n" TZ-string "\n". An unreadable rule is ignored; the table still holds.
    const std::string_view rest = r.Rest();
    if (rest.size() >= 2 && rest[0] == '\n') {
      const std::size_t end = rest.find('\n', 1);
      if (end != std::string_view::npos && end > 1)
        data->Footer = TPosixParser(rest.substr(1, end - 1)).Parse();
    }
  }
  return data;
}

// Only a regular file of at most 4 MiB, read completely; a short read gives nullopt.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return bytes;
}

std::filesystem::path DatabaseRoot() {
  const char* dir = std::getenv("TZDIR");
  // TZDIR wins only when set and non-empty.
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path("/usr/share/zoneinfo");
}

std::mutex gCacheMutex;
// Entries are never removed. std::less<> lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<const TTimeZone>, std::less<>> gByName;
std::map<std::string, std::shared_ptr<const TTimeZone>, std::less<>> gLocalByTZ;

}  // namespace

// ---------------------------------------------------------------------------------------------

TTimeZone::TTimeZone(std::unique_ptr<TTimeZoneData> data) : FData(std::move(data)) {}
TTimeZone::~TTimeZone() = default;

bool TTimeZone::IsValidName(std::string_view name) noexcept {
  // Only letters, digits, '/', '_', '+' and '-', with no leading, trailing or doubled slash. With
  // no '.' no component can be "..", so the joined path text stays below the database root.
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') return false;
  char prev = '\0';
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '_' || c == '+' || c == '-';
    if (!ok || (c == '/' && prev == '/')) return false;
    prev = c;
  }
  return true;
}

std::shared_ptr<const TTimeZone> TTimeZone::FromTZif(std::string_view data, std::string name) {
  auto parsed = ParseTZif(data);
  if (!parsed) return nullptr;
  parsed->Name = std::move(name);
  return std::shared_ptr<const TTimeZone>(new TTimeZone(std::move(parsed)));
}

// With an empty table, At always goes to the footer; the standard type is stored so Types.front()
// exists.
std::shared_ptr<const TTimeZone> TTimeZone::FromPosixRule(std::string_view rule) {
  auto parsed = TPosixParser(rule).Parse();
  if (!parsed) return nullptr;
  auto data = std::make_unique<TTimeZoneData>();
  data->Name = std::string(rule);
  data->Types.push_back({parsed->StdOffset, false, parsed->StdName});
  data->Footer = std::move(parsed);
  return std::shared_ptr<const TTimeZone>(new TTimeZone(std::move(data)));
}

std::shared_ptr<const TTimeZone> TTimeZone::UTC() {
  // Built once on first call; every caller gets the same object.
  static const std::shared_ptr<const TTimeZone> utc = [] {
    auto data = std::make_unique<TTimeZoneData>();
    data->Name = "UTC";
    data->Types.push_back({0, false, "UTC"});
    return std::shared_ptr<const TTimeZone>(new TTimeZone(std::move(data)));
  }();
  return utc;
}

std::shared_ptr<const TTimeZone> TTimeZone::FindByName(std::string_view name) {
  if (!IsValidName(name)) return nullptr;
  {
    std::lock_guard lock(gCacheMutex);
    const auto it = gByName.find(name);
    if (it != gByName.end()) return it->second;
  }
  const auto bytes = ReadSmallFile(DatabaseRoot() / std::string(name));
  if (!bytes) return nullptr;
  auto zone = FromTZif(*bytes, std::string(name));
  if (!zone) return nullptr;
  std::lock_guard lock(gCacheMutex);
  return gByName.emplace(std::string(name), zone).first->second;
}

std::shared_ptr<const TTimeZone> TTimeZone::Local() {
  const char* env = std::getenv("TZ");
  // The key "\n" (never a TZ value) stands for "TZ not set".
  const std::string key = env ? std::string(env) : std::string("\n");
  {
    std::lock_guard lock(gCacheMutex);
    const auto it = gLocalByTZ.find(key);
    if (it != gLocalByTZ.end()) return it->second;
  }
  std::shared_ptr<const TTimeZone> zone;
  if (!env) {
    if (const auto bytes = ReadSmallFile("/etc/localtime")) {
      std::string name = "localtime";
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
      const std::size_t at = target.find("zoneinfo/");
      // The name is the part of the link target after "zoneinfo/", e.g. "Europe/Brussels";
      // otherwise "localtime".
      if (!ec && at != std::string::npos) name = target.substr(at + 9);
      zone = FromTZif(*bytes, name);
    }
  } else {
    std::string_view tz(env);
    if (!tz.empty() && tz.front() == ':') tz.remove_prefix(1);
    if (!tz.empty() && tz.front() == '/') {
      // The process's own setting may name any file, unlike names read from documents.
      if (const auto bytes = ReadSmallFile(std::string(tz)))
        zone = FromTZif(*bytes, std::string(tz));
    } else if (!tz.empty()) {
      // A database name is tried first, then the text as a POSIX rule.
      zone = FindByName(tz);
      if (!zone) zone = FromPosixRule(tz);
    }
  }
  // An empty or unusable TZ, or an unreadable /etc/localtime, ends as UTC, and that result is
  // cached too.
  if (!zone) zone = UTC();
  std::lock_guard lock(gCacheMutex);
  return gLocalByTZ.emplace(key, zone).first->second;
}

const std::string& TTimeZone::Name() const noexcept {
  return FData->Name;
}

TZoneOffsetInfo TTimeZone::OffsetAt(std::int64_t unixSeconds) const {
  return FData->At(unixSeconds);
}

std::int64_t TTimeZone::UnixToWall(std::int64_t unixSeconds) const {
  unixSeconds = Clamp(unixSeconds);
  // Offset 3600 maps instant 0 to wall 3600.
  return unixSeconds + FData->At(unixSeconds).UTCOffset;
}

std::int64_t TTimeZone::WallToUnix(std::int64_t wall, TRepeatedTimeChoice choice) const {
  wall = Clamp(wall);
  // Every reading of the wall time lies within the largest offset of it. Split that window at
  // the zone's changes; each piece whose offset maps the wall time into the piece is a reading.
  const std::int64_t lo = wall - kMaxOffset - 3600, hi = wall + kMaxOffset + 3600;
  std::vector<std::int64_t> bounds{lo};
  for (const std::int64_t t : FData->ChangesIn(lo, hi)) bounds.push_back(t);
  // One past hi, so that hi itself belongs to the last piece.
  bounds.push_back(hi + 1);

  struct TReading {
    std::int64_t At;
    bool Dst;
  };
  std::vector<TReading> readings;
  std::optional<std::int64_t> skipped;
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const TZoneOffsetInfo info = FData->At(bounds[i]);
    const std::int64_t at = wall - info.UTCOffset;
    // Brussels 2024-10-27 02:30 wall: the summer piece gives 00:30 UTC and the winter piece 01:30
    // UTC, both inside their pieces, so both are readings. On 2024-03-31 02:30 wall, the winter
    // piece gives 01:30 UTC, past its end at 01:00 UTC, so it becomes the skipped value; the
    // summer piece gives 00:30 UTC, before its start.
    if (at >= bounds[i] && at < bounds[i + 1])
      readings.push_back({at, info.IsDST});
    else if (at >= bounds[i + 1])
      skipped = at;  // carried past the change that follows: the last such piece is the gap's
  }
  // A skipped wall time is read with the offset before the change: 02:30 gives 01:30 UTC, which is
  // 03:30 summer time.
  if (readings.empty()) return skipped ? *skipped : wall - FData->At(wall).UTCOffset;
  // rtFirst takes the earliest reading (00:30 UTC above); any other choice prefers standard
  // readings, giving 01:30 UTC.
  if (readings.size() == 1 || choice == rtFirst) return readings.front().At;
  const bool anyStandard =
      std::any_of(readings.begin(), readings.end(), [](const TReading& r) { return !r.Dst; });
  std::int64_t best = readings.front().At;
  for (const auto& r : readings)
    if (!anyStandard || !r.Dst) best = r.At;  // the latest of the preferred readings
  return best;
}

TDateTime TTimeZone::UTCToLocal(TDateTime utc) const {
  const std::int64_t ms = DateTimeToUnixMs(utc);
  const std::int64_t secs = FloorDiv(ms, 1000);
  // The shift is whole seconds and is added to the milliseconds, so the millisecond part survives:
  // 1500 ms at offset 3600 becomes 3,601,500 ms. Subtracting Clamp(secs) leaves exactly the offset
  // even when secs was clamped.
  return UnixMsToDateTime(ms + (UnixToWall(secs) - Clamp(secs)) * 1000);
}

TDateTime TTimeZone::LocalToUTC(TDateTime local, TRepeatedTimeChoice choice) const {
  const std::int64_t ms = DateTimeToUnixMs(local);
  const std::int64_t secs = FloorDiv(ms, 1000);
  // The same shift scheme, with WallToUnix resolving repeated and skipped wall times as described
  // there.
  return UnixMsToDateTime(ms + (WallToUnix(secs, choice) - Clamp(secs)) * 1000);
}

}  // namespace nephora
