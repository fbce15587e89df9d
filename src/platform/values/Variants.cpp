/*
 * Implements TValue and Variant, the two typed value holders declared in Variants.h. Each TValue
 * float kind is built through OfFloat, which sets the kind and the double slot. The As accessors
 * check the kind and raise EInvalidCast through one helper, and ToString picks a SysUtils
 * formatter by kind. Variant equality works through the pairs of types, and when a text meets a
 * number it reads the text with VarTextAsNumber under FormatSettings(). VarToStr and VarToDateTime
 * convert a Variant by switching on its type.
 */
#include "platform/values/Variants.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// Every kind mismatch in the TValue accessors ends here, so they all raise the same EInvalidCast
// message.
[[noreturn]] void RaiseValueCast() {
  throw EInvalidCast("Invalid class typecast");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TValue

TValue TValue::OfFloat(TValueKind Kind, double Value) {
  // Only FKind and FFloat are set, and FInt stays 0, so the ordinal accessors refuse such a value
  // by its kind.
  TValue v;
  v.FKind = Kind;
  v.FFloat = Value;
  return v;
}

TValue TValue::FromSingle(float Value) {
  return OfFloat(vkSingle, Value);
}

TValue TValue::FromDouble(double Value) {
  return OfFloat(vkDouble, Value);
}

TValue TValue::FromCurrency(double Value) {
  // Rounds to four decimals: 1.23456 * 10000 = 12345.6, which rounds to 12346 and becomes 1.2346;
  // std::round takes halves away from zero.
  return OfFloat(vkCurrency, std::round(Value * 10000.0) / 10000.0);
}

TValue TValue::FromDateTime(TDateTime Value) {
  return OfFloat(vkDateTime, Value);
}

TValue TValue::FromDate(TDate Value) {
  return OfFloat(vkDate, Value);
}

TValue TValue::FromTime(TTime Value) {
  return OfFloat(vkTime, Value);
}

bool TValue::IsOrdinal() const noexcept {
  // Boolean counts as ordinal, so AsInt64 on true gives 1, as the constructor stores it.
  return FKind == vkInteger || FKind == vkInt64 || FKind == vkBoolean;
}

bool TValue::IsFloat() const noexcept {
  switch (FKind) {
    case vkSingle:
    case vkDouble:
    case vkCurrency:
    case vkDateTime:
    case vkDate:
    case vkTime:
      return true;
    default:
      return false;
  }
}

std::int32_t TValue::AsInteger() const {
  // A non-ordinal kind raises inside AsInt64 first; the range check then rejects a value such as
  // 3000000000, which is above 2147483647.
  const std::int64_t v = AsInt64();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    RaiseValueCast();
  return static_cast<std::int32_t>(v);
}

std::int64_t TValue::AsInt64() const {
  if (!IsOrdinal()) RaiseValueCast();
  return FInt;
}

double TValue::AsExtended() const {
  // The float kinds are tested first, so a date kind gives its stored day number.
  if (IsFloat()) return FFloat;
  if (IsOrdinal()) return static_cast<double>(FInt);
  // RaiseValueCast is [[noreturn]], so no return value is needed after it.
  RaiseValueCast();
}

bool TValue::AsBoolean() const {
  if (FKind != vkBoolean) RaiseValueCast();
  return FInt != 0;
}

const std::string& TValue::AsString() const {
  if (FKind != vkString) RaiseValueCast();
  return FText;
}

std::string TValue::ToString() const {
  return ToString(FormatSettings());
}

std::string TValue::ToString(const TFormatSettings& Settings) const {
  switch (FKind) {
    case vkEmpty:
      return std::string();
    case vkInteger:
    case vkInt64:
      return IntToStr(FInt);
    case vkString:
      return FText;
    case vkBoolean:
      return BoolToStr(FInt != 0, true);
    case vkSingle: {
      // A single has about 7 significant digits: its shortest text, not the widened double's.
      char buf[32];
      // to_chars on the float writes its shortest round-trip text, so 0.1f reads back as 0.1
      // rather than 0.100000001490116. If parsing fails, shortest keeps the widened value.
      const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(FFloat));
      double shortest = FFloat;
      std::from_chars(buf, res.ptr, shortest);
      return FloatToStr(shortest, Settings);
    }
    case vkDouble:
    case vkCurrency:
      return FloatToStr(FFloat, Settings);
    case vkDateTime:
      return DateTimeToStr(FFloat, Settings);
    case vkDate:
      return DateToStr(FFloat, Settings);
    case vkTime:
      return TimeToStr(FFloat, Settings);
  }
  // Reached only for a kind value outside the enum.
  return std::string();
}

// ---------------------------------------------------------------------------------------------
// Variant

Variant Variant::FromDateTime(TDateTime Value) {
  Variant v;
  v.FType = varDate;
  v.FFloat = Value;
  return v;
}

double Variant::FloatValue() const noexcept {
  // Only varDouble and varDate keep the double; every other type widens FInt, so a text variant
  // gives 0.
  return FType == varDouble || FType == varDate ? FFloat : static_cast<double>(FInt);
}

namespace {

bool VarIsNumeric(TVarType Type) {
  return Type == varInteger || Type == varInt64 || Type == varBoolean || Type == varDouble ||
         Type == varDate;
}

bool VarIsIntegral(TVarType Type) {
  return Type == varInteger || Type == varInt64 || Type == varBoolean;
}

// A text compared with a number is read as a number of the local format; false when it is
// none.
bool VarTextAsNumber(const std::string& Text, double& Value) {
  // An integer text is tried first so that it is read exactly, before the local float rules apply.
  std::int64_t i = 0;
  if (TryStrToInt64(Text, i)) {
    Value = static_cast<double>(i);
    return true;
  }
  return TryStrToFloat(Text, Value, FormatSettings());
}

}  // namespace

bool operator==(const Variant& A, const Variant& B) {
  // Null equals only Null, even against an empty text.
  if (A.IsNull() || B.IsNull()) return A.IsNull() && B.IsNull();
  if (A.FType == varString && B.FType == varString) return A.FText == B.FText;
  if (VarIsIntegral(A.FType) && VarIsIntegral(B.FType)) {
    // Booleans compare by truth: true, stored as -1, equals integer 1 and also 5, because any
    // non-zero value counts.
    if (A.FType == varBoolean || B.FType == varBoolean) return (A.FInt != 0) == (B.FInt != 0);
    return A.FInt == B.FInt;
  }
  // A mixed integral and double pair is compared as doubles, so integer 2 equals double 2.0.
  if (VarIsNumeric(A.FType) && VarIsNumeric(B.FType)) return A.FloatValue() == B.FloatValue();
  // One text, one number or Boolean: the text is read in the other's type.
  const Variant& text = A.FType == varString ? A : B;
  const Variant& other = A.FType == varString ? B : A;
  if (other.FType == varBoolean) {
    bool b = false;
    return TryStrToBool(text.FText, b) && b == (other.FInt != 0);
  }
  double n = 0;
  // A text that is no number makes the pair unequal without raising: "abc" == 1 is false, while
  // "12" == 12 is true.
  if (!VarTextAsNumber(text.FText, n)) return false;
  return n == other.FloatValue();
}

std::string VarToStr(const Variant& V) {
  switch (V.VarType()) {
    case varNull:
      return std::string();
    case varInteger:
    case varInt64:
      return IntToStr(V.IntValue());
    case varBoolean:
      // Booleans are stored as -1 or 0 and are tested for non-zero.
      return BoolToStr(V.IntValue() != 0, true);
    case varDouble:
      return FloatToStr(V.FloatValue(), FormatSettings());
    case varDate:
      return DateTimeToStr(V.FloatValue(), FormatSettings());
    case varString:
      return V.Text();
  }
  return std::string();
}

TDateTime VarToDateTime(const Variant& V) {
  switch (V.VarType()) {
    case varDate:
    case varDouble:
    case varInteger:
    case varInt64:
      // Ordinals and doubles are taken as day numbers through FloatValue: integer 2 becomes 2.0.
      return V.FloatValue();
    case varString: {
      double value = 0;
      if (TryStrToDateTime(V.Text(), value, FormatSettings())) return value;
      // A number is tried only after the date-time reading fails, and an infinite or NaN result is
      // refused.
      if (VarTextAsNumber(V.Text(), value) && std::isfinite(value)) return value;
      throw EConvertError("Could not convert variant of type (String) into type (Date)");
    }
    case varNull:
      throw EConvertError("Could not convert variant of type (Null) into type (Date)");
    case varBoolean:
      break;
  }
  // Reached for a Boolean, and for a type value outside the enum.
  throw EConvertError("Could not convert variant of type (Boolean) into type (Date)");
}

}  // namespace nephora
