#pragma once
// The header encoders of the Gmail message builder and the reader's address-list splitter;
// not part of the public API.

#include <string>
#include <string_view>
#include <vector>

namespace nephora::gmail::internal {

/// The longest line the builder writes where it can fold (RFC 2047's limit for lines that
/// hold encoded words), CR LF not counted.
inline constexpr std::size_t kMimeLineLimit = 76;

/// A header line of unstructured text: "Name:", then Text as RFC 2047 "B" encoded words of
/// UTF-8 ("=?utf-8?B?...?=", at most 75 characters each, never splitting a character),
/// folded so that no line passes kMimeLineLimit; ends with CR LF. An empty Text gives
/// "Name:" alone.
std::string EncodedWordsHeader(std::string_view Name, std::string_view Text);

/// A header line of addresses: "Name:" and the entries ("Display Name <address>", a quoted
/// display name, or the address alone) joined by ", ", folded between addresses. A display
/// name in ASCII is written as it stands when it holds only atom characters and blanks, else
/// as a quoted string; one beyond ASCII as encoded words. Control characters (CR and LF
/// among them) become blanks; empty entries are left out. Empty when no address remains.
std::string AddressHeader(std::string_view Name, const std::vector<std::string>& Entries);

/// A MIME parameter: Name="Value" (quote and backslash escaped) for a value in ASCII, else
/// RFC 2231's Name*=UTF-8''percent-encoded-value. Control characters are dropped.
std::string MimeParameter(std::string_view Name, std::string_view Value);

/// Standard base64 of Bytes in lines of 76 characters joined by CR LF (no line end after
/// the last).
std::string MimeBase64(std::string_view Bytes);

/// The boundary parameter of the top Content-Type of a message; empty when there is none.
std::string TopBoundary(std::string_view Message);

/// An address-list header value cut at the commas that stand outside quoted strings,
/// comments and angle brackets; each piece as it stands (blanks kept).
std::vector<std::string> SplitAddressList(std::string_view Value);

}  // namespace nephora::gmail::internal
