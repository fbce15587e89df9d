#pragma once
// OAuth 1.0a signing helpers behind TCloudBase's signing operations (declared in
// CloudBase.h, defined in CloudOAuth1.cpp). Every signing path builds its signature base
// string with OAuthSignatureBase, so all of them encode and order parameters alike. Not part
// of the public API: no public header includes this one.

#include <string>
#include <string_view>

#include "core/rpc/CloudRpc.h"  // TOAuthParams

namespace nephora {

namespace internal {

/// Percent-encodes the UTF-8 bytes as OAuth 1.0a wants: A-Z, a-z, 0-9, "-", ".", "_" and
/// "~" stay, every other byte becomes "%" and two upper-case hex digits.
std::string OAuthPercentEncode(std::string_view Text);

/// The base string URI of an address: scheme and host in lower case, the default port
/// (80 for http, 443 for https) dropped, query and fragment dropped, "/" for an empty path.
std::string OAuthBaseStringURI(std::string_view Url);

/// The query parameters of an address, decoded ("+" is a blank), in order.
TOAuthParams OAuthQueryParams(std::string_view Url);

/// Decodes "name=value" pieces joined by "&" (percent escapes, "+" as a blank).
TOAuthParams OAuthParseParamText(std::string_view Text);

/// True when Text holds only what the RFC 3986 encoding writes ("A-Z", "a-z", "0-9", "-",
/// ".", "_", "~", "%" with two hex digits) and the joining "=" and "&".
bool IsOAuthEncodedText(std::string_view Text);

/// The pairs of a parameter text: decoded when it is an encoded text (IsOAuthEncodedText, as
/// EncodeParams writes it), else split at "&" and the first "=" and taken as they stand, so
/// that "+" and "%" in an unencoded value keep their meaning.
TOAuthParams OAuthParamTextPairs(std::string_view Text);

/// Each name and value encoded, the pairs sorted by encoded name and then encoded value in
/// byte order, joined as "name=value" with "&".
std::string OAuthNormalizeParams(const TOAuthParams& Params);

/// Method in upper case, "&", the encoded base string URI, "&", the encoded normalized
/// parameters: Params together with the query parameters of Url.
std::string OAuthSignatureBase(std::string_view Method, std::string_view Url,
                               const TOAuthParams& Params);

}  // namespace internal
}  // namespace nephora
