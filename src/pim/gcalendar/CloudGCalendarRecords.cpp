/*
 * Converts the service's colour texts to TColor and gives each Google Calendar record its display
 * name, its Assign copy and its collection's item factory. Each record owns the collections behind
 * its object properties, so setters and Assign copy items into those collections instead of
 * sharing them. The item factories name new records from the collection's current count.
 */
#include "pim/gcalendar/CloudGCalendarRecords.h"

#include "pim/gcalendar/CloudGCalendarRecords_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gcalendar {

// Indexed by TGItemColor, so GColorNames[icRed] is "Red".
const char* const GColorNames[12] = {"Default", "Blue",     "Green",     "Purple",
                                     "Red",     "Yellow",   "Orange",    "Turquoise",
                                     "Gray",    "Boldblue", "BoldGreen", "BoldRed"};

// For "#1A2B3C" the result is "$3C2B1A": blue, then green, then red, which puts red in the low
// byte of the number.
std::string internal::HexColorText(std::string_view Color) {
  // Only one "#" is removed, so "##1A2B3C" keeps a "#" and no longer reads as a number.
  if (!Color.empty() && Color.front() == '#') Color.remove_prefix(1);
  // The pairs at positions 5-6, 3-4 and 1-2 (blue, green, red), so that red lands in the
  // lowest byte; a short text gives what its positions hold.
  const auto pair = [Color](std::size_t At) {
    // A position past the end gives an empty pair. For "#ABC", pair(4) is empty, pair(2) is "C"
    // and pair(0) is "AB", giving "$CAB".
    return At < Color.size() ? Color.substr(At, 2) : std::string_view();
  };
  // The "$" prefix makes the integer parsers read the rest as hexadecimal.
  std::string text = "$";
  text += pair(4);
  text += pair(2);
  text += pair(0);
  return text;
}

bool internal::TryHexColorToColor(std::string_view Color, TColor& Value) {
  // The parse writes into the local v, so Value is only assigned after a successful parse.
  std::int32_t v = 0;
  if (!TryStrToInt(HexColorText(Color), v)) return false;
  Value = v;
  return true;
}

TColor HexColorToColor(std::string_view Color) {
  // Same text as the Try form, but StrToInt raises on text that is not a hexadecimal number, such
  // as "$" from an empty colour.
  return StrToInt(internal::HexColorText(Color));
}

// --- Reminders --------------------------------------------------------------------------------

std::string TGReminder::GetDisplayName() const {
  // Index() is the reminder's position in its collection.
  return "Reminder " + IntToStr(Index());
}

TPersistent* TGReminder::GetOwner() const {
  // A reminder held by a TGDefaultReminders collection fails this cast and gives null.
  return dynamic_cast<TGReminders*>(Collection());
}

void TGReminder::Assign(const TPersistent* Source) {
  // A source that is not a TGReminder leaves this reminder unchanged.
  if (const auto* src = dynamic_cast<const TGReminder*>(Source)) {
    Minutes = src->Minutes;
    Method = src->Method;
  }
}

// --- Attendees --------------------------------------------------------------------------------

std::string TGAttendee::GetDisplayName() const {
  return Summary.empty() ? "Attendee " + IntToStr(Index()) : Summary;
}

void TGAttendee::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGAttendee*>(Source)) {
    Email = src->Email;
    Summary = src->Summary;
    Status = src->Status;
  }
}

// The collection names its new item: the item is not in the collection yet, so Count() is
// the number of items less the new one.
std::unique_ptr<TCollectionItem> TGAttendees::CreateItem() const {
  auto item = std::make_unique<TGAttendee>();
  item->Summary = "Attendee " + IntToStr(Count());
  return item;
}

// --- Calendars --------------------------------------------------------------------------------

TGCalendar::TGCalendar() : FDefaultReminders(std::make_unique<TGDefaultReminders>(this)) {}

TGCalendar::~TGCalendar() = default;

// The calendar keeps its own collection and never holds Value. Value's items are copied into that
// collection.
void TGCalendar::SetDefaultReminders(const TGDefaultReminders* Value) {
  FDefaultReminders->Assign(Value);
}

std::string TGCalendar::GetDisplayName() const {
  // Because CreateItem always fills Summary, a calendar made by its collection shows "Item n"
  // here, not "Calendar n".
  return Summary.empty() ? "Calendar " + IntToStr(Index()) : Summary;
}

void TGCalendar::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGCalendar*>(Source)) {
    ID = src->ID;
    Summary = src->Summary;
    Description = src->Description;
    TimeZone = src->TimeZone;
    Location = src->Location;
    Primary = src->Primary;
    Color = src->Color;
  }
}

// Adding to a list of two calendars gives the new one the Summary "Item 2", since Count() does not
// yet include it.
std::unique_ptr<TCollectionItem> TGCalendars::CreateItem() const {
  auto item = std::make_unique<TGCalendar>();
  item->Summary = "Item " + IntToStr(Count());
  return item;
}

// --- Events -----------------------------------------------------------------------------------

TGCalendarItem::TGCalendarItem()
    : StartTime(Date()),
      EndTime(StartTime),
      FAttendees(std::make_unique<TGAttendees>(this)),
      FReminders(std::make_unique<TGReminders>(this)) {}

TGCalendarItem::~TGCalendarItem() = default;

// The event keeps its own attendee collection and Value's attendees are copied into it. Reminders
// follow the same rule below.
void TGCalendarItem::SetAttendees(const TGAttendees* Value) {
  FAttendees->Assign(Value);
}

void TGCalendarItem::SetReminders(const TGReminders* Value) {
  FReminders->Assign(Value);
}

std::string TGCalendarItem::GetDisplayName() const {
  return Summary.empty() ? "Item " + IntToStr(Index()) : Summary;
}

void TGCalendarItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGCalendarItem*>(Source);
  // A self-assignment returns at once; otherwise each collection would be asked to Assign from
  // itself.
  if (src == nullptr || src == this) return;
  ID = src->ID;
  CalendarID = src->CalendarID;
  Summary = src->Summary;
  Description = src->Description;
  StartTime = src->StartTime;
  EndTime = src->EndTime;
  // The read instants go with StartTime and EndTime. An unchanged copy can then write back the
  // instants it was read as.
  FStartRead = src->FStartRead;
  FEndRead = src->FEndRead;
  Location = src->Location;
  Visibility = src->Visibility;
  Recurrence = src->Recurrence;
  RecurringID = src->RecurringID;
  IsAllDay = src->IsAllDay;
  // Copies of the attendees and reminders are made; the two events never share a collection.
  FAttendees->Assign(src->FAttendees.get());
  FReminders->Assign(src->FReminders.get());
  UseDefaultReminders = src->UseDefaultReminders;
  Color = src->Color;
  TimeZone = src->TimeZone;
}

std::unique_ptr<TCollectionItem> TGCalendarItems::CreateItem() const {
  auto item = std::make_unique<TGCalendarItem>();
  // Same naming as attendees: the fourth event added is "Item 3".
  item->Summary = "Item " + IntToStr(Count());
  return item;
}

// --- Colours ----------------------------------------------------------------------------------

std::string TGColor::GetDisplayName() const {
  // Uses the palette ID, not the index, so a new entry shows "Color -1".
  return "Color " + IntToStr(ID);
}

void TGColor::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TGColor*>(Source)) {
    ID = src->ID;
    BackgroundColor = src->BackgroundColor;
    ForegroundColor = src->ForegroundColor;
  }
}

}  // namespace nephora::gcalendar
