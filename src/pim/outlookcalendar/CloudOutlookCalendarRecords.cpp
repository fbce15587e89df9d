#include "pim/outlookcalendar/CloudOutlookCalendarRecords.h"

#include <string_view>

#include "core/CloudBase.h"
#include "core/CloudDates.h"
#include "core/CloudEncoders.h"
#include "core/CloudJSON.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"

namespace nephora::outlookcalendar {

namespace {

TOutlookAttendeeResponse ResponseOf(const std::string& Text) {
  // Compared with letter case, as the service writes them.
  static constexpr std::pair<std::string_view, TOutlookAttendeeResponse> responses[] = {
      {"None", asNone},         {"Organizer", asOrganizer}, {"TentativelyAccepted", asTentative},
      {"Accepted", asAccepted}, {"Declined", asDeclined},   {"NotResponded", asNotResponded}};
  for (const auto& [name, value] : responses)
    if (Text == name) return value;
  return asNone;
}

TShowAs ShowAsOf(const std::string& Text) {
  const std::string t = LowerCase(Text);
  if (t == "free") return saFree;
  if (t == "busy") return saBusy;
  if (t == "tentative") return saTentative;
  if (t == "oof") return saOutOfOffice;
  if (t == "workingelsewhere") return saWorkingElsewhere;
  return saUnknown;
}

TSensitivity SensitivityOf(const std::string& Text) {
  const std::string t = LowerCase(Text);
  if (t == "personal") return sePersonal;
  if (t == "private") return sePrivate;
  if (t == "confidential") return seConfidential;
  return seNormal;
}

// "Start" or "End": the clock time as written (no zone shift) and the zone's name.
void ReadEventTime(const TJSONObject* O, std::string_view Name, TDateTime& Time,
                   std::string& Zone) {
  const TJSONObject* t = GetJSONObjectMember(O, Name);
  if (t == nullptr) return;
  const std::string when = TCloudBase::GetJSONProp(t, "DateTime");
  if (!when.empty()) Time = IsoToDateTime(when);
  Zone = TCloudBase::GetJSONProp(t, "TimeZone");
}

void ReadAttendee(const TJSONValue* Element, TOutlookAttendee& Attendee) {
  const auto* o = dynamic_cast<const TJSONObject*>(Element);
  if (o == nullptr) return;
  if (const TJSONObject* status = GetJSONObjectMember(o, "Status"))
    Attendee.Status = ResponseOf(TCloudBase::GetJSONProp(status, "Response"));
  if (const TJSONObject* address = GetJSONObjectMember(o, "EmailAddress")) {
    Attendee.Summary = TCloudBase::GetJSONProp(address, "Name");
    Attendee.Email = TCloudBase::GetJSONProp(address, "Address");
  }
}

}  // namespace

// --- calendars -----------------------------------------------------------------------------

void TOutlookCalendar::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  ID = TCloudBase::GetJSONProp(jo, "Id");
  Summary = TCloudBase::GetJSONProp(jo, "Name");
}

void TOutlookCalendar::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TOutlookCalendar*>(Source)) {
    ID = src->ID;
    Summary = src->Summary;
  }
}

// --- attendees -----------------------------------------------------------------------------

std::string TOutlookAttendee::GetDisplayName() const {
  return !Summary.empty() ? Summary : "Attendee " + IntToStr(Index());
}

void TOutlookAttendee::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TOutlookAttendee*>(Source)) {
    Email = src->Email;
    Summary = src->Summary;
  }
}

std::unique_ptr<TCollectionItem> TOutlookAttendees::CreateItem() const {
  // Named after the position it is added at: Insert puts it elsewhere afterwards.
  auto attendee = std::make_unique<TOutlookAttendee>();
  attendee->Summary = "Attendee " + IntToStr(Count());
  return attendee;
}

// --- events --------------------------------------------------------------------------------

TOutlookCalendarItem::TOutlookCalendarItem()
    : StartTime(Date()),
      EndTime(StartTime),
      FAttendees(std::make_unique<TOutlookAttendees>(this)) {}

TOutlookCalendarItem::~TOutlookCalendarItem() = default;

std::string TOutlookCalendarItem::StrippedDescription() const {
  return HTMLStrip(Description);
}

void TOutlookCalendarItem::SetAttendees(const TOutlookAttendees* Value) {
  FAttendees->Assign(Value);
}

void TOutlookCalendarItem::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  ID = TCloudBase::GetJSONProp(jo, "Id");
  CalendarID = TCloudBase::GetJSONProp(jo, "iCalUId");
  Summary = TCloudBase::GetJSONProp(jo, "Subject");
  if (const TJSONObject* body = GetJSONObjectMember(jo, "Body"))
    Description = TCloudBase::GetJSONProp(body, "Content");
  if (const TJSONObject* location = GetJSONObjectMember(jo, "Location"))
    Location = TCloudBase::GetJSONProp(location, "DisplayName");
  ReadEventTime(jo, "Start", StartTime, StartTimeZone);
  ReadEventTime(jo, "End", EndTime, EndTimeZone);
  if (const std::string created = TCloudBase::GetJSONProp(jo, "CreatedDateTime"); !created.empty())
    Created = IsoToDateTime(created);
  if (const std::string updated = TCloudBase::GetJSONProp(jo, "LastModifiedDateTime");
      !updated.empty())
    Updated = IsoToDateTime(updated);
  IsAllDay = GetJSONTrue(jo, "IsAllDay");
  // A single event has "SeriesMasterId": null (or none); only an identifier makes an
  // occurrence of a series.
  FMasterID = GetJSONString(jo, "SeriesMasterId");
  FIsRecurrent = !FMasterID.empty();
  FETag = TCloudBase::GetJSONProp(jo, "@odata.etag");
  ReminderEnabled = GetJSONTrue(jo, "IsReminderOn");
  ReminderMinutesBefore = TCloudBase::GetJSONInt(jo, "ReminderMinutesBeforeStart");
  if (const auto* attendees = dynamic_cast<const TJSONArray*>(jo->GetValue("Attendees"))) {
    FAttendees->Clear();
    for (int i = 0; i < attendees->Count(); ++i)
      ReadAttendee(attendees->Items(i), *FAttendees->Add());
  }
  ShowAs = ShowAsOf(TCloudBase::GetJSONProp(jo, "ShowAs"));
  Sensitivity = SensitivityOf(TCloudBase::GetJSONProp(jo, "Sensitivity"));
}

void TOutlookCalendarItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TOutlookCalendarItem*>(Source);
  if (src == nullptr) return;
  ID = src->ID;
  CalendarID = src->CalendarID;
  Summary = src->Summary;
  Description = src->Description;
  StartTime = src->StartTime;
  StartTimeZone = src->StartTimeZone;
  EndTime = src->EndTime;
  EndTimeZone = src->EndTimeZone;
  Location = src->Location;
  IsAllDay = src->IsAllDay;
  ShowAs = src->ShowAs;
  Sensitivity = src->Sensitivity;
  FIsRecurrent = src->FIsRecurrent;
  ReminderEnabled = src->ReminderEnabled;
  ReminderMinutesBefore = src->ReminderMinutesBefore;
}

TOutlookCalendarItem* TOutlookCalendarItems::Find(const std::string& ID) const {
  for (TOutlookCalendarItem* item : *this)
    if (item->ID == ID) return item;
  return nullptr;
}

TOutlookCalendarItem* TOutlookCalendarItems::Find(int ID) const {
  return Find(IntToStr(ID));
}

}  // namespace nephora::outlookcalendar
