#pragma once
// The JSON object of a text, for the Outlook services' tests: fixtures fed to the readers
// and the request bodies the fake received.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/markup/Json.h"

namespace nephora::test {

/// Text parsed as a JSON object; fails the test (and answers nullptr) for anything else.
inline std::unique_ptr<TJSONObject> JsonObjectOf(const std::string& Text) {
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  EXPECT_NE(dynamic_cast<TJSONObject*>(value.get()), nullptr) << Text;
  if (dynamic_cast<TJSONObject*>(value.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

}  // namespace nephora::test
