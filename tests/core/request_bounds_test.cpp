// What ends a request that a server drags out: the low-speed rule of every request, the total
// deadline of API calls, and an upload that the server answers before it has read the body.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/base/CloudBase.h"
#include "core/rpc/CloudRpc.h"
#include "platform/net/Http.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;

class TBoundsProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TBoundsProbe"; }
};

bool IsBoundsProbeError(const TRpcReply& Reply) {
  return !Reply.Success();
}

class RequestBoundsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetHttpDefaultTimeouts(FSavedTimeouts);
    SetApiCallDeadline(120s);
  }

  // A reply of Size bytes sent in pieces of Piece bytes, each after Delay.
  static FakeReply Dripping(std::size_t Size, std::size_t Piece, std::chrono::milliseconds Delay) {
    FakeReply r = FakeReply::Text(200, std::string(Size, 'd'));
    r.PieceSize = Piece;
    r.PieceDelay = Delay;
    return r;
  }

  const THttpTimeouts FSavedTimeouts = HttpDefaultTimeouts();
  test::TempFolder FDir{"nephora-bounds"};
  FakeService FFake;
  std::unique_ptr<TBoundsProbe> FProbe = MakeComponent<TBoundsProbe>();
};

// A server that drips a byte every 3 s never lets the idle time-out fire; the low-speed rule
// (here 1 byte a second over 4 s) ends an API call and a download alike.
TEST_F(RequestBoundsTest, ADripEndsByTheLowSpeedRule) {
  SetHttpDefaultTimeouts(THttpTimeouts{5000, 30000, 1, 4});
  const std::string target = FDir.Path("target");
  WriteFileAtomic(target, "old");
  struct Case {
    const char* name;
    std::function<void()> call;
  } const cases[] = {
      {"API call", [&] { FProbe->HttpsGet(FFake.Url("/drip")); }},
      {"download", [&] { FProbe->HttpsGetFile(FFake.Url("/drip"), {}, target, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", "/drip").Reply(Dripping(100, 1, 3s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(c.call(), Exception);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(FProbe->LastRequestError(), hecTimeout);
    EXPECT_GE(took, 4s);
    EXPECT_LT(took, 7s);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FindMaskedFiles(FDir.Path("*")), std::vector<std::string>{"target"});
  }
  FFake.Stop();
}

// An API call that trickles fast enough for the low-speed rule still ends at its total
// deadline; a file transfer has none and gets the whole reply.
TEST_F(RequestBoundsTest, OnlyAnApiCallEndsAtItsTotalDeadline) {
  SetApiCallDeadline(1s);
  const std::string target = FDir.Path("target");
  TRpcRequest rpc;
  rpc.Url = FFake.Url("/slow");
  rpc.Verb = "POST";
  rpc.Body = "{}";
  WriteFileAtomic(FDir.Path("up.bin"), std::string(300 * 1024, 'u'));
  TRpcUpload upload;
  upload.Url = FFake.Url("/slow");
  upload.Command = hcPost;
  upload.FileName = FDir.Path("up.bin");
  TStringStream streamed(std::string(300 * 1024, 's'));
  struct Case {
    const char* name;
    const char* verb;
    std::function<void()> call;
    bool whole;
  } const cases[] = {
      {"text GET", "GET", [&] { FProbe->HttpsGet(FFake.Url("/slow")); }, false},
      {"request layer", "POST", [&] { TRpcClient(*FProbe, IsBoundsProbeError).Send(rpc); }, false},
      // The reply of an upload is an API call, however long its body took.
      {"upload reply", "POST", [&] { TRpcClient(*FProbe, IsBoundsProbeError).Upload(upload); },
       false},
      {"streamed POST reply", "POST",
       [&] {
         std::string response;
         FProbe->HttpsPost("s.bin", "api.fake.test", "/slow", {}, streamed, response);
       },
       false},
      {"download", "GET", [&] { FProbe->HttpsGetFile(FFake.Url("/slow"), {}, target, 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 600 bytes over 2 s.
    FFake.On(c.verb, "/slow").Reply(Dripping(600, 30, 100ms));
    const auto start = std::chrono::steady_clock::now();
    if (c.whole)
      c.call();
    else
      EXPECT_THROW(c.call(), Exception);
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.whole) {
      EXPECT_EQ(FProbe->LastRequestError(), 0u);
      EXPECT_EQ(ReadFileBytes(target), std::string(600, 'd'));
    } else {
      EXPECT_EQ(FProbe->LastRequestError(), hecTimeout);
      EXPECT_LT(took, 1800ms);
    }
  }
  FFake.Stop();
}

// A server that refuses an upload before it has read the body answers at once; its status is
// the outcome, not the connection that it then closes.
TEST_F(RequestBoundsTest, AnUploadAnsweredEarlyReportsTheStatusSent) {
  const std::string big(8 * 1024 * 1024, 'u');
  WriteFileAtomic(FDir.Path("big.bin"), big);
  // What each routine hands back of the answer.
  struct Case {
    const char* name;
    const char* verb;
    std::function<std::string()> call;
    std::string answer;
  } const cases[] = {
      {"file upload", "POST",
       [&] {
         std::string headers;
         const std::string body =
             FProbe->HttpsPut(FFake.Url("/up"), FDir.Path(), "big.bin", {}, "", hcPost, headers);
         return headers.substr(0, headers.find("\r\n")) + "|" + body;
       },
       "HTTP/1.1 500 Internal Server Error|refused"},
      {"stream upload", "PUT",
       [&] {
         TStringStream data(big);
         data.SetPosition(0);
         return FProbe->HttpsPut(FFake.Url("/up"), data, {}, "", hcPut);
       },
       "refused"},
      {"streamed POST", "POST",
       [&] {
         TStringStream data(big);
         std::string response;
         const int status =
             FProbe->HttpsPost("big.bin", "api.fake.test", "/up", {}, data, response);
         return std::to_string(status);
       },
       "500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On(c.verb, "/up").AnswerEarly(0).Reply(FakeReply::Text(500, "refused"));
    EXPECT_EQ(c.call(), c.answer);
    EXPECT_EQ(FProbe->LastRequestError(), 0u);
    EXPECT_EQ(FProbe->LastError(), 0);
    EXPECT_EQ(FFake.Requests().back().BodySize, 0u) << "the server read none of the body";
  }
}

}  // namespace
}  // namespace nephora
