#pragma once
// What the Tabulo tests share: request bodies read back by an independent strict parser,
// token texts, and the token test of a fake account.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "datastores/tabulo/CloudTabulo.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {

/// Each body as Python's json module reads it back (tests/data/tabulo/json_bodies.py):
/// compact, members in their order, non-ASCII escaped; "invalid" for a body it refuses.
inline std::vector<std::string> TabuloBodiesAsPythonReads(const std::vector<std::string>& Bodies) {
  const nephora::test::TempFolder folder("tabulo-json");
  const std::string file = folder.Path("bodies");
  {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < Bodies.size(); ++i) out << (i > 0 ? "\n\x1e\n" : "") << Bodies[i];
  }
  int status = 0;
  const std::string printed = nephora::test::RunPythonScript("tabulo/json_bodies.py", file, status);
  EXPECT_EQ(status, 0) << printed;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(printed.substr(start, end - start));
  return lines;
}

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
