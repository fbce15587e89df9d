/*
 * Text, URL, HTML, XML and base64 encoders and decoders, URL part splitters, and small number and
 * string helpers, each a free function of its arguments except GetFileSize, which asks the file
 * system. Several public functions share one helper from the anonymous namespaces. PercentEncode
 * serves URLEncode and URLEncodeSlash, StripSchemeAndCredentials serves ExtractServer and
 * RemoveServer, and XmlAllowedChars serves XMLText and XMLCData. No state is kept between calls,
 * so they can be called in any order.
 */
#include "core/convert/CloudEncoders.h"

#include <limits>

#include "platform/markup/Json.h"
#include "platform/markup/Xml.h"
#include "platform/net/Crypto.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

bool IsAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The unreserved characters without "~".
bool InKeptSetA(unsigned char c) {
  return IsAlnum(c) || c == '-' || c == '.' || c == '_';
}

void AppendPercent(std::string& out, unsigned char c) {
  AppendHexEscape(out, '%', c);
}

std::string PercentEncode(std::string_view text, bool keepSlash) {
  std::string out;
  // Each byte becomes at most three characters ("%" and two hex digits), so one reservation covers
  // the worst case.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    // With keepSlash, "a b/c" gives "a%20b/c"; without it, the "/" is escaped as well.
    if (InKeptSetA(c) || (keepSlash && c == '/'))
      out += char(c);
    else
      AppendPercent(out, c);
  }
  return out;
}

// Maps the standard base64 alphabet to 0..63. Every other character, "=" padding included, gives
// -1, which is where Decode64 stops.
int Base64Index(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Drops the scheme and a credentials part ending in "@" before the first "/".
std::string_view StripSchemeAndCredentials(std::string_view url) {
  if (auto p = url.find("://"); p != std::string_view::npos) url.remove_prefix(p + 3);
  auto slash = url.find('/');
  auto at = url.substr(0, slash).rfind('@');
  if (at != std::string_view::npos) url.remove_prefix(at + 1);
  return url;
}

}  // namespace

std::string URLEncode(std::string_view Url) {
  return PercentEncode(Url, false);
}

std::string URLEncodeRFC3986(std::string_view Url) {
  return URLEncode(Url);
}

std::string URLEncodeRFC2822(std::string_view Url) {
  return URLEncode(Url);
}

std::string URLEncodeSlash(std::string_view Url) {
  return PercentEncode(Url, true);
}

std::string URLEncodeTilde(std::string_view Url) {
  std::string out;
  // Works on UTF-16 code units, so a character beyond U+FFFF gives two escapes, one per surrogate.
  // Only units below 128 can stay as they are.
  for (char16_t unit : UTF8ToUTF16(Url)) {
    if (unit < 128 && (InKeptSetA(static_cast<unsigned char>(unit)) || unit == u'~'))
      out += char(unit);
    else
      out += '%' + IntToHex(uint16_t(unit), 2);
  }
  return out;
}

std::string HTTPEncode(std::string_view AStr) {
  std::string out;
  out.reserve(AStr.size() * 3);
  for (unsigned char c : AStr) {
    // A zero byte ends the output; the bytes after it are dropped.
    if (c == 0) break;
    if (IsAlnum(c) || std::string_view("!$'()*-._@").find(char(c)) != std::string_view::npos)
      out += char(c);
    else if (c == ' ')
      out += '+';
    else
      AppendPercent(out, c);
  }
  return out;
}

std::string URLDecode(std::string_view Url) {
  std::string bytes;
  bytes.reserve(Url.size());
  size_t pos = 0;
  while (pos < Url.size()) {
    if (Url[pos] != '%') {
      bytes += Url[pos++];
      continue;
    }
    // The two characters after "%" are whole characters, so a malformed escape never splits
    // a multi-byte sequence.
    size_t p1 = pos + 1;
    // A "%" as the last character ends the loop and is dropped.
    if (p1 >= Url.size()) break;
    char32_t c1 = DecodeUTF8Char(Url, p1);
    if (p1 >= Url.size()) {
      ++pos;  // fewer than two characters follow: drop the "%" alone
      continue;
    }
    size_t p2 = p1;
    char32_t c2 = DecodeUTF8Char(Url, p2);
    int hi = HexDigitValue(c1), lo = HexDigitValue(c2);
    // A pair that is not two hex digits is consumed and adds nothing: "%zz1" gives "1".
    if (hi >= 0 && lo >= 0) bytes += char(hi * 16 + lo);
    pos = p2;
  }
  if (auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return SanitizeUTF8(bytes);
}

std::string HTMLEncode(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t start = pos;
    char32_t cp = DecodeUTF8Char(Text, pos);
    // ASCII and U+0080..U+00A0 are copied as their own bytes; "é" (233) becomes "&#233;".
    if (cp >= 161)
      out += "&#" + IntToStr(uint32_t(cp)) + ';';
    else
      out.append(Text.substr(start, pos - start));
  }
  return out;
}

std::string HTMLStrip(std::string_view s) {
  std::string text = StringReplace(s, "<BR>", "\r\n", rfReplaceAll | rfIgnoreCase);
  text = StringReplace(text, "<HR>", "\r\n", rfReplaceAll | rfIgnoreCase);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find('<', pos);
    if (open == std::string::npos) break;
    size_t close = text.find('>', open + 1);
    // An unmatched "<" stops the scan, and the rest is appended as is. "x<i>y</i>" gives "xy",
    // while "a<b" stays "a<b".
    if (close == std::string::npos) break;
    out.append(text, pos, open - pos);
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string FormatRFC2822(std::string_view AStr) {
  std::string out;
  out.reserve(AStr.size());
  for (char c : AStr) {
    if (c == '+')
      out += '-';
    else if (c == '/')
      out += '_';
    else if (c != '=')
      out += c;
  }
  return out;
}

std::string QuarnUTF8Encode(std::string_view Text) {
  return std::string(Text);
}

std::int32_t StrToIntT(std::string_view Text) {
  std::int32_t value = 0;
  // A failed parse and the text "0" both give 0.
  return TryStrToInt(Text, value) ? value : 0;
}

std::uint64_t StrToInt64T(std::string_view Text) {
  size_t pos = 0;
  while (pos < Text.size() && Text[pos] == ' ') ++pos;
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (; pos < Text.size() && Text[pos] >= '0' && Text[pos] <= '9'; ++pos) {
    unsigned digit = unsigned(Text[pos] - '0');
    // value * 10 + digit fits exactly when value <= (max - digit) / 10. For
    // "18446744073709551616", the last "6" fails this, and the result is 1844674407370955161.
    if (value > (kMax - digit) / 10) break;
    value = value * 10 + digit;
  }
  return value;
}

std::string AddSlash(std::string_view Text) {
  std::string out(Text);
  // Empty text stays empty rather than becoming "/".
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string AddBackSlash(std::string_view Text) {
  std::string out(Text);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string RemoveLeadingSlash(std::string_view Text) {
  if (!Text.empty() && Text.front() == '/') Text.remove_prefix(1);
  return std::string(Text);
}

std::string RemoveTrailingSlash(std::string_view Text) {
  if (!Text.empty() && Text.back() == '/') Text.remove_suffix(1);
  return std::string(Text);
}

std::string ExtractServer(std::string_view Url) {
  std::string_view rest = StripSchemeAndCredentials(Url);
  return std::string(rest.substr(0, rest.find('/')));
}

std::string RemoveServer(std::string_view Url) {
  std::string_view rest = StripSchemeAndCredentials(Url);
  auto slash = rest.find('/');
  // Without a path the result is empty: the host alone would make a request line "GET host".
  return slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
}

std::int32_t ExtractPortNumber(std::string_view Url) {
  auto colon = Url.find(':');
  if (colon == std::string_view::npos) return 0;
  std::string_view digits = Url.substr(colon + 1);
  if (digits.empty()) return 0;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // value never exceeds INT32_MAX before the next multiply, so the 64-bit arithmetic cannot
    // overflow.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return std::int32_t(value);
}

std::string RemovePortNumber(std::string_view Url) {
  // Without a ":", find gives npos and the whole text is returned.
  return std::string(Url.substr(0, Url.find(':')));
}

std::string SpaceEncode(std::string_view Url) {
  return StringReplace(Url, " ", "%20", rfReplaceAll);
}

namespace {

// Text with the characters XML 1.0 does not allow dropped; invalid UTF-8 as U+FFFD.
std::string XmlAllowedChars(std::string_view Text) {
  std::string chars;
  chars.reserve(Text.size());
  for (std::size_t pos = 0; pos < Text.size();) {
    const std::size_t start = pos;
    const char32_t c = DecodeUTF8Char(Text, pos);
    if (c == ReplacementChar)
      AppendUTF8(chars, ReplacementChar);  // also for an invalid sequence
    else if (XmlAllowsChar(c))
      chars.append(Text.substr(start, pos - start));
  }
  return chars;
}

}  // namespace

std::string XMLText(std::string_view Text) {
  return XmlEscapeText(XmlAllowedChars(Text));
}

std::string XMLCData(std::string_view Text) {
  const std::string chars = XmlAllowedChars(Text);
  // Dropped characters first, so that none between "]]" and ">" hides a section end.
  std::string out = "<![CDATA[";
  // "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>". The first section ends after "a]]", and pos =
  // end + 2 starts the next section with ">".
  for (std::size_t pos = 0;;) {
    const std::size_t end = chars.find("]]>", pos);
    if (end == std::string::npos) {
      out.append(chars, pos);
      break;
    }
    // Close the section after "]]" and reopen it before ">".
    out.append(chars, pos, end + 2 - pos);
    out += "]]><![CDATA[";
    pos = end + 2;
  }
  return out + "]]>";
}

std::string ToUTF8Escaped(std::string_view s) {
  // The JSON writer's own string escaping, without the quotes around it.
  std::string out;
  TJSONString(std::string(s)).WriteTo(out);
  // WriteTo puts a quote at each end; substr removes exactly those two characters.
  return out.substr(1, out.size() - 2);
}

std::string Base64Encode(std::string_view Bytes) {
  return Base64EncodeBytes(Bytes);
}

std::string Base64Decode(std::string_view Text) {
  return SanitizeUTF8(Base64DecodeBytes(Text));
}

void Split(char Delimiter, std::string_view Text, TStrings* List) {
  if (List == nullptr) throw EAssertionFailed("Split: the list must be given");
  List->Clear();
  size_t pos;
  // Each delimiter closes one piece, and the remainder is always added last: "a,,b," gives "a",
  // "", "b", "". Empty text gives one empty line.
  while ((pos = Text.find(Delimiter)) != std::string_view::npos) {
    List->Add(std::string(Text.substr(0, pos)));
    Text.remove_prefix(pos + 1);
  }
  List->Add(std::string(Text));
}

int VarPos(std::string_view SubStr, std::string_view S, int& Pos) {
  auto p = S.find(SubStr);
  // Positions past INT_MAX do not fit the int result.
  Pos = p == std::string_view::npos ? -1 : int(p);
  return Pos;
}

std::string Encode64(std::string_view Bytes) {
  return Base64EncodeBytes(Bytes);
}

std::string Decode64(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() / 4 * 3);
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char c : Text) {
    int v = Base64Index(c);
    if (v < 0) break;
    // At most 13 bits are pending (bits stays below 8 before 6 are added), so masking to 16 bits
    // loses nothing. Tracing "TWE=": T=19 outputs nothing; W=22 outputs 77 ("M"); E=4 outputs 97
    // ("a"); "=" stops the loop, and the 2 bits left over are dropped.
    acc = ((acc << 6) | unsigned(v)) & 0xFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::int64_t GetFileSize(const std::string& FileName) {
  // GetFileSize simply forwards to the platform's FileSize.
  return FileSize(FileName);
}

std::uint16_t MakeWord(std::uint8_t Low, std::uint8_t High) {
  // Low is promoted to unsigned before the OR, so the two bytes never overlap.
  return std::uint16_t((unsigned(High) << 8) | Low);
}

std::uint32_t MakeLong(std::uint16_t Low, std::uint16_t High) {
  return (std::uint32_t(High) << 16) | Low;
}

std::string VersionNrText(std::uint32_t Nr) {
  return IntToStr((Nr >> 24) & 0xFF) + '.' + IntToStr((Nr >> 16) & 0xFF) + '.' +
         IntToStr((Nr >> 8) & 0xFF) + '.' + IntToStr(Nr & 0xFF);
}

}  // namespace nephora
