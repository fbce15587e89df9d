#pragma once
// The Outlook calendar records: calendars, events and their attendees, each read from one
// JSON object of the REST API (FromJSON), and the collections that own them.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/objects/Cast.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::outlookcalendar {

enum TOutlookAttendeeResponse : std::uint8_t {
  asNone,
  asOrganizer,
  asTentative,
  asAccepted,
  asDeclined,
  asNotResponded
};
enum TShowAs : std::uint8_t {
  saFree,
  saTentative,
  saBusy,
  saOutOfOffice,
  saWorkingElsewhere,
  saUnknown
};
enum TSensitivity : std::uint8_t { seNormal, sePersonal, sePrivate, seConfidential };

/// One calendar of the account, owned by its collection.
class TOutlookCalendar : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TOutlookCalendar"; }

  std::string ID;
  std::string Summary;

  /// Sets both from "Id" and "Name" (empty when absent); nil changes nothing. The object
  /// stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies ID and Summary from another calendar; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The calendars of an account; GetOwner gives the component that made it.
class TOutlookCalendars : public TCollectionOf<TOutlookCalendar> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TOutlookCalendars"; }
};

/// One attendee of an event, owned by the event's attendee list.
class TOutlookAttendee : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TOutlookAttendee"; }

  /// "Attendee " and the position the item was added at, until a reader names it.
  std::string Summary;
  std::string Email;
  TOutlookAttendeeResponse Status = asNone;

  /// Summary, or "Attendee " and the current position when Summary is empty.
  std::string GetDisplayName() const;
  /// Copies Email and Summary (not Status) from another attendee; any other source is
  /// ignored.
  void Assign(const TPersistent* Source) override;
};

/// The attendees of an event; GetOwner gives the event.
class TOutlookAttendees : public TCollectionOf<TOutlookAttendee> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TOutlookAttendees"; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// One event. Owns its Attendees. CalendarID is the target calendar of Add when the
/// application sets it, and the event's iCalendar UID ("iCalUId") when read.
class TOutlookCalendarItem : public TCollectionItem {
 public:
  TOutlookCalendarItem();
  ~TOutlookCalendarItem() override;
  std::string ClassName() const override { return "TOutlookCalendarItem"; }

  std::string ID;
  std::string CalendarID;
  TDateTime Created = 0;
  TDateTime Updated = 0;
  std::string Summary;
  std::string Description;
  /// Description without its tags; "<BR>" and "<HR>" become line breaks.
  std::string StrippedDescription() const;
  /// Times as the clock of the zone StartTimeZone / EndTimeZone names shows them; an event
  /// without a zone name holds local times. Both start at today, midnight (local).
  TDateTime StartTime;
  std::string StartTimeZone;
  TDateTime EndTime;
  std::string EndTimeZone;
  std::string Location;
  bool IsAllDay = false;
  TShowAs ShowAs = saFree;
  TSensitivity Sensitivity = seNormal;
  /// True for an occurrence of a series: the reader found a "SeriesMasterId" text.
  bool IsRecurrent() const noexcept { return FIsRecurrent; }
  /// The series' event identifier; empty for a single event.
  const std::string& MasterID() const noexcept { return FMasterID; }
  const std::string& ETag() const noexcept { return FETag; }
  TOutlookAttendees* Attendees() const noexcept { return FAttendees.get(); }
  /// Copies Value's attendees into the event's own list.
  void SetAttendees(const TOutlookAttendees* Value);
  bool ReminderEnabled = false;
  int ReminderMinutesBefore = 0;

  /// Fills the event from one event object of the service. Members that are always read
  /// ("Id", "iCalUId", "Subject", "@odata.etag", the flags, the reminder) are overwritten;
  /// "Body", "Location", "Start", "End", the two stamps and "Attendees" only when present.
  /// Times are taken as written, without a zone shift. The object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the event's values but Created, Updated, MasterID, ETag and Attendees from
  /// another event; any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  bool FIsRecurrent = false;
  std::string FMasterID;
  std::string FETag;
  std::unique_ptr<TOutlookAttendees> FAttendees;
};

/// A list of events; GetOwner gives the component that made it.
class TOutlookCalendarItems : public TCollectionByIDOf<TOutlookCalendarItem> {
 public:
  using TCollectionByIDOf::TCollectionByIDOf;
  std::string ClassName() const override { return "TOutlookCalendarItems"; }
};

}  // namespace nephora::outlookcalendar
