#pragma once
// Zone rules from the system's compiled time-zone database (TZif files, versions 1 to 3, under
// $TZDIR or /usr/share/zoneinfo) and from POSIX TZ rule texts. Times are Unix seconds (UTC)
// or "wall seconds": the local wall-clock time counted as if it were UTC, so that a wall
// time converts to and from TDateTime with the plain Unix routines of DateUtils.h.
//
// Leap-second data in a TZif file (the "right/" tree) is skipped: offsets are those of civil
// time, as POSIX time_t counts it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/values/DateUtils.h"

namespace nephora {

/// What a zone says about one instant.
struct TZoneOffsetInfo {
  /// Seconds east of UTC (Brussels in summer: 7200; St. John's in winter: -12600).
  std::int32_t UTCOffset = 0;
  bool IsDST = false;
  /// Abbreviation such as "CET" or "+0530"; empty when the rules give none.
  std::string Abbreviation;
};

/// How a wall-clock time that occurs twice (clocks going back) is read.
enum TRepeatedTimeChoice {
  /// The standard-time reading; when both readings are alike, the later instant. This is the
  /// system's own choice (DateUtils' LocalToUTC makes the same one).
  rtStandard,
  /// The first occurrence, as iCalendar (RFC 5545) reads a time with a TZID.
  rtFirst
};

class TTimeZoneData;

/// An immutable set of zone rules. Instances are shared (std::shared_ptr<const TTimeZone>)
/// and safe to use from any thread.
///
/// A wall-clock time that a zone skips (clocks going forward) is read with the offset in
/// force before the change, so it lands after the change: Brussels 2024-03-31 02:30 is
/// 01:30 UTC, shown as 03:30 CEST.
class TTimeZone {
 public:
  ~TTimeZone();
  TTimeZone(const TTimeZone&) = delete;
  TTimeZone& operator=(const TTimeZone&) = delete;

  /// True when name is acceptable as a zone name: not empty, at most 255 characters, only
  /// A-Z a-z 0-9 "/" "_" "+" "-", not starting with "/", with no empty path component.
  static bool IsValidName(std::string_view name) noexcept;

  /// The zone of that IANA name ("Europe/Brussels") from the database; nullptr when the name
  /// is not valid, the file does not exist or is not a readable TZif file. Loaded zones are
  /// cached for the life of the process.
  static std::shared_ptr<const TTimeZone> FindByName(std::string_view name);

  /// The process's local zone: the TZ environment variable (a zone name, optionally after
  /// ":", an absolute path to a TZif file, or a POSIX rule text), else /etc/localtime; UTC
  /// when TZ is empty or nothing of it can be read. TZ is read on every call.
  static std::shared_ptr<const TTimeZone> Local();

  /// Coordinated Universal Time (offset 0, abbreviation "UTC").
  static std::shared_ptr<const TTimeZone> UTC();

  /// Rules from the bytes of a TZif file; nullptr when they are malformed.
  static std::shared_ptr<const TTimeZone> FromTZif(std::string_view data, std::string name);

  /// Rules from a POSIX TZ rule text such as "CET-1CEST,M3.5.0,M10.5.0/3" (offsets west of
  /// UTC positive, as POSIX writes them); nullptr when the text is not such a rule.
  static std::shared_ptr<const TTimeZone> FromPosixRule(std::string_view rule);

  /// The name the zone was found or made under.
  const std::string& Name() const noexcept;

  /// Offset, DST flag and abbreviation in force at a UTC instant.
  TZoneOffsetInfo OffsetAt(std::int64_t unixSeconds) const;

  /// The UTC instant of a wall-clock time (see the class comment for skipped times).
  std::int64_t WallToUnix(std::int64_t wallSeconds, TRepeatedTimeChoice choice = rtStandard) const;

  /// The wall-clock time of a UTC instant.
  std::int64_t UnixToWall(std::int64_t unixSeconds) const;

  /// The same conversions on TDateTime values (milliseconds are kept).
  TDateTime UTCToLocal(TDateTime utc) const;
  TDateTime LocalToUTC(TDateTime local, TRepeatedTimeChoice choice = rtStandard) const;

 private:
  explicit TTimeZone(std::unique_ptr<TTimeZoneData> data);
  std::unique_ptr<TTimeZoneData> FData;
};

}  // namespace nephora
