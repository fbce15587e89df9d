#pragma once
// What the Tabulo tests share: request bodies read back by an independent strict parser,
// token texts, and the token test of a fake account.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastores/tabulo/CloudTabulo.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {

/// The scrambled token text of a component holding the access token Access.
inline std::string TabuloTokenText(const std::string& Access) {
  auto holder = MakeComponent<test::WithTokens<TWexTabulo>>();
  holder->SetTokens(Access);
  return holder->TokensAsString();
}

/// The access token a scrambled token text carries.
inline std::string TabuloTokenAccess(const std::string& Text) {
  auto holder = MakeComponent<test::WithTokens<TWexTabulo>>();
  holder->SetTokensAsString(Text);
  return holder->Access();
}

/// Scripts "/users/me", the token test, to accept the bearer token "GOOD" only.
inline void ServeTabuloTokenTest(test::FakeService& Fake) {
  Fake.On("GET", test::TabuloPreset::UsersMe).Serve([](const test::RecordedRequest& R) {
    return R.Header("Authorization") == "Bearer GOOD"
               ? test::FakeReply::Json(200, R"([{"id":"7","email":"ann@example.com"}])")
               : test::FakeReply::Json(401, R"({"error":"unauthorized"})");
  });
}

}  // namespace nephora::tabulo
