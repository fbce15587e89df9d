#pragma once
// What the LinkedIn operations share for the service's JSON replies beyond the core's
// readers (core/base/CloudJSON.h): the {"_total": n, "values": [...]} lists. Private to the
// module.

#include <string>
#include <string_view>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "platform/markup/Json.h"
#include "social/linkedin/CloudLinkedInRecords.h"

namespace nephora::linkedin {

// The "values" array of the member Name (an object), nullptr when there is none: a list is
// replaced only when the reply carries that array.
inline const TJSONArray* ValuesOf(const TJSONObject* O, std::string_view Name) {
  return GetJSONArrayMember(GetJSONObjectMember(O, Name), "values");
}

// Clears List and adds one item per object element of Name's "values" array, when the
// array exists.
template <class L, class F>
void ReadList(const TJSONObject* O, std::string_view Name, L* List, F&& Fill) {
  const TJSONArray* values = ValuesOf(O, Name);
  if (values == nullptr) return;
  List->Clear();
  for (const TJSONObject* item : EachJSONObject(values)) Fill(List->Add(), item);
}

// Whether O has the pair Name, whatever its value (a JSON null too).
inline bool Present(const TJSONObject* O, std::string_view Name) {
  return TCloudBase::GetJSONValue(O, Name) != nullptr;
}

// A company's identifier ("id") and name ("name").
inline void ReadCompany(const TJSONObject* O, TLinkedInCompany* Company) {
  Company->ID = GetJSONText(O, "id");
  Company->CompanyName = GetJSONText(O, "name");
}

}  // namespace nephora::linkedin
