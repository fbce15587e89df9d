#include "pim/livecalendar/CloudLiveCalendarRecords.h"

#include <string_view>
#include <utility>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::livecalendar {

namespace {

// A time of the service ("2011-04-20T01:00:00-07:00") as the local date-time of the same
// instant, so that writing it back with the local offset keeps the event where it was.
// An empty text, or one that does not read, leaves Time as it was.
void ReadLiveTime(const TJSONObject* O, std::string_view Name, TDateTime& Time,
                  TReadInstant& Read) {
  const std::string text = GetJSONText(O, Name);
  if (text.empty()) return;
  try {
    Time = IsoToLocalTime(text, Read);
  } catch (const EConvertError&) {
    // One unreadable stamp does not cost the caller the rest of the listing.
  }
}

// An availability the service adds later leaves the value as it was.
void ReadAvailability(const std::string& Text, TAvailability& Value) {
  static constexpr std::pair<std::string_view, TAvailability> names[] = {
      {"free", avFree},
      {"busy", avBusy},
      {"tentative", avTentative},
      {"out_of_office", avOutOfOffice}};
  for (const auto& [name, value] : names)
    if (Text == name) Value = value;
}

}  // namespace

// --- calendars -----------------------------------------------------------------------------

std::string TLiveCalendar::GetDisplayName() const {
  return !Summary.empty() ? Summary : "Calendar " + IntToStr(Index());
}

void TLiveCalendar::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  ID = GetJSONText(jo, "id");
  Summary = GetJSONText(jo, "name");
  Description = GetJSONText(jo, "description");
  const std::string permissions = GetJSONText(jo, "permissions");
  ReadOnly = permissions != "owner" && permissions != "co_owner" && permissions != "read_write";
}

void TLiveCalendar::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TLiveCalendar*>(Source)) {
    ID = src->ID;
    Summary = src->Summary;
    Description = src->Description;
    ReadOnly = src->ReadOnly;
  }
}

std::unique_ptr<TCollectionItem> TLiveCalendars::CreateItem() const {
  // Named after the position it is added at: Insert puts it elsewhere afterwards.
  auto calendar = std::make_unique<TLiveCalendar>();
  calendar->Summary = "Item " + IntToStr(Count());
  return calendar;
}

// --- events --------------------------------------------------------------------------------

TLiveCalendarItem::TLiveCalendarItem() : StartTime(Date()), EndTime(StartTime) {}

std::string TLiveCalendarItem::GetDisplayName() const {
  return !Summary.empty() ? Summary : "Item " + IntToStr(Index());
}

void TLiveCalendarItem::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  ID = GetJSONText(jo, "id");
  CalendarID = GetJSONText(jo, "calendar_id");
  Summary = GetJSONText(jo, "name");
  Description = GetJSONText(jo, "description");
  Location = GetJSONText(jo, "location");
  ReadLiveTime(jo, "start_time", StartTime, FStartRead);
  ReadLiveTime(jo, "end_time", EndTime, FEndRead);
  TReadInstant stamp;
  ReadLiveTime(jo, "created_time", Created, stamp);
  ReadLiveTime(jo, "updated_time", Updated, stamp);
  IsAllDay = GetJSONTrue(jo, "is_all_day_event");
  FIsRecurrent = GetJSONTrue(jo, "is_recurrent");
  FRecurrence = GetJSONText(jo, "recurrence");
  ReadAvailability(GetJSONText(jo, "availability"), Availability);
  Visibility = GetJSONText(jo, "visibility") == "public" ? viPublic : viPrivate;
}

void TLiveCalendarItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TLiveCalendarItem*>(Source);
  if (src == nullptr) return;
  ID = src->ID;
  CalendarID = src->CalendarID;
  Summary = src->Summary;
  Description = src->Description;
  StartTime = src->StartTime;
  EndTime = src->EndTime;
  FStartRead = src->FStartRead;
  FEndRead = src->FEndRead;
  Location = src->Location;
  IsAllDay = src->IsAllDay;
  Availability = src->Availability;
  Visibility = src->Visibility;
  FIsRecurrent = src->FIsRecurrent;
  FRecurrence = src->FRecurrence;
}

std::unique_ptr<TCollectionItem> TLiveCalendarItems::CreateItem() const {
  auto item = std::make_unique<TLiveCalendarItem>();
  item->Summary = "Item " + IntToStr(Count());
  return item;
}

}  // namespace nephora::livecalendar
