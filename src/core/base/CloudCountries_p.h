#pragma once
// Helpers of CloudCountries.cpp that its tests reach. Not part of the public API: no public
// header includes this one.

#include <string>
#include <string_view>

namespace nephora::internal {

/// The MIME type of FileName's extension (after the last "." of its last path segment),
/// without regard to letter case: first from the mime.types file at MimeTypesPath (read once
/// per path and kept), then from a small built-in table; "application/octet-stream" when
/// neither knows it or the name has no extension. A missing or unreadable file is skipped.
std::string MimeTypeOf(std::string_view FileName, const std::string& MimeTypesPath);

}  // namespace nephora::internal
