#pragma once
// The Graph fake of the Facebook tests: FacebookPreset's hosts on a loopback fake whose
// routes refuse, as the service would be asked to, any request that carries a token in its
// address (400 with an error object), and answer the others from per-route scripts.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "support/FakePresets.h"
#include "support/FakeService.h"

namespace nephora::facebook {

class FacebookGraphFake {
 public:
  FacebookGraphFake() : fake_(test::FacebookPreset::Options()) {}
  ~FacebookGraphFake() {
    std::lock_guard lock(state_->mutex);
    for (const auto& [route, replies] : state_->replies)
      EXPECT_TRUE(replies.empty()) << "unused reply for " << route;
  }

  /// Scripts the next reply of Method and Path (the path matches whatever the query).
  void On(const std::string& Method, const std::string& Path, test::FakeReply Reply) {
    const std::string key = Method + " " + Path;
    {
      std::lock_guard lock(state_->mutex);
      const bool known = state_->replies.contains(key);
      state_->replies[key].push_back(std::move(Reply));
      if (known) return;
    }
    fake_.On(Method, Path).Serve([state = state_, key](const test::RecordedRequest& r) {
      if (r.Target.find("access_token=") != std::string::npos && r.Path() != "/logout.php")
        return test::FakeReply::Json(400, R"({"error":{"message":"token in the address"}})");
      std::lock_guard lock(state->mutex);
      auto& queue = state->replies[key];
      if (queue.empty()) return test::FakeReply::Text(599, "no reply scripted");
      test::FakeReply reply = std::move(queue.front());
      queue.pop_front();
      return reply;
    });
  }
  void OnJson(const std::string& Method, const std::string& Path, const std::string& Body) {
    On(Method, Path, test::FakeReply::Json(200, Body));
  }

  test::FakeService& Service() { return fake_; }
  test::RecordedRequest Request(std::size_t Index) const { return fake_.Request(Index); }
  std::size_t RequestCount() const { return fake_.RequestCount(); }

 private:
  struct State {
    std::mutex mutex;
    std::map<std::string, std::deque<test::FakeReply>> replies;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  test::FakeService fake_;
};

}  // namespace nephora::facebook
