// The events of the CalDAV client: items holding one iCalendar resource each, their
// collection and the client's flat list; and the refresh of the calendars by reports.

#include "webdav/caldav/CloudCalDavItems.h"

#include <exception>
#include <utility>

#include "core/rpc/CloudRpc.h"
#include "formats/CloudvCal.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "platform/values/DateTimeText_p.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/protocol/CloudDavReports_p.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDav_p.h"
#include "webdav/storage/CloudDavSync_p.h"

namespace nephora::webdav {

std::string NewCalDavIdentifier() {
  const TGUID guid = CreateGUID();
  return std::to_string(guid.D1) + "-" + std::to_string(guid.D2) + "-" + std::to_string(guid.D3) +
         "-" + std::to_string(Random(50000));
}

// ---------------------------------------------------------------------------------------------
// TCalDavItem

TCalDavItem::TCalDavItem() {
  FComponentType = wdctCalDav;
}

TCalDavItem::~TCalDavItem() = default;

std::unique_ptr<TWebDavOptions> TCalDavItem::CreateOptions() {
  return std::make_unique<TCalDavOptions>();
}

TCalDavOptions* TCalDavItem::Options() {
  TWebDavOptions* options = TWebDavItem::Options();
  auto* calDav = dynamic_cast<TCalDavOptions*>(options);
  if (!calDav) throw EInvalidCast("Invalid class typecast");
  return calDav;
}

TWexvCalendar* TCalDavItem::vCalendar() {
  if (!FvCalendar) FvCalendar = MakeComponent<TWexvCalendar>();
  FvCalendar->vCalendarVersion = vv2;
  return FvCalendar.get();
}

void TCalDavItem::SetvCalendar(std::unique_ptr<TWexvCalendar> Value) {
  FvCalendar = std::move(Value);
}

TCalDavCalendar* TCalDavItem::Calendar() const {
  auto* collection = dynamic_cast<TCalDavItemCollection*>(Collection());
  return collection ? collection->Calendar : nullptr;
}

void TCalDavItem::SetStringData(const std::string& Value) {
  TWebDavItem::SetStringData(Value);
  FContentStream->SetPosition(0);
  if (!Value.empty()) vCalendar()->LoadFromStream(*FContentStream);
}

void TCalDavItem::RestoreContent(const std::string& Text) {
  TWebDavItem::RestoreContent(Text);
  if (Text.empty()) {
    FvCalendar.reset();
    return;
  }
  vCalendar()->LoadFromStream(*FContentStream);
}

std::string TCalDavItem::GetDisplayText() {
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
  TStream& content = *stream;
  FContentStream = std::move(stream);
  vCalendar()->LoadFromStream(content);
}

void TCalDavItem::Update() {
  TWDStringStream stream;
  vCalendar()->SaveToStream(stream);
  TWebDavItem::Update(&stream);
}

void TCalDavItem::Download() {
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:calendar-multiget "
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop xmlns:D=\"DAV:\"><D:getetag "
      "/><C:calendar-data /></D:prop><D:href xmlns:D=\"DAV:\">" +
      XmlEscapeText(Referer()) + "</D:href></C:calendar-multiget>";
  TCustomWebDav* dav = GetWebDav();
  const std::string reply = dav->Report(Referer(), body, 0);
  // A length or date that is no number is quoted in the error.
  MaskingErrors(*dav, [&] {
    TXmlDocument doc;
    doc.LoadFromXML(reply);
    for (const TXmlNode& response : doc.DocumentElement().ChildNodes()) {
      if (response.LocalName() != "response") continue;
      bool seenHref = false;
      for (const TXmlNode& c : response.ChildNodes()) {
        if (c.LocalName() == "href") seenHref = true;
        if (!seenHref || c.LocalName() != "propstat") continue;
        for (const TXmlNode& prop : c.ChildNodes())
          if (prop.LocalName() == "prop") ApplyProp(prop);
      }
    }
  });
}

void TCalDavItem::ApplyProp(const TXmlNode& Prop) {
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
  return std::make_unique<TCalDavItem>();
}

// ---------------------------------------------------------------------------------------------
// TCalDavItemList

TCalDavItemList::TCalDavItemList(TCustomCalDav* AOwner) : TWebDavItemList(AOwner) {}

TCustomCalDav* TCalDavItemList::CalDav() const {
  return static_cast<TCustomCalDav*>(FOwner);
}

TWebDavItem* TCalDavItemList::GetNew(const std::string& CalendarName) {
  const std::string name = Trim(CalendarName).empty() ? CalDav()->CalendarName() : CalendarName;
  const int index = CalDav()->Calendars()->FindIndexByName(name);
  if (index == -1) throw Exception("Folder " + name + " Not Exists");
  return CalDav()->Calendars()->Items(index)->Items()->Add();
}

TWebDavItem* TCalDavItemList::InternalInsert(const std::string& CalendarName) {
  auto* item = static_cast<TCalDavItem*>(TWebDavItemList::InternalInsert(CalendarName));
  CalDav()->RequireActive();
  std::string uid;
  for (TvEvent* event : *item->vCalendar()->vEvents()) {
    if (event->UID.empty()) event->UID = NewCalDavIdentifier();
    uid = event->UID;
  }
  if (uid.empty()) uid = NewCalDavIdentifier();
  item->SetItemState(wdisInsertedInClient);
  item->SetReferer(TWebDavBase::MergeUrlPath(item->Calendar()->Referer, uid + ".ics"));
  item->SaveToStream();
  item->SetContentType(kCalDavContentType);
  return item;
}

void TCalDavItemList::Post() {
  CalDav()->Calendars()->SyncToServer();
}

// ---------------------------------------------------------------------------------------------
// The refresh of the calendars

void TCalDavCalendar::Refresh() {
  FCalDav->RefreshCalendar(this);
}

void TCustomCalDav::FillPath(const std::string& /*Path*/, TWebDavItemCollection* /*AItems*/) {
  if (FForceSynchronize) FSynching = true;
  FPostConflict = nullptr;
  try {
    LoadFromSynchronizer();
    FCalendars->Refresh();
  } catch (...) {
    Synchronize();
    FSynching = false;
    throw;
  }
  Synchronize();
  FSynching = false;
  Fillitems();
  // A stored change the server refused because its resource changed there was kept; the
  // refresh brought the server's version beside it. Now the application hears of it.
  internal::RaiseConflict(std::exchange(FPostConflict, nullptr));
}

void TCustomCalDav::RefreshCalendar(TCalDavCalendar* Calendar) {
  Calendar->SetRefreshCompleted(false);
  Calendar->SetRefreshError(std::string());
  std::string path = Calendar->Referer;
  if (path.empty() || path.back() != '/') path += '/';
  TCalDavItemCollection* items = Calendar->Items();
  try {
    // A refresh that fails leaves the calendar and its token as they were: the next sync
    // asks for the same changes again.
    internal::RefreshFolderWhole(*this, *items, FCalDavItems.get(), Calendar->SyncToken, [&] {
      bool tokenDropped = false;
      ListCalendar(Calendar, path, tokenDropped);
      // Only what the listing did not bring, nor holds as of the tag listed, is fetched; a
      // calendar-multiget needs at least one href (RFC 4791, 7.9).
      if (internal::AnyMarkedForFetch(items))
        DispatchReport(Report(path, ProvideItemDataRequest(items), -1), items);
    });
    Calendar->SetRefreshCompleted(true);
  } catch (...) {
    // One calendar's failure does not stop the others, but the application hears of it.
    std::string text = "Unknown error";
    try {
      throw;
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
    }
    Calendar->SetRefreshError(text);
    OnRefreshError(this, Calendar, text);
  }
}

void TCustomCalDav::ListCalendar(TCalDavCalendar* Calendar, const std::string& Path,
                                 bool& TokenDropped) {
  TCalDavItemCollection* items = Calendar->Items();
  if (!Calendar->Options()->SupportedReports().Contains(cdrtSyncCollection)) {
    DispatchPropfind(PropFind(Path, internal::kListingPropfindBody, 1), items);
    return;
  }
  if (!FSynching) {
    // A calendar-query brings no sync token. The one read just before it lets the next Sync
    // ask only for what changed since (a change in between is listed again, and found
    // unchanged by its entity tag) instead of listing every event once more. That is only
    // right when the query brings every member, which it does over the whole default window
    // (a calendar of events alone is queried for its events, any other for every calendar
    // object). In a narrowed window the next Sync lists the calendar in full, so that events
    // outside the window still arrive.
    std::string token;
    if (QueryTakesAll()) {
      try {
        token = internal::SyncTokenOf(PropFind(Path, internal::kSyncTokenPropfindBody, 0));
      } catch (const EWebDavHttpError&) {
        // No such property here: the next Sync lists the calendar in full.
      }
    }
    DispatchPropfind(Report(Path, ProvideReportRequest(Calendar), 1), items);
    // The listing replaced the items, so an older token no longer describes them. A reply cut
    // short left members out, which only a listing without a token brings.
    Calendar->SyncToken = FListingTruncated ? std::string() : token;
    return;
  }
  // Only an incremental listing is sync-collection, which a server may cut short.
  internal::ListInRounds(
      true, Calendar->SyncToken, TokenDropped,
      [&](bool) { return Report(Path, ProvideReportRequest(Calendar), 1); },
      [&](const std::string& Reply) {
        DispatchPropfind(Reply, items);
        return FListingTruncated;
      },
      [&] { StartCalendarOver(Calendar); });
}

bool TCustomCalDav::QueryTakesAll() const {
  return ServerStartDate <= EncodeDate(1900, 1, 1) && ServerEndDate >= EncodeDate(2100, 1, 1);
}

std::string TCustomCalDav::ProvideReportRequest(TCalDavCalendar* Calendar) {
  if (FSynching && Calendar->Options()->SupportedReports().Contains(cdrtSyncCollection))
    return internal::SyncCollectionBody(Calendar->SyncToken, "<D:getetag /><D:getcontenttype />");
  if (Calendar->CompName != "/VEVENT" && QueryTakesAll()) {
    // Tasks and journals too: a bare VCALENDAR filter matches every calendar object.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
           "<C:calendar-query xmlns:D=\"DAV:\"\r\n"
           "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">\r\n"
           "<D:prop>\r\n<D:getetag/>\r\n<C:calendar-data/>\r\n</D:prop>\r\n"
           "<C:filter>\r\n<C:comp-filter name=\"VCALENDAR\"/>\r\n</C:filter>\r\n"
           "</C:calendar-query>\r\n";
  }
  static const char* const kLines[] = {
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
      "<C:calendar-query xmlns:D=\"DAV:\"",
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">",
      "<D:prop>",
      "<D:getetag/>",
      "<C:calendar-data/>",
      "</D:prop>",
      "<C:filter>",
      "<C:comp-filter name=\"VCALENDAR\">",
      "<C:comp-filter name=\"VEVENT\">",
      nullptr,  // the time range, two lines
      nullptr,
      "</C:comp-filter>",
      "</C:comp-filter>",
      "</C:filter>",
      "</C:calendar-query>",
  };
  std::string body;
  for (const char* line : kLines) {
    if (line) {
      body += line;
    } else if (body.find("<C:time-range") == std::string::npos) {
      body += "<C:time-range start=\"" + DateTimeToWDTime(ServerStartDate) + "\"";
    } else {
      body += "end=\"" + DateTimeToWDTime(ServerEndDate) + "\"/>";
    }
    body += "\r\n";
  }
  return body;
}

std::string TCustomCalDav::ProvideItemDataRequest(TWebDavItemCollection* AItems) {
  return internal::MultigetBody(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:calendar-multiget "
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop xmlns:D=\"DAV:\"><D:getetag "
      "/><C:calendar-data /></D:prop>",
      "C:calendar-multiget", AItems);
}

void TCustomCalDav::DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems) {
  FResult = Reply;
  FListingTruncated = false;
  TXmlDocument doc;
  if (!FSynching) {
    // Read whole: an error leaves the items as they were. Items must never point at a freed
    // event, also when this refresh fails later on. An application's change not yet on the
    // server stays.
    doc.LoadFromXML(Reply);
    internal::RequireMultistatus(*this, doc.DocumentElement());
    internal::ClearServerItems(FCalDavItems.get(), AItems);
  }
  auto* events = dynamic_cast<TCalDavItemCollection*>(AItems);
  TCalDavCalendar* calendar = events ? events->Calendar : nullptr;
  internal::THrefIndex index(
      AItems, internal::FolderOrigin(GetUrl(), calendar ? calendar->Referer : std::string()));
  const auto read = [&](const TXmlNode& Root) {
    for (const TXmlNode& n : Root.ChildNodes()) {
      const std::string name = n.LocalName();
      if (name == "sync-token") {
        if (calendar) calendar->SyncToken = n.Text();
        continue;
      }
      if (name != "response") continue;
      if (calendar && internal::IsTruncationMarker(n, calendar->Referer)) {
        FListingTruncated = true;
        continue;
      }
      auto* target = static_cast<TCalDavItem*>(nullptr);
      internal::TListedState before;
      for (const TXmlNode& c : n.ChildNodes()) {
        const std::string part = c.LocalName();
        if (part == "href") {
          const std::string href = c.Text();
          if (!href.empty() && href.back() == '/') continue;  // the calendar itself
          if (target) internal::EndListed(target, before);
          target = nullptr;
          if (FSynching) {
            target = static_cast<TCalDavItem*>(index.FindOrAdd(href));
            if (target) target->SetItemState(wdisUpdatedInServer);
          } else if (index.Origin().Names(href)) {
            target = static_cast<TCalDavItem*>(AItems->Add());
            target->SetItemState(wdisInsertedInServer);
            target->SetReferer(href);
          }
          // An href on another origin names no member of this calendar.
          if (target) before = internal::BeginListed(target);
        } else if (!target) {
          continue;
        } else if (part == "status") {
          target->SetStatus(c.Text());
        } else if (part == "propstat") {
          for (const TXmlNode& prop : c.ChildNodes())
            if (prop.LocalName() == "prop") target->ApplyProp(prop);
        }
      }
      if (target) internal::EndListed(target, before);
    }
  };
  // A sync listing may be read a piece at a time: one that fails part-way leaves the token
  // as it was (the token comes last), so the next sync lists the same changes again.
  if (FSynching)
    internal::ReadMultistatus(*this, Reply, read);
  else
    read(doc.DocumentElement());
}

void TCustomCalDav::DispatchReport(const std::string& Reply, TWebDavItemCollection* AItems) {
  TCustomWebDav::DispatchReport(Reply, AItems);
  FResult = Reply;
  auto* events = dynamic_cast<TCalDavItemCollection*>(AItems);
  internal::THrefIndex index(
      AItems,
      internal::FolderOrigin(
          GetUrl(), events && events->Calendar ? events->Calendar->Referer : std::string()));
  int position = 0;
  // Each response fills an item of its own: a reply read a piece at a time leaves no item
  // half filled should a later piece fail.
  internal::ReadMultistatus(*this, Reply, [&](const TXmlNode& Root) {
    for (const TXmlNode& response : Root.ChildNodes()) {
      const int at = position++;
      if (response.LocalName() != "response") continue;
      TCalDavItem* target = nullptr;
      for (const TXmlNode& c : response.ChildNodes()) {
        const std::string part = c.LocalName();
        if (part == "href") {
          target = static_cast<TCalDavItem*>(
              internal::MultigetTarget(AItems, index, at, c.Text(), false));
        } else if (part == "propstat" && target) {
          for (const TXmlNode& prop : c.ChildNodes())
            if (prop.LocalName() == "prop") target->ApplyProp(prop);
        }
      }
    }
  });
}

}  // namespace nephora::webdav
