// The JSON object model: any text parses to a tree or to nil without throwing, and a tree
// written as text parses back to a tree that writes the same text.

#include "FuzzTarget.h"
#include "platform/Json.h"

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

}  // namespace

NEPHORA_FUZZ_TARGET(json_value, "JSONTestSuite", "fuzz/seeds/json") {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Data);
  if (!value) return;
  Walk(*value, 0);
  const std::string text = value->ToString();
  const std::unique_ptr<TJSONValue> again = ParseJSONValue(text);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(again->ToString() == text);
}
