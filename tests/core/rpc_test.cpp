// The service request layer: reply values, a service's error rule, JSON bodies, the pager.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CloudBase.h"
#include "core/CloudRpc.h"
#include "platform/Json.h"
#include "support/FakeService.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;

class TRpcProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TRpcProbe"; }
};

// A rule as a service writes one: 2xx and an object without "error".
bool IsProbeError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

class RpcTest : public ::testing::Test {
 protected:
  TRpcRequest Request(const std::string& Path, const std::string& Body = "{}") {
    TRpcRequest r;
    r.Url = FFake.Url(Path);
    AddHeader(r.Headers, "Content-Type", "application/json");
    r.Body = Body;
    return r;
  }

  FakeService FFake;
  std::unique_ptr<TRpcProbe> FProbe = MakeComponent<TRpcProbe>();
};

TEST_F(RpcTest, TheReplyKeepsStatusAskedHeadersAndTheBodyDecodedOnce) {
  struct Case {
    const char* name;
    FakeReply reply;
    int status;
    std::string text;
    bool object;
  } const cases[] = {
      {"object", FakeReply::Json(200, "{\"a\": 1}"), 200, "{\"a\": 1}", true},
      {"byte-order mark dropped", FakeReply::Json(201, "\xEF\xBB\xBF{\"a\": 1}"), 201, "{\"a\": 1}",
       true},
      {"invalid UTF-8 replaced", FakeReply::Json(200, "{\"a\": \"x\xFF\"}"), 200,
       "{\"a\": \"x\xEF\xBF\xBD\"}", true},
      {"error status read too", FakeReply::Json(409, "{\"error\": {}}"), 409, "{\"error\": {}}",
       true},
      {"server error page", FakeReply::Text(500, "oops"), 500, "oops", false},
      {"an array is no object", FakeReply::Json(200, "[1]"), 200, "[1]", false},
  };
  auto& route = FFake.On("POST", "/rpc");
  for (const Case& c : cases) {
    FakeReply reply = c.reply;
    reply.Headers.emplace_back("X-Request-Id", " r1 ");
    route.Reply(reply);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRpcRequest request = Request("/rpc");
    request.ReplyHeaders = {"x-request-id", "X-Absent"};
    const TRpcReply reply = SendRpc(*FProbe, request);
    EXPECT_EQ(reply.Status, c.status);
    EXPECT_EQ(reply.Text, c.text);
    EXPECT_EQ(reply.Object() != nullptr, c.object);
    ASSERT_EQ(reply.Headers.size(), 1u) << "only the headers asked for that came";
    EXPECT_EQ(reply.Header("X-Request-ID"), "r1");
  }
  EXPECT_EQ(FFake.Request(0).Version, "HTTP/1.0");
  EXPECT_EQ(FFake.Request(0).Body, "{}");
}

TEST_F(RpcTest, TheServicesRuleDecidesForEveryCall) {
  FFake.On("POST", "/rpc")
      .Reply(FakeReply::Json(200, "{\"ok\": true}"))
      .Reply(FakeReply::Json(200, "{\"error\": \"quota\"}"))
      .Reply(FakeReply::Json(401, "{\"ok\": true}"))
      .Reply(FakeReply::Text(200, "not json"));
  const TRpcClient client(*FProbe, IsProbeError);
  auto first = client.Call(Request("/rpc"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TCloudBase::GetJSONProp(first.get(), "ok"), "true");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Call(Request("/rpc")), nullptr);
}

TEST_F(RpcTest, AReplyCutShortIsRecordedWithoutRaising) {
  FakeReply cut = FakeReply::Json(200, "{\"entries\": [1, 2, 3]}");
  cut.CloseAfter = 5;
  FFake.On("POST", "/rpc").Reply(cut);
  const TRpcReply reply = SendRpc(*FProbe, Request("/rpc"));
  EXPECT_EQ(reply.Text, "{\"ent");
  EXPECT_EQ(reply.Object(), nullptr);
  EXPECT_NE(FProbe->LastRequestError(), 0u);
  EXPECT_EQ(FProbe->LastError(), static_cast<std::int32_t>(FProbe->LastRequestError()));
}

TEST(JSONBody, WritesMembersInOrderWithTheLibrarysEscapes) {
  const TJSONBody body =
      TJSONBody()
          .Add("query", "a\"b\\c\n\xC3\xA9")
          .Add("options", TJSONBody().Add("max_results", 1000).Add("filename_only", true))
          .Add("mute", false)
          .Add("bad", "x\xFF");
  EXPECT_EQ(body.Text(),
            "{\"query\": \"a\\\"b\\\\c\\n\xC3\xA9\", \"options\": {\"max_results\": 1000, "
            "\"filename_only\": true}, \"mute\": false, \"bad\": \"x\xEF\xBF\xBD\"}");
  EXPECT_NE(ParseJSONValue(body.Text()), nullptr) << "valid JSON";
  EXPECT_EQ(body.HeaderText(),
            "{\"query\": \"a\\u0022b\\u005Cc\\u000A\\u00E9\", \"options\": {\"max_results\": 1000, "
            "\"filename_only\": true}, \"mute\": false, \"bad\": \"x\\uFFFD\"}");
  EXPECT_EQ(TJSONBody().Text(), "{}");
}

TEST(PageThrough, FollowsTheCursorsAndStopsAtTheBound) {
  std::vector<std::string> asked;
  const int pages = PageThrough([&](const std::string& next) {
    asked.push_back(next);
    return asked.size() < 3 ? "c" + std::to_string(asked.size()) : std::string();
  });
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(asked, (std::vector<std::string>{"", "c1", "c2"}));

  int calls = 0;
  EXPECT_EQ(PageThrough([&](const std::string&) { return "again" + std::to_string(++calls); }, 5),
            5);
  EXPECT_EQ(calls, 5) << "a listing that never ends stops at the bound";
}

}  // namespace
}  // namespace nephora
