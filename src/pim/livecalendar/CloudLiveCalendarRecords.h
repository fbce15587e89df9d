#pragma once
// The Live calendar records: calendars and events, each read from one JSON object of the
// Live REST API (FromJSON), and the collections that own them.

#include <cstdint>
#include <memory>
#include <string>

#include "core/convert/CloudReadInstant.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::livecalendar {

enum TAvailability : std::uint8_t { avFree, avBusy, avTentative, avOutOfOffice };
enum TVisibility : std::uint8_t { viPublic, viPrivate };

/// One calendar of the account, owned by its collection.
class TLiveCalendar : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TLiveCalendar"; }

  std::string ID;
  /// "Item " and the position the calendar was added at, until a reader names it.
  std::string Summary;
  std::string Description;
  /// False only for the permissions "owner", "co_owner" and "read_write".
  bool ReadOnly = true;

  /// Summary, or "Calendar " and the current position when Summary is empty.
  std::string GetDisplayName() const;
  /// Fills ID, Summary, Description (empty when absent or null) and ReadOnly from one
  /// calendar object; nil changes nothing. The object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the four values from another calendar; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The calendars of an account; GetOwner gives the component that made it.
class TLiveCalendars : public TCollectionOf<TLiveCalendar> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TLiveCalendars"; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// One event. Times are local date-times; the reader converts the service's offsets.
class TLiveCalendarItem : public TCollectionItem {
 public:
  TLiveCalendarItem();
  std::string ClassName() const override { return "TLiveCalendarItem"; }

  std::string ID;
  /// The calendar the event belongs to; Add creates the event there.
  std::string CalendarID;
  TDateTime Created = 0;
  TDateTime Updated = 0;
  /// "Item " and the position the event was added at, until a reader names it.
  std::string Summary;
  std::string Description;
  /// Both start at today, midnight (local).
  TDateTime StartTime;
  TDateTime EndTime;
  std::string Location;
  bool IsAllDay = false;
  TAvailability Availability = avFree;
  TVisibility Visibility = viPublic;
  bool IsRecurrent() const noexcept { return FIsRecurrent; }
  /// The service's description of the series ("every Tuesday"); empty for a single event.
  const std::string& Recurrence() const noexcept { return FRecurrence; }

  /// Summary, or "Item " and the current position when Summary is empty.
  std::string GetDisplayName() const;
  /// Fills the event from one event object: the texts every time (empty when absent or
  /// null), the four times only when their text is not empty, read with their offset and
  /// held in local time (a time that does not read keeps its value), the flags true only for
  /// JSON true, an unknown availability keeps its value, and a visibility other than
  /// "public" gives viPrivate. The object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the event but Created and Updated from another event; any other source is
  /// ignored.
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomLiveCalendar;
  bool FIsRecurrent = false;
  std::string FRecurrence;
  // The instants StartTime and EndTime were read as, written back while they stay unchanged.
  TReadInstant FStartRead;
  TReadInstant FEndRead;
};

/// A list of events; GetOwner gives the component that made it.
class TLiveCalendarItems : public TCollectionByIDOf<TLiveCalendarItem> {
 public:
  using TCollectionByIDOf::TCollectionByIDOf;
  std::string ClassName() const override { return "TLiveCalendarItems"; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

}  // namespace nephora::livecalendar
