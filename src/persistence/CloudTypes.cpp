/*
 * Provides the character tests, which rest on the Unicode category tables, and the GUID maker,
 * which forwards to the platform. It also implements the two JSON view classes, whose members hand
 * the wrapped pointer to the matching TCloudUtils routine, so their null handling is that
 * routine's.
 */
#include "persistence/CloudTypes.h"

#include <algorithm>

#include "persistence/CloudUtils.h"
#include "persistence/internal/UnicodeCategories.h"
#include "platform/markup/Json.h"
#include "platform/system/Environment.h"

namespace nephora {

bool CharIsLetter(char32_t c) noexcept {
  return internal::IsUnicodeLetter(c);
}

bool CharIsNumber(char32_t c) noexcept {
  return internal::IsUnicodeNumber(c);
}

bool CharIsLetterOrNumber(char32_t c) noexcept {
  return CharIsLetter(c) || CharIsNumber(c);
}

// The digits come from CharIsNumber, so any Unicode number category counts, while the hex letters
// are ASCII only.
bool CharIsHex(char32_t c) noexcept {
  return CharIsNumber(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool CharInArray(char32_t c, std::span<const char32_t> AArray) noexcept {
  return std::find(AArray.begin(), AArray.end(), c) != AArray.end();
}

std::string CreateNewGUID() {
  return NewGUIDString();
}

// ---------------------------------------------------------------------------------------------
// JSON views

TJSONValue* TCloudJSONValueHelper::Properties(std::string_view AName) const {
  return TCloudUtils::GetJSONValue(FValue, AName);
}

std::string TCloudJSONValueHelper::AsString() const {
  // A null view gives "" rather than calling Value().
  return FValue != nullptr ? FValue->Value() : std::string();
}

TJSONValue* TCloudJSONValueHelper::Find(std::string_view APath) const {
  return TCloudUtils::FindJSONValue(FValue, APath);
}

bool TCloudJSONValueHelper::AsBoolean() const {
  return TCloudUtils::GetJSONValueAsBoolean(FValue);
}

int TCloudJSONValueHelper::AsInteger() const {
  return TCloudUtils::GetJSONValueAsInteger(FValue);
}

double TCloudJSONValueHelper::AsDouble() const {
  return TCloudUtils::GetJSONValueAsDouble(FValue);
}

TJSONArray* TCloudJSONValueHelper::AsArray() const {
  // The dynamic_cast yields nullptr both for a null view and for a value that is not an array. The
  // const_cast only removes the view's const for callers.
  return const_cast<TJSONArray*>(dynamic_cast<const TJSONArray*>(FValue));
}

int TCloudJSONArrayHelper::Length() const {
  return TCloudUtils::GetJSONArraySize(FArray);
}

TJSONValue* TCloudJSONArrayHelper::Values(int AIndex) const {
  return TCloudUtils::GetJSONArrayItem(FArray, AIndex);
}

}  // namespace nephora
