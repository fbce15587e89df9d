/*
 * Checks the byte-string encoders and digests against fixed expected values. Standard Base64 is
 * tested for encoding, padding and decoding that skips line breaks and stray characters but stops
 * at padding. The URL-safe decoder must read both alphabets, padded or not. MD5, SHA-1 and
 * HMAC-SHA1 results are turned into lowercase hex by the local helper before they are compared.
 */
#include "platform/net/Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace nephora {
namespace {

// Writes each byte as two lowercase hex digits, high nibble first, so 0xAB becomes "ab". Reading
// through unsigned char keeps bytes of 0x80 and above from going negative before the shift.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(Base64Bytes, Rfc4648Vectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  } const cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Base64EncodeBytes(c.plain), c.encoded);
    EXPECT_EQ(Base64DecodeBytes(c.encoded), c.plain);
    // The base64url decoder reads the same text, with its padding or without.
    EXPECT_EQ(Base64URLDecodeBytes(c.encoded), c.plain);
    // Strips the trailing '=' so the decoder also sees the unpadded form, "Zg==" becoming "Zg".
    std::string unpadded = c.encoded;
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
    EXPECT_EQ(Base64URLDecodeBytes(unpadded), c.plain);
  }
}

TEST(Base64Bytes, BinaryRoundTripAndTolerantDecoding) {
  std::string all;
  // Every byte value from 0 to 255, zero and high bytes included, must survive an encode and a
  // decode.
  for (int i = 0; i < 256; ++i) all += char(i);
  EXPECT_EQ(Base64DecodeBytes(Base64EncodeBytes(all)), all);
  // Folded text and stray characters do not stop the decoder; padding does.
  EXPECT_EQ(Base64DecodeBytes("Zm9v\r\nYmFy"), "foobar");
  // Only "fo" comes back, because nothing after the first '=' is read. A lone "Z" carries six
  // bits, too few for a byte, and gives nothing.
  EXPECT_EQ(Base64DecodeBytes("Zm8=Zm9v"), "fo");
  EXPECT_EQ(Base64DecodeBytes("Z"), "");
}

TEST(Base64Bytes, UrlDecoderTakesBothAlphabets) {
  // Bytes whose encoding holds the two characters in which the alphabets differ.
  EXPECT_EQ(Base64URLDecodeBytes("-_-_"), "\xFB\xFF\xBF");
  EXPECT_EQ(Base64URLDecodeBytes("+/+/"), "\xFB\xFF\xBF");
  EXPECT_EQ(Base64URLDecodeBytes("_w"), "\xFF");

  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  std::string url = Base64EncodeBytes(all);
  // Turns the standard encoding into the URL alphabet. The asserts make sure both swapped
  // characters actually occur, so the decode below exercises them.
  for (char& ch : url) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
  ASSERT_NE(url.find('-'), std::string::npos);
  ASSERT_NE(url.find('_'), std::string::npos);
  EXPECT_EQ(Base64URLDecodeBytes(url), all);
  // The standard decoder skips the URL-safe characters and so loses bytes.
  EXPECT_LT(Base64DecodeBytes(url).size(), all.size());
}

// Covers the empty input and an 80-character input, longer than MD5's 64-byte block.
TEST(Digests, Md5Rfc1321Vectors) {
  struct Case {
    const char* input;
    const char* md5;
  } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Hex(MD5Digest(c.input)), c.md5);
  }
}

// SHA-1 of a short input and of the empty input.
TEST(Digests, Sha1) {
  EXPECT_EQ(Hex(SHA1Digest("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(SHA1Digest("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// Keys run from 4 to 80 bytes. The 80-byte keys exceed the 64-byte block, so HMAC hashes them
// first, and the last data also spans more than one block. std::string members let keys of
// repeated bytes be built by count.
TEST(Digests, HmacSha1Rfc2202Vectors) {
  struct Case {
    const char* name;
    std::string key;
    std::string data;
    const char* digest;
  } const cases[] = {
      {"1", std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"2", "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"3", std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"4",
       "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15"
       "\x16\x17\x18\x19",
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {"5", std::string(20, '\x0c'), "Test With Truncation",
       "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {"6", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"7", std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(HMACSHA1(c.key, c.data)), c.digest);
  }
  // An empty key is valid (an OAuth 1.0a signature with no secrets yet).
  EXPECT_EQ(Hex(HMACSHA1("", "")), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

}  // namespace
}  // namespace nephora
