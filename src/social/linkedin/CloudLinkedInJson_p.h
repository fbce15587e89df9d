#pragma once
// Small readers the LinkedIn operations share for the service's JSON replies: members by
// kind, the {"_total": n, "values": [...]} lists, and the rules for texts and Booleans.
// Private to the module.

#include <string>
#include <string_view>

#include "core/CloudBase.h"
#include "platform/Json.h"
#include "social/linkedin/CloudLinkedInRecords.h"

namespace nephora::linkedin {

inline const TJSONObject* ObjectOf(const TJSONObject* O, std::string_view Name) {
  return O == nullptr ? nullptr : dynamic_cast<const TJSONObject*>(O->GetValue(Name));
}

// The "values" array of the member Name (an object), nullptr when there is none: a list is
// replaced only when the reply carries that array.
inline const TJSONArray* ValuesOf(const TJSONObject* O, std::string_view Name) {
  const TJSONObject* list = ObjectOf(O, Name);
  return list == nullptr ? nullptr : dynamic_cast<const TJSONArray*>(list->GetValue("values"));
}

// Calls Add for every object element of Items; other elements are skipped.
template <class F>
void EachObject(const TJSONArray* Items, F&& Add) {
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    if (const auto* item = dynamic_cast<const TJSONObject*>(Items->Items(i))) Add(item);
}

// Clears List and adds one item per object element of Name's "values" array, when the
// array exists.
template <class L, class F>
void ReadList(const TJSONObject* O, std::string_view Name, L* List, F&& Fill) {
  const TJSONArray* values = ValuesOf(O, Name);
  if (values == nullptr) return;
  List->Clear();
  EachObject(values, [&](const TJSONObject* item) { Fill(List->Add(), item); });
}

// A member's text (GetJSONProp): empty when the member or its object is absent.
inline std::string Text(const TJSONObject* O, std::string_view Name) {
  return O == nullptr ? std::string() : GetJSONText(O, Name);
}

inline bool Present(const TJSONObject* O, std::string_view Name) {
  return O != nullptr && O->GetValue(Name) != nullptr;
}

// True exactly for the JSON literal true.
inline bool IsTrue(const TJSONObject* O, std::string_view Name) {
  return O != nullptr && dynamic_cast<const TJSONTrue*>(O->GetValue(Name)) != nullptr;
}

// A company's identifier ("id") and name ("name").
inline void ReadCompany(const TJSONObject* O, TLinkedInCompany* Company) {
  Company->ID = Text(O, "id");
  Company->CompanyName = Text(O, "name");
}

}  // namespace nephora::linkedin
