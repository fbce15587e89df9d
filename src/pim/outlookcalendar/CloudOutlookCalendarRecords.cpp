/*
 * Reads Outlook calendars, events and attendees from the service's JSON objects, and copies
 * records of the same type. Helper functions turn the service's texts into the enums and read the
 * nested Start, End and attendee objects. TOutlookCalendarItem::FromJSON uses them all and fills
 * its attendee list through TOutlookAttendees. That list's CreateItem gives each new attendee a
 * placeholder name, which ReadAttendee replaces when the attendee object has an address part.
 */
#include "pim/outlookcalendar/CloudOutlookCalendarRecords.h"

#include <string_view>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::outlookcalendar {

namespace {

TOutlookAttendeeResponse ResponseOf(const std::string& Text) {
  // Compared with letter case, as the service writes them.
  static constexpr std::pair<std::string_view, TOutlookAttendeeResponse> responses[] = {
      {"None", asNone},         {"Organizer", asOrganizer}, {"TentativelyAccepted", asTentative},
      {"Accepted", asAccepted}, {"Declined", asDeclined},   {"NotResponded", asNotResponded}};
  // Only an exact match counts: "Accepted" gives asAccepted, while "accepted" or an unknown text
  // gives asNone, the same as "None".
  for (const auto& [name, value] : responses)
    if (Text == name) return value;
  return asNone;
}

TShowAs ShowAsOf(const std::string& Text) {
  // Unlike ResponseOf, letter case is ignored here, so "OOF" and "oof" both give saOutOfOffice. An
  // empty or unknown text gives saUnknown, not the member's default saFree.
  const std::string t = LowerCase(Text);
  if (t == "free") return saFree;
  if (t == "busy") return saBusy;
  if (t == "tentative") return saTentative;
  if (t == "oof") return saOutOfOffice;
  if (t == "workingelsewhere") return saWorkingElsewhere;
  return saUnknown;
}

TSensitivity SensitivityOf(const std::string& Text) {
  // An empty, absent or unknown text gives seNormal.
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
  // Without the member, both the time and the zone keep their values.
  if (t == nullptr) return;
  const std::string when = GetJSONText(t, "DateTime");
  // An empty DateTime keeps Time, but Zone is still overwritten, and is empty when the member has
  // no zone.
  if (!when.empty()) Time = IsoToDateTime(when);
  Zone = GetJSONText(t, "TimeZone");
}

void ReadAttendee(const TJSONObject* o, TOutlookAttendee& Attendee) {
  // Each part is read only when its object is there, so an attendee without "EmailAddress" keeps
  // the placeholder Summary.
  if (const TJSONObject* status = GetJSONObjectMember(o, "Status"))
    Attendee.Status = ResponseOf(GetJSONText(status, "Response"));
  if (const TJSONObject* address = GetJSONObjectMember(o, "EmailAddress")) {
    Attendee.Summary = GetJSONText(address, "Name");
    Attendee.Email = GetJSONText(address, "Address");
  }
}

}  // namespace

// --- calendars -----------------------------------------------------------------------------

void TOutlookCalendar::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  ID = GetJSONText(jo, "Id");
  Summary = GetJSONText(jo, "Name");
}

void TOutlookCalendar::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TOutlookCalendar*>(Source)) {
    ID = src->ID;
    Summary = src->Summary;
  }
}

// --- attendees -----------------------------------------------------------------------------

std::string TOutlookAttendee::GetDisplayName() const {
  // An emptied Summary shows the current position, so the second attendee shows "Attendee 1".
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
  // Count() is read before the list takes the item, so the first attendee is "Attendee 0".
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
  // The owned list object is kept and only its contents change, so pointers from Attendees() stay
  // valid.
  FAttendees->Assign(Value);
}

void TOutlookCalendarItem::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  ID = GetJSONText(jo, "Id");
  CalendarID = GetJSONText(jo, "iCalUId");
  Summary = GetJSONText(jo, "Subject");
  if (const TJSONObject* body = GetJSONObjectMember(jo, "Body"))
    Description = GetJSONText(body, "Content");
  if (const TJSONObject* location = GetJSONObjectMember(jo, "Location"))
    Location = GetJSONText(location, "DisplayName");
  ReadEventTime(jo, "Start", StartTime, StartTimeZone);
  ReadEventTime(jo, "End", EndTime, EndTimeZone);
  if (const std::string created = GetJSONText(jo, "CreatedDateTime"); !created.empty())
    Created = IsoToDateTime(created);
  if (const std::string updated = GetJSONText(jo, "LastModifiedDateTime");
      !updated.empty())
    Updated = IsoToDateTime(updated);
  IsAllDay = GetJSONTrue(jo, "IsAllDay");
  // A single event has "SeriesMasterId": null (or none); only an identifier makes an
  // occurrence of a series.
  FMasterID = GetJSONString(jo, "SeriesMasterId");
  // An empty identifier text counts as a single event.
  FIsRecurrent = !FMasterID.empty();
  FETag = GetJSONText(jo, "@odata.etag");
  ReminderEnabled = GetJSONTrue(jo, "IsReminderOn");
  ReminderMinutesBefore = TCloudBase::GetJSONInt(jo, "ReminderMinutesBeforeStart");
  if (const TJSONArray* attendees = GetJSONArrayMember(jo, "Attendees")) {
    // The list is cleared only when an "Attendees" array is present, so a reply without one keeps
    // the attendees already held. Each object the array yields becomes one new attendee.
    FAttendees->Clear();
    for (const TJSONObject* attendee : EachJSONObject(attendees))
      ReadAttendee(attendee, *FAttendees->Add());
  }
  // Both are always overwritten: an absent "ShowAs" gives saUnknown, and an absent "Sensitivity"
  // gives seNormal.
  ShowAs = ShowAsOf(GetJSONText(jo, "ShowAs"));
  Sensitivity = SensitivityOf(GetJSONText(jo, "Sensitivity"));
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

}  // namespace nephora::outlookcalendar
