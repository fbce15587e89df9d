#pragma once
// Gzip bodies (RFC 1952) over zlib.

#include <cstddef>
#include <string>
#include <string_view>

namespace nephora {

/// The most bytes GzipInflate gives by default: a bound that keeps a small hostile body (a
/// "gzip bomb") from exhausting memory.
inline constexpr std::size_t kGzipInflateLimit = std::size_t{256} << 20;

/// Inflates one whole gzip member into Out. False, with Out emptied, when Packed is not one
/// complete, intact gzip member (bytes after its end included) or inflates to more than Limit
/// bytes; inflating stops as soon as the limit is passed.
bool GzipInflate(std::string_view Packed, std::string& Out, std::size_t Limit = kGzipInflateLimit);

}  // namespace nephora
