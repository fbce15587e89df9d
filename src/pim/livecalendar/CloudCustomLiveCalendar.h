#pragma once
// The Live calendar client over the Live REST API version 5.0: the account's calendars with
// the user's permission on each, the events of a calendar or of all, optionally within a
// period, and the writes and look-up of single events. Sign-in, token test and refresh come
// from the Live account base.

#include <memory>
#include <string>

#include "core/accounts/CloudLiveWin.h"
#include "pim/livecalendar/CloudLiveCalendarRecords.h"

namespace nephora::livecalendar {

/// The Live calendar component's logic. Owns Calendars, Items and the event GetItemByID
/// returns. The reads and Delete carry the access token in the address (the log masks it),
/// Add, Update and GetItemByID as a bearer token. A listing that fails raises and leaves
/// its collections alone; the writes report nothing; transport errors raise as the core's
/// routines do. Main thread only.
class TWexCustomLiveCalendar : public TCloudLiveWin {
 public:
  using TCloudLiveWin::TCloudLiveWin;
  ~TWexCustomLiveCalendar() override;
  std::string ClassName() const override { return "TWexCustomLiveCalendar"; }

  TLiveCalendars* Calendars() const noexcept { return FCalendars.get(); }
  void SetCalendars(const TLiveCalendars* Value);
  TLiveCalendarItems* Items() const noexcept { return FItems.get(); }
  void SetItems(const TLiveCalendarItems* Value);

  /// Refills Calendars from the account's calendars and empties Items. A reply refused, cut
  /// short or without its "data" array raises (EListingError, the transport error) and an
  /// element that is no object EConvertError; both collections then hold what they held.
  void GetCalendars();
  /// Refills Items with the events of calendar ID (of all calendars when empty), from
  /// FromDate to ToDate (midnight UTC of each date) when both are set. A reply that does not
  /// list events raises as GetCalendars does, and Items holds what it held.
  void GetCalendar(const std::string& ID, TDateTime FromDate, TDateTime ToDate);
  void GetCalendar(TDateTime FromDate, TDateTime ToDate);
  void GetCalendar(const std::string& ID);
  void GetCalendar();

  /// Creates Item in the calendar Item->CalendarID names; a reply of the service's new event
  /// sets Item->ID and Item->CalendarID (each only when the reply carries it), an error
  /// changes nothing. Items is not changed; nothing is sent for no Item.
  void Add(TLiveCalendarItem* Item);
  /// Sends Item's values to the event Item->ID names (PUT); the reply is not read.
  void Update(const TLiveCalendarItem* Item);
  /// Deletes the event Item->ID names; the reply is not read. Items keeps the event.
  void Delete(const TLiveCalendarItem* Item);

  /// The event ID names, held by the component until the next look-up; nullptr unless the
  /// service answered an event (a 2xx object with an "id"), and without a request for an
  /// empty ID.
  TLiveCalendarItem* GetItemByID(const std::string& ID);

 protected:
  void AfterConstruction() override;

 private:
  /// The JSON body Add and Update send for Item: a member per line.
  std::string GetCalendarData(const TLiveCalendarItem& Item) const;

  std::unique_ptr<TLiveCalendars> FCalendars;
  std::unique_ptr<TLiveCalendarItems> FItems;
  std::unique_ptr<TLiveCalendarItems> FLookup;
};

}  // namespace nephora::livecalendar
