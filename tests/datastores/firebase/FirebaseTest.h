#pragma once
// The fixture of the database tests: a signed-in component on the database "nephora-test"
// against the JSON-tree fake, and helpers that read the requests it received.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FirebaseFake.h"
#include "datastores/firebase/CloudFirebase.h"
#include "support/FakePresets.h"
#include "support/WithTokens.h"

namespace nephora::firebase {

/// The object database with its internal readers made public.
class TFirebaseProbe : public test::WithTokens<TWexFirebaseObjectDatabase> {
 public:
  using test::WithTokens<TWexFirebaseObjectDatabase>::WithTokens;
  using TWexCustomObjectFirebase::ParseJSON;
  using TWexCustomObjectFirebase::ParseJSONList;
};

class FirebaseTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  static constexpr const char* kQuery = ".json?access_token=T0K3N";

  void SetUp() override {
    FDb->SetTokens(kToken, "ref");
    FDb->DatabaseName = test::FirebasePreset::Database;
    FDb->TableName = "users";
  }

  /// "METHOD target" of every request the fake received, in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const test::RecordedRequest& r : FFake.Service().Requests())
      lines.push_back(r.Method + " " + r.Target);
    return lines;
  }
  std::size_t Sent() const { return FFake.Service().RequestCount(); }
  test::RecordedRequest Last() const { return FFake.Service().Requests().back(); }

  test::FirebaseFake FFake{kToken};
  std::unique_ptr<TFirebaseProbe> FDb = MakeComponent<TFirebaseProbe>();
};

}  // namespace nephora::firebase
