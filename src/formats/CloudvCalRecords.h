#pragma once
// Records of the calendar component: events, alarms, time zones, their enumerations and the
// text conversions of those enumerations, and the line cursor the reader and writer use.
// Include "formats/CloudvCal.h" rather than this file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora {

class TWexvCalendar;
namespace internal {
struct TvEventAccess;
}  // namespace internal

enum TvEventStatus {
  esAccepted,
  esNeedsAction,
  esSent,
  esTentative,
  esConfirmed,
  esDeclined,
  esCompleted,
  esDelegated
};

enum TvCalenderVersion { vv1, vv2 };

enum TvEventTransp { etFree, etNotFree, etOther };

enum TvEventClass { ecPublic, ecPrivate, ecConfidential };

enum TvEventCategory {
  caAppointment,
  caBusiness,
  caEducation,
  caHoliday,
  caMeeting,
  caMiscellaneous,
  caPersonal,
  caPhonecall,
  caSickDay,
  caSpecialOccasion,
  caTravel,
  caVacation
};

enum TEventProperty {
  epDTStart,
  epDTEnd,
  epStatus,
  epPriority,
  epSummary,
  epTransp,
  epDescription,
  epURL,
  epUID,
  epLocation,
  epClass,
  epCategories,
  epResources,
  epRecurrency,
  epNone,
  epLastModified
};

using TvEventCategories = TSet<TvEventCategory>;

/// The categories as the 16-bit number stored for them (bit n for the category of ordinal n).
std::uint16_t EventCategoriesToBits(TvEventCategories Categories) noexcept;
/// The categories of such a number; bits above the twelfth are ignored.
TvEventCategories BitsToEventCategories(std::uint16_t Bits) noexcept;

// Lower-case names of the enumerations. Text to value compares exactly (case-sensitive);
// value to text gives "" for a value outside the type.
std::string EventStatusToString(TvEventStatus Status);
TvEventStatus StringToEventStatus(std::string_view Text);
std::string EventClassToStr(TvEventClass Classification);
TvEventClass StrToEventClass(std::string_view Text);
std::string EventCategoryToStr(TvEventCategory Category);
TvEventCategory StrToEventCategory(std::string_view Text);
std::string EventPropertyToString(TEventProperty Prop);
TEventProperty StringToEventProperty(std::string_view Text);

/// One alarm block of an event, by value. The trigger stays text.
struct TvAlarm {
  std::string Description;
  std::string Action;
  std::string Trigger;
  /// Parameters of the TRIGGER line as read (";RELATED=END"), written back with the trigger.
  std::string TriggerParams;
  /// The block's other lines (REPEAT, DURATION, ATTENDEE, SUMMARY, X- lines, ...), unfolded
  /// and as read; the writer puts them back unchanged, so other clients' data survives.
  std::vector<std::string> OtherLines;
};

/// One observance (standard or daylight time) of a time zone. Offsets are minutes east of
/// UTC; DTStart is the observance's start as written.
class TvTimeZoneOffset : public TPersistent {
 public:
  std::string ClassName() const override { return "TvTimeZoneOffset"; }
  /// Copies the four values from another TvTimeZoneOffset; any other source changes nothing.
  void Assign(const TPersistent* Source) override;

  std::int32_t OffsetFrom = 0;
  TDateTime DTStart = 0;
  std::int32_t OffsetTo = 0;
  std::string Name;
};

/// A time zone as a VTIMEZONE block describes it. Owns its two observances; the setters copy
/// into them. Owner is the calendar given at creation (not copied by Assign).
class TvTimeZone : public TPersistent {
 public:
  explicit TvTimeZone(TWexvCalendar* AOwner = nullptr);
  ~TvTimeZone() override;
  TvTimeZone(const TvTimeZone&) = delete;
  TvTimeZone& operator=(const TvTimeZone&) = delete;

  std::string ClassName() const override { return "TvTimeZone"; }
  /// Copies ID, URL and both observances from another TvTimeZone; any other source changes
  /// nothing.
  void Assign(const TPersistent* Source) override;

  TWexvCalendar* Owner() const noexcept { return FOwner; }
  TvTimeZoneOffset* Standard() const noexcept { return FStandard.get(); }
  void SetStandard(const TvTimeZoneOffset* Value);
  TvTimeZoneOffset* Daylight() const noexcept { return FDaylight.get(); }
  void SetDaylight(const TvTimeZoneOffset* Value);

  std::string ID;
  std::string URL;

  // XML text form (kept in a data-set memo column). LoadFromXml assigns the values the text
  // names and keeps the others; an empty text changes nothing. Raises EXmlParseError for
  // malformed XML (nothing changed) and EConvertError for a bad number.
  std::string ToXml() const;
  void LoadFromXml(const std::string& Text);

 private:
  TWexvCalendar* FOwner;
  std::unique_ptr<TvTimeZoneOffset> FDaylight;
  std::unique_ptr<TvTimeZoneOffset> FStandard;
};

/// One event of a calendar, owned by its TvEventCollection. Dates are local TDateTime
/// values; 0 stands for "not set". Owns its description and resource lists, its time zone
/// and its exception-date and alarm lists; the setters copy into them. The lists and the
/// zone are made on first use, so that an event read from a file costs no more memory than
/// what it holds.
class TvEvent : public TCollectionItem {
 public:
  /// ACalendar becomes the owner of the event's time zone (may be nullptr).
  explicit TvEvent(TWexvCalendar* ACalendar = nullptr);
  ~TvEvent() override;

  std::string ClassName() const override { return "TvEvent"; }

  /// From another TvEvent: copies every property except LastModified (which keeps its own
  /// value), then replaces ExDates, Alarms, OtherLines and the properties as read (see
  /// ReadAsVersion2) by copies of the source's. Any other source changes nothing.
  void Assign(const TPersistent* Source) override;

  /// The description's lines, made on first use (an event read from a file keeps them
  /// packed until then).
  TStringList* Description() const;
  void SetDescription(const TStrings* Value);
  /// The resources, made on first use.
  TStringList* Resources() const;
  void SetResources(const TStrings* Value);
  /// The event's time zone, made on first use (most events never need one of their own).
  TvTimeZone* vTimeZone() const;
  void SetvTimeZone(const TvTimeZone* Value);

  /// Dates excluded from the recurrence.
  std::vector<TDateTime>& ExDates() noexcept { return FExDates; }
  const std::vector<TDateTime>& ExDates() const noexcept { return FExDates; }
  std::vector<TvAlarm>& Alarms() noexcept { return FAlarms; }
  const std::vector<TvAlarm>& Alarms() const noexcept { return FAlarms; }

  TDateTime DTEnd = 0;
  TDateTime DTStart = 0;
  std::int32_t Priority = 0;
  TvEventStatus Status = esNeedsAction;
  std::string Summary;
  TvEventTransp Transp = etFree;
  std::string URL;
  std::string UID;
  std::string Location;
  TvEventClass Classification = ecPublic;
  TvEventCategories Categories;
  /// Text of the simple vCalendar 1.0 alarm, and its time (0: none).
  std::string AlarmMessage;
  TDateTime AlarmTime = 0;
  /// Recurrence rule text as written.
  std::string Recurrency;
  TDateTime LastModified = 0;

  /// Lines of the properties and components of the event that this record does not model
  /// (ATTENDEE, ORGANIZER, SEQUENCE, X- lines, ...), unfolded and as read, in order. The
  /// writer puts them back unchanged, so that saving what was loaded keeps other clients'
  /// data.
  std::vector<std::string> OtherLines;

  /// The syntax the event was read in (iCalendar 2.0 or vCalendar 1.0). The event keeps the
  /// lines of the properties it models as they were read (parameters, DATE or DATE-TIME,
  /// TZID and all), with a fingerprint of the value it took from them: while the value still
  /// has that fingerprint, the writer puts the lines back as they were read, when it writes
  /// this syntax; once the value changed, it writes the new value with the parameters of the
  /// first line. A line the writer would make alike from the value is not kept.
  bool ReadAsVersion2 = false;

 private:
  friend struct internal::TvEventAccess;

  TWexvCalendar* FCalendar;
  mutable std::unique_ptr<TStringList> FDescription;
  mutable std::unique_ptr<TStringList> FResources;
  mutable std::unique_ptr<TvTimeZone> FvTimeZone;
  // The calendar's zone as the reader met it, shared by the events read with it until one
  // is asked for its own zone (which then starts as a copy of this one).
  mutable std::shared_ptr<const TvTimeZone> FReadZone;
  std::vector<TDateTime> FExDates;
  std::vector<TvAlarm> FAlarms;
  // The modelled properties as read, packed into one buffer (see internal::TReadForm), and
  // the description's lines as read until the list is made: an event read from a file holds
  // a dozen of them, which as separate strings and lists would cost more memory than the
  // rest of the event.
  mutable std::string FReadForm;
};

/// The events of a calendar; owns them. Owner is the calendar.
class TvEventCollection : public TCollectionOf<TvEvent> {
 public:
  explicit TvEventCollection(TWexvCalendar* AOwner);

  std::string ClassName() const override { return "TvEventCollection"; }

  TWexvCalendar* Owner() const noexcept { return FCalendar; }
  TPersistent* GetOwner() const override;

  TvEvent* GetvEvent(int Index) const { return Items(Index); }
  /// Copies Value's properties into the event at Index (TvEvent::Assign).
  void SetvEvent(int Index, const TvEvent* Value) { SetItem(Index, Value); }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TWexvCalendar* FCalendar;
};

/// A string list with a read cursor (fp, the index of the next line) and a write cache (text
/// collected for the line being written).
class TFileStringList : public TStringList {
 public:
  std::string ClassName() const override { return "TFileStringList"; }

  /// Cursor to 0, cache emptied.
  void Reset();
  /// True when the cursor is at or past the last line.
  bool Eof() const noexcept { return fp >= Count(); }
  /// The line at the cursor; the cursor moves on. Test Eof first.
  void ReadLn(std::string& s);
  /// Appends s to the cache.
  void Write(const std::string& s) { cache += s; }
  /// Adds one line: the cache followed by s; the cache is emptied.
  void WriteLn(const std::string& s);

  std::int32_t fp = 0;
  std::string cache;
};

}  // namespace nephora
