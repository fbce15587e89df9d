#pragma once
// The records of the Google Calendar client: calendars with their default reminders, events
// with their attendees and reminder overrides, and the entries of the two colour palettes.
// Every record is a collection item owned by its collection; a record owns the collections
// behind its object properties, and writing such a property copies into the owned one.

#include <memory>
#include <string>
#include <string_view>

#include "core/convert/CloudReadInstant.h"
#include "platform/drawing/Colors.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora::gcalendar {

class TWexCustomGCalendar;

/// State of an event.
enum TStatus { stConfirmed, stTentative, stCancelled };
/// Visibility of an event.
enum TVisibility { viDefault, viPublic, viPrivate };
/// An attendee's answer.
enum TResponseStatus { rsNeedsAction, rsDeclined, rsTentative, rsAccepted };
/// How a reminder reaches the user.
enum TReminderMethod { rmPopup, rmEmail, rmSMS };
/// Event colour; the ordinal is the service's event colour number, icDefault (0) meaning
/// no colour of the event's own.
enum TGItemColor {
  icDefault,
  icBlue,
  icGreen,
  icPurple,
  icRed,
  icYellow,
  icOrange,
  icTurquoise,
  icGray,
  icBoldBlue,
  icBoldGreen,
  icBoldRed
};
/// Calendar colour. The service numbers calendar colours from 1: colour number n is the
/// ordinal n - 1.
enum TGCalendarColor {
  ccBoldBrown,
  ccBrown,
  ccBoldRed,
  ccBoldOrange,
  ccBoldYellow,
  ccMediumGreen,
  ccDarkGreen,
  ccBoldGreen,
  ccLimeGreen,
  ccLightGreen,
  ccYellow,
  ccOrange,
  ccGreen,
  ccTurquoise,
  ccBlue,
  ccBoldBlue,
  ccBoldPurple,
  ccPurple,
  ccGray,
  ccLightGray,
  ccBoldGray,
  ccPink,
  ccBoldPing,
  ccDarkPurple
};

/// Display names of the event colours, indexed by TGItemColor.
extern const char* const GColorNames[12];

/// A colour text "#RRGGBB" or "RRGGBB" as a TColor (red in the low byte): one leading "#"
/// is dropped and the pairs are read at their positions. Raises EConvertError when they do
/// not give a hexadecimal number (an empty text, say).
TColor HexColorToColor(std::string_view Color);

/// One reminder of an event, or one default reminder of a calendar.
class TGReminder : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGReminder"; }

  TReminderMethod Method = rmPopup;
  int Minutes = 10;

  /// "Reminder " and the index.
  std::string GetDisplayName() const;
  /// The TGReminders that holds it; a default reminder of a calendar has none.
  TPersistent* GetOwner() const override;
  /// Copies Minutes and Method from another TGReminder; other sources are ignored.
  void Assign(const TPersistent* Source) override;
};

/// The reminder overrides of an event, which owns the collection.
class TGReminders : public TCollectionOf<TGReminder> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGReminders"; }
};

/// The default reminders of a calendar, which owns the collection.
class TGDefaultReminders : public TCollectionOf<TGReminder> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGDefaultReminders"; }
};

/// One guest of an event.
class TGAttendee : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGAttendee"; }

  /// "displayName"; a new attendee of a collection of n items is named "Attendee n-1".
  std::string Summary;
  std::string Email;
  TResponseStatus Status = rsNeedsAction;

  /// Summary, or "Attendee " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Copies Email, Summary and Status from another TGAttendee.
  void Assign(const TPersistent* Source) override;
};

/// The attendees of an event, which owns the collection.
class TGAttendees : public TCollectionOf<TGAttendee> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGAttendees"; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// One calendar of the user's calendar list. Owns its DefaultReminders.
class TGCalendar : public TCollectionItem {
 public:
  TGCalendar();
  ~TGCalendar() override;
  std::string ClassName() const override { return "TGCalendar"; }

  std::string ID;
  std::string Description;
  std::string Location;
  bool Primary = false;
  /// A new calendar of a collection of n items is named "Item n-1".
  std::string Summary;
  std::string TimeZone;
  TGCalendarColor Color = ccGray;
  TColor BackgroundColor = 0;
  TColor ForeGroundColor = 0;

  TGDefaultReminders* DefaultReminders() const noexcept { return FDefaultReminders.get(); }
  /// Copies Value's reminders into the calendar's own collection.
  void SetDefaultReminders(const TGDefaultReminders* Value);

  /// Summary, or "Calendar " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Copies ID, Summary, Description, TimeZone, Location, Primary and Color from another
  /// TGCalendar (not the two colours and not the default reminders).
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TGDefaultReminders> FDefaultReminders;
};

/// The calendar list; owned by the client component.
class TGCalendars : public TCollectionOf<TGCalendar> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGCalendars"; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// One event. Owns its Attendees and Reminders.
class TGCalendarItem : public TCollectionItem {
 public:
  TGCalendarItem();
  ~TGCalendarItem() override;
  std::string ClassName() const override { return "TGCalendarItem"; }

  std::string ID;
  /// Read from the service, never written.
  std::string ETag;
  /// The calendar of the request that read the event; Add, Update and Delete send to it.
  std::string CalendarID;
  /// A new event of a collection of n items is named "Item n-1".
  std::string Summary;
  std::string Description;
  /// Local times; today's date at creation.
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  /// The service's clock values as it wrote them (no zone conversion).
  TDateTime Created = 0;
  TDateTime Updated = 0;
  bool IsAllDay = false;
  std::string Location;
  TStatus Status() const noexcept { return FStatus; }
  TVisibility Visibility = viPublic;
  /// The recurrence rules, one per line (CR LF between them).
  std::string Recurrence;
  std::string RecurringID;
  int Sequence = -1;
  TGAttendees* Attendees() const noexcept { return FAttendees.get(); }
  void SetAttendees(const TGAttendees* Value);
  TGReminders* Reminders() const noexcept { return FReminders.get(); }
  void SetReminders(const TGReminders* Value);
  bool UseDefaultReminders = true;
  /// The zone of the start, as the service names it ("Europe/Brussels").
  std::string TimeZone;
  TGItemColor Color = icDefault;
  /// Chooses the "sendNotifications" value of Add and Update.
  bool SendNotifications = false;

  /// Summary, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Copies ID, CalendarID, Summary, Description, StartTime, EndTime, Location, Visibility,
  /// Recurrence, RecurringID, IsAllDay, copies of the attendees and reminders,
  /// UseDefaultReminders, Color and TimeZone from another TGCalendarItem.
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomGCalendar;
  TStatus FStatus = stConfirmed;
  // The instants StartTime and EndTime were read as, written back while they stay unchanged.
  TReadInstant FStartRead;
  TReadInstant FEndRead;
  std::unique_ptr<TGAttendees> FAttendees;
  std::unique_ptr<TGReminders> FReminders;
};

/// Events; owned by the client component.
class TGCalendarItems : public TCollectionByIDOf<TGCalendarItem> {
 public:
  using TCollectionByIDOf::TCollectionByIDOf;
  std::string ClassName() const override { return "TGCalendarItems"; }

  TGCalendarItem* GetItemByID(std::string_view ID) const { return Find(ID); }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// One entry of a colour palette.
class TGColor : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGColor"; }

  /// The entry's number in the palette.
  int ID = -1;
  TColor BackgroundColor = clNone;
  TColor ForegroundColor = clNone;

  /// "Color " and ID.
  std::string GetDisplayName() const;
  void Assign(const TPersistent* Source) override;
};

/// A colour palette; owned by the client component.
class TGColors : public TCollectionOf<TGColor> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGColors"; }
};

}  // namespace nephora::gcalendar
