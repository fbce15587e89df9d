#pragma once
// Byte-level cryptographic helpers: base64, MD5, SHA-1 and HMAC-SHA1. Inputs and outputs are
// std::string holding raw bytes; digests are returned raw (16 or 20 bytes), not as hex.

#include <string>
#include <string_view>

namespace nephora {

/// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks) of the given bytes.
std::string Base64EncodeBytes(std::string_view Bytes);

/// Decodes standard base64 into bytes. Blanks and line breaks are skipped, the first "=" ends
/// the data, other characters outside the alphabet are ignored and a trailing partial group
/// that cannot make a whole byte is dropped. Never throws.
std::string Base64DecodeBytes(std::string_view Text);

/// Decodes base64url (RFC 4648 section 5) into bytes, taking the standard alphabet as well
/// ("-" and "+" are 62, "_" and "/" are 63) and padding or none. Otherwise as
/// Base64DecodeBytes: blanks and other characters outside both alphabets are skipped, the
/// first "=" ends the data and bits left over at the end are dropped. Never throws.
std::string Base64URLDecodeBytes(std::string_view Text);

/// MD5 digest (16 raw bytes).
std::string MD5Digest(std::string_view Data);

/// SHA-1 digest (20 raw bytes).
std::string SHA1Digest(std::string_view Data);

/// HMAC-SHA1 of Data keyed with Key (20 raw bytes).
std::string HMACSHA1(std::string_view Key, std::string_view Data);

}  // namespace nephora
