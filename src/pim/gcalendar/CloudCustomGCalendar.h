#pragma once
// The Google Calendar client over the Calendar API version 3: the calendar list, the events
// of a calendar, one event by its identifier, writing and deleting events and calendars, the
// colour palettes and the token's remaining life. Signs in through the Google account base.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/accounts/CloudGoogleWin.h"
#include "pim/gcalendar/CloudGCalendarRecords.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::gcalendar {

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsGCalendarError(const TRpcReply& Reply);

/// The Google Calendar client. Owns Items, Calendars, ItemColors, CalendarColors and the
/// record GetItemByID returns; the caller frees none of the records it fills or returns.
/// Each listing refills its own collection whole, or raises and leaves it as it was: a page
/// refused or cut short, one that is not the listing's (its "kind" missing or another, its
/// "items" no array), an element that is no object (EConvertError). Main thread only.
class TWexCustomGCalendar : public TCloudGoogleWin {
 public:
  explicit TWexCustomGCalendar(TComponent* AOwner);
  ~TWexCustomGCalendar() override;
  std::string ClassName() const override { return "TWexCustomGCalendar"; }

  /// The events of the last events query.
  TGCalendarItems* Items() const noexcept { return FItems.get(); }
  void SetItems(const TGCalendarItems* Value);
  /// The calendar list of the last GetCalendars.
  TGCalendars* Calendars() const noexcept { return FCalendars.get(); }
  void SetCalendars(const TGCalendars* Value);
  /// The event and calendar palettes of the last GetColors.
  TGColors* ItemColors() const noexcept { return FItemColors.get(); }
  TGColors* CalendarColors() const noexcept { return FCalendarColors.get(); }

  /// Refills Calendars with the user's calendar list, every page of it.
  void GetCalendars();
  /// Refills Items with the events of calendar ID (single occurrences, by start time), within
  /// the window FromDate to ToDate when both are set. MaxResults is the page size asked for
  /// and, when above 0, the most events read.
  void GetCalendar(const std::string& ID, TDate FromDate, TDate ToDate, int MaxResults);
  /// The same for the user's primary calendar.
  void GetCalendar(TDate FromDate, TDate ToDate, int MaxResults);
  /// The events of calendar ID changed since ChangedSince (no filter when 0).
  void GetCalendar(const std::string& ID, TDateTime ChangedSince, int MaxResults);
  /// The events of calendar ID.
  void GetCalendar(const std::string& ID, int MaxResults);
  /// Refills ItemColors and CalendarColors from the service's colour table; a reply refused,
  /// cut short or that is no colour table raises, and both keep their entries.
  void GetColors();
  /// The event ItemID of calendar CalendarID, or nullptr. The record stays the component's
  /// until the next GetItemByID.
  TGCalendarItem* GetItemByID(const std::string& CalendarID, const std::string& ItemID);
  /// Creates Item in calendar Item->CalendarID and reads the service's answer back into it
  /// (identifier, entity tag, times, status, sequence). An error reply leaves Item as it
  /// was; the result tells whether the service accepted. Item is not put into Items.
  bool Add(TGCalendarItem* Item);
  /// Writes Item back; as Add.
  bool Update(TGCalendarItem* Item);
  /// Deletes Item on the service; Item stays where it is. True for a 2xx answer.
  bool Delete(TGCalendarItem* Item);
  /// Creates Calendar and reads its new identifier and texts back; an error reply leaves it
  /// as it was.
  bool AddCalendar(TGCalendar* Calendar);
  bool UpdateCalendar(TGCalendar* Calendar);
  /// Deletes Calendar on the service; it stays in Calendars. True for a 2xx answer.
  bool DeleteCalendar(TGCalendar* Calendar);
  /// The seconds the access token has left; 0 when the service tells none.
  std::int32_t AccessTokenLifeTime();

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  // The readers and writers of the service's resources.

  /// Reads an event resource into Item; CalendarID becomes the item's calendar. Members
  /// whose key is absent keep their values where the service may leave them out (the
  /// recurrence, the times, the attendees and reminders) and are emptied otherwise.
  static void ParseCalendarItem(const std::string& CalendarID, const TJSONObject* Object,
                                TGCalendarItem* Item);
  /// Reads an entry of the calendar list into Calendar.
  static void ParseCalendarListEntry(const TJSONObject* Object, TGCalendar* Calendar);
  /// Reads the identifier and texts of a calendar resource into Calendar.
  static void ParseCalendar(const TJSONObject* Object, TGCalendar* Calendar);
  /// Adds the entries 1 to 24 of the colour table's Section ("event" into ItemColors,
  /// otherwise into CalendarColors), in that order.
  void ParseColor(const TJSONObject* Object, std::string_view Section);
  /// The event resource of Item, one member per line.
  static std::string GetCalendarData(const TGCalendarItem* Item);
  /// The calendar resource of Calendar, one member per line.
  static std::string GetCalendarData(const TGCalendar* Calendar);

 private:
  TRpcClient Rpc(bool JsonType = true);
  void GetCalendarInt(const std::string& ID, TDate FromDate, TDate ToDate, TDateTime ChangedSince,
                      int MaxResults);
  bool SendEvent(std::string_view Verb, const std::string& Url, TGCalendarItem* Item);
  bool SendCalendar(std::string_view Verb, const std::string& Url, TGCalendar* Calendar);

  std::string FAPIBase;
  std::unique_ptr<TGCalendarItems> FItems;
  std::unique_ptr<TGCalendars> FCalendars;
  std::unique_ptr<TGColors> FItemColors;
  std::unique_ptr<TGColors> FCalendarColors;
  std::unique_ptr<TGCalendarItems> FResult;
};

}  // namespace nephora::gcalendar
