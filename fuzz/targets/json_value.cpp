// The JSON object model: any text parses to a tree or to nil without throwing; a tree written
// as text parses back to a tree that writes the same text; and where nlohmann-json reads the
// same text (valid UTF-8, no lone surrogate escape, shallow nesting) both accept or refuse it
// and find the same values.

#include <nlohmann/json.hpp>

#include "FuzzTarget.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace {

using namespace nephora;

void Walk(const TJSONValue& v, int depth) {
  if (auto* n = dynamic_cast<const TJSONNumber*>(&v)) {
    (void)n->AsDouble();
    (void)n->AsInt64();
    (void)n->AsInt();
  } else if (auto* o = dynamic_cast<const TJSONObject*>(&v)) {
    for (int i = 0; i < o->Count(); ++i) {
      FUZZ_CHECK(o->Get(o->Pairs(i)->JsonString()->Value()) != nullptr);
      Walk(*o->Pairs(i)->JsonValue(), depth + 1);
    }
  } else if (auto* a = dynamic_cast<const TJSONArray*>(&v)) {
    for (int i = 0; i < a->Count(); ++i) Walk(*a->Items(i), depth + 1);
  }
  FUZZ_CHECK(depth <= 1000);
}

// The same value as nlohmann's; objects with repeated names (nlohmann keeps one) only by kind.
bool Same(const TJSONValue& v, const nlohmann::json& j) {
  if (auto* n = dynamic_cast<const TJSONNumber*>(&v))
    return j.is_number() && n->AsDouble() == j.get<double>();
  if (auto* s = dynamic_cast<const TJSONString*>(&v))
    return j.is_string() && s->Value() == j.get<std::string>();
  if (dynamic_cast<const TJSONTrue*>(&v)) return j.is_boolean() && j.get<bool>();
  if (dynamic_cast<const TJSONFalse*>(&v)) return j.is_boolean() && !j.get<bool>();
  if (v.Null()) return j.is_null();
  if (auto* a = dynamic_cast<const TJSONArray*>(&v)) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(a->Count())) return false;
    for (int i = 0; i < a->Count(); ++i)
      if (!Same(*a->Items(i), j[static_cast<std::size_t>(i)])) return false;
    return true;
  }
  auto& o = v.As<TJSONObject>();
  if (!j.is_object()) return false;
  if (j.size() != static_cast<std::size_t>(o.Count())) return true;
  for (const auto& [name, value] : j.items())
    if (o.GetValue(name) == nullptr || !Same(*o.GetValue(name), value)) return false;
  return true;
}

bool Comparable(std::string_view text) {
  if (!IsValidUTF8(text) || text.find('\0') != std::string_view::npos) return false;
  std::size_t open = 0;
  for (char c : text) open += c == '[' || c == '{';
  if (open > 500) return false;
  for (std::size_t i = text.find("\\u"); i != std::string_view::npos; i = text.find("\\u", i + 1))
    if (i + 2 < text.size() && (text[i + 2] == 'd' || text[i + 2] == 'D')) return false;
  return true;
}

}  // namespace

NEPHORA_FUZZ_TARGET(json_value, "JSONTestSuite", "fuzz/seeds/json") {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Data);
  if (Comparable(Data)) {
    const nlohmann::json reference = nlohmann::json::parse(Data, nullptr, false);
    FUZZ_CHECK((value != nullptr) == !reference.is_discarded());
    if (value) FUZZ_CHECK(Same(*value, reference));
  }
  if (!value) return;
  Walk(*value, 0);
  const std::string text = value->ToString();
  const std::unique_ptr<TJSONValue> again = ParseJSONValue(text);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(again->ToString() == text);
}
