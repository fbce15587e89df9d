#pragma once
// Helpers shared by the sources of the WebDAV module; not part of the public API.

#include <string>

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

}  // namespace nephora::webdav::internal
