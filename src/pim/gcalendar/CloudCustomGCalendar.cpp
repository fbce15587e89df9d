/*
 * Talks to the Google Calendar service for the component: it builds request paths, sends events
 * and calendars as JSON bodies, pages through listings and reads each reply back into the
 * component's collections or into the caller's record. Anonymous helpers turn service texts into
 * colours, times, statuses and reminder methods and back again; the colour, time-stamp and status
 * readers fall back to a default on absent or unreadable input, so one odd member does not stop a
 * read. The listings go through FillWhole, the writers through SendEvent and SendCalendar, which
 * read the answer into the record only when the reply is no error. Every call builds its client
 * through Rpc with IsGCalendarError as its error rule.
 */
#include "pim/gcalendar/CloudCustomGCalendar.h"

#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "pim/gcalendar/CloudGCalendarRecords_p.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gcalendar {

namespace {

// The developer console address, set as the application's DevURL in AfterConstruction.
constexpr const char* kGCalendarDevURL = "https://console.developers.google.com";
// Base of every calendar and event path; EventsPath and the calendar writers append the
// URL-encoded identifier to it.
constexpr const char* kCalendarsPath = "/calendar/v3/calendars/";
constexpr const char* kCalendarListPath = "/calendar/v3/users/me/calendarList";

// Bodies: one member per line, the objects inside each on one line.
constexpr TJSONLayout kGCalendarLayout{"{\r\n", "\r\n}", "    ", ",\r\n",
                                       ": ",    "{}",    ", ",   &kJSONOneLine};

// A colour number ("colorId", a JSON string or number) within First..Last; Fallback when it
// is absent, no number or out of range, so that no undefined enumeration value arises and
// one odd member does not end a listing.
int GCalColorNumber(const TJSONObject* O, int First, int Last, int Fallback) {
  // Example: with First 1 and Last 24, colorId "5" gives 5, while "0", "abc" or no member at all
  // give Fallback.
  std::int32_t n = 0;
  if (!TryStrToInt(GetJSONText(O, "colorId"), n) || n < First || n > Last) return Fallback;
  return n;
}

// A colour text of the service ("#ac725e"); clNone when absent or no hexadecimal number.
TColor GCalColor(const TJSONObject* O, std::string_view Name) {
  TColor value = clNone;
  std::string text = GetJSONText(O, Name);
  if (text.empty()) return value;
  // Every '#' is erased, so "#ac725e" reaches the hexadecimal conversion as "ac725e".
  std::erase(text, '#');
  internal::TryHexColorToColor(text, value);
  return value;
}

// A time stamp ("created", "updated") read by its fixed positions; 0 when absent or not a
// date.
TDateTime GCalStamp(const TJSONObject* O, std::string_view Name) {
  const std::string text = GetJSONText(O, Name);
  // An absent stamp gives 0 without a parse; an unparsable one is caught below, so one bad stamp
  // does not end a listing.
  if (text.empty()) return 0;
  try {
    return IsoToDateTime(text);
  } catch (const EConvertError&) {
    return 0;
  }
}

// The "dateTime" (an instant, given in local time, with the instant kept in Read) or "date"
// (a day) of a start or end object. False, and nothing changed, when neither is there or
// readable.
bool ReadGCalWhen(const TJSONObject* When, TDateTime& Time, bool& AllDay, TReadInstant& Read) {
  try {
    // dateTime is tried first, so an object holding both members counts as a timed instant, not a
    // day.
    if (const std::string instant = GetJSONText(When, "dateTime"); !instant.empty()) {
      Time = IsoToLocalTime(instant, Read);
      AllDay = false;
      return true;
    }
    if (const std::string day = GetJSONText(When, "date"); !day.empty()) {
      // A day alone sets AllDay; ParseCalendarItem passes the same flag for start and end.
      Time = IsoToDate(day);
      AllDay = true;
      return true;
    }
  } catch (const EConvertError&) {
  }
  return false;
}

// Refills Target from the reminder objects of a "overrides" or "defaultReminders" array.
void ReadGCalReminders(const TJSONArray* List, TCollectionOf<TGReminder>* Target) {
  // Clearing first means the target holds only this array's reminders, in array order; an empty
  // array leaves it empty.
  Target->Clear();
  for (const TJSONObject* element : EachJSONObject(List)) {
    TGReminder* reminder = Target->Add();
    const std::string method = GetJSONText(element, "method");
    // Any method other than email or sms, an absent one included, becomes a popup, which
    // GCalMethodName also writes as its default.
    if (method == "email")
      reminder->Method = rmEmail;
    else if (method == "sms")
      reminder->Method = rmSMS;
    else
      reminder->Method = rmPopup;
    // An absent minutes member leaves the new reminder's Minutes as the record was created.
    if (const std::string minutes = GetJSONText(element, "minutes"); !minutes.empty())
      reminder->Minutes = StrToIntT(minutes);
  }
}

TResponseStatus GCalResponseStatus(const std::string& Text) {
  // Any other or absent text, "needsAction" itself included, maps to rsNeedsAction.
  if (Text == "declined") return rsDeclined;
  if (Text == "tentative") return rsTentative;
  if (Text == "accepted") return rsAccepted;
  return rsNeedsAction;
}

const char* GCalMethodName(TReminderMethod Method) {
  switch (Method) {
    case rmEmail:
      return "email";
    case rmSMS:
      return "sms";
    default:
      return "popup";
  }
}

const char* GCalVisibilityName(TVisibility Visibility) {
  // Any visibility besides public and private, viDefault included, is written as "default";
  // reading maps unknown texts to viDefault, so the two agree.
  switch (Visibility) {
    case viPublic:
      return "public";
    case viPrivate:
      return "private";
    default:
      return "default";
  }
}

// The "start" or "end" object of an event.
TJSONBody GCalWhenBody(TDateTime Time, bool AllDay, const std::string& TimeZone,
                       const TReadInstant& Read) {
  TJSONBody when;
  if (AllDay) {
    // "yyyy-MM-dd" of the local date.
    when.Add("date", DateTimeToIsoDelimitedNoMS(Time).substr(0, 10));
  } else {
    // The instant as read while the time is unchanged, else the local offset at the written
    // date, so the instant survives a daylight-saving change and the repeated autumn hour.
    when.Add("dateTime", DateTimeToWL(Time, Read));
    // timeZone goes only into timed ends and only when not empty; all-day ends carry the date
    // alone.
    if (!TimeZone.empty()) when.Add("timeZone", TimeZone);
  }
  return when;
}

// The lines of a text, without their CR LF (or LF) ends; empty lines are dropped.
std::vector<std::string> GCalLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Trace of "A\r\n\r\nB": "A\r" loses its CR and is kept, the bare "\r" becomes empty and is
  // dropped, then "B" runs to the end; the result is ["A", "B"]. An empty text gives no lines.
  while (start <= Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    // After the last line start passes Text.size() and the loop ends; a text ending in '\n' makes
    // one more pass whose empty line is dropped.
    start = end + 1;
  }
  return lines;
}

std::string EventsPath(const std::string& CalendarID) {
  // Example: "primary" gives "/calendar/v3/calendars/primary/events".
  return kCalendarsPath + URLEncode(CalendarID) + "/events";
}

std::string NotificationsQuery(const TGCalendarItem* Item) {
  // The parameter is sent either way; the item's SendNotifications picks its value.
  return Item->SendNotifications ? "?sendNotifications=true" : "?sendNotifications=false";
}

}  // namespace

bool IsGCalendarError(const TRpcReply& Reply) {
  // Delegates to the common Google reply rule used by the account base.
  return IsGoogleError(Reply);
}

// --- The component ----------------------------------------------------------------------------

TWexCustomGCalendar::TWexCustomGCalendar(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(std::string("https://") + kGoogleAPIHost),
      FItems(std::make_unique<TGCalendarItems>(this)),
      FCalendars(std::make_unique<TGCalendars>(this)),
      FItemColors(std::make_unique<TGColors>(this)),
      FCalendarColors(std::make_unique<TGColors>(this)),
      FResult(std::make_unique<TGCalendarItems>(this)) {}

TWexCustomGCalendar::~TWexCustomGCalendar() = default;

void TWexCustomGCalendar::AfterConstruction() {
  // The base class runs first; the calendar scope is then added to the scopes it set.
  TCloudGoogleWin::AfterConstruction();
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/calendar");
  App()->Service = "Google Calendar";
  App()->DevURL = kGCalendarDevURL;
}

std::uint32_t TWexCustomGCalendar::GetVersionNr() const {
  // The component's version, packed from its four parts by MakeWord and MakeLong.
  return MakeLong(MakeWord(3, 9), MakeWord(0, 1));
}

void TWexCustomGCalendar::SetItems(const TGCalendarItems* Value) {
  // The component keeps its own collection: Value's contents go in through Assign and the pointer
  // is not stored.
  FItems->Assign(Value);
}

void TWexCustomGCalendar::SetCalendars(const TGCalendars* Value) {
  FCalendars->Assign(Value);
}

TRpcClient TWexCustomGCalendar::Rpc(bool JsonType) {
  // Each call builds a fresh client bound to FAPIBase and IsGCalendarError; JsonType is passed on
  // unchanged.
  return GoogleRpc(IsGCalendarError, FAPIBase, JsonType);
}

// --- Readers ----------------------------------------------------------------------------------

void TWexCustomGCalendar::ParseCalendarItem(const std::string& CalendarID,
                                            const TJSONObject* Object, TGCalendarItem* Item) {
  const TJSONObject* O = Object;
  Item->CalendarID = CalendarID;
  Item->ID = GetJSONText(O, "id");
  // Colours outside icDefault to icBoldRed, or none at all, fall back to icDefault.
  Item->Color = static_cast<TGItemColor>(GCalColorNumber(O, icDefault, icBoldRed, icDefault));
  Item->Summary = GetJSONText(O, "summary");
  Item->TimeZone = GetJSONText(O, "timeZone");
  Item->Created = GCalStamp(O, "created");
  Item->Updated = GCalStamp(O, "updated");
  const std::string status = GetJSONText(O, "status");
  // Any other or absent status counts as confirmed.
  Item->FStatus = status == "cancelled"   ? stCancelled
                  : status == "tentative" ? stTentative
                                          : stConfirmed;
  Item->ETag = GetJSONText(O, "etag");
  std::int32_t sequence = 0;
  // A missing or non-numeric sequence gives 0.
  Item->Sequence = TryStrToInt(GetJSONText(O, "sequence"), sequence) ? sequence : 0;
  Item->Description = GetJSONText(O, "description");
  Item->Location = GetJSONText(O, "location");
  const std::string visibility = GetJSONText(O, "visibility");
  Item->Visibility = visibility == "private"  ? viPrivate
                     : visibility == "public" ? viPublic
                                              : viDefault;
  // An absent or JSON null recurrence leaves Item->Recurrence as it was.
  if (const TJSONValue* rules = O->GetValue("recurrence"); rules != nullptr && !rules->Null()) {
    // One rule per line: a rule holds commas itself, so the array's commas cannot join them.
    if (const auto* list = dynamic_cast<const TJSONArray*>(rules)) {
      std::string text;
      for (int i = 0; i < list->Count(); ++i) {
        if (list->Items(i)->Null()) continue;
        if (!text.empty()) text += "\r\n";
        // Example: ["RRULE:FREQ=WEEKLY", "EXDATE:X"] becomes "RRULE:FREQ=WEEKLY\r\nEXDATE:X"; null
        // entries are skipped, and GCalLines splits the text back into the array when writing.
        text += list->Items(i)->Value();
      }
      Item->Recurrence = text;
    } else {
      // A recurrence that is no array is taken whole as its text.
      Item->Recurrence = rules->Value();
    }
  }
  // RecurringID changes only when the event belongs to a series.
  if (const std::string series = GetJSONText(O, "recurringEventId"); !series.empty())
    Item->RecurringID = series;
  if (const TJSONObject* start = GetJSONObjectMember(O, "start")) {
    // The start's time zone replaces the top-level timeZone read above, and becomes empty when the
    // start object has none.
    Item->TimeZone = GetJSONText(start, "timeZone");
    ReadGCalWhen(start, Item->StartTime, Item->IsAllDay, Item->FStartRead);
  }
  // The end is read after the start into the same IsAllDay, so when both are readable the end's
  // form decides the flag.
  if (const TJSONObject* end = GetJSONObjectMember(O, "end"))
    ReadGCalWhen(end, Item->EndTime, Item->IsAllDay, Item->FEndRead);
  if (const TJSONArray* attendees = GetJSONArrayMember(O, "attendees")) {
    // Attendees are replaced only when the member exists; each response status falls back to
    // rsNeedsAction.
    Item->Attendees()->Clear();
    for (const TJSONObject* element : EachJSONObject(attendees)) {
      TGAttendee* attendee = Item->Attendees()->Add();
      attendee->Status = GCalResponseStatus(GetJSONText(element, "responseStatus"));
      attendee->Summary = GetJSONText(element, "displayName");
      attendee->Email = GetJSONText(element, "email");
    }
  }
  if (const TJSONObject* reminders = GetJSONObjectMember(O, "reminders")) {
    // An absent useDefault counts as true; a present one is true only when it is JSON true.
    Item->UseDefaultReminders = TCloudBase::GetJSONValue(reminders, "useDefault") == nullptr ||
                                GetJSONTrue(reminders, "useDefault");
    // Without an overrides array the item's earlier reminders stay.
    if (const TJSONArray* overrides = GetJSONArrayMember(reminders, "overrides"))
      ReadGCalReminders(overrides, Item->Reminders());
  }
}

void TWexCustomGCalendar::ParseCalendar(const TJSONObject* Object, TGCalendar* Calendar) {
  Calendar->ID = GetJSONText(Object, "id");
  Calendar->Summary = GetJSONText(Object, "summary");
  Calendar->Description = GetJSONText(Object, "description");
  Calendar->TimeZone = GetJSONText(Object, "timeZone");
  Calendar->Location = GetJSONText(Object, "location");
}

void TWexCustomGCalendar::ParseCalendarListEntry(const TJSONObject* Object, TGCalendar* Calendar) {
  ParseCalendar(Object, Calendar);
  // Primary changes only when the entry carries the member.
  if (TCloudBase::GetJSONValue(Object, "primary") != nullptr)
    Calendar->Primary = GetJSONTrue(Object, "primary");
  // The service numbers calendar colours 1 to 24.
  Calendar->Color =
      static_cast<TGCalendarColor>(GCalColorNumber(Object, 1, ccDarkPurple + 1, ccGray + 1) - 1);
  // The colour just above shifts the service's 1-based number down by one: "1" gives the first
  // TGCalendarColor, and an absent or out-of-range number gives ccGray. Each colour text gives
  // clNone when absent.
  Calendar->BackgroundColor = GCalColor(Object, "backgroundColor");
  Calendar->ForeGroundColor = GCalColor(Object, "foregroundColor");
  if (const TJSONArray* reminders = GetJSONArrayMember(Object, "defaultReminders"))
    ReadGCalReminders(reminders, Calendar->DefaultReminders());
}

void TWexCustomGCalendar::ParseColor(const TJSONObject* Object, std::string_view Section) {
  const TJSONObject* section = GetJSONObjectMember(Object, Section);
  // A reply without this section adds nothing to either palette.
  if (section == nullptr) return;
  // Any section other than "event" fills the calendar palette.
  TGColors* target = Section == "event" ? FItemColors.get() : FCalendarColors.get();
  // Only the keys "1" to "24" are looked at; missing keys are skipped and each entry keeps its key
  // as ID, so an ID need not match its position in the collection.
  for (int n = 1; n <= 24; ++n) {
    const TJSONObject* entry = GetJSONObjectMember(section, IntToStr(n));
    if (entry == nullptr) continue;
    TGColor* color = target->Add();
    color->ID = n;
    color->BackgroundColor = GCalColor(entry, "background");
    color->ForegroundColor = GCalColor(entry, "foreground");
  }
}

// --- Writers ----------------------------------------------------------------------------------

std::string TWexCustomGCalendar::GetCalendarData(const TGCalendarItem* Item) {
  TJSONBody body;
  // Every text member is written, empty ones included; the sequence sent is one above the one
  // read, so a read sequence of 3 is written as "4".
  body.Add("summary", Item->Summary)
      .Add("description", Item->Description)
      .Add("id", Item->ID)
      .Add("start", GCalWhenBody(Item->StartTime, Item->IsAllDay, Item->TimeZone, Item->FStartRead))
      .Add("end", GCalWhenBody(Item->EndTime, Item->IsAllDay, Item->TimeZone, Item->FEndRead))
      .Add("location", Item->Location)
      .Add("sequence", IntToStr(Item->Sequence + 1))
      .Add("visibility", GCalVisibilityName(Item->Visibility));
  // colorId is left out for icDefault, so no colour number is sent for it.
  if (Item->Color != icDefault) body.Add("colorId", IntToStr(static_cast<int>(Item->Color)));
  // Recurrence goes out as an array of its non-empty lines and is left out when there are none.
  if (const std::vector<std::string> rules = GCalLines(Item->Recurrence); !rules.empty())
    body.Add("recurrence", rules);
  // Only email and display name are written for attendees; their response status is read but not
  // sent.
  if (Item->Attendees()->Count() > 0) {
    std::vector<TJSONBody> attendees;
    for (const TGAttendee* attendee : *Item->Attendees())
      attendees.push_back(
          TJSONBody().Add("email", attendee->Email).Add("displayName", attendee->Summary));
    body.Add("attendees", attendees);
  }
  TJSONBody reminders;
  // useDefault is written always; overrides only when defaults are off and reminders exist.
  reminders.Add("useDefault", Item->UseDefaultReminders);
  if (!Item->UseDefaultReminders && Item->Reminders()->Count() > 0) {
    std::vector<TJSONBody> overrides;
    for (const TGReminder* reminder : *Item->Reminders())
      overrides.push_back(TJSONBody()
                              .Add("method", GCalMethodName(reminder->Method))
                              .Add("minutes", IntToStr(reminder->Minutes)));
    reminders.Add("overrides", overrides);
  }
  body.Add("reminders", reminders);
  return body.Text(kGCalendarLayout);
}

std::string TWexCustomGCalendar::GetCalendarData(const TGCalendar* Calendar) {
  // Only the four texts are sent; for an update the identifier travels in the path.
  return TJSONBody()
      .Add("summary", Calendar->Summary)
      .Add("description", Calendar->Description)
      .Add("location", Calendar->Location)
      .Add("timeZone", Calendar->TimeZone)
      .Text(kGCalendarLayout);
}

// --- Operations -------------------------------------------------------------------------------

void TWexCustomGCalendar::GetCalendars() {
  FillWhole(*this, *FCalendars, [&] {
    // Each page is requested with the previous page's nextPageToken; the handler parses its
    // entries and returns the next token, empty on the last page.
    PageThrough(
        Rpc(), [](const std::string& Next) { return GooglePageRequest(kCalendarListPath, Next); },
        [&](const TRpcReply& Page) {
          for (const TJSONObject* element :
               GoogleListingObjects(Page, "calendar#calendarList", "Calendar list"))
            ParseCalendarListEntry(element, FCalendars->Add());
          return GetJSONText(Page.Object(), "nextPageToken");
        });
  });
}

void TWexCustomGCalendar::GetCalendarInt(const std::string& ID, TDate FromDate, TDate ToDate,
                                         TDateTime ChangedSince, int MaxResults) {
  // Example: ID "primary" with MaxResults 50 gives
  // "/calendar/v3/calendars/primary/events?singleEvents=True&orderBy=startTime&maxResults=50".
  std::string url =
      EventsPath(ID) + "?singleEvents=True&orderBy=startTime&maxResults=" + IntToStr(MaxResults);
  // The window is added only when both dates are set; one date alone is ignored.
  if (FromDate != 0 && ToDate != 0)
    url += "&timeMin=" + URLEncode(DateTimeToWL(FromDate)) +
           "&timeMax=" + URLEncode(DateTimeToWL(ToDate));
  if (ChangedSince != 0) url += "&updatedMin=" + URLEncode(DateTimeToWL(ChangedSince));
  // Without a calendar the address would name no calendar's events.
  if (ID.empty()) {
    // Items is emptied at once and no request is made.
    FItems->Clear();
    return;
  }
  // With MaxResults 100 the list is full after the hundredth event; with 0 or less there is no cap
  // and full is always false.
  const auto full = [this, MaxResults] { return MaxResults > 0 && FItems->Count() >= MaxResults; };
  FillWhole(*this, *FItems, [&] {
    PageThrough(
        Rpc(), [&](const std::string& Next) { return GooglePageRequest(url, Next); },
        [&](const TRpcReply& Page) {
          for (const TJSONObject* element :
               GoogleListingObjects(Page, "calendar#events", "Events")) {
            // Checked before each add, so no more than MaxResults events are parsed even when a
            // page holds more.
            if (full()) break;
            ParseCalendarItem(ID, element, FItems->Add());
          }
          // Once full, no token is handed back, so no further page is asked for.
          return full() ? std::string() : GetJSONText(Page.Object(), "nextPageToken");
        });
  });
}

void TWexCustomGCalendar::GetCalendar(const std::string& ID, TDate FromDate, TDate ToDate,
                                      int MaxResults) {
  GetCalendarInt(ID, FromDate, ToDate, 0, MaxResults);
}

void TWexCustomGCalendar::GetCalendar(TDate FromDate, TDate ToDate, int MaxResults) {
  GetCalendarInt("primary", FromDate, ToDate, 0, MaxResults);
}

void TWexCustomGCalendar::GetCalendar(const std::string& ID, TDateTime ChangedSince,
                                      int MaxResults) {
  // Zero for both dates leaves the window out, so only the change filter applies.
  GetCalendarInt(ID, 0, 0, ChangedSince, MaxResults);
}

void TWexCustomGCalendar::GetCalendar(const std::string& ID, int MaxResults) {
  GetCalendarInt(ID, 0, 0, 0, MaxResults);
}

void TWexCustomGCalendar::GetColors() {
  // Both palettes come from one reply: they are replaced together or not at all.
  FillWhole(*this, *FItemColors, [&] {
    FillWhole(*this, *FCalendarColors, [&] {
      const TRpcReply reply = SendListingItem(Rpc(), TRpcRequest("GET", "/calendar/v3/colors"));
      // A reply whose kind is not the colour table raises before either palette is parsed.
      if (GetJSONString(reply.Object(), "kind") != "calendar#colors") RaiseNotAListing(reply);
      // The calendar palette is read before the event palette.
      ParseColor(reply.Object(), "calendar");
      ParseColor(reply.Object(), "event");
    });
  });
}

TGCalendarItem* TWexCustomGCalendar::GetItemByID(const std::string& CalendarID,
                                                 const std::string& ItemID) {
  // Cleared before the checks, so even a nullptr result ends the record returned by the previous
  // call.
  FResult->Clear();
  // An empty identifier would read the calendar's listing, not an event.
  if (CalendarID.empty() || ItemID.empty()) return nullptr;
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send("GET", EventsPath(CalendarID) + "/" + URLEncode(ItemID));
  // An error reply or a resource of another kind gives nullptr, with FResult left empty.
  if (rpc.IsError(reply) || GetJSONText(reply.Object(), "kind") != "calendar#event") return nullptr;
  TGCalendarItem* item = FResult->Add();
  ParseCalendarItem(CalendarID, reply.Object(), item);
  return item;
}

bool TWexCustomGCalendar::SendEvent(std::string_view Verb, const std::string& Url,
                                    TGCalendarItem* Item) {
  const TRpcClient rpc = Rpc();
  // The body is the item's full event resource from GetCalendarData.
  const TRpcReply reply = rpc.Send(Verb, Url, GetCalendarData(Item));
  // Only an accepted event is read back: an error object would empty the caller's record.
  if (rpc.IsError(reply)) return false;
  // A copy, since ParseCalendarItem overwrites Item->CalendarID from the very reference it is
  // given.
  const std::string calendar = Item->CalendarID;
  ParseCalendarItem(calendar, reply.Object(), Item);
  return true;
}

// Without these identifiers an address would name a collection, not the event or calendar:
// nothing is sent.
bool TWexCustomGCalendar::Add(TGCalendarItem* Item) {
  if (Item == nullptr || Item->CalendarID.empty()) return false;
  // POST goes to the calendar's events collection, with the notification choice in the query.
  return SendEvent("POST", EventsPath(Item->CalendarID) + NotificationsQuery(Item), Item);
}

bool TWexCustomGCalendar::Update(TGCalendarItem* Item) {
  if (Item == nullptr || Item->CalendarID.empty() || Item->ID.empty()) return false;
  // PUT goes to the event's own path, its identifier URL-encoded.
  return SendEvent(
      "PUT", EventsPath(Item->CalendarID) + "/" + URLEncode(Item->ID) + NotificationsQuery(Item),
      Item);
}

bool TWexCustomGCalendar::Delete(TGCalendarItem* Item) {
  if (Item == nullptr || Item->CalendarID.empty() || Item->ID.empty()) return false;
  // Rpc(false): no body is sent, and only whether the answer's status is 2xx counts.
  return Rpc(false)
      .Send("DELETE", EventsPath(Item->CalendarID) + "/" + URLEncode(Item->ID))
      .Success();
}

bool TWexCustomGCalendar::SendCalendar(std::string_view Verb, const std::string& Url,
                                       TGCalendar* Calendar) {
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send(Verb, Url, GetCalendarData(Calendar));
  // An error reply returns before parsing, so Calendar keeps its fields.
  if (rpc.IsError(reply)) return false;
  ParseCalendar(reply.Object(), Calendar);
  return true;
}

bool TWexCustomGCalendar::AddCalendar(TGCalendar* Calendar) {
  if (Calendar == nullptr) return false;
  // Posted to the calendars path itself; the new identifier comes back in the reply.
  return SendCalendar("POST", kCalendarsPath, Calendar);
}

bool TWexCustomGCalendar::UpdateCalendar(TGCalendar* Calendar) {
  if (Calendar == nullptr || Calendar->ID.empty()) return false;
  // The calendar's identifier is URL-encoded into the path.
  return SendCalendar("PUT", kCalendarsPath + URLEncode(Calendar->ID), Calendar);
}

bool TWexCustomGCalendar::DeleteCalendar(TGCalendar* Calendar) {
  if (Calendar == nullptr || Calendar->ID.empty()) return false;
  return Rpc(false).Send("DELETE", kCalendarsPath + URLEncode(Calendar->ID)).Success();
}

std::int32_t TWexCustomGCalendar::AccessTokenLifeTime() {
  // Asked of the Google host with the component's current access token.
  return GoogleAccessTokenLifeTime(*this, kGoogleAPIHost, FToken_Access);
}

}  // namespace nephora::gcalendar
