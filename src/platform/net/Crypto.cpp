/*
 * Encodes and decodes base64 by hand and computes MD5, SHA-1 and HMAC-SHA1 through OpenSSL's EVP
 * and HMAC calls. Both decoders share one routine that pushes 6-bit values into an accumulator and
 * emits a byte whenever 8 bits are pending; the URL variant only widens the alphabet. Digests come
 * back as raw bytes, and a failing OpenSSL call raises Exception.
 */
#include "platform/net/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>

#include "platform/objects/Exceptions.h"

namespace nephora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of c in the standard alphabet, and with UrlToo in the URL-safe one as well; -1
// outside.
int AlphabetIndex(unsigned char c, bool UrlToo = false) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || (UrlToo && c == '-')) return 62;
  if (c == '/' || (UrlToo && c == '_')) return 63;
  return -1;
}

std::string DecodeBase64Alphabets(std::string_view Text, bool UrlToo) {
  std::string out;
  out.reserve(Text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : Text) {
    if (c == '=') break;
    int v = AlphabetIndex(c, UrlToo);
    if (v < 0) continue;
    // At most 13 bits are pending after this shift (under 8 before it, plus 6), so keeping the low
    // 16 bits loses nothing that is still to be emitted.
    acc = ((acc << 6) | uint32_t(v)) & 0xFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Example: "TWE" gives T=19 and then W=22, 12 bits, so 'M' (0x4D) is emitted with 4 bits
      // left; E=4 makes 10 bits and emits 'a', and the last 2 bits are dropped.
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string Digest(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // len receives the digest's actual length, 16 for MD5 and 20 for SHA-1, which sizes the returned
  // string.
  if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1)
    throw Exception("Digest computation failed");
  return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace

std::string Base64EncodeBytes(std::string_view Bytes) {
  std::string out;
  out.reserve((Bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= Bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(Bytes[i])) << 16) | (uint32_t(uint8_t(Bytes[i + 1])) << 8) |
                 uint8_t(Bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = Bytes.size() - i;
  // One leftover byte gives two characters and "=="; two give three and "=". For example, "M"
  // (0x4D) encodes as "TQ==".
  if (rest > 0) {
    uint32_t v = uint32_t(uint8_t(Bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(Bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64DecodeBytes(std::string_view Text) {
  return DecodeBase64Alphabets(Text, false);
}

std::string Base64URLDecodeBytes(std::string_view Text) {
  return DecodeBase64Alphabets(Text, true);
}

std::string MD5Digest(std::string_view Data) {
  return Digest(EVP_md5(), Data);
}

std::string SHA1Digest(std::string_view Data) {
  return Digest(EVP_sha1(), Data);
}

std::string HMACSHA1(std::string_view Key, std::string_view Data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // HMAC() takes a non-null key pointer even for an empty key.
  static const unsigned char kEmpty = 0;
  const void* key = Key.empty() ? static_cast<const void*>(&kEmpty) : Key.data();
  if (HMAC(EVP_sha1(), key, int(Key.size()), reinterpret_cast<const unsigned char*>(Data.data()),
           Data.size(), out, &len) == nullptr)
    throw Exception("HMAC computation failed");
  return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace nephora
