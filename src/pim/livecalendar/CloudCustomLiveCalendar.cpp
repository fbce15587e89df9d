#include "pim/livecalendar/CloudCustomLiveCalendar.h"

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"

namespace nephora::livecalendar {

namespace {

constexpr const char* kLiveCalendarDevURL =
    "https://msdn.microsoft.com/en-us/library/live/hh243641.aspx";
// The event body as the service's documentation shows it: a member per line after four
// blanks.
constexpr TJSONLayout kLiveEventLayout{"{\r\n", "\r\n}", "    ", ",\r\n", ": ", "{}", ", "};

constexpr const char* kAvailabilityNames[] = {"free", "busy", "tentative", "out_of_office"};

}  // namespace

TWexCustomLiveCalendar::~TWexCustomLiveCalendar() = default;

void TWexCustomLiveCalendar::AfterConstruction() {
  TCloudLiveWin::AfterConstruction();
  FCalendars = std::make_unique<TLiveCalendars>(this);
  FItems = std::make_unique<TLiveCalendarItems>(this);
  FLookup = std::make_unique<TLiveCalendarItems>(this);
  for (const char* scope : {"https://outlook.office.com/calendars.read", "wl.basic", "wl.calendars",
                            "wl.calendars_update", "wl.contacts_calendars", "wl.offline_access"})
    Scopes()->Add(scope);
  App()->DevURL = kLiveCalendarDevURL;
  App()->Service = "Microsoft Live Calendar";
}

void TWexCustomLiveCalendar::SetCalendars(const TLiveCalendars* Value) {
  FCalendars->Assign(Value);
}

void TWexCustomLiveCalendar::SetItems(const TLiveCalendarItems* Value) {
  FItems->Assign(Value);
}

void TWexCustomLiveCalendar::GetCalendars() {
  FillWhole(*this, *FCalendars, [&] {
    ReadLiveListing(SignURL("me/calendars/?"),
                    [&](const TJSONObject& Calendar) { FCalendars->Add()->FromJSON(&Calendar); });
  });
  // The events belong to the calendars listed before.
  FItems->Clear();
}

void TWexCustomLiveCalendar::GetCalendar(const std::string& ID, TDateTime FromDate,
                                         TDateTime ToDate) {
  std::string url = SignURL(ID.empty() ? std::string("me/events?") : URLEncode(ID) + "/events?");
  if (FromDate != 0 && ToDate != 0)
    url += "&start_time=" + DateToWL(FromDate) + "&end_time=" + DateToWL(ToDate);
  FillWhole(*this, *FItems, [&] {
    ReadLiveListing(url, [&](const TJSONObject& Event) { FItems->Add()->FromJSON(&Event); });
  });
}

void TWexCustomLiveCalendar::GetCalendar(TDateTime FromDate, TDateTime ToDate) {
  GetCalendar(std::string(), FromDate, ToDate);
}

void TWexCustomLiveCalendar::GetCalendar(const std::string& ID) {
  GetCalendar(ID, 0, 0);
}

void TWexCustomLiveCalendar::GetCalendar() {
  GetCalendar(std::string(), 0, 0);
}

std::string TWexCustomLiveCalendar::GetCalendarData(const TLiveCalendarItem& Item) const {
  return TJSONBody()
      .Add("name", Item.Summary)
      .Add("description", Item.Description)
      // The instants as read while the times are unchanged: in the repeated autumn hour
      // the local time alone names two.
      .Add("start_time", DateTimeToWL(Item.StartTime, Item.FStartRead))
      .Add("end_time", DateTimeToWL(Item.EndTime, Item.FEndRead))
      .Add("location", Item.Location)
      .Add("is_all_day_event", Item.IsAllDay)
      .Add("availability",
           kAvailabilityNames[Item.Availability <= avOutOfOffice ? Item.Availability : avFree])
      .Add("visibility", Item.Visibility == viPublic ? "public" : "private")
      .Text(kLiveEventLayout);
}

// Without these identifiers an address would name the API's root, not a calendar or an
// event: nothing is sent.
void TWexCustomLiveCalendar::Add(TLiveCalendarItem* Item) {
  if (Item == nullptr || Item->CalendarID.empty()) return;
  const std::unique_ptr<TJSONObject> reply = LiveBearerRpc(true).Call(
      "POST", URLEncode(Item->CalendarID) + "/events", GetCalendarData(*Item));
  if (!reply) return;
  // A reply that leaves a member out does not empty what the application set.
  if (reply->GetValue("id") != nullptr) Item->ID = GetJSONText(reply.get(), "id");
  if (reply->GetValue("calendar_id") != nullptr)
    Item->CalendarID = GetJSONText(reply.get(), "calendar_id");
}

void TWexCustomLiveCalendar::Update(const TLiveCalendarItem* Item) {
  if (Item == nullptr || Item->ID.empty()) return;
  LiveBearerRpc(true).Send("PUT", URLEncode(Item->ID), GetCalendarData(*Item));
}

void TWexCustomLiveCalendar::Delete(const TLiveCalendarItem* Item) {
  if (Item == nullptr || Item->ID.empty()) return;
  LiveRpc().Send("DELETE", SignURL(URLEncode(Item->ID) + "?"));
}

TLiveCalendarItem* TWexCustomLiveCalendar::GetItemByID(const std::string& ID) {
  FLookup->Clear();
  // The bare API address would answer something, never an event.
  if (ID.empty()) return nullptr;
  const std::unique_ptr<TJSONObject> reply = LiveBearerRpc().Call("GET", URLEncode(ID));
  if (!reply || reply->GetValue("id") == nullptr) return nullptr;
  TLiveCalendarItem* item = FLookup->Add();
  item->FromJSON(reply.get());
  return item;
}

}  // namespace nephora::livecalendar
