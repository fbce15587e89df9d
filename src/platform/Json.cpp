/*
 * Parses JSON text into a tree of TJSONValue objects and writes such trees back as text.
 * ParseJSONValue rejects NULs, replaces invalid UTF-8 and unpaired surrogate escapes, then drives
 * nlohmann's SAX parser with TJSONBuilder. The builder keeps a stack of open containers and
 * attaches each new value to the innermost one. Numbers keep their exact source text, recovered by
 * scanning the input alongside the parser, and are converted only when AsDouble, AsInt64 or AsInt
 * asks. Writing recurses through WriteTo, and every string and key is escaped by WriteJSONString.
 */
#include "platform/Json.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace {

// This limits how deeply containers may nest. Open refuses to go deeper, and that fails the whole
// parse.
constexpr std::size_t kMaxDepth = 1000;

void WriteJSONString(std::string& out, std::string_view s) {
  static const char* const kHex = "0123456789ABCDEF";
  // Only invalid UTF-8 is copied through SanitizeUTF8; valid text is escaped straight from the
  // caller's view.
  const std::string clean = IsValidUTF8(s) ? std::string() : SanitizeUTF8(s);
  if (!clean.empty()) s = clean;
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at s[i], or -1.
long EscapedUnit(std::string_view s, std::size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  long v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int h = HexValue(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// The text with every "\uXXXX" escape of an unpaired surrogate replaced by "\uFFFD", so that
// the parser takes it as the platform's parser does (a lone surrogate decodes to U+FFFD).
std::string ReplaceLoneSurrogates(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // The scanner tracks whether it is inside a string literal, so only escapes within strings are
  // rewritten.
  bool inString = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (!inString) {
      if (c == '"') inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += c;
      ++i;
      continue;
    }
    // A lone backslash at the very end is copied unchanged.
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    const long unit = EscapedUnit(s, i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long next = EscapedUnit(s, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(s.substr(i, 12));
        i += 12;
      } else {
        out += "\\uFFFD";
        i += 6;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      i += 6;
    } else {
      // Every other escape is copied as its two characters, so an escaped quote such as \" never
      // ends the string.
      out.append(s.substr(i, 2));
      i += 2;
    }
  }
  return out;
}

bool MayHoldSurrogateEscape(std::string_view s) {
  for (std::size_t i = s.find("\\u"); i != std::string_view::npos; i = s.find("\\u", i + 2))
    if (i + 2 < s.size() && (s[i + 2] == 'd' || s[i + 2] == 'D')) return true;
  return false;
}

double ParseDouble(const std::string& text) {
  // The C locale makes '.' the decimal separator whatever the process locale is. The locale is
  // created once and reused.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, cLocale);
}

bool IsIntegerText(std::string_view text) {
  // Text without '.', 'e' or 'E' is treated as an integer literal.
  return text.find_first_of(".eE") == std::string_view::npos;
}

template <class T>
T ToInteger(const std::string& text, double asDouble) {
  if (IsIntegerText(text)) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The exact integer path is used only when the whole text parses and fits T. For example,
    // "3000000000" does not fit int32 and falls through to the double.
    if (ec == std::errc() && end == text.data() + text.size() && std::in_range<T>(v))
      return static_cast<T>(v);
  }
  // The double is truncated toward zero and saturated: "-2.7" gives -2, 3e9 as int32 gives the
  // maximum, and NaN fails both tests and gives the minimum.
  const double t = std::trunc(asDouble);
  if (!(t > static_cast<double>(std::numeric_limits<T>::min())))
    return std::numeric_limits<T>::min();
  if (!(t < static_cast<double>(std::numeric_limits<T>::max())))
    return std::numeric_limits<T>::max();
  return static_cast<T>(t);
}

}  // namespace

namespace internal {

void RaiseInvalidCast() {
  throw EInvalidCast("Invalid class typecast");
}

// SAX handler that builds the value tree; the number texts are taken from the input itself,
// since the parser hands over integers as values only.
class TJSONBuilder {
 public:
  using json = nlohmann::json;

  // FText is a view, so the text must outlive the builder.
  explicit TJSONBuilder(std::string_view Text) : FText(Text) {}

  std::unique_ptr<TJSONValue> Take() { return std::move(FRoot); }

  bool null() { return Add(std::make_unique<TJSONNull>()); }
  bool boolean(bool v) {
    if (v) return Add(std::make_unique<TJSONTrue>());
    return Add(std::make_unique<TJSONFalse>());
  }
  // The parser's converted value is ignored; AddNumber re-reads the literal text instead.
  bool number_integer(json::number_integer_t) { return AddNumber(); }
  bool number_unsigned(json::number_unsigned_t) { return AddNumber(); }
  bool number_float(json::number_float_t, const json::string_t&) { return AddNumber(); }
  bool string(json::string_t& s) { return Add(std::make_unique<TJSONString>(std::move(s))); }
  // Binary values have no TJSONValue form, so returning false stops the parse.
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(std::make_unique<TJSONObject>()); }
  bool key(json::string_t& k) {
    FKey = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(std::make_unique<TJSONArray>()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Moves past the next number token of the input (strings skipped) and gives its text.
  std::string NextNumberText() {
    // The scan starts where the previous number ended. It relies on the SAX callbacks arriving in
    // input order, and it skips string literals (and the characters after backslashes) so digits
    // inside strings are never taken.
    std::size_t i = FCursor;
    while (i < FText.size()) {
      const char c = FText[i];
      if (c == '"') {
        for (++i; i < FText.size() && FText[i] != '"'; ++i)
          if (FText[i] == '\\') ++i;
        ++i;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        break;
      } else {
        ++i;
      }
    }
    const std::size_t start = i;
    // The number token is the longest run of characters that can appear in a JSON number.
    while (i < FText.size() &&
           std::string_view("0123456789+-.eE").find(FText[i]) != std::string_view::npos)
      ++i;
    FCursor = i;
    return std::string(FText.substr(start, i - start));
  }

  bool AddNumber() {
    return Add(
        std::unique_ptr<TJSONValue>(new TJSONNumber(TJSONNumber::FromText{}, NextNumberText())));
  }

  // The raw pointer is kept before ownership moves to the root, to the innermost object under the
  // pending key, or to the innermost array.
  TJSONValue* Attach(std::unique_ptr<TJSONValue> v) {
    TJSONValue* raw = v.get();
    if (FStack.empty()) {
      FRoot = std::move(v);
    } else if (auto* obj = dynamic_cast<TJSONObject*>(FStack.back())) {
      obj->AddPair(std::move(FKey), std::move(v));
      FKey.clear();
    } else {
      // Only objects and arrays are ever pushed, so anything that is not an object is an array.
      static_cast<TJSONArray*>(FStack.back())->Add(std::move(v));
    }
    return raw;
  }

  bool Add(std::unique_ptr<TJSONValue> v) {
    Attach(std::move(v));
    return true;
  }

  bool Open(std::unique_ptr<TJSONValue> container) {
    if (FStack.size() >= kMaxDepth) return false;
    // The container is attached to its parent first, then pushed, so later values go inside it.
    FStack.push_back(Attach(std::move(container)));
    return true;
  }

  bool Close() {
    // The parser has already matched this close to an open, so the stack is never empty here.
    FStack.pop_back();
    return true;
  }

  std::string_view FText;
  std::size_t FCursor = 0;
  std::unique_ptr<TJSONValue> FRoot;
  std::vector<TJSONValue*> FStack;
  std::string FKey;
};

}  // namespace internal

std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view Text) {
  // The parser takes a NUL for the end of the input; JSON allows none anywhere.
  if (Text.find('\0') != std::string_view::npos) return nullptr;
  std::string fixed;
  if (!IsValidUTF8(Text)) {
    fixed = SanitizeUTF8(Text);
    Text = fixed;
  }
  if (MayHoldSurrogateEscape(Text)) {
    fixed = ReplaceLoneSurrogates(Text);
    Text = fixed;
  }
  internal::TJSONBuilder builder(Text);
  try {
    // A syntax error, too much nesting, binary data or a parser exception all return nullptr, and
    // any partial tree is dropped with the builder.
    if (!nlohmann::json::sax_parse(Text, &builder)) return nullptr;
  } catch (const nlohmann::json::exception&) {
    return nullptr;
  }
  return builder.Take();
}

std::string TJSONValue::ToString() const {
  std::string out;
  WriteTo(out);
  return out;
}

std::string TJSONValue::ToBytes() const {
  return ToString();
}

TJSONString::TJSONString(std::string AValue) : FValue(std::move(AValue)) {}

void TJSONString::WriteTo(std::string& Out) const {
  WriteJSONString(Out, FValue);
}

// A number stores its text in the string base class but is written without quotes.
TJSONNumber::TJSONNumber(std::int64_t AValue) : TJSONString(IntToStr(AValue)) {}

// JSON cannot hold NaN or infinity, so these are written as null.
TJSONNumber::TJSONNumber(double AValue)
    : TJSONString(std::isfinite(AValue) ? FloatToStr(AValue) : std::string("null")) {}

TJSONNumber::TJSONNumber(FromText, std::string AText) : TJSONString(std::move(AText)) {}

void TJSONNumber::WriteTo(std::string& Out) const {
  Out += FValue;
}

double TJSONNumber::AsDouble() const {
  // For example, "1e3" gives 1000.0.
  return ParseDouble(FValue);
}

std::int64_t TJSONNumber::AsInt64() const {
  return ToInteger<std::int64_t>(FValue, AsDouble());
}

std::int32_t TJSONNumber::AsInt() const {
  return ToInteger<std::int32_t>(FValue, AsDouble());
}

void TJSONBool::WriteTo(std::string& Out) const {
  Out += FValue ? "true" : "false";
}

void TJSONNull::WriteTo(std::string& Out) const {
  Out += "null";
}

TJSONPair::TJSONPair(std::string Name, std::unique_ptr<TJSONValue> Value)
    : FName(std::make_unique<TJSONString>(std::move(Name))),
      FValue(Value ? std::move(Value) : std::make_unique<TJSONNull>()) {}

void TJSONObject::WriteTo(std::string& Out) const {
  Out += '{';
  for (std::size_t i = 0; i < FPairs.size(); ++i) {
    if (i > 0) Out += ',';
    FPairs[i]->JsonString()->WriteTo(Out);
    Out += ':';
    FPairs[i]->JsonValue()->WriteTo(Out);
  }
  Out += '}';
}

TJSONPair* TJSONObject::Pairs(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FPairs[static_cast<std::size_t>(Index)].get();
}

TJSONPair* TJSONObject::Get(std::string_view Name) const noexcept {
  // The search is linear, and since duplicate names are kept, the first match wins.
  for (const auto& p : FPairs)
    if (p->JsonString()->Value() == Name) return p.get();
  return nullptr;
}

TJSONValue* TJSONObject::GetValue(std::string_view Name) const noexcept {
  TJSONPair* p = Get(Name);
  return p != nullptr ? p->JsonValue() : nullptr;
}

TJSONObject& TJSONObject::AddPair(std::string Name, std::unique_ptr<TJSONValue> Value) {
  FPairs.push_back(std::make_unique<TJSONPair>(std::move(Name), std::move(Value)));
  return *this;
}

TJSONObject& TJSONObject::AddPair(std::string Name, std::string Value) {
  return AddPair(std::move(Name), std::make_unique<TJSONString>(std::move(Value)));
}

void TJSONArray::WriteTo(std::string& Out) const {
  Out += '[';
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) Out += ',';
    FItems[i]->WriteTo(Out);
  }
  Out += ']';
}

TJSONValue* TJSONArray::Items(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)].get();
}

TJSONArray& TJSONArray::Add(std::unique_ptr<TJSONValue> Value) {
  // A null Value is stored as TJSONNull, so no item is a null pointer.
  FItems.push_back(Value ? std::move(Value) : std::make_unique<TJSONNull>());
  return *this;
}

}  // namespace nephora
