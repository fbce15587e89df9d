// The JSON helpers of the service core: look-ups with fixed answers for missing pairs,
// element access, clean-up of reply text, escaping and number-text conversion.

#include "core/base/CloudJSON.h"

#include "core/base/CloudBase.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

void AppendUnitEscape(std::string& out, unsigned unit) {
  out += "\\u";
  out += IntToHex(unit & 0xFFFF, 4);
}

// The short escape JSON has for a control character, or 0.
char ShortEscape(unsigned c) {
  switch (c) {
    case 8:
      return 'b';
    case 9:
      return 't';
    case 10:
      return 'n';
    case 12:
      return 'f';
    case 13:
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

TJSONValue* TCloudBase::GetJSONValue(const TJSONObject* O, std::string_view ID) {
  return O != nullptr ? O->GetValue(ID) : nullptr;
}

// Empty text both when the reply does not parse and when ID is missing; request errors and a
// non-object reply still raise in GetJSONObject.
std::string TCloudBase::GetJSONValue(const std::string& URL, std::string_view ID) {
  const std::unique_ptr<TJSONObject> object = GetJSONObject(URL);
  return object ? GetJSONProp(object.get(), ID) : std::string();
}

std::string TCloudBase::GetJSONProp(const TJSONObject* O, std::string_view ID) {
  const TJSONValue* v = GetJSONValue(O, ID);
  return v != nullptr ? v->Value() : std::string();
}

// Text that fails to parse or is not an object gives a null pointer from the cast, hence empty
// text.
std::string TCloudBase::GetJSONProp(std::string_view JSON, std::string_view ID) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(JSON);
  return GetJSONProp(dynamic_cast<const TJSONObject*>(value.get()), ID);
}

std::int32_t TCloudBase::GetJSONInt(const TJSONObject* O, std::string_view ID) {
  // A member that is not a number, e.g. the string "5", gives 0 like a missing one.
  const auto* n = dynamic_cast<const TJSONNumber*>(GetJSONValue(O, ID));
  return n != nullptr ? n->AsInt() : 0;
}

std::int64_t TCloudBase::GetJSONInt64(const TJSONObject* O, std::string_view ID) {
  const TJSONValue* v = GetJSONValue(O, ID);
  // Unlike GetJSONInt, a present member that is not a number raises through As instead of giving
  // 0.
  return v != nullptr ? v->As<TJSONNumber>().AsInt64() : 0;
}

double TCloudBase::GetJSONDouble(const TJSONObject* O, std::string_view ID) {
  const auto* n = dynamic_cast<const TJSONNumber*>(GetJSONValue(O, ID));
  return n != nullptr ? n->AsDouble() : 0.0;
}

std::string TCloudBase::JSONEscape(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const char ch = Text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      // Invalid UTF-8 would make the whole body invalid JSON: each bad stretch becomes U+FFFD.
      const std::size_t start = i;
      // An encoded U+FFFD in the input also compares equal and is written back as the same
      // character.
      if (DecodeUTF8Char(Text, i) == ReplacementChar)
        AppendUTF8(out, ReplacementChar);
      else
        out.append(Text.substr(start, i - start));
      continue;
    }
    ++i;
    if (c == '\\' || c == '"') {
      out += '\\';
      out += ch;
    } else if (c < 32) {
      if (const char e = ShortEscape(c)) {
        out += '\\';
        out += e;
      } else {
        AppendUnitEscape(out, c);
      }
    } else {
      out += ch;
    }
  }
  return out;
}

// Swaps separators one character at a time with no check of the text, e.g. with ',' as decimal and
// '.' as thousands separator "1,234.5" becomes "1.234,5".
std::string TCloudBase::JSONToStrNum(std::string_view s, const TFormatSettings& Settings) {
  std::string out(s);
  for (char& c : out) {
    if (c == '.')
      c = Settings.DecimalSeparator;
    else if (c == ',')
      c = Settings.ThousandSeparator;
  }
  return out;
}

std::string TCloudBase::StrNumToJSON(std::string_view s, const TFormatSettings& Settings) {
  // Empty text becomes the JSON literal null; other text is mapped back character by character,
  // the decimal separator tested first.
  if (s.empty()) return "null";
  std::string out(s);
  for (char& c : out) {
    if (c == Settings.DecimalSeparator)
      c = '.';
    else if (c == Settings.ThousandSeparator)
      c = ',';
  }
  return out;
}

// From the first "{" on (when one stands after the first character), up to the last "}" that
// stands after the first character; without such a "}" only the first character remains.
std::string TCloudBase::CleanUpJSON(std::string_view Data) {
  const std::size_t open = Data.find('{');
  if (open != std::string_view::npos) Data.remove_prefix(open);
  if (Data.empty()) return std::string();
  const std::size_t close = Data.rfind('}');
  // E.g. "x{a}y" gives "{a}", "abc" gives "a", and "}abc" gives "}" since its "}" is the first
  // character.
  const std::size_t keep = close != std::string_view::npos && close >= 1 ? close + 1 : 1;
  return std::string(Data.substr(0, keep));
}

// Removes every tab, LF and CR, inside string values as well, e.g. a quoted "a", line break, "b"
// becomes "ab".
std::string TCloudBase::FixupJSON(std::string_view Data) {
  std::string out;
  out.reserve(Data.size());
  for (const char c : Data)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

std::string GetJSONPropCheck(const TJSONObject* O, std::string_view ID) {
  if (O == nullptr) return std::string();
  // The key must appear as the exact text "ID": in the object's serialized form before the value
  // is read, e.g. ID name probes for "name":.
  const std::string probe = "\"" + std::string(ID) + "\":";
  if (O->ToString().find(probe) == std::string::npos) return std::string();
  // The services read profiles through it: a null is an absent value, not the text "null".
  return GetJSONText(O, ID);
}

std::string EscapeJSONValue(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char16_t unit : UTF8ToUTF16(s)) {
    if (unit == '"' || unit == '/' || unit == '\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit < 32) {
      if (const char e = ShortEscape(unit)) {
        out += '\\';
        out += e;
      } else {
        AppendUnitEscape(out, unit);
      }
    } else if (unit < 128) {
      out += static_cast<char>(unit);
    } else {
      AppendUnitEscape(out, unit);
    }
  }
  return out;
}

int GetArraySize(const TJSONArray* A) {
  return A != nullptr ? A->Count() : 0;
}

TJSONValue* GetArrayItem(const TJSONArray* A, int Index) {
  // A null array raises the list index error for Index; range checking of a real array is left to
  // Items.
  if (A == nullptr) internal::RaiseListIndexError(Index);
  return A->Items(Index);
}

const TJSONObject* GetJSONObjectMember(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONObject*>(TCloudBase::GetJSONValue(O, Name));
}

const TJSONArray* GetJSONArrayMember(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONArray*>(TCloudBase::GetJSONValue(O, Name));
}

bool GetJSONTrue(const TJSONObject* O, std::string_view Name) {
  // Only a JSON true gives true; the string "true", a missing member or null give false.
  const auto* b = dynamic_cast<const TJSONBool*>(TCloudBase::GetJSONValue(O, Name));
  return b != nullptr && b->AsBoolean();
}

std::string GetJSONString(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* v = TCloudBase::GetJSONValue(O, Name);
  // A number is a TJSONString that keeps its text, but no string.
  if (dynamic_cast<const TJSONString*>(v) == nullptr || dynamic_cast<const TJSONNumber*>(v))
    return std::string();
  return v->Value();
}

std::string GetJSONText(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* v = TCloudBase::GetJSONValue(O, Name);
  // Differs from GetJSONProp only for a JSON null, which gives empty text.
  if (dynamic_cast<const TJSONNull*>(v) != nullptr) return std::string();
  return TCloudBase::GetJSONProp(O, Name);
}

std::string JSONFound(const TSecretMasker& Component, const TJSONValue& Value) {
  // Secrets are masked before the cut to 80 UTF-16 units; "..." is added only when something was
  // cut.
  const std::string text = Component.MaskedText(Value.ToString());
  const std::string shown = UTF16Prefix(text, 80);
  return shown.size() < text.size() ? shown + "..." : shown;
}

const TJSONValue* GetJSONMember(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* value = TCloudBase::GetJSONValue(O, Name);
  // A present JSON null counts as missing, so the Read helpers below leave Into as it was.
  return value != nullptr && !value->Null() ? value : nullptr;
}

void ReadJSONText(const TJSONObject* O, std::string_view Name, std::string& Into) {
  if (const TJSONValue* value = GetJSONMember(O, Name)) Into = value->Value();
}

void ReadJSONInt(const TJSONObject* O, std::string_view Name, std::int32_t& Into) {
  std::int32_t number = 0;
  // The member's text must parse as an integer, so a JSON string "12" also fills Into, while "1.5"
  // leaves it as it was.
  if (const TJSONValue* value = GetJSONMember(O, Name);
      value && TryStrToInt(value->Value(), number))
    Into = number;
}

void ReadJSONNumber(const TJSONObject* O, std::string_view Name, double& Into) {
  // Only a JSON number is read; a string holding a number leaves Into unchanged.
  if (const auto* number = dynamic_cast<const TJSONNumber*>(GetJSONMember(O, Name)))
    Into = number->AsDouble();
}

void ReadJSONUnixTime(const TJSONObject* O, std::string_view Name, TDateTime& Into) {
  std::int64_t seconds = 0;
  TDateTime time = 0;
  // The text is read as Unix seconds, e.g. "0" gives the Unix epoch; Into changes only when both
  // conversions succeed.
  if (const TJSONValue* value = GetJSONMember(O, Name);
      value && TryStrToInt64(value->Value(), seconds) && TryUnixToDateTime(seconds, time))
    Into = time;
}

int GetObjectSize(const TJSONObject* O) {
  return O != nullptr ? O->Count() : 0;
}

TJSONPair* GetObjectItem(const TJSONObject* O, int Index) {
  // Same null rule as GetArrayItem: a null object raises the list index error.
  if (O == nullptr) internal::RaiseListIndexError(Index);
  return O->Pairs(Index);
}

}  // namespace nephora
