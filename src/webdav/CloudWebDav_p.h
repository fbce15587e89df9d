#pragma once
// Helpers shared by the sources of the WebDAV module; not part of the public API.

#include <string>

#include "platform/DateUtils.h"

namespace nephora::webdav::internal {

/// Where a URL leads, split as the WebDAV HTTP client splits it: scheme and host in lower
/// case, and the port (443 for https, else 80, unless the URL names one).
struct TDavTarget {
  std::string Scheme;
  std::string Host;
  int Port = 80;

  bool operator==(const TDavTarget&) const = default;
};

/// Raises EConvertError, without quoting the URL, when its port is not a number.
TDavTarget DavTargetOf(const std::string& Url);

/// A path the application gave as names, in the form of an href: every byte outside RFC
/// 3986's unreserved characters and "/" percent-encoded ("%", "#", "?" and ";" included).
/// Of a full URL only the path is encoded.
std::string EncodeNamePath(const std::string& Path);

/// True for a weak entity tag ("W/\"...\""), which If-Match never matches.
bool IsWeakETag(const std::string& ETag);

/// The HTTP date of a date-time taken as GMT ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string HttpDateText(TDateTime Value);

}  // namespace nephora::webdav::internal
