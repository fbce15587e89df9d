#pragma once
// The forms a reply may echo a secret in, the secrets the echo tests hold, and the check that
// no piece of one is left in a text: shared by the log and error-text tests.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/objects/SysUtils.h"

namespace nephora::test {

// Percent-encodes every byte but letters and digits, with lower-case hex digits.
inline std::string LowerPercent(std::string_view Text) {
  std::string out;
  for (const char c : Text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02x", static_cast<unsigned char>(c));
      out += escape;
    }
  }
  return out;
}

// The code points of UTF-8 text; empty when it holds an invalid byte.
inline std::u32string CodePoints(std::string_view Text) {
  std::u32string codes;
  for (std::size_t pos = 0; pos < Text.size();) {
    const std::size_t start = pos;
    const char32_t code = DecodeUTF8Char(Text, pos);
    if (code == ReplacementChar && Text.substr(start, pos - start) != "\xEF\xBF\xBD") return {};
    codes += code;
  }
  return codes;
}

// JSON-escaped as writers do that escape "<", ">", "&" (and "/", "+", "=", non-ASCII: beyond
// U+FFFF as a surrogate pair).
inline std::string JsonEscapedAll(std::string_view Text) {
  const std::u32string codes = CodePoints(Text);
  if (!Text.empty() && codes.empty()) return std::string();
  std::string out;
  const auto escape = [&out](char32_t Code) {
    char text[16];
    std::snprintf(text, sizeof text, Code == '+' ? "\\u%04X" : "\\u%04x",
                  static_cast<unsigned>(Code));
    out += text;
  };
  for (const char32_t c : codes) {
    if (c == '/' || c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 128 && (std::isalnum(static_cast<int>(c)) || c == ' ' || c == '.' || c == ':')) {
      out += static_cast<char>(c);
    } else if (c >= 0x10000) {
      escape(0xD800 + ((c - 0x10000) >> 10));
      escape(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      escape(c);
    }
  }
  return out;
}

// Every byte percent-encoded, letters too when Letters (hex digits in upper case).
inline std::string PercentEveryByte(std::string_view Text, bool Letters) {
  std::string out;
  for (const char c : Text) {
    if (!Letters && std::isalpha(static_cast<unsigned char>(c))) {
      out += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
      out += escape;
    }
  }
  return out;
}

inline bool IsAsciiAlnum(char32_t c) {
  return c < 128 && std::isalnum(static_cast<int>(c));
}

// Every character but ASCII letters and digits as an HTML character reference, "&#233;"
// (Hex: "&#xE9;"); empty for text that is not UTF-8.
inline std::string HtmlReferences(std::string_view Text, bool Hex) {
  std::string out;
  for (const char32_t c : CodePoints(Text)) {
    if (IsAsciiAlnum(c)) {
      out += static_cast<char>(c);
    } else {
      char reference[16];
      std::snprintf(reference, sizeof reference, Hex ? "&#x%X;" : "&#%u;",
                    static_cast<unsigned>(c));
      out += reference;
    }
  }
  return out;
}

// XML's five named references, and HTML's names of the accented letters the tests use.
inline std::string NamedReferences(std::string_view Text, bool XmlOnly) {
  struct Name {
    char32_t c;
    const char* name;
  } const names[] = {{'&', "&amp;"},   {'<', "&lt;"},      {'>', "&gt;"},    {'"', "&quot;"},
                     {'\'', "&apos;"}, {0xE9, "&eacute;"}, {0xF6, "&ouml;"}, {0xE4, "&auml;"}};
  std::string out;
  for (const char32_t c : CodePoints(Text)) {
    const auto* name =
        std::find_if(std::begin(names), std::end(names), [c](const Name& n) { return n.c == c; });
    if (name != std::end(names) && (!XmlOnly || c < 128)) {
      out += name->name;
    } else {
      AppendUTF8(out, c);
    }
  }
  return out;
}

// Percent escapes of Latin-1 bytes ("p%E4ss"); empty unless the text holds a character from
// U+0080 to U+00FF and none beyond.
inline std::string Latin1Percent(std::string_view Text) {
  const std::u32string codes = CodePoints(Text);
  if (std::none_of(codes.begin(), codes.end(), [](char32_t c) { return c >= 0x80; }) ||
      std::any_of(codes.begin(), codes.end(), [](char32_t c) { return c > 0xFF; }))
    return std::string();
  std::string out;
  for (const char32_t c : codes) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned>(c));
    out += IsAsciiAlnum(c) ? std::string(1, static_cast<char>(c)) : std::string(escape);
  }
  return out;
}

// The first run of 8 bytes of one of Texts (a run without a line break) that Log holds;
// empty when there is none.
inline std::string RunLeftInClear(const std::string& Log, const std::vector<std::string>& Texts) {
  for (const std::string& text : Texts) {
    for (std::size_t at = 0; at + 8 <= text.size(); ++at) {
      const std::string run = text.substr(at, 8);
      if (run.find_first_of("\r\n") == std::string::npos && Log.find(run) != std::string::npos)
        return run;
    }
  }
  return std::string();
}

// A secret a component under test holds.
struct HeldSecret {
  const char* name;
  std::string value;
};

// The secrets the echo tests give a component: the application's key and secret, an access
// and a refresh token, and of its own a session token, a password holding escapes of its own
// (a percent escape, a blank, a JSON escape), a passphrase that is not UTF-8, and a token
// with a "\" before a non-ASCII letter and a character beyond U+FFFF. Some hold non-ASCII
// letters; all but the passphrase are UTF-8.
inline std::vector<HeldSecret> EverySecret() {
  return {
      {"key", "K3y/with+plus=and more"},
      {"secret", "S3cr3t<&>value\xC3\xA9/2"},
      {"access token", "ya29.Acc/ess+Tok=en<&>"},
      {"refresh token", "1//Refr<esh>&T0ken+end"},
      {"session token", "Sess:i\xC3\xB6n/Tok+en=<&>99"},
      {"password holding escapes of its own", "Pa%2Fss%41wd \\u0041rd99"},
      {"passphrase that is not UTF-8", "N0t\xFFutf8-Pass\xE9phrase"},
      {"token beyond the BMP", "T0k\\\xC3\xA4" "en\xF0\x9F\x98\x80/&99"},
  };
}

// A form a reply may echo a secret in: the secret as the reply writes it, empty when the
// form does not apply to that secret.
struct EchoForm {
  std::string name;
  std::function<std::string(const std::string&)> encode;
};

// URL-safe base64 without padding.
inline std::string UrlSafeBase64(const std::string& Bytes) {
  std::string b = Base64Encode(Bytes);
  for (char& c : b) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return b.substr(0, b.find('='));
}

inline std::vector<EchoForm> EchoForms() {
  return {
      {"as written", [](const std::string& s) { return s; }},
      {"percent, upper-case hex", [](const std::string& s) { return URLEncode(s); }},
      {"percent, lower-case hex", LowerPercent},
      {"form-encoded", [](const std::string& s) { return HTTPEncode(s); }},
      {"percent-encoded twice", [](const std::string& s) { return LowerPercent(URLEncode(s)); }},
      {"JSON-escaped", JsonEscapedAll},
      {"base64", [](const std::string& s) { return Base64Encode(s); }},
      {"URL-safe base64", UrlSafeBase64},
      {"XML named references", [](const std::string& s) { return NamedReferences(s, true); }},
      {"HTML decimal references", [](const std::string& s) { return HtmlReferences(s, false); }},
      {"HTML hex references", [](const std::string& s) { return HtmlReferences(s, true); }},
      {"HTML named references", [](const std::string& s) { return NamedReferences(s, false); }},
      {"form-decoded, \"+\" read as a blank",
       [](std::string s) {
         if (s.find('+') == std::string::npos) return std::string();
         std::replace(s.begin(), s.end(), '+', ' ');
         return s;
       }},
      {"Latin-1 percent escapes", Latin1Percent},
      // An escape whose own syntax a later layer escaped ("%26amp%3B", "%5C%2F", "%25%32%46"),
      // in each order of the layers. (Percent escapes leave nothing for XML's names to escape:
      // that order is the percent-encoded row.)
      {"XML named references, then percent-encoded",
       [](const std::string& s) { return URLEncode(NamedReferences(s, true)); }},
      {"XML named references, then JSON-escaped",
       [](const std::string& s) { return JsonEscapedAll(NamedReferences(s, true)); }},
      {"JSON-escaped, then XML named references",
       [](const std::string& s) { return NamedReferences(JsonEscapedAll(s), true); }},
      {"HTML decimal references, then percent-encoded",
       [](const std::string& s) { return URLEncode(HtmlReferences(s, false)); }},
      {"percent-encoded, then HTML decimal references",
       [](const std::string& s) { return HtmlReferences(URLEncode(s), false); }},
      {"HTML hex references, then percent-encoded",
       [](const std::string& s) { return LowerPercent(HtmlReferences(s, true)); }},
      {"percent-encoded, then HTML hex references",
       [](const std::string& s) { return HtmlReferences(LowerPercent(s), true); }},
      {"JSON-escaped, then percent-encoded",
       [](const std::string& s) { return URLEncode(JsonEscapedAll(s)); }},
      {"percent-encoded, then JSON-escaped",
       [](const std::string& s) { return JsonEscapedAll(URLEncode(s)); }},
      {"JSON-escaped twice",
       [](const std::string& s) { return JsonEscapedAll(JsonEscapedAll(s)); }},
      {"percent-encoded, then every byte percent-encoded",
       [](const std::string& s) { return PercentEveryByte(URLEncode(s), true); }},
      {"every byte percent-encoded, then percent-encoded",
       [](const std::string& s) { return URLEncode(PercentEveryByte(s, true)); }},
      {"percent-encoded, then all but letters percent-encoded",
       [](const std::string& s) { return PercentEveryByte(URLEncode(s), false); }},
  };
}

}  // namespace nephora::test
