#pragma once
// Reading the Flickr replies: object members, "_content" texts and arrays of objects. Not
// part of the public API.

#include <string>

#include "core/base/CloudBase.h"
#include "platform/markup/Json.h"

namespace nephora::flickr::internal {

/// The member Name of O when it is an object, else nullptr (also for a nullptr O).
inline const TJSONObject* ObjectMember(const TJSONObject* O, const char* Name) {
  return dynamic_cast<const TJSONObject*>(TCloudBase::GetJSONValue(O, Name));
}

/// The member Name of O as text; empty when absent.
inline std::string Text(const TJSONObject* O, const char* Name) {
  return GetJSONText(O, Name);
}

/// The "_content" text of the object member Name; empty when it is not an object.
inline std::string Content(const TJSONObject* O, const char* Name) {
  return Text(ObjectMember(O, Name), "_content");
}

/// Calls Fill for every object element of the array member Name of O, in order; other
/// elements are skipped, a missing array reads nothing.
template <class F>
void ForEachObject(const TJSONObject* O, const char* Name, F Fill) {
  const auto* array = dynamic_cast<const TJSONArray*>(TCloudBase::GetJSONValue(O, Name));
  if (array == nullptr) return;
  for (int i = 0; i < array->Count(); ++i)
    if (const auto* item = dynamic_cast<const TJSONObject*>(array->Items(i))) Fill(item);
}

}  // namespace nephora::flickr::internal
