#pragma once
// Two small typed value holders. TValue keeps a value together with its type, as a filter
// compares with it: the three date types (date-time, date, time) are one double each but stay
// apart by their kind, and so do single, double and currency. Variant is the value a record
// or lookup hands out: it may also be Null. Neither does arithmetic. Texts of numbers and
// dates follow the process-wide FormatSettings() unless a routine names its record.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/DateUtils.h"

namespace nephora {

struct TFormatSettings;

/// The kind of value a TValue holds.
enum TValueKind {
  vkEmpty,
  vkInteger,
  vkInt64,
  vkString,
  vkSingle,
  vkDouble,
  vkCurrency,
  vkBoolean,
  vkDateTime,
  vkDate,
  vkTime
};

/// A value with its type; empty when made without one.
class TValue {
 public:
  TValue() = default;
  TValue(std::int32_t Value) : FKind(vkInteger), FInt(Value) {}
  TValue(std::int64_t Value) : FKind(vkInt64), FInt(Value) {}
  TValue(bool Value) : FKind(vkBoolean), FInt(Value ? 1 : 0) {}
  TValue(std::string Value) : FKind(vkString), FText(std::move(Value)) {}
  TValue(const char* Value) : TValue(std::string(Value)) {}

  static TValue Empty() { return TValue(); }
  static TValue FromSingle(float Value);
  static TValue FromDouble(double Value);
  /// A currency amount keeps four decimals (rounded half away from zero).
  static TValue FromCurrency(double Value);
  static TValue FromDateTime(TDateTime Value);
  static TValue FromDate(TDate Value);
  static TValue FromTime(TTime Value);

  TValueKind Kind() const noexcept { return FKind; }
  bool IsEmpty() const noexcept { return FKind == vkEmpty; }
  /// Integer, 64-bit integer and Boolean kinds.
  bool IsOrdinal() const noexcept;
  /// Single, double, currency and the three date kinds.
  bool IsFloat() const noexcept;

  /// The ordinal value (Boolean: 1 or 0). Raises EInvalidCast for another kind, and for a
  /// 64-bit value that a 32-bit integer cannot hold (AsInteger).
  std::int32_t AsInteger() const;
  std::int64_t AsInt64() const;
  /// The number of a float or date kind, or of an ordinal. Raises EInvalidCast otherwise.
  double AsExtended() const;
  /// Raises EInvalidCast for anything but a Boolean.
  bool AsBoolean() const;
  /// The text of a text value; raises EInvalidCast for another kind (ToString converts).
  const std::string& AsString() const;

  /// The value as text: empty for an empty value, decimal integers, the text itself,
  /// "True" or "False", floats as FloatToStr and the date kinds as DateTimeToStr, DateToStr
  /// and TimeToStr of Settings.
  std::string ToString() const;
  std::string ToString(const TFormatSettings& Settings) const;

 private:
  // One of the kinds that keep a double.
  static TValue OfFloat(TValueKind Kind, double Value);

  TValueKind FKind = vkEmpty;
  std::int64_t FInt = 0;
  double FFloat = 0;
  std::string FText;
};

/// The type of what a Variant holds.
enum TVarType { varNull, varInteger, varInt64, varBoolean, varDouble, varDate, varString };

/// A value that may be Null (the default): integer, 64-bit integer, Boolean, double,
/// date-time or text.
class Variant {
 public:
  Variant() = default;
  Variant(std::int32_t Value) : FType(varInteger), FInt(Value) {}
  Variant(std::int64_t Value) : FType(varInt64), FInt(Value) {}
  Variant(bool Value) : FType(varBoolean), FInt(Value ? -1 : 0) {}
  Variant(double Value) : FType(varDouble), FFloat(Value) {}
  Variant(std::string Value) : FType(varString), FText(std::move(Value)) {}
  Variant(const char* Value) : Variant(std::string(Value)) {}

  static Variant Null() { return Variant(); }
  static Variant FromDateTime(TDateTime Value);

  TVarType VarType() const noexcept { return FType; }
  bool IsNull() const noexcept { return FType == varNull; }

  /// The stored number of an ordinal, double or date-time (Boolean true is -1, as the
  /// platform counts it); only meaningful for those types.
  std::int64_t IntValue() const noexcept { return FInt; }
  double FloatValue() const noexcept;
  /// The text of a text variant; empty for the other types.
  const std::string& Text() const noexcept { return FText; }

  /// Equality as the platform compares variants: Null equals only Null; two texts compare
  /// byte for byte; two numbers (ordinals, Booleans, doubles, date-times) by value; a text
  /// against a number or Boolean is read in that type first (local number rules, the
  /// text-to-Boolean rules) and is unequal when it does not convert.
  friend bool operator==(const Variant& A, const Variant& B);

 private:
  TVarType FType = varNull;
  std::int64_t FInt = 0;
  double FFloat = 0;
  std::string FText;
};

/// The text of V: empty for Null, decimal integers, "True" or "False", a double as FloatToStr
/// and a date-time as DateTimeToStr of FormatSettings(), a text as it is.
std::string VarToStr(const Variant& V);

/// V as a date-time: a date-time itself; an ordinal or double as a number of days since
/// 1899-12-30; a text as the local date-time text (the order of the short date format, as a
/// date field reads it) or, failing that, as a local number of days. Raises EConvertError
/// for a text that is neither, for Null ("Could not convert variant of type (Null) into type
/// (Date)") and for a Boolean.
TDateTime VarToDateTime(const Variant& V);

}  // namespace nephora
