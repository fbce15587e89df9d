#pragma once
// What the CalDAV and CardDAV clients share in their start-up discovery: the hosted services'
// fixed addresses, the outside namespaces of the request bodies, the two bodies both clients
// send, the rule that lets an absolute href move the server root, href path comparison and the
// reading of a supported-report-set. Not part of the public API.

#include <string>

#include "webdav/protocol/CloudWebDavClient.h"

namespace nephora {
class TXmlNode;
}

namespace nephora::webdav::internal {

// Base addresses of the hosted services (HTTPS, no path).
inline constexpr const char* kYahooCalDavBaseUrl = "https://caldav.calendar.yahoo.com";
inline constexpr const char* kICloudCalDavBaseUrl = "https://caldav.icloud.com";
inline constexpr const char* kYahooCardDavBaseUrl = "https://carddav.address.yahoo.com";
inline constexpr const char* kICloudCardDavBaseUrl = "https://contacts.icloud.com";
/// Appended to a Yahoo user name that holds no "@".
inline constexpr const char* kYahooMailSuffix = "@yahoo.com";

// Namespaces of the properties the discovery bodies ask for besides DAV, CalDAV and CardDAV.
inline constexpr const char* kIceWarpNamespace = "http://icewarp.com/ns/";
inline constexpr const char* kCalendarServerNamespace = "http://calendarserver.org/ns/";
inline constexpr const char* kAppleICalNamespace = "http://apple.com/ns/ical/";

/// The Depth 0 PROPFIND body sent to the principal: display name, scheduling inbox and outbox,
/// user addresses, the three default-collection properties and both home sets.
const std::string& PrincipalPropfindBody();
/// The Depth 1 PROPFIND body sent to a home set: etag, name, resource type, components,
/// address data, chat address, colour and supported reports of every collection.
const std::string& HomeSetPropfindBody();

/// Where the requests go after a home-set (or collection) href.
struct THrefTarget {
  std::string Root;  // the server root: "scheme://host[:port]"
  std::string Path;  // the href's path (empty when the absolute href has none)
};

/// Follows Href from the server root CurrentRoot. A bare path keeps the root and is the path.
/// An absolute href moves the root to its scheme and host (port included), which hosted
/// services rely on; but never from https to http, and never to an href with a user part
/// ("user@host"): such an href keeps the root and gives only its path.
THrefTarget FollowHref(const std::string& CurrentRoot, const std::string& Href);

/// The path of an href: from the first "/" after the host for an absolute one (empty when it
/// has none), the text itself otherwise.
std::string HrefPath(const std::string& Href);
/// True when both hrefs name the same path: their paths compared lower-cased, a trailing "/"
/// ignored; an absolute href and a bare path to the same place are equal.
bool SameHrefPath(const std::string& A, const std::string& B);

/// The report kinds a supported-report-set element lists (supported-report / report / any
/// element, by local name; a kind written directly in supported-report, without the report
/// wrapper, counts too). Unknown names are skipped.
TCalDavReportTypes ReadSupportedReports(const TXmlNode& SupportedReportSet);

}  // namespace nephora::webdav::internal
