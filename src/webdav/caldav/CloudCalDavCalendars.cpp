// The calendars of a CalDAV client and the parser of the home-set listing.

#include "webdav/caldav/CloudCalDavCalendars.h"

#include <exception>

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Xml.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/protocol/CloudDavDiscovery_p.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDav_p.h"
#include "webdav/storage/CloudDavSync_p.h"

namespace nephora::webdav {

// ---------------------------------------------------------------------------------------------
// TCalDavCalendar

TCalDavCalendar::TCalDavCalendar(TCustomCalDav* ACalDav)
    : FCalDav(ACalDav),
      FItems(std::make_unique<TCalDavItemCollection>(this, ACalDav)),
      FOptions(std::make_unique<TCalDavOptions>()) {}

TCalDavCalendar::~TCalDavCalendar() = default;

TCalDavOptions* TCalDavCalendar::Options() {
  // The OPTIONS request to the calendar's href goes out only while the object asks for one. If
  // that request raises, the flag stays set and the next call tries again.
  if (FOptions->RequestRequired()) FCalDav->Options(Referer, FOptions.get());
  FOptions->SetRequestRequired(false);
  return FOptions.get();
}

void TCalDavCalendar::SetSelected(bool Value) {
  // Any change, even to the same value, rebuilds the client's Items at once.
  FSelected = Value;
  FCalDav->Fillitems();
}

bool TCalDavCalendar::IsSystemFolder() const {
  // Paths, not raw hrefs: a server may name the inbox absolutely in one reply and by its
  // path in another, and the inbox must never be refreshed or synchronised as a calendar.
  const TCalDavInfo* info = FCalDav->CalDavInfo();
  // An empty inbox or outbox path never matches, so a server without scheduling marks no calendar
  // as a system folder.
  return (!info->InboxPath().empty() && internal::SameHrefPath(Referer, info->InboxPath())) ||
         (!info->OutboxPath().empty() && internal::SameHrefPath(Referer, info->OutboxPath()));
}

bool TCalDavCalendar::IsDefaultFolder() const {
  // Compared without regard to letter case, after both sides go through BackSlashRequired.
  return BackSlashRequired(LowerCase(FCalDav->DefaultCalendarPath())) ==
         BackSlashRequired(LowerCase(Referer));
}

bool TCalDavCalendar::SupportComponent(const std::string& ComponentName) const {
  TStringList parts;
  // CompName has the form "/VEVENT/VTODO". "VTODO" matches and "vtodo" does not, since the
  // comparison is exact.
  Split('/', CompName, &parts);
  for (int i = 0; i < parts.Count(); ++i)
    if (parts.Strings(i) == ComponentName) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// TCalDavCalendarCollection

TCalDavCalendarCollection::TCalDavCalendarCollection(TCustomCalDav* AOwner)
    : TCollection(AOwner), FCalDav(AOwner) {}

std::unique_ptr<TCollectionItem> TCalDavCalendarCollection::CreateItem() const {
  // Each calendar gets the client, which its Options, Fillitems and system-folder checks go
  // through.
  return std::make_unique<TCalDavCalendar>(FCalDav);
}

int TCalDavCalendarCollection::FindIndexByName(const std::string& CalendarName) const {
  const std::string wanted = LowerCase(Trim(CalendarName));
  // A blank name picks the first default folder. When none is the default, the search goes on by
  // name.
  if (wanted.empty())
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->IsDefaultFolder()) return i;
  for (int i = 0; i < Count(); ++i)
    if (LowerCase(Trim(Items(i)->Name)) == wanted) return i;
  return -1;
}

void TCalDavCalendarCollection::Refresh() {
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsSystemFolder()) Items(i)->Refresh();
}

void TCalDavCalendarCollection::SyncToServer() {
  // A write conflict stops neither the calendar's other events nor the other calendars.
  const std::exception_ptr conflict = internal::PostDavFolders(
      *this, [](const TCalDavCalendar* Calendar) { return !Calendar->IsSystemFolder(); });
  // Items is rebuilt before any conflict is raised again, so it shows what was posted even when
  // this call raises.
  FCalDav->Fillitems();
  internal::RaiseConflict(conflict);
}

void TCalDavCalendarCollection::DispatchCalendarList(const std::string& WebDavXMLData) {
  FCalDav->Log(WebDavXMLData);
  TXmlDocument doc;
  doc.LoadFromXML(WebDavXMLData);
  internal::RequireMultistatus(*FCalDav, doc.DocumentElement());
  // The calendars are replaced only by a listing read whole.
  FillWhole(*FCalDav, *this, [&] {
    for (const TXmlNode& response : doc.DocumentElement().ChildNodes()) {
      TCalDavCalendar* calendar = Add();
      for (const TXmlNode& part : response.ChildNodes()) {
        if (part.LocalName() == "href") {
          calendar->Referer = part.Text();
          continue;
        }
        if (part.LocalName() != "propstat") continue;
        for (const TXmlNode& p : part.ChildNodes()) {
          if (p.LocalName() == "status") {
            calendar->Status = p.Text();
            continue;
          }
          if (p.LocalName() != "prop") continue;
          for (const TXmlNode& x : p.ChildNodes()) {
            const std::string name = x.LocalName();
            if (name == "displayname") {
              // Only the first displayname of this response is used, and it sets both DisplayText
              // and Name.
              if (calendar->DisplayText.empty()) {
                calendar->DisplayText = x.Text();
                calendar->Name = x.Text();
              }
            } else if (name == "calendar-color") {
              // A color HtmlToColor cannot read becomes clWhite.
              calendar->Color = HtmlToColor(x.Text(), clWhite);
            } else if (name == "supported-calendar-component-set") {
              // Rebuilt as "/" plus each comp name. VEVENT and VTODO give "/VEVENT/VTODO", the
              // form SupportComponent splits.
              calendar->CompName.clear();
              for (const TXmlNode& comp : x.ChildNodes()) {
                if (comp.LocalName() != "comp") continue;
                for (const TXmlAttribute& attribute : comp.Attributes())
                  if (attribute.LocalName == "name") calendar->CompName += "/" + attribute.Value;
              }
            } else if (name == "resourcetype") {
              for (const TXmlNode& kind : x.ChildNodes())
                if (kind.LocalName() == "calendar") calendar->FCalendarMark = true;
            } else if (name == "supported-report-set") {
              // This goes through Options(), which sends an OPTIONS request while the new options
              // object still asks for one.
              calendar->Options()->SetSupportedReports(internal::ReadSupportedReports(x));
            }
          }
        }
      }
      if (!calendar->FCalendarMark) Delete(calendar->Index());
    }
    FCalDav->Items()->Clear();  // points at the events freed now
  });
}

}  // namespace nephora::webdav
