// Null-safe JSON value access of TCloudUtils.

#include <memory>
#include <string>
#include <string_view>

#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"

namespace nephora {

namespace {

const TJSONNumber* AsJSONNumber(const TJSONValue* v) noexcept {
  return dynamic_cast<const TJSONNumber*>(v);
}

}  // namespace

// The caller owns the parsed tree; IsJSON only checks whether the result is null and then lets it
// go.
std::unique_ptr<TJSONValue> TCloudUtils::ParseJSON(std::string_view AJSON) {
  return ParseJSONValue(AJSON);
}

bool TCloudUtils::IsJSON(std::string_view AJSON) {
  return ParseJSON(AJSON) != nullptr;
}

TJSONValue* TCloudUtils::GetJSONValue(const TJSONValue* AJSONValue,
                                      std::string_view APropertyName) {
  // Only an object has named properties, so a null value, an array or a scalar all yield null
  // rather than an error.
  const auto* object = dynamic_cast<const TJSONObject*>(AJSONValue);
  return object != nullptr ? object->GetValue(APropertyName) : nullptr;
}

TJSONValue* TCloudUtils::FindJSONValue(const TJSONValue* AJSONValue, std::string_view APath) {
  // A null start gives null; otherwise the path lookup is left entirely to FindValue.
  return AJSONValue != nullptr ? AJSONValue->FindValue(APath) : nullptr;
}

std::string TCloudUtils::GetJSONProp(const TJSONValue* AJSONValue, std::string_view APropertyName) {
  const TJSONValue* v = GetJSONValue(AJSONValue, APropertyName);
  // A missing property, a JSON null and an empty text all come back as the empty string, so a
  // caller cannot tell them apart here.
  return v != nullptr && !v->Null() ? v->Value() : std::string();
}

std::string TCloudUtils::GetJSONValueAsString(const TJSONValue* AJSONValue) {
  // Unlike GetJSONProp, which reads Value(), this returns the ToString form of the value.
  return AJSONValue != nullptr ? AJSONValue->ToString() : std::string();
}

int TCloudUtils::GetJSONValueAsInteger(const TJSONValue* AJSONValue) {
  // A property that holds the string "12" yields 0 here, because only a TJSONNumber is converted.
  const TJSONNumber* n = AsJSONNumber(AJSONValue);
  return n != nullptr ? n->AsInt() : 0;
}

double TCloudUtils::GetJSONValueAsDouble(const TJSONValue* AJSONValue) {
  const TJSONNumber* n = AsJSONNumber(AJSONValue);
  return n != nullptr ? n->AsDouble() : 0;
}

int TCloudUtils::GetJSONIntegerValue(const TJSONValue* AJSONValue, std::string_view APropertyName) {
  return GetJSONValueAsInteger(GetJSONValue(AJSONValue, APropertyName));
}

double TCloudUtils::GetJSONDoubleValue(const TJSONValue* AJSONValue,
                                       std::string_view APropertyName) {
  return GetJSONValueAsDouble(GetJSONValue(AJSONValue, APropertyName));
}

bool TCloudUtils::GetJSONValueAsBoolean(const TJSONValue* AJSONValue) {
  // Only a TJSONTrue instance counts, so null, false and every other type give false; IsJSONTrue
  // below tests the Value() text instead of the type.
  return dynamic_cast<const TJSONTrue*>(AJSONValue) != nullptr;
}

bool TCloudUtils::IsJSONTrue(const TJSONValue* AJSONValue) {
  return AJSONValue != nullptr && AJSONValue->Value() == "true";
}

bool TCloudUtils::IsJSONFalse(const TJSONValue* AJSONValue) {
  return AJSONValue != nullptr && AJSONValue->Value() == "false";
}

int TCloudUtils::GetJSONArraySize(const TJSONArray* AJSONArray) {
  return AJSONArray != nullptr ? AJSONArray->Count() : 0;
}

TJSONValue* TCloudUtils::GetJSONArrayItem(const TJSONArray* AJSONArray, int AIndex) {
  // The range guard means an index of -1 or of Count returns null instead of reaching Items out of
  // range.
  if (AJSONArray == nullptr || AIndex < 0 || AIndex >= AJSONArray->Count()) return nullptr;
  return AJSONArray->Items(AIndex);
}

int TCloudUtils::GetJSONObjectSize(const TJSONObject* AJSONObject) {
  return AJSONObject != nullptr ? AJSONObject->Count() : 0;
}

std::string TCloudUtils::GetJSONObjectName(const TJSONObject* AJSONObject, int AIndex) {
  if (AJSONObject == nullptr || AIndex < 0 || AIndex >= AJSONObject->Count()) return std::string();
  // The pair's key text is returned, e.g. {"a":1,"b":2} with index 1 gives "b"; the same range
  // guard as the array access applies.
  return AJSONObject->Pairs(AIndex)->JsonString()->Value();
}

TJSONValue* TCloudUtils::GetJSONObjectItem(const TJSONObject* AJSONObject, int AIndex) {
  if (AJSONObject == nullptr || AIndex < 0 || AIndex >= AJSONObject->Count()) return nullptr;
  return AJSONObject->Pairs(AIndex)->JsonValue();
}

}  // namespace nephora
