#pragma once
// The calendar component: events read from and written as vCalendar 1.0 / iCalendar 2.0
// text, from and to streams and files. The records live in CloudvCalRecords.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/CloudvCalRecords.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {

class TStream;

/// A calendar held in memory: a collection of events plus the calendar-level settings.
///
/// Owns vEvents and vTimeZone; the setters copy into them. Reading appends one event per
/// VEVENT block; times written in UTC ("Z") or with a zone (TZID, resolved from the file's
/// VTIMEZONE or the tz database) are converted to local time, so every date of the records
/// is a local TDateTime. Writing puts out vCalendar 1.0 or iCalendar 2.0; values that were
/// read and not changed are written as they were read (see TvEvent::ReadAsVersion2), values the
/// application set follow vCalendar 1.0 (local times as they stand) or iCalendar 2.0 (times
/// in UTC, dates at midnight as DATE). Used on the caller's thread only.
class TWexvCalendar : public TComponent {
 public:
  explicit TWexvCalendar(TComponent* AOwner);
  ~TWexvCalendar() override;

  std::string ClassName() const override { return "TWexvCalendar"; }

  /// Replaces the events by those of the text (InsertFromStream). When the text cannot be
  /// read, the error passes on and the events stay as they were.
  void LoadFromStream(TStream& Stream);
  /// Appends the events of the text from the stream's position to its end. Raises
  /// EConvertError when the bytes are not UTF-8 (nothing is read then).
  void InsertFromStream(TStream& Stream);
  /// The file forms; a file that cannot be opened raises EFOpenError.
  void LoadFromFile(const std::string& FileName);
  void InsertFromFile(const std::string& FileName);
  /// Empties the stream and writes the calendar as UTF-8 text in one write. The events'
  /// values are written as they stand (a start after the end too), and the events are left
  /// unchanged.
  void SaveToStream(TStream& Stream);
  /// Creates or truncates the file and writes the calendar into it.
  void SaveToFile(const std::string& FileName);

  TvEventCollection* vEvents() const noexcept { return FvEvents.get(); }
  /// Replaces the events by copies of Value's.
  void SetvEvents(const TvEventCollection* Value);
  TvTimeZone* vTimeZone() const noexcept { return FvTimeZone.get(); }
  /// Copies Value's values into vTimeZone.
  void SetTimeZone(const TvTimeZone* Value);

  /// "1.3.0.2"; writing it changes nothing.
  std::string Version() const;
  void SetVersion(const std::string& /*Value*/) {}
  std::uint32_t GetVersionNr() const;

  /// Product identifier of the PRODID line; empty: the built-in one.
  std::string ProdID;
  /// Free text of a "TZ:" line, written when not empty; the reader never sets it.
  std::string TimeZone;
  /// The format SaveToStream writes. The reader does not change it.
  TvCalenderVersion vCalendarVersion = vv1;

  /// What the calendar held besides its events, unfolded and in the order read: its own
  /// properties (METHOD, CALSCALE, X-WR-CALNAME, ...; not VERSION and PRODID, which the writer
  /// puts out itself) and whole components (VTIMEZONE, VTODO, VJOURNAL, VFREEBUSY, custom
  /// ones), BEGIN and END lines included. The writer puts them back before the events.
  /// LoadFromStream empties it; InsertFromStream appends (a VTIMEZONE whose TZID is already
  /// held is not added twice).
  std::vector<std::string> OtherLines;

 private:
  std::unique_ptr<TvEventCollection> FvEvents;
  std::unique_ptr<TvTimeZone> FvTimeZone;
};

// Value conversions of the reader and writer.

/// Date text of the files: YYYYMMDD, then "T" and HHMMSS when the time of day is not
/// midnight (milliseconds dropped); 0 gives "18991230". No zone is written.
std::string DateTimeToEventStr(TDateTime DateTime);
/// Reads YYYYMMDD[?HHMMSS...] (character 9 and anything after the seconds are not looked
/// at). A non-numeric part counts as 0; a date that does not exist, or a year up to 1898,
/// gives 0. No zone is applied.
TDateTime StrToEventDateTime(std::string_view Text);
/// The date of YYYYMMDD at midnight, or 0.
TDateTime StrToEventDate(std::string_view Text);
/// Minutes east of UTC of "+HHMM" / "-HHMM" (the sign may be missing; seconds ignored).
std::int32_t StrToOffset(std::string_view Text);

/// File words of the enumerations (upper case; vCalendar 1.0 forms).
std::string StatusToStr(TvEventStatus Status);
std::string ClassToStr(TvEventClass Classification);
/// The status named by a file word, any letter case; other words give esNeedsAction.
TvEventStatus StrToStatus(std::string_view Value);
/// "PRIVATE" and "CONFIDENTIAL" (any case); anything else gives ecPublic.
TvEventClass StrToClass(std::string_view Value);
/// Every category word found anywhere in the value (any case, any separators).
TvEventCategories StrToCategories(std::string_view Value);

}  // namespace nephora
