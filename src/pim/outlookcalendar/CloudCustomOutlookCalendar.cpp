/*
 * Connects the Outlook calendar component to the REST service. It reads the account's calendars
 * and pages of events into the owned collections, and creates, renames, changes and deletes
 * calendars and events. Reads run inside FillWhole with ReadOutlookPages (every page) or
 * ReadOutlookPage (one page), whose callback adds one record per JSON object. Writes go through
 * OutlookRpc or OutlookDelete and report success as a bool. GetCalendarData builds the body that
 * both Add and Update send. AfterConstruction has to run first, because it makes the three
 * collections the other members use.
 */
#include "pim/outlookcalendar/CloudCustomOutlookCalendar.h"

#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::outlookcalendar {

namespace {

constexpr const char* kCalendarDevURL =
    "https://msdn.microsoft.com/office/office365/api/calendar-rest-operations";
// The event body as the service's documentation shows it: a member per line after four
// blanks, the objects inside on one line.
constexpr TJSONLayout kEventLayout{"{\r\n", "\r\n}", "    ", ",\r\n",
                                   ": ",    "{}",    ", ",   &kJSONOneLine};

constexpr const char* kShowAsNames[] = {"Free", "Tentative",        "Busy",
                                        "Oof",  "WorkingElsewhere", "Unknown"};
constexpr const char* kSensitivityNames[] = {"Normal", "Personal", "Private", "Confidential"};

// A time goes out as the clock time of its zone, as read; an event made here without a zone
// name holds local times, which go out in UTC.
TJSONBody EventTimeBody(TDateTime Time, const std::string& Zone) {
  // With a zone name, the time goes out unchanged beside it, for example 09:00 with "Pacific
  // Standard Time". Without one, the local time is converted first, so 09:00 local at UTC+2 goes
  // out as 07:00 with "UTC".
  if (Zone.empty())
    return TJSONBody()
        .Add("DateTime", DateTimeToIsoDelimitedNoMS(LocalToUTC(Time)))
        .Add("TimeZone", "UTC");
  return TJSONBody().Add("DateTime", DateTimeToIsoDelimitedNoMS(Time)).Add("TimeZone", Zone);
}

std::string CalendarNameBody(const std::string& Name) {
  return TJSONBody().Add("Name", Name).Text();
}

// The value of the "Prefer" header: the zone's name as a quoted string.
std::string PreferTimeZone(const std::string& Zone) {
  std::string quoted;
  for (const char c : Zone) {
    // A quote or backslash in the name gets a backslash in front so the quoted string stays whole:
    // a"b becomes outlook.timezone="a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "outlook.timezone=\"" + quoted + "\"";
}

}  // namespace

TWexCustomOutlookCalendar::~TWexCustomOutlookCalendar() = default;

void TWexCustomOutlookCalendar::AfterConstruction() {
  // The base runs first. Then the three collections are made with the component as their owner,
  // and the calendar read-write scope and offline_access are added to the sign-in scopes.
  TCloudOutlookWin::AfterConstruction();
  FCalendars = std::make_unique<TOutlookCalendars>(this);
  FItems = std::make_unique<TOutlookCalendarItems>(this);
  FLookup = std::make_unique<TOutlookCalendarItems>(this);
  TimeZone.clear();
  Scopes()->Add(OutlookScope("calendars.readwrite"));
  Scopes()->Add("offline_access");
  App()->DevURL = kCalendarDevURL;
  App()->Service = "Microsoft Outlook Calendar";
}

void TWexCustomOutlookCalendar::SetCalendars(const TOutlookCalendars* Value) {
  FCalendars->Assign(Value);
}

void TWexCustomOutlookCalendar::SetItems(const TOutlookCalendarItems* Value) {
  FItems->Assign(Value);
}

void TWexCustomOutlookCalendar::GetCalendars() {
  // Each calendar object from every page becomes one new TOutlookCalendar through FromJSON.
  FillWhole(*this, *FCalendars, [&] {
    ReadOutlookPages("me/calendars",
                     [&](const TJSONObject& Calendar) { FCalendars->Add()->FromJSON(&Calendar); });
  });
  // The events belong to the calendars listed before.
  FItems->Clear();
}

void TWexCustomOutlookCalendar::GetCalendar(const std::string& ID, TDateTime FromDate,
                                            TDateTime ToDate, int PageSize, int PageIndex) {
  const std::string base = ID.empty() ? "me" : "me/calendars/" + URLEncode(ID);
  const std::string page = outlook::OutlookPageQuery(PageSize, PageIndex);
  TRpcRequest request("GET", "");
  // Both dates must be non-zero to use the calendarView period query. A zero in either, as the
  // shorter overloads pass, lists the calendar's events with only the paging query.
  if (FromDate != 0 && ToDate != 0)
    request.Url = base + "/calendarView?startDateTime=" + DateToWL(FromDate) +
                  "&endDateTime=" + DateToWL(ToDate) + "&" + page;
  else
    request.Url = base + "/events?" + page;
  // The header goes into the request before the request is moved into ReadOutlookPage below, so
  // the request must be complete at that point.
  if (!TimeZone.empty()) AddHeader(request.Headers, "Prefer", PreferTimeZone(TimeZone));
  // Only one page is read here, unlike GetCalendars, and Calendars is left as it is.
  FillWhole(*this, *FItems, [&] {
    ReadOutlookPage(std::move(request),
                    [&](const TJSONObject& Event) { FItems->Add()->FromJSON(&Event); });
  });
}

void TWexCustomOutlookCalendar::GetCalendar(TDateTime FromDate, TDateTime ToDate, int PageSize,
                                            int PageIndex) {
  GetCalendar(std::string(), FromDate, ToDate, PageSize, PageIndex);
}

void TWexCustomOutlookCalendar::GetCalendar(const std::string& ID, int PageSize, int PageIndex) {
  GetCalendar(ID, 0, 0, PageSize, PageIndex);
}

void TWexCustomOutlookCalendar::GetCalendar(int PageSize, int PageIndex) {
  GetCalendar(std::string(), 0, 0, PageSize, PageIndex);
}

bool TWexCustomOutlookCalendar::AddCalendar(const std::string& Name) {
  if (Name.empty()) return false;
  // A non-null reply object counts as success. The new calendar is not added to Calendars, so it
  // shows only after the next GetCalendars.
  return OutlookRpc(true).Call("POST", "me/calendars/", CalendarNameBody(Name)) != nullptr;
}

bool TWexCustomOutlookCalendar::UpdateCalendar(const TOutlookCalendar* Calendar,
                                               const std::string& Name) {
  if (Calendar == nullptr || Calendar->ID.empty() || Name.empty()) return false;
  return OutlookRpc(true).Call("PATCH", "me/calendars/" + URLEncode(Calendar->ID),
                               CalendarNameBody(Name)) != nullptr;
}

bool TWexCustomOutlookCalendar::DeleteCalendar(const TOutlookCalendar* Calendar) {
  if (Calendar == nullptr || Calendar->ID.empty()) return false;
  return OutlookDelete("me/calendars/" + URLEncode(Calendar->ID));
}

std::string TWexCustomOutlookCalendar::GetCalendarData(const TOutlookCalendarItem& Item) const {
  std::vector<TJSONBody> attendees;
  // Each attendee is sent only as its address, {"EmailAddress": {"Address": ...}}; names and
  // Status are not sent.
  for (const TOutlookAttendee* attendee : *Item.Attendees())
    attendees.push_back(
        TJSONBody().Add("EmailAddress", TJSONBody().Add("Address", attendee->Email)));
  TJSONBody body;
  // The description goes out as HTML content. ShowAs and Sensitivity index the name tables, whose
  // order follows the enums, so saOutOfOffice (3) sends "Oof". A ShowAs past saUnknown sends
  // "Unknown", and a Sensitivity past seConfidential sends "Normal".
  body.Add("Subject", Item.Summary)
      .Add("Body", TJSONBody().Add("ContentType", "HTML").Add("Content", Item.Description))
      .Add("Start", EventTimeBody(Item.StartTime, Item.StartTimeZone))
      .Add("End", EventTimeBody(Item.EndTime, Item.EndTimeZone))
      .Add("Location", TJSONBody().Add("DisplayName", Item.Location))
      .Add("IsAllDay", Item.IsAllDay)
      .Add("ShowAs", kShowAsNames[Item.ShowAs <= saUnknown ? Item.ShowAs : saUnknown])
      .Add("Sensitivity",
           kSensitivityNames[Item.Sensitivity <= seConfidential ? Item.Sensitivity : seNormal]);
  // The flag goes out every time, so that a reminder can be switched on as well as off.
  if (Item.ReminderEnabled) body.Add("ReminderMinutesBeforeStart", Item.ReminderMinutesBefore);
  body.Add("IsReminderOn", Item.ReminderEnabled).Add("Attendees", attendees);
  return body.Text(kEventLayout);
}

// Without these identifiers the address would name a collection, not a calendar's events or
// an event: nothing is sent.
bool TWexCustomOutlookCalendar::Add(TOutlookCalendarItem* Item) {
  if (Item == nullptr || Item->CalendarID.empty()) return false;
  const std::unique_ptr<TJSONObject> reply = OutlookRpc(true).Call(
      "POST", "me/calendars/" + URLEncode(Item->CalendarID) + "/events", GetCalendarData(*Item));
  // No reply object means the event was not made, and Item is left as it was.
  if (!reply) return false;
  // Reading the reply back replaces ID and ETag, and sets CalendarID to the reply's "iCalUId".
  Item->FromJSON(reply.get());
  return true;
}

bool TWexCustomOutlookCalendar::Update(TOutlookCalendarItem* Item) {
  // The event is addressed by ID alone under "me/events/", so its calendar is not needed.
  if (Item == nullptr || Item->ID.empty()) return false;
  const std::unique_ptr<TJSONObject> reply =
      OutlookRpc(true).Call("PATCH", "me/events/" + URLEncode(Item->ID), GetCalendarData(*Item));
  if (!reply) return false;
  Item->FromJSON(reply.get());
  return true;
}

bool TWexCustomOutlookCalendar::Delete(const std::string& ItemID) {
  if (ItemID.empty()) return false;
  return OutlookDelete("me/events/" + URLEncode(ItemID));
}

bool TWexCustomOutlookCalendar::Delete(const TOutlookCalendarItem* Item) {
  return Item != nullptr && Delete(Item->ID);
}

TOutlookCalendarItem* TWexCustomOutlookCalendar::GetItemByID(const std::string& ID,
                                                             std::unique_ptr<TJSONObject>& jo) {
  // Both outputs are reset first. This removes the event from the previous look-up and keeps jo
  // empty whenever nullptr is returned before any request.
  jo.reset();
  FLookup->Clear();
  // "me/events/" alone would answer the list of events, not an event.
  if (ID.empty()) return nullptr;
  TRpcReply reply = OutlookRpc().Send("GET", "me/events/" + URLEncode(ID));
  // The error test reads the reply before TakeObject moves the reply's object into jo, which the
  // caller then owns.
  const bool error = outlook::IsOutlookError(reply);
  jo = reply.TakeObject();
  // An event always carries its identifier: a reply without one (an empty object) is none.
  if (error || !jo || GetJSONText(jo.get(), "Id").empty()) return nullptr;
  // The event lives in FLookup, not in Items, and stays valid only until the next GetItemByID.
  TOutlookCalendarItem* item = FLookup->Add();
  item->FromJSON(jo.get());
  return item;
}

TOutlookCalendarItem* TWexCustomOutlookCalendar::GetItemByID(const std::string& ID) {
  std::unique_ptr<TJSONObject> jo;
  return GetItemByID(ID, jo);
}

}  // namespace nephora::outlookcalendar
