/*
 * Converts the event enumerations to and from lower-case names through fixed tables, turns
 * category sets into a 16-bit mask and back, and implements copying and on-demand storage for time
 * zones, events, the event collection and the line cursor. An event read from a file keeps its
 * description packed in FReadForm and may share one read-only calendar zone with other events.
 * Description() and vTimeZone() build the event's own objects from that state on first call.
 * Assign keeps this deferred state where it can rather than building the objects.
 */
#include "formats/CloudvCalRecords.h"

#include <iterator>

#include "formats/CloudvCal.h"
#include "formats/CloudvCal_p.h"

namespace nephora {

namespace {

// The order of each table must match its enumeration's ordinals, because both helpers use the
// ordinal as the index (esTentative = 3 gives "tentative").
const char* const kStatusNames[] = {"accepted",  "needsaction", "sent",      "tentative",
                                    "confirmed", "declined",    "completed", "delegated"};
const char* const kClassNames[] = {"public", "private", "confidential"};
const char* const kCategoryNames[] = {"appointment", "business",        "education", "holiday",
                                      "meeting",     "miscellaneous",   "personal",  "phonecall",
                                      "sickday",     "specialoccasion", "travel",    "vacation"};
// Indexed by TEventProperty; epNone and epLastModified have no name.
const char* const kPropertyNames[] = {
    "start",       "end",        "status", "priority", "summary", "transp",
    "description", "url",        "uid",    "location", "class",   "categories",
    "resources",   "recurrency", "",       ""};

// Any value outside 0..N-1 gives "": for example, 8 with the eight status names.
template <std::size_t N>
std::string NameOf(const char* const (&names)[N], int value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "";
}

// The index of the name among the first `count` names; fallback when it is not one of them.
template <std::size_t N>
int IndexOf(const char* const (&names)[N], std::string_view text, std::size_t count, int fallback) {
  // The loop stops at the smaller of N and count, so a table's trailing entries can be kept out of
  // matching.
  for (std::size_t i = 0; i < N && i < count; ++i)
    if (text == names[i]) return static_cast<int>(i);
  return fallback;
}

}  // namespace

std::uint16_t EventCategoriesToBits(TvEventCategories Categories) noexcept {
  std::uint16_t bits = 0;
  // Category ordinal c sets bit c: caHoliday (3) sets 0x0008. Ordinals run from 0 to 11, so the
  // mask uses only the low twelve bits.
  for (int c = caAppointment; c <= caVacation; ++c)
    if (Categories.Contains(static_cast<TvEventCategory>(c))) bits |= std::uint16_t(1u << c);
  return bits;
}

TvEventCategories BitsToEventCategories(std::uint16_t Bits) noexcept {
  TvEventCategories result;
  // Only bits 0 to 11 are tested; bits 12 to 15 are dropped.
  for (int c = caAppointment; c <= caVacation; ++c)
    if (Bits & (1u << c)) result.Include(static_cast<TvEventCategory>(c));
  return result;
}

std::string EventStatusToString(TvEventStatus Status) {
  return NameOf(kStatusNames, Status);
}

TvEventStatus StringToEventStatus(std::string_view Text) {
  // Unknown or empty text gives esAccepted (ordinal 0), which differs from the esNeedsAction
  // default of a new event.
  return static_cast<TvEventStatus>(
      IndexOf(kStatusNames, Text, std::size(kStatusNames), esAccepted));
}

std::string EventClassToStr(TvEventClass Classification) {
  return NameOf(kClassNames, Classification);
}

TvEventClass StrToEventClass(std::string_view Text) {
  return static_cast<TvEventClass>(IndexOf(kClassNames, Text, std::size(kClassNames), ecPublic));
}

std::string EventCategoryToStr(TvEventCategory Category) {
  return NameOf(kCategoryNames, Category);
}

TvEventCategory StrToEventCategory(std::string_view Text) {
  return static_cast<TvEventCategory>(
      IndexOf(kCategoryNames, Text, std::size(kCategoryNames), caAppointment));
}

std::string EventPropertyToString(TEventProperty Prop) {
  return NameOf(kPropertyNames, Prop);
}

TEventProperty StringToEventProperty(std::string_view Text) {
  // count is epRecurrency + 1 = 14, so the two empty names at 14 and 15 never match; empty or
  // unknown text gives epDTStart.
  return static_cast<TEventProperty>(IndexOf(kPropertyNames, Text, epRecurrency + 1, epDTStart));
}

// ---------------------------------------------------------------------------------------------

void TvTimeZoneOffset::Assign(const TPersistent* Source) {
  // A null pointer, or a source of another type, fails the cast and leaves the values unchanged.
  const auto* src = dynamic_cast<const TvTimeZoneOffset*>(Source);
  if (!src) return;
  OffsetFrom = src->OffsetFrom;
  OffsetTo = src->OffsetTo;
  DTStart = src->DTStart;
  Name = src->Name;
}

TvTimeZone::TvTimeZone(TWexvCalendar* AOwner)
    : FOwner(AOwner),
      FDaylight(std::make_unique<TvTimeZoneOffset>()),
      FStandard(std::make_unique<TvTimeZoneOffset>()) {}

TvTimeZone::~TvTimeZone() = default;

void TvTimeZone::SetStandard(const TvTimeZoneOffset* Value) {
  FStandard->Assign(Value);
}
void TvTimeZone::SetDaylight(const TvTimeZoneOffset* Value) {
  FDaylight->Assign(Value);
}

void TvTimeZone::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvTimeZone*>(Source);
  if (!src || src == this) return;
  ID = src->ID;
  URL = src->URL;
  // The values are copied into this zone's own observances, so pointers from Standard() and
  // Daylight() stay valid; FOwner is not copied.
  FStandard->Assign(src->FStandard.get());
  FDaylight->Assign(src->FDaylight.get());
}

// ---------------------------------------------------------------------------------------------

TvEvent::TvEvent(TWexvCalendar* ACalendar) : FCalendar(ACalendar) {}

TvEvent::~TvEvent() = default;

TStringList* TvEvent::Description() const {
  // On the first call, the list is filled from the packed FReadForm. Because the member is
  // mutable, this also works through a const event.
  if (!FDescription) {
    auto list = std::make_unique<TStringList>();
    internal::TakeReadDescription(FReadForm, *list);
    FDescription = std::move(list);
  }
  return FDescription.get();
}

TStringList* TvEvent::Resources() const {
  if (!FResources) FResources = std::make_unique<TStringList>();
  return FResources.get();
}

void TvEvent::SetDescription(const TStrings* Value) {
  // Description() is called first, so the list exists (with its read lines) before it is cleared,
  // and FDescription is non-null below.
  Description()->Clear();
  if (Value) FDescription->AddStrings(*Value);
}

void TvEvent::SetResources(const TStrings* Value) {
  // Emptying a list not made yet changes nothing: it stays unmade.
  if (!FResources && (!Value || Value->Count() == 0)) return;
  Resources()->Clear();
  if (Value) FResources->AddStrings(*Value);
}

namespace {

bool IsBlankOffset(const TvTimeZoneOffset& o) {
  // An offset counts as blank only when all three numbers are 0 and the name is empty.
  return o.OffsetFrom == 0 && o.OffsetTo == 0 && o.DTStart == 0 && o.Name.empty();
}

// A zone with the values of a new one: an event whose zone was never made has these.
bool IsBlankZone(const TvTimeZone& z) {
  return z.ID.empty() && z.URL.empty() && IsBlankOffset(*z.Standard()) &&
         IsBlankOffset(*z.Daylight());
}

}  // namespace

TvTimeZone* TvEvent::vTimeZone() const {
  if (!FvTimeZone) {
    // The new zone has the calendar as its owner and starts as a copy of the shared read zone. The
    // share is then dropped, so from here on only the event's own zone holds its values.
    FvTimeZone = std::make_unique<TvTimeZone>(FCalendar);
    if (FReadZone) FvTimeZone->Assign(FReadZone.get());
    FReadZone.reset();
  }
  return FvTimeZone.get();
}

void TvEvent::SetvTimeZone(const TvTimeZone* Value) {
  // Copying a blank zone into a zone not made yet changes nothing: the zone stays unmade.
  if (!Value || (!FvTimeZone && !FReadZone && IsBlankZone(*Value))) return;
  vTimeZone()->Assign(Value);
}

namespace internal {

void TvEventAccess::ShareReadZone(TvEvent& Event, std::shared_ptr<const TvTimeZone> Zone) {
  // A shared zone is adopted only by an event that has no zone yet. A blank zone is skipped,
  // because a zone made later would have the same values anyway.
  if (Event.FvTimeZone || Event.FReadZone || !Zone || IsBlankZone(*Zone)) return;
  Event.FReadZone = std::move(Zone);
}

}  // namespace internal

void TvEvent::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvEvent*>(Source);
  if (!src || src == this) return;
  AlarmMessage = src->AlarmMessage;
  AlarmTime = src->AlarmTime;
  Categories = src->Categories;
  Classification = src->Classification;
  // The source's description as read, if its list was not made, comes with its read form;
  // a list of this event's own takes it in (an application may hold the list).
  FReadForm = src->FReadForm;
  if (src->FDescription) {
    SetDescription(src->FDescription.get());
  } else if (FDescription) {
    FDescription->Clear();
    internal::TakeReadDescription(FReadForm, *FDescription);
  }
  DTEnd = src->DTEnd;
  DTStart = src->DTStart;
  Location = src->Location;
  Priority = src->Priority;
  Recurrency = src->Recurrency;
  SetResources(src->FResources.get());
  Status = src->Status;
  Summary = src->Summary;
  Transp = src->Transp;
  URL = src->URL;
  UID = src->UID;
  // If the source only shares a read zone and this event has no zone of its own, the pointer is
  // shared without copying. Otherwise, if the source has either kind of zone, it is copied into
  // this event's own zone. Otherwise, this event's zone is reset to blank values in place, so a
  // pointer held to it stays valid.
  if (!src->FvTimeZone && src->FReadZone && !FvTimeZone) {
    FReadZone = src->FReadZone;
  } else if (const TvTimeZone* zone =
                 src->FvTimeZone ? src->FvTimeZone.get() : src->FReadZone.get()) {
    SetvTimeZone(zone);
  } else {
    FReadZone.reset();
    if (FvTimeZone) {
      // A default-constructed zone has only blank values.
      const TvTimeZone blank;
      FvTimeZone->Assign(&blank);
    }
  }
  FExDates = src->FExDates;
  FAlarms = src->FAlarms;
  OtherLines = src->OtherLines;
  ReadAsVersion2 = src->ReadAsVersion2;
}

// ---------------------------------------------------------------------------------------------

TvEventCollection::TvEventCollection(TWexvCalendar* AOwner)
    : TCollectionOf<TvEvent>(AOwner), FCalendar(AOwner) {}

TPersistent* TvEventCollection::GetOwner() const {
  return FCalendar;
}

std::unique_ptr<TCollectionItem> TvEventCollection::CreateItem() const {
  // Each new event gets the calendar, which becomes the owner of the event's time zone.
  return std::make_unique<TvEvent>(FCalendar);
}

// ---------------------------------------------------------------------------------------------

void TFileStringList::Reset() {
  fp = 0;
  cache.clear();
}

void TFileStringList::ReadLn(std::string& s) {
  s = Strings(fp);
  ++fp;
}

void TFileStringList::WriteLn(const std::string& s) {
  // The text collected by Write comes first: Write("A") followed by WriteLn("B") adds the line
  // "AB".
  Add(cache + s);
  cache.clear();
}

}  // namespace nephora
