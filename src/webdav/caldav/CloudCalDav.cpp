// The CalDAV client: server types, start-up discovery and its reply parsers, the OPTIONS
// permissions and the flat event list.

#include "webdav/caldav/CloudCalDav.h"

#include <string_view>
#include <utility>

#include "core/convert/CloudEncoders.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavFilter.h"
#include "webdav/protocol/CloudDavDiscovery_p.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavFilters_p.h"
#include "webdav/protocol/CloudWebDavHttp.h"

namespace nephora::webdav {
namespace {

// Depth-0 PROPFIND body that DoActivateInit sends to the scheduling inbox, and only when the
// principal named one. DispatchDefaults reads just the default calendar href from the reply.
constexpr const char* kInboxBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<schedule-default-calendar-URL xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
    "</D:prop></D:propfind>";

// Calls Visit for every element below response / propstat / prop of a multistatus reply.
template <class F>
void ForEachProp(const std::string& Reply, F&& Visit) {
  TXmlDocument doc;
  doc.LoadFromXML(Reply);
  // Children of the root are taken as responses without checking their name. Propstat and prop are
  // matched by local name, so any namespace prefix passes. Every propstat is visited, whatever
  // status it carries.
  for (const TXmlNode& response : doc.DocumentElement().ChildNodes())
    for (const TXmlNode& propstat : response.ChildNodes()) {
      if (propstat.LocalName() != "propstat") continue;
      for (const TXmlNode& prop : propstat.ChildNodes()) {
        if (prop.LocalName() != "prop") continue;
        for (const TXmlNode& child : prop.ChildNodes()) Visit(child);
      }
    }
}

// Calls Visit with the text of every "href" child of Parent.
template <class F>
void ForEachHref(const TXmlNode& Parent, F&& Visit) {
  // Visit runs once per href, so a caller that assigns in Visit keeps the last href of the
  // element.
  for (const TXmlNode& href : Parent.ChildNodes())
    if (href.LocalName() == "href") Visit(href.Text());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCalDavOptions

void TCalDavOptions::DispatchOptions(const std::string& RawHeader) {
  // Tokens must equal a keyword exactly after trimming, letter case included. A token with no
  // entry here grants nothing.
  static const std::pair<const char*, TCalDavPermission> kKeywords[] = {
      {"access-control", wdpAccessControl},
      {"calendar-access", wdpCalendarAccess},
      {"calendar-schedule", wdpCalendarSchedule},
      {"calendar-auto-schedule", wdpCalendarAutoSchedule},
      {"calendar-availability", wdpCalendarAvailability},
      {"inbox-availability", wdpInboxAvailability},
      {"calendar-proxy", wdpCalendarProxy},
      {"calendarserver-private-events", wdpCalendarServerPrivateEvents},
      {"calendarserver-private-comments", wdpCalendarServerPrivateComments},
      {"calendarserver-sharing", wdpCalendarServerSharing},
      {"addressbook", wdpAddressBook},
      {"calendarserver-principal-property-search", wdpCalendarServerPrincipalPropertySearch},
  };
  // The base reading runs first, so the WebDAV fields are filled from the same header too.
  TWebDavOptions::DispatchOptions(RawHeader);
  // Cleared so that an options object read again does not keep the grants of an earlier reply.
  FCalDavPermissions = {};
  TStringList lines;
  lines.SetText(RawHeader);
  TStringList tokens;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Strings(i);
    // Take the line "DAV: 1, 2, calendar-access , addressbook". Its tokens trim to "1", "2",
    // "calendar-access" and "addressbook", which include wdpCalendarAccess and wdpAddressBook. A
    // line starting "Dav:" is skipped.
    if (std::string_view(line).substr(0, 4) != "DAV:") continue;
    Split(',', std::string_view(line).substr(4), &tokens);
    for (int k = 0; k < tokens.Count(); ++k) {
      const std::string token = Trim(tokens.Strings(k));
      for (const auto& [keyword, permission] : kKeywords)
        if (token == keyword) FCalDavPermissions.Include(permission);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TCalDavInfo

TCalDavInfo::TCalDavInfo()
    : FHomeOptions(std::make_unique<TCalDavOptions>()),
      FInboxOptions(std::make_unique<TCalDavOptions>()),
      FOutboxOptions(std::make_unique<TCalDavOptions>()) {}

TCalDavInfo::~TCalDavInfo() = default;

// ---------------------------------------------------------------------------------------------
// TCustomCalDav

TCustomCalDav::TCustomCalDav(TComponent* AOwner)
    : TCustomWebDav(AOwner),
      ServerStartDate(EncodeDate(1900, 1, 1)),
      ServerEndDate(EncodeDate(2100, 1, 1)) {}

TCustomCalDav::~TCustomCalDav() = default;

void TCustomCalDav::Init() {
  // Replaces the WebDAV client's Init: the options objects are CalDAV ones.
  TWebDavBase::Init();
  FCalendars = std::make_unique<TCalDavCalendarCollection>(this);
  FCalDavOptions = std::make_unique<TCalDavOptions>();
  // A non-owning alias, so the base code reads the CalDAV options object. Done clears it before
  // freeing the owner.
  FWebDavOptions = FCalDavOptions.get();
  FCalDavItems = std::make_unique<TCalDavItemList>(this);
  FOptions = std::make_unique<TCalDavOptions>();
  FCalDavInfo = std::make_unique<TCalDavInfo>();
  FForceSynchronize = true;
}

void TCustomCalDav::Done() {
  FCalDavItems.reset();  // points into the calendars: goes first
  FCalendars.reset();
  // The alias goes before its owner, so nothing is left pointing at a freed object.
  FWebDavOptions = nullptr;
  FCalDavOptions.reset();
  FOptions.reset();
  FCalDavInfo.reset();
  // The filter is not owned: it is only told to drop its link to this component, and then
  // forgotten.
  if (FCalDavFilter != nullptr) FCalDavFilter->DisconnectComponents(this);
  FCalDavFilter = nullptr;
  FFilter = nullptr;
  // The base teardown runs last, after every CalDAV-owned object is gone.
  TWebDavBase::Done();
}

// Yahoo always uses basic authentication and iCloud never does. Other servers use the WebDAV
// client's setting.
bool TCustomCalDav::GetBasicAuthentication() {
  switch (FServerType) {
    case cdstYahooCalendar:
      return true;
    case cdstICloudCalendar:
      return false;
    default:
      return TCustomWebDav::GetBasicAuthentication();
  }
}

// Only stored here. DoActivateInit splits it into server root and base path, and only for
// cdstStandard; the hosted types never read it.
void TCustomCalDav::SetUrl(const std::string& Value) {
  FStartUrl = Value;
}

// Before discovery completes, the hosted types answer their fixed base URL. Yahoo also falls back
// to it while no server root is known. iCloud switches to the server root once initialised, even
// an empty one.
std::string TCustomCalDav::GetUrl() {
  switch (FServerType) {
    case cdstYahooCalendar:
      if (!FInitialized || FServerRoot.empty()) return internal::kYahooCalDavBaseUrl;
      return FServerRoot;
    case cdstICloudCalendar:
      return FInitialized ? FServerRoot : internal::kICloudCalDavBaseUrl;
    default:
      return FServerRoot;
  }
}

std::string TCustomCalDav::MixedUsername() {
  const std::string user = GetUsername();
  switch (FServerType) {
    case cdstYahooCalendar:
      // A Yahoo user without "@" gets kYahooMailSuffix appended; one with "@" is used as given.
      return user.find('@') == std::string::npos ? user + internal::kYahooMailSuffix : user;
    case cdstICloudCalendar:
      return std::string();
    default:
      return user;
  }
}

// The path of the start-up OPTIONS request. For iCloud it is empty, which targets the base URL
// itself.
std::string TCustomCalDav::GetPropFindPath() {
  switch (FServerType) {
    case cdstYahooCalendar:
      return "principals/users/" + MixedUsername() + "/";
    case cdstICloudCalendar:
      return std::string();
    default:
      return GetBasePath();
  }
}

// For user "jane" and calendar "Work", Yahoo gives "/dav/jane" + kYahooMailSuffix +
// "/calendar/Work/". iCloud has no user segment, so the path begins "//calendars/Work/".
std::string TCustomCalDav::GetReportPath() {
  switch (FServerType) {
    case cdstYahooCalendar:
      return "/dav/" + MixedUsername() + "/calendar/" + CalendarName() + "/";
    case cdstICloudCalendar:
      return "/" + MixedUsername() + "/calendars/" + CalendarName() + "/";
    default:
      return GetUrl();
  }
}

void TCustomCalDav::SetServerType(TCalDavServerType Value) {
  // RequiresNonActiveState raises while the component is active.
  RequiresNonActiveState();
  FServerType = Value;
}

std::string TCustomCalDav::CalendarName() const {
  const int index = FCalendars->FindIndexByName(FCalendarName);
  // The found calendar's own Name is returned, not the stored text. A stored " work " finding
  // "Work" gives "Work".
  return index == -1 ? std::string() : FCalendars->Items(index)->Name;
}

void TCustomCalDav::SetCalendarName(const std::string& Value) {
  // Checked against the calendars already discovered. While the collection is empty, before
  // activation or after Close, every name is refused.
  if (FCalendars->FindIndexByName(Value) == -1) throw Exception("Invalid Calendar Name " + Value);
  FCalendarName = Value;
}

void TCustomCalDav::CheckForCalendarName(const std::string& Name) {
  // The active check comes first, so an inactive client raises that error rather than Not Found.
  RequiresActiveState();
  if (!FCalendars->Exists(Name)) throw Exception("Calendar " + Name + " Not Found");
}

std::string TCustomCalDav::CalendarsList() const {
  std::string out;
  for (int i = 0; i < FCalendars->Count(); ++i) {
    const TCalDavCalendar* calendar = FCalendars->Items(i);
    // Every name, the last one included, ends with CR LF. The result is empty when no such
    // calendar exists.
    if (!calendar->IsSystemFolder()) out += calendar->Name + "\r\n";
  }
  return out;
}

void TCustomCalDav::SetUniqueID(const std::string& Value) {
  RequiresNonActiveState();
  FUniqueID = Value;
}

void TCustomCalDav::Fillitems() {
  // Items holds pointers into the calendars' own collections. It is emptied and rebuilt, never
  // patched.
  FCalDavItems->Clear();
  for (int i = 0; i < FCalendars->Count(); ++i) {
    TCalDavCalendar* calendar = FCalendars->Items(i);
    // Unselected calendars and the inbox or outbox contribute nothing.
    if (!calendar->Selected() || calendar->IsSystemFolder()) continue;
    TCalDavItemCollection* items = calendar->Items();
    for (int k = 0; k < items->Count(); ++k) {
      TCalDavItem* item = items->Items(k);
      // An item whose data has not come yet is listed without asking the filter.
      if (FCalDavFilter != nullptr && !item->StringData().empty() && !FCalDavFilter->Check(item))
        continue;
      FCalDavItems->Add(item);
    }
  }
}

void TCustomCalDav::SetFilter(TWexCalDavFilter* Value) {
  internal::RelinkFilter(*this, FCalDavFilter, Value);
}

void TCustomCalDav::UnlinkTarget(TBaseConnectedComponent* Target) {
  // The base unlinks first. The filter pointer is then dropped only when Target is that filter.
  TCustomWebDav::UnlinkTarget(Target);
  internal::DropFreedFilter(*this, FCalDavFilter, Target);
}

void TCustomCalDav::FilterByTime(TDateTime StartDate, TDateTime EndDate) {
  if (FCalDavFilter == nullptr) return;
  // EndUpdate runs on both paths, so a setter that raises still leaves the update count balanced
  // before the error goes on.
  BeginUpdate();
  try {
    FCalDavFilter->SetStartDate(StartDate);
    FCalDavFilter->SetEndDate(EndDate);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCustomCalDav::Close() {
  // The items are cleared before the calendars they point into.
  TWebDavBase::Close();
  FCalDavItems->Clear();
  FCalendars->Clear();
}

void TCustomCalDav::Sync() {
  // True only while this Refresh runs, and reset on both paths. Per the header,
  // ProvideReportRequest picks sync-collection while it is set.
  FSynching = true;
  try {
    Refresh();
  } catch (...) {
    FSynching = false;
    throw;
  }
  FSynching = false;
}

std::string TCustomCalDav::ProvidePropfindRequest() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<D:propfind xmlns:D=\"DAV:\">\r\n"
         "<D:allprop/>\r\n</D:propfind>\r\n";
}

void TCustomCalDav::DoActivateInit() {
  // Items first, since they point at events of the calendars cleared next.
  FCalDavItems->Clear();
  FCalendars->Clear();
  // The flags are reset so that a previous session's inbox and outbox are not used. The old paths
  // stay but are ignored until the principal reply names new ones.
  FCalDavInfo->HaveInbox = false;
  FCalDavInfo->HaveOutbox = false;
  // Only cdstStandard reads the start URL. Without "://", for example "/cal/", the whole text
  // becomes the base path and the server root keeps its earlier value.
  if (FServerType == cdstStandard) {
    const std::size_t scheme = FStartUrl.find("://");
    if (scheme == std::string::npos) {
      FBasePath = FStartUrl;
    } else {
      FServerRoot = TProxyHttp::GetProtocol(FStartUrl) + "://" +
                    TProxyHttp::GetServerAddress(FStartUrl, false);
      FBasePath = TProxyHttp::GetPath(FStartUrl);
    }
  }
  // While false, GetUrl answers the hosted fixed base for Yahoo and iCloud during the principal
  // lookup.
  FInitialized = false;
  FPrincipalPath.clear();
  Options(GetPropFindPath(), FOptions.get());
  GetPrincipalPath();
  FCalendars->Clear();
  const std::string principal = GetPrincipalPath();
  // Depth 0 on the principal. The reply fills the display name, inbox, outbox and home set, and
  // may move the server root.
  DispatchCalendarDefaults(PropFind(principal, internal::PrincipalPropfindBody(), 0));
  // From here on GetUrl answers the server root, so the home-set, inbox and outbox requests use
  // what the principal reply set.
  FInitialized = true;
  TCalDavInfo& info = *FCalDavInfo;
  Options(info.FHomesetPath, info.FHomeOptions.get());
  if (info.HaveInbox) Options(info.FInboxPath, info.FInboxOptions.get());
  if (info.HaveOutbox) Options(info.FOutboxPath, info.FOutboxOptions.get());
  // Depth 1 on the home set lists its members. DispatchCalendarList keeps only those marked as
  // calendars.
  FCalendars->DispatchCalendarList(PropFind(info.FHomesetPath, internal::HomeSetPropfindBody(), 1));
  if (info.HaveInbox) DispatchDefaults(PropFind(info.FInboxPath, kInboxBody, 0));
  // Refresh comes last, once the calendars and the default calendar path are known.
  Refresh();
}

void TCustomCalDav::DispatchCalendarDefaults(const std::string& Reply) {
  TCalDavInfo& info = *FCalDavInfo;
  ForEachProp(Reply, [&](const TXmlNode& child) {
    const std::string name = child.LocalName();
    // Element names are matched by local name and letter case, so "schedule-inbox-url" would not
    // be recognised.
    if (name == "displayname") {
      FDisplayText = child.Text();
    } else if (name == "schedule-inbox-URL") {
      ForEachHref(child, [&](const std::string& href) {
        info.FInboxPath = href;
        info.HaveInbox = true;
      });
    } else if (name == "schedule-outbox-URL") {
      ForEachHref(child, [&](const std::string& href) {
        info.FOutboxPath = href;
        info.HaveOutbox = true;
      });
    } else if (name == "calendar-home-set") {
      ForEachHref(child, [&](const std::string& href) {
        // The href is resolved against the current URL. Only an absolute href (one containing
        // "://") also moves the server root; a plain path leaves it as it was.
        const internal::THrefTarget target = internal::FollowHref(GetUrl(), href);
        info.FHomesetPath = target.Path;
        if (href.find("://") != std::string::npos) FServerRoot = target.Root;
      });
    }
  });
}

void TCustomCalDav::DispatchDefaults(const std::string& Reply) {
  // The raw reply is kept in FResult. A reply without the property leaves FDefaultCalendarPath
  // unchanged rather than cleared.
  FResult = Reply;
  ForEachProp(Reply, [&](const TXmlNode& child) {
    if (child.LocalName() == "schedule-default-calendar-URL")
      ForEachHref(child, [&](const std::string& href) { FDefaultCalendarPath = href; });
  });
}

// ---------------------------------------------------------------------------------------------
// TiCloudCalendar

void TiCloudCalendar::AfterConstruction() {
  // The base construction finishes first. The server type is then set while the component cannot
  // yet be active, which SetServerType requires.
  TWexCalDav::AfterConstruction();
  SetServerType(cdstICloudCalendar);
}

}  // namespace nephora::webdav
