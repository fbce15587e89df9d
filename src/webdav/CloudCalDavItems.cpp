// The events of the CalDAV client: items holding one iCalendar resource each, their
// collection and the client's flat list.

#include "webdav/CloudCalDavItems.h"

#include <utility>

#include "formats/CloudvCal.h"
#include "platform/DBText_p.h"
#include "platform/Environment.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Xml.h"
#include "webdav/CloudCalDav.h"
#include "webdav/CloudCalDavCalendars.h"
#include "webdav/CloudWebDavBase.h"
#include "webdav/CloudWebDavConnected.h"

namespace nephora::webdav {

// Joins the first three GUID fields in decimal with a random number; for example, D1 12, D2 3, D3
// 4 and a random 77 give "12-3-4-77". The GUID's fourth field is not used.
std::string NewCalDavIdentifier() {
  const TGUID guid = CreateGUID();
  return std::to_string(guid.D1) + "-" + std::to_string(guid.D2) + "-" + std::to_string(guid.D3) +
         "-" + std::to_string(Random(50000));
}

// ---------------------------------------------------------------------------------------------
// TCalDavItem

TCalDavItem::TCalDavItem() {
  // Marks the item as a CalDAV component for the shared WebDAV code.
  FComponentType = wdctCalDav;
}

TCalDavItem::~TCalDavItem() = default;

std::unique_ptr<TWebDavOptions> TCalDavItem::CreateOptions() {
  return std::make_unique<TCalDavOptions>();
}

TCalDavOptions* TCalDavItem::Options() {
  TWebDavOptions* options = TWebDavItem::Options();
  auto* calDav = dynamic_cast<TCalDavOptions*>(options);
  // Options come from CreateOptions as TCalDavOptions; any other class raises EInvalidCast.
  if (!calDav) throw EInvalidCast("Invalid class typecast");
  return calDav;
}

TWexvCalendar* TCalDavItem::vCalendar() {
  // The calendar is created on first use. Its version is set to vv2 on every call, which includes
  // a calendar handed in through SetvCalendar.
  if (!FvCalendar) FvCalendar = MakeComponent<TWexvCalendar>();
  FvCalendar->vCalendarVersion = vv2;
  return FvCalendar.get();
}

void TCalDavItem::SetvCalendar(std::unique_ptr<TWexvCalendar> Value) {
  FvCalendar = std::move(Value);
}

TCalDavCalendar* TCalDavItem::Calendar() const {
  auto* collection = dynamic_cast<TCalDavItemCollection*>(Collection());
  // Null when the item sits in a collection that isn't a TCalDavItemCollection.
  return collection ? collection->Calendar : nullptr;
}

void TCalDavItem::SetStringData(const std::string& Value) {
  TWebDavItem::SetStringData(Value);
  // The base has refilled the content stream; it is rewound so parsing starts at its first byte,
  // and an empty value is not parsed at all.
  FContentStream->SetPosition(0);
  if (!Value.empty()) vCalendar()->LoadFromStream(*FContentStream);
}

std::string TCalDavItem::GetDisplayText() {
  // Without a parsed calendar the stored display text is used, and a calendar with no events gives
  // empty text. Summary "Meet" gives "Meet :" then the start, "-" and the end; a missing summary
  // gives "Unnamed : ".
  if (!FvCalendar) return FDisplayText;
  if (FvCalendar->vEvents()->Count() == 0) return {};
  const TvEvent* event = FvCalendar->vEvents()->Items(0);
  // The platform's date-time text: short date, then the long time unless it is midnight.
  const TFormatSettings settings;
  std::string text = event->Summary.empty() ? "Unnamed : " : event->Summary + " :";
  text += nephora::internal::FormatDateTimeText("c", event->DTStart, settings);
  text += "-";
  text += nephora::internal::FormatDateTimeText("c", event->DTEnd, settings);
  return text;
}

void TCalDavItem::SaveToStream() {
  // The old stream is dropped first, and each event lacking a UID gets one before the calendar is
  // written out.
  FContentStream.reset();
  TWexvCalendar* calendar = vCalendar();
  for (TvEvent* event : *calendar->vEvents())
    if (event->UID.empty()) event->UID = NewCalDavIdentifier();
  auto stream = std::make_unique<TWDStringStream>();
  calendar->SaveToStream(*stream);
  FContentStream = std::move(stream);
}

void TCalDavItem::LoadFromStream() {
  const std::string text = GetStringData();
  auto stream = std::make_unique<TWDStringStream>();
  stream->WriteString(text);
  stream->SetPosition(0);
  // The reference is taken before ownership moves into FContentStream, so the parse reads the very
  // stream the item now owns, already rewound to 0.
  TStream& content = *stream;
  FContentStream = std::move(stream);
  vCalendar()->LoadFromStream(content);
}

// The calendar is serialized into a temporary stream for the base Update; FContentStream is not
// changed.
void TCalDavItem::Update() {
  TWDStringStream stream;
  vCalendar()->SaveToStream(stream);
  TWebDavItem::Update(&stream);
}

void TCalDavItem::Download() {
  // A calendar-multiget REPORT for this item's own href, asking only for the ETag and the calendar
  // data; the href is XML-escaped first.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:calendar-multiget "
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop xmlns:D=\"DAV:\"><D:getetag "
      "/><C:calendar-data /></D:prop><D:href xmlns:D=\"DAV:\">" +
      XmlEscapeText(Referer()) + "</D:href></C:calendar-multiget>";
  const std::string reply = GetWebDav()->Report(Referer(), body, 0);
  TXmlDocument doc;
  doc.LoadFromXML(reply);
  for (const TXmlNode& response : doc.DocumentElement().ChildNodes()) {
    if (response.LocalName() != "response") continue;
    // Within a response, propstat elements are applied only after its href has appeared; earlier
    // ones are skipped.
    bool seenHref = false;
    for (const TXmlNode& c : response.ChildNodes()) {
      if (c.LocalName() == "href") seenHref = true;
      if (!seenHref || c.LocalName() != "propstat") continue;
      for (const TXmlNode& prop : c.ChildNodes())
        if (prop.LocalName() == "prop") ApplyProp(prop);
    }
  }
}

void TCalDavItem::ApplyProp(const TXmlNode& Prop) {
  // Unknown property names are ignored; "calendar-data" sets the CalDAV content type and is parsed
  // through SetStringData.
  for (const TXmlNode& x : Prop.ChildNodes()) {
    const std::string name = x.LocalName();
    if (name == "displayname") {
      SetDisplName(x.Text());
    } else if (name == "getcontentlength") {
      SetSize(StrToInt64(x.Text()));
    } else if (name == "getcreation") {
      SetCreationDate(TWebDavBase::WDTimeToDateTime(x.Text()));
    } else if (name == "getlastmodified") {
      SetModifiedDate(TWebDavBase::WDTimeToDateTime(x.Text()));
    } else if (name == "getetag") {
      SetETag(x.Text());
    } else if (name == "calendar-data") {
      SetContentType(kCalDavContentType);
      SetStringData(x.Text());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TCalDavItemCollection

TCalDavItemCollection::TCalDavItemCollection(TCalDavCalendar* ACalendar, TCustomCalDav* ACalDav)
    : TWebDavItemCollection(nullptr, ACalDav), Calendar(ACalendar) {}

std::unique_ptr<TWebDavItem> TCalDavItemCollection::GetItemClass() const {
  // New items of a calendar collection are TCalDavItem objects.
  return std::make_unique<TCalDavItem>();
}

// ---------------------------------------------------------------------------------------------
// TCalDavItemList

TCalDavItemList::TCalDavItemList(TCustomCalDav* AOwner) : TWebDavItemList(AOwner) {}

TCustomCalDav* TCalDavItemList::CalDav() const {
  // FOwner is the TCustomCalDav handed to the constructor.
  return static_cast<TCustomCalDav*>(FOwner);
}

TWebDavItem* TCalDavItemList::GetNew(const std::string& CalendarName) {
  // A blank or whitespace-only name falls back to the client's CalendarName; a name not among the
  // calendars raises "Folder <name> Not Exists".
  const std::string name = Trim(CalendarName).empty() ? CalDav()->CalendarName() : CalendarName;
  const int index = CalDav()->Calendars()->FindIndexByName(name);
  if (index == -1) throw Exception("Folder " + name + " Not Exists");
  return CalDav()->Calendars()->Items(index)->Items()->Add();
}

TWebDavItem* TCalDavItemList::InternalInsert(const std::string& CalendarName) {
  auto* item = static_cast<TCalDavItem*>(TWebDavItemList::InternalInsert(CalendarName));
  CalDav()->RequireActive();
  std::string uid;
  // Missing UIDs are filled in, and the last event's UID names the resource: events with UIDs "a"
  // then "b" give the file name "b.ics". With no events a fresh identifier is used.
  for (TvEvent* event : *item->vCalendar()->vEvents()) {
    if (event->UID.empty()) event->UID = NewCalDavIdentifier();
    uid = event->UID;
  }
  if (uid.empty()) uid = NewCalDavIdentifier();
  // The item is marked as inserted in the client, then serialized and given the CalDAV content
  // type so it is ready to be posted.
  item->SetItemState(wdisInsertedInClient);
  item->SetReferer(TWebDavBase::MergeUrlPath(item->Calendar()->Referer, uid + ".ics"));
  item->SaveToStream();
  item->SetContentType(kCalDavContentType);
  return item;
}

void TCalDavItemList::Post() {
  // Posting sends the changes of every calendar of the client, not only this list's items.
  CalDav()->Calendars()->SyncToServer();
}

}  // namespace nephora::webdav
