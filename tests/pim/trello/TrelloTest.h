#pragma once
// The fixture of the Trello tests: a client holding the key "k3y" and the token "T0K3N"
// against the Trello fake, with its request routine in reach.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/trello/CloudCustomTrello.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::trello {

/// The client with its protected request routine and error check made public.
class TTrelloProbe : public test::WithTokens<TWexCustomTrello> {
 public:
  using test::WithTokens<TWexCustomTrello>::WithTokens;
  using TWexCustomTrello::CheckIsError;
  using TWexCustomTrello::PerformGetUrl;
};

inline constexpr const char* kTrelloCredentials = "?key=k3y&token=T0K3N";

class TrelloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FTrello->App()->SetKey("k3y");
    FTrello->SetTokens("T0K3N");
  }

  /// "/1/" and Path with the key and the token, then Rest.
  static std::string Target(const std::string& Path, const std::string& Rest = "") {
    return "/1/" + Path + kTrelloCredentials + Rest;
  }

  test::FakeService FFake{test::TrelloPreset::Options()};
  std::unique_ptr<TTrelloProbe> FTrello = MakeComponent<TTrelloProbe>();
};

}  // namespace nephora::trello
