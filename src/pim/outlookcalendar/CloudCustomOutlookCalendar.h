#pragma once
// The Outlook calendar client over the REST API version 2.0: the account's calendars, events
// of a calendar or a period page by page, and the writes of calendars and events. Sign-in,
// token test and refresh come from the Outlook account base.

#include <memory>
#include <string>

#include "core/accounts/CloudOutlookWin.h"
#include "pim/outlookcalendar/CloudOutlookCalendarRecords.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::outlookcalendar {

/// The Outlook calendar component's logic. Owns Calendars, Items and the event GetItemByID
/// returns; every request carries the access token as a bearer token and goes to APIBase.
/// Failures show as false, nullptr or a collection left alone; transport errors raise as the
/// core's routines do. Main thread only.
class TWexCustomOutlookCalendar : public TCloudOutlookWin {
 public:
  using TCloudOutlookWin::TCloudOutlookWin;
  ~TWexCustomOutlookCalendar() override;
  std::string ClassName() const override { return "TWexCustomOutlookCalendar"; }

  TOutlookCalendars* Calendars() const noexcept { return FCalendars.get(); }
  void SetCalendars(const TOutlookCalendars* Value);
  TOutlookCalendarItems* Items() const noexcept { return FItems.get(); }
  void SetItems(const TOutlookCalendarItems* Value);
  /// When set, the service gives event times in this zone (a "Prefer" header).
  std::string TimeZone;

  /// Refills Calendars with every page of the account's calendars, then empties Items. A page
  /// refused, cut short or not a listing (no "value" array), and a next link off the API's
  /// origin or one that repeats, raise (EListingError, or the transport error), as does a
  /// calendar that is no object (EConvertError); both then stay as they were.
  void GetCalendars();
  /// Refills Items with one page of events: of calendar ID (the default calendar when
  /// empty), of the period from FromDate to ToDate (midnight UTC of each date) when both are
  /// set. PageSize above 0 sets the page's size (else 100); the skip is PageIndex times
  /// PageSize when PageIndex is 0 or more. A page refused, cut short or without its "value"
  /// array raises (EListingError, or the transport error), as does an event that is no
  /// object (EConvertError), and leaves Items alone. A TimeZone
  /// holding a line break raises EArgumentException before anything is sent.
  void GetCalendar(const std::string& ID, TDateTime FromDate, TDateTime ToDate, int PageSize,
                   int PageIndex);
  void GetCalendar(TDateTime FromDate, TDateTime ToDate, int PageSize, int PageIndex);
  void GetCalendar(const std::string& ID, int PageSize, int PageIndex);
  void GetCalendar(int PageSize, int PageIndex);

  /// Creates a calendar; true when the service made it. False without a request for an
  /// empty Name. Calendars is not changed.
  bool AddCalendar(const std::string& Name);
  /// Renames Calendar; true when the service took it. False without a request for no
  /// Calendar or an empty Name.
  bool UpdateCalendar(const TOutlookCalendar* Calendar, const std::string& Name);
  /// True when the service confirmed the deletion (a 2xx status). Calendars keeps it.
  bool DeleteCalendar(const TOutlookCalendar* Calendar);

  /// Creates Item in the calendar Item->CalendarID names and reads the created event back
  /// into Item; true when the service made it. Items is not changed.
  bool Add(TOutlookCalendarItem* Item);
  /// Changes the event Item->ID names to Item's values (PATCH) and reads the reply back
  /// into Item; true when the service took it.
  bool Update(TOutlookCalendarItem* Item);
  /// True when the service confirmed the deletion (a 2xx status); false without a request
  /// for an empty ItemID or no Item. Items keeps the event.
  bool Delete(const std::string& ItemID);
  bool Delete(const TOutlookCalendarItem* Item);

  /// The event ID names, held by the component until the next look-up; nullptr when the
  /// service answered an error, no object or an object without the event's "Id", and
  /// without a request for an empty ID. jo receives the reply's object whenever the reply is
  /// one (an error object too).
  TOutlookCalendarItem* GetItemByID(const std::string& ID, std::unique_ptr<TJSONObject>& jo);
  TOutlookCalendarItem* GetItemByID(const std::string& ID);

 protected:
  void AfterConstruction() override;

 private:
  /// The JSON body Add and Update send for Item: a member per line.
  std::string GetCalendarData(const TOutlookCalendarItem& Item) const;

  std::unique_ptr<TOutlookCalendars> FCalendars;
  std::unique_ptr<TOutlookCalendarItems> FItems;
  std::unique_ptr<TOutlookCalendarItems> FLookup;
};

}  // namespace nephora::outlookcalendar
