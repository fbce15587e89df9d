// Shared pieces of the CalDAV and CardDAV start-up discovery (see CloudDavDiscovery_p.h).

#include "webdav/protocol/CloudDavDiscovery_p.h"

#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudWebDavHttp.h"

namespace nephora::webdav::internal {
namespace {

// An empty property element that declares its own default namespace.
std::string Property(const char* Name, const char* Namespace) {
  return std::string("<") + Name + " xmlns=\"" + Namespace + "\" />";
}

constexpr const char* kCalDavNs = "urn:ietf:params:xml:ns:caldav";
constexpr const char* kCardDavNs = "urn:ietf:params:xml:ns:carddav";
constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>";
constexpr const char* kTail = "</D:prop></D:propfind>";

std::string WithoutTrailingSlash(std::string Path) {
  while (!Path.empty() && Path.back() == '/') Path.pop_back();
  return Path;
}

}  // namespace

const std::string& PrincipalPropfindBody() {
  static const std::string body = std::string(kHead) + "<D:displayname />" +
                                  Property("schedule-inbox-URL", kCalDavNs) +
                                  Property("schedule-outbox-URL", kCalDavNs) +
                                  Property("calendar-user-address-set", kCalDavNs) +
                                  Property("default-calendar-URL", kIceWarpNamespace) +
                                  Property("default-tasks-URL", kIceWarpNamespace) +
                                  Property("default-contacts-URL", kIceWarpNamespace) +
                                  Property("calendar-home-set", kCalDavNs) +
                                  Property("addressbook-home-set", kCardDavNs) + kTail;
  return body;
}

const std::string& HomeSetPropfindBody() {
  static const std::string body =
      std::string(kHead) + "<D:getetag /><D:displayname /><D:resourcetype />" +
      Property("supported-calendar-component-set", kCalDavNs) +
      Property("supported-address-data", kCardDavNs) +
      Property("xmpp-uri", kCalendarServerNamespace) +
      Property("calendar-color", kAppleICalNamespace) + "<D:supported-report-set />" + kTail;
  return body;
}

THrefTarget FollowHref(const std::string& CurrentRoot, const std::string& Href) {
  THrefTarget out{CurrentRoot, TProxyHttp::GetPath(Href)};
  const std::string scheme = TProxyHttp::GetProtocol(Href);
  if (Href.find("://") == std::string::npos) return out;
  // A reply must not talk the client out of TLS: the credentials travel with every request.
  if (SameText(TProxyHttp::GetProtocol(CurrentRoot), "https") && !SameText(scheme, "https"))
    return out;
  // A user part ("a.example@b.example") reads like one host while the requests go to
  // another: such an href moves no root.
  const std::string server = TProxyHttp::GetServerAddress(Href, false);
  if (server.find('@') != std::string::npos) return out;
  out.Root = scheme + "://" + server;
  return out;
}

std::string HrefPath(const std::string& Href) {
  return TProxyHttp::GetPath(Href);
}

bool SameHrefPath(const std::string& A, const std::string& B) {
  return WithoutTrailingSlash(LowerCase(HrefPath(A))) ==
         WithoutTrailingSlash(LowerCase(HrefPath(B)));
}

TCalDavReportTypes ReadSupportedReports(const TXmlNode& SupportedReportSet) {
  TCalDavReportTypes out;
  for (const TXmlNode& supported : SupportedReportSet.ChildNodes()) {
    if (supported.LocalName() != "supported-report") continue;
    for (const TXmlNode& report : supported.ChildNodes()) {
      TCalDavReportType type;
      if (report.LocalName() != "report") {
        // Some servers (Xandikos) leave out the "report" wrapper and name the kind directly.
        if (report.NodeType() == ntElement && TryCalDavReportTypeOf(report.LocalName(), type))
          out.Include(type);
        continue;
      }
      for (const TXmlNode& kind : report.ChildNodes())
        if (kind.NodeType() == ntElement && TryCalDavReportTypeOf(kind.LocalName(), type))
          out.Include(type);
    }
  }
  return out;
}

}  // namespace nephora::webdav::internal
