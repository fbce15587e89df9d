#pragma once
// Helpers shared by the sources of the WebDAV module; not part of the public API.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/objects/Streams.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TSecretMasker;
class TXmlNode;
}  // namespace nephora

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

/// Text without the blanks and control characters around it (what Trim cuts), no copy.
inline std::string_view TrimmedView(std::string_view Text) noexcept {
  while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= 32) Text.remove_prefix(1);
  while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= 32) Text.remove_suffix(1);
  return Text;
}

/// A multistatus reply cut into documents of its own, each the root's start tag, a run of
/// whole children of the root and the root's end tag, so that a large reply is parsed a
/// piece at a time instead of as one tree.
struct TMultistatusSlices {
  std::string_view Head;                   // the root's start tag, as written
  std::string Tail;                        // the root's end tag
  std::vector<std::string_view> Children;  // runs of whole children, in order

  /// Head, run Index and Tail: one document.
  std::string Document(std::size_t Index) const;
};

/// Cuts Xml into runs of children of at least PieceSize bytes (the last may be shorter).
/// False, with Slices left empty, when Xml is not simply an XML declaration, comments and
/// instructions, one root element holding children, and comments or instructions after it
/// (a document type declaration, say): such a reply is read whole. The pieces are only as
/// well-formed as Xml: parsing each still finds every error of the reply.
bool SliceMultistatus(std::string_view Xml, std::size_t PieceSize, TMultistatusSlices& Slices);

/// Parses a multistatus reply and calls Read with the root element of each part: the whole
/// reply when it is at most 256 KiB or when SliceMultistatus cannot cut it; else one run of
/// about 256 KiB of children at a time, so that a large reply never lies parsed whole in
/// memory. A parse error raises EXmlParseError, in pieces after Read has seen the pieces
/// before it; a document whose root is no multistatus raises EListingError
/// (RequireMultistatus) before Read sees it. Client masks what an error quotes of the reply.
void ReadMultistatus(const TSecretMasker& Client, std::string_view Reply,
                     const std::function<void(const TXmlNode& Root)>& Read);

/// Raises EListingError "Listing reply is not a listing: its root is <name>" unless Root is a
/// multistatus element; the name, the server's word, masked by Client.
void RequireMultistatus(const TSecretMasker& Client, const TXmlNode& Root);

/// A memory stream that receives a reply body whole: the HTTP client sizes it once from the
/// reply's Content-Length and may hand it an inflated body without a copy; the caller then
/// takes the bytes out, again without a copy.
class TReplyBuffer : public TMemoryStream {
 public:
  std::string ClassName() const override { return "TMemoryStream"; }
  /// Room for Size bytes, so that the body is not moved while it arrives.
  void Reserve(std::size_t Size) { FData.reserve(Size); }
  /// Replaces the content by Bytes, positioned at its end.
  void Adopt(std::string&& Bytes) {
    FData = std::move(Bytes);
    FPosition = static_cast<std::int64_t>(FData.size());
  }
  /// The content, leaving the stream empty.
  std::string Take() {
    FPosition = 0;
    return std::exchange(FData, std::string());
  }
};

}  // namespace nephora::webdav::internal
