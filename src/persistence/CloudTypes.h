#pragma once
// The persistence layer's type module: plain character tests, the identifier maker, and the
// convenience views on JSON values.

#include <span>
#include <string>
#include <string_view>

namespace nephora {

class TJSONValue;
class TJSONArray;

/// The code point is in a Unicode letter category.
bool CharIsLetter(char32_t c) noexcept;
/// The code point is in a Unicode number category (decimal digits, letter numbers and other
/// numbers such as "²").
bool CharIsNumber(char32_t c) noexcept;
bool CharIsLetterOrNumber(char32_t c) noexcept;
/// CharIsNumber, or one of "abcdef" / "ABCDEF".
bool CharIsHex(char32_t c) noexcept;
bool CharInArray(char32_t c, std::span<const char32_t> AArray) noexcept;
/// A new random 128-bit identifier: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string CreateNewGUID();

/// A view on a JSON value with the TCloudUtils access routines as members. C++ has no class
/// helpers, so this is a small non-owning wrapper: it neither owns nor copies the value, may
/// wrap nullptr, and is valid while the value's tree lives. Every member is null-safe.
class TCloudJSONValueHelper {
 public:
  explicit TCloudJSONValueHelper(const TJSONValue* AValue) noexcept : FValue(AValue) {}

  const TJSONValue* Value() const noexcept { return FValue; }
  /// TCloudUtils::GetJSONValue: the member of that name when the value is an object.
  TJSONValue* Properties(std::string_view AName) const;
  /// The plain text (a string without quotes); empty for nullptr.
  std::string AsString() const;
  /// TCloudUtils::FindJSONValue.
  TJSONValue* Find(std::string_view APath) const;
  bool AsBoolean() const;
  int AsInteger() const;
  double AsDouble() const;
  /// The value itself when it is an array, else nullptr.
  TJSONArray* AsArray() const;

 private:
  const TJSONValue* FValue;
};

/// A view on a JSON array (non-owning, may wrap nullptr, which has no elements).
class TCloudJSONArrayHelper {
 public:
  explicit TCloudJSONArrayHelper(const TJSONArray* AArray) noexcept : FArray(AArray) {}

  int Length() const;
  /// The element at AIndex; nullptr outside 0 to Length() - 1.
  TJSONValue* Values(int AIndex) const;

 private:
  const TJSONArray* FArray;
};

}  // namespace nephora
