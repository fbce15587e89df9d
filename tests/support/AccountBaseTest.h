#pragma once
// Shared pieces of the account-base and service tests: a fixture with the component under
// test logging in detail to a private file, and the refresh check of services whose
// refresh keeps the refresh token and saves nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::test {

/// T (under WithTokens) made and set up by Configure(T&), logging at llDetail to a file of
/// its own; Log() reads that file.
template <class T, void (*Configure)(T&)>
class LoggedComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component_ = MakeComponent<WithTokens<T>>();
    Configure(*component_);
    component_->Logging = true;
    component_->LogLevel = llDetail;
    component_->LogFileName = config_.Path() + "/component.log";
  }
  std::string Log() const {
    std::stringstream log;
    log << std::ifstream(component_->LogFileName).rdbuf();
    return log.str();
  }

  TempConfigFolder config_{"nephora-component"};
  std::unique_ptr<WithTokens<T>> component_;
};

/// RefreshAccess of C holding the refresh token "R/1" and the code "4/ab c", against a token
/// reply with a new access token and three without one: the result, the access token, the
/// refresh token kept, nothing saved, the exact form Body at Route. Without a refresh token
/// nothing is sent. No secret, code or token reaches C's log.
template <class T>
void ExpectRefreshKeepsTheRefreshToken(WithTokens<T>& C, const FakeService::Options& Hosts,
                                       const std::string& Route, const std::string& Body,
                                       const std::string& Log) {
  C.SetTokens("OLD", "");
  EXPECT_FALSE(C.RefreshAccess());  // no refresh token: nothing sent, no fake needed
  struct Case {
    const char* name;
    FakeReply reply;
    bool ok;
  } const cases[] = {
      {"new access token", FakeReply::Json(200, R"({"access_token":"NEW","refresh_token":"X"})"),
       true},
      {"no access token", FakeReply::Json(400, R"({"error":"invalid_grant"})"), false},
      {"not JSON", FakeReply::Text(200, "<html>"), false},
      {"status 500", FakeReply::Json(500, R"({"access_token":"NEW"})"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(Hosts);
    fake.On("POST", Route).Reply(c.reply);
    C.SetTokens("OLD", "R/1");
    C.SetAuth("4/ab c");
    C.RecordSaves = true;
    C.Saved.clear();
    EXPECT_EQ(C.RefreshAccess(), c.ok);
    EXPECT_EQ(C.Access(), c.ok ? "NEW" : "OLD");
    EXPECT_EQ(C.Refresh(), "R/1");
    EXPECT_TRUE(C.Saved.empty());
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Body, Body);
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  }
  std::stringstream log;
  log << std::ifstream(Log).rdbuf();
  for (const char* secret : {"cret", "NEW", "R%2F1", "R/1", "4%2Fab"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.str().find(secret), std::string::npos);
  }
}

}  // namespace nephora::test
