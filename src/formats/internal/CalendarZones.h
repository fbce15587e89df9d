#pragma once
// Time zones of calendar files: the rules of a VTIMEZONE block (observances with yearly rules,
// RDATE lists or a single onset), zones of the tz database found by a TZID (plain, prefixed
// with a globally unique path, or a Windows zone name), and VTIMEZONE blocks generated from
// the tz database. Private to the calendar reader and writer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/DateUtils.h"

namespace nephora {
class TTimeZone;
}

namespace nephora::internal {

/// The rules of one zone. Times are Unix seconds (UTC) or wall seconds (the local clock time
/// counted as if it were UTC). Its rules are fixed once made; a zone read from a definition
/// keeps the onsets it works out, so one zone serves one thread at a time (each read and
/// each writing makes its own).
class TCalendarZone {
 public:
  virtual ~TCalendarZone() = default;
  /// Seconds east of UTC at the instant.
  virtual std::int32_t OffsetAt(std::int64_t Unix) const = 0;
  /// The instant of a wall-clock time: the first one of a time that occurs twice, and for a
  /// time the clocks skip, the reading with the offset in force before the change.
  virtual std::int64_t WallToUnix(std::int64_t Wall) const;
  std::int64_t UnixToWall(std::int64_t Unix) const { return Unix + OffsetAt(Unix); }
  /// The same on TDateTime values.
  TDateTime WallToUTC(TDateTime Wall) const;
  TDateTime UTCToWall(TDateTime UTC) const;
};

/// Unfolded lines of a VTIMEZONE block, BEGIN and END lines included, by TZID.
using TZoneDefinitions = std::map<std::string, std::vector<std::string>>;

/// Rules of a VTIMEZONE block; nullptr when it has no usable observance.
std::shared_ptr<const TCalendarZone> ZoneFromDefinition(const std::vector<std::string>& Lines);

/// The tz database zone of a Windows zone name ("W. Europe Standard Time"); "" when unknown.
std::string WindowsZoneToIana(std::string_view Name);

/// The tz database zone a TZID names: as it stands, after a leading path
/// ("/example.org/2024_1/Europe/Brussels") or as a Windows zone name; nullptr when none.
std::shared_ptr<const TTimeZone> FindTzdataZone(std::string_view Tzid);

/// The rules of a TZID: the file's own definition when it has a usable one, else the tz
/// database zone it names; nullptr when neither exists.
std::shared_ptr<const TCalendarZone> FindCalendarZone(const std::string& Tzid,
                                                      const TZoneDefinitions& Definitions);

/// A VTIMEZONE block (unfolded lines, BEGIN and END included) with the given TZID whose
/// observances give the zone's offsets from the start of FirstYear on: explicit onsets, and
/// yearly rules where the changes repeat by month and weekday; the last rules stay open.
std::vector<std::string> GenerateZoneDefinition(const TTimeZone& Zone, const std::string& Tzid,
                                                int FirstYear, int LastYear);

/// The TZID of a VTIMEZONE block's lines; "" when it has none.
std::string DefinitionTzid(const std::vector<std::string>& Lines);

}  // namespace nephora::internal
