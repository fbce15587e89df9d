// A reply is whole or it is an error: every way a reply can fail, through every request
// routine of the core and through one service of each kind (JSON call, form reply, binary
// download, upload); a server that drips cannot hold a transfer; a cancel stops a transfer at
// once, also while it writes; error texts kept from a reply stay bounded.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudUpload.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/firebase/CloudFirebase.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "services/barcode/CloudBarcode.h"
#include "services/msbingspeech/CloudMSBingSpeech.h"
#include "services/sms/CloudSMS.h"
#include "social/imgur/CloudImgur.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FaultServer.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora {
namespace {

using namespace std::chrono_literals;
using test::FakeReply;
using test::FakeService;
using Clock = std::chrono::steady_clock;

class TFaultProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TFaultProbe"; }
};

bool IsFaultProbeError(const TRpcReply& Reply) {
  return !Reply.Success();
}

constexpr std::size_t kBodySize = 200;

// One way a reply fails. A reply over the memory limit fails only where the reply is held in
// memory (MaxReplyBytes is set below its length for that row).
struct TFault {
  const char* name;
  FakeReply reply;
  std::uint32_t error;
  bool overMemoryLimit;
};

std::vector<TFault> Faults() {
  const std::string body(kBodySize, 'b');
  FakeReply cut;  // 30 of the 200 bytes announced, then the connection ends
  cut.Raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n" +
            body.substr(0, 30);
  FakeReply stalled = FakeReply::Text(200, body);
  stalled.StallAfter = 10;
  FakeReply reset = FakeReply::Text(200, body);
  reset.CloseAfter = 30;
  return {
      {"cut mid-body", cut, hecConnectionAborted, false},
      {"stalled after some bytes", stalled, hecTimeout, false},
      {"connection reset", reset, hecConnectionAborted, false},
      {"over the memory limit", FakeReply::Text(200, body), hecInvalidServerResponse, true},
  };
}

std::string ReadError(std::uint32_t Code) {
  return "InternetReadFile Error " + std::to_string(Code) + " Description " +
         TCloudBase::HttpError(Code);
}

class ReplyFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedPause = UploadPauseHook;
    UploadPauseHook = nullptr;
    // A stalled reply ends by the idle time-out, soon.
    SetHttpDefaultTimeouts(THttpTimeouts{5000, 500});
    FProbe->DoProcessMessages = false;
    WriteFileAtomic(FDir.Path("up.bin"), std::string(5000, 'u'));
  }
  void TearDown() override {
    SetHttpDefaultTimeouts(FSavedTimeouts);
    UploadPauseHook = FSavedPause;
  }

  // The target of the file rows holds "old", and nothing else is in the folder.
  void ExpectTargetUntouched() {
    EXPECT_EQ(ReadFileBytes(FTarget), "old");
    EXPECT_EQ(FindMaskedFiles(FDir.Path("*")), (std::vector<std::string>{"target", "up.bin"}));
  }

  const THttpTimeouts FSavedTimeouts = HttpDefaultTimeouts();
  TUploadPauseProc FSavedPause = nullptr;
  test::TempFolder FDir{"nephora-faults"};
  const std::string FTarget = FDir.Path("target");
  std::unique_ptr<TFaultProbe> FProbe = MakeComponent<TFaultProbe>();
};

// Every request routine of the core, into memory, a caller's stream or a file, raises the
// transport error for a reply it could not read to its end; a file target is left as it was.
// Only memory is bounded: a stream or file takes the long reply whole.
TEST_F(ReplyFaultsTest, EveryRoutineRaisesForAReplyNotReadToItsEnd) {
  FakeService fake;
  enum TTarget { kMemory, kStream, kFile };
  TStringStream stream("");
  TMemoryStream memory;
  TRpcRequest rpc("POST", fake.Url("/r"));
  TRpcUpload upload;
  upload.Url = fake.Url("/r");
  upload.Command = hcPost;
  upload.FileName = FDir.Path("up.bin");
  std::string response;
  struct TRoutine {
    const char* name;
    const char* verb;
    TTarget target;
    std::function<void()> call;
  } const routines[] = {
      {"HttpsGet text", "GET", kMemory, [&] { FProbe->HttpsGet(fake.Url("/r")); }},
      {"HttpsGet stream", "GET", kStream,
       [&] { FProbe->HttpsGet(fake.Url("/r"), stream, TCoreCloudHeaders()); }},
      {"HttpsGet memory stream", "GET", kMemory,
       [&] { FProbe->HttpsGet(fake.Url("/r"), memory, 0); }},
      {"GetJSONObject", "GET", kMemory, [&] { FProbe->GetJSONObject(fake.Url("/r")); }},
      {"HttpsGet file", "GET", kFile, [&] { FProbe->HttpsGet(fake.Url("/r"), FTarget, 0); }},
      {"HttpsGetFile", "GET", kFile, [&] { FProbe->HttpsGetFile(fake.Url("/r"), {}, FTarget, 0); }},
      {"HttpsDelete", "DELETE", kMemory,
       [&] { FProbe->HttpsDelete("api.fake.test", "/r", {}, response); }},
      {"HttpsPost text", "POST", kMemory,
       [&] { FProbe->HttpsPost("api.fake.test", "/r", {}, "x=1", response); }},
      {"HttpsPost file", "POST", kFile,
       [&] { FProbe->HttpsPost("api.fake.test", "/r", FTarget, {}, "x=1"); }},
      {"HttpsPost stream", "POST", kStream,
       [&] { FProbe->HttpsPost("api.fake.test", "/r", stream, {}, "x=1"); }},
      {"streamed HttpsPost", "POST", kMemory,
       [&] {
         TStringStream body("streamed");
         FProbe->HttpsPost("s.bin", "api.fake.test", "/r", {}, body, response);
       }},
      {"HttpsPut file upload", "POST", kMemory,
       [&] { FProbe->HttpsPut(fake.Url("/r"), FDir.Path(), "up.bin", {}, "", hcPost); }},
      {"request layer", "POST", kMemory, [&] { SendRpc(*FProbe, rpc); }},
      {"request layer upload", "POST", kMemory,
       [&] { TRpcClient(*FProbe, IsFaultProbeError).Upload(upload); }},
  };
  for (const TFault& f : Faults()) {
    for (const TRoutine& r : routines) {
      SCOPED_TRACE(std::string(f.name) + " / " + r.name);
      WriteFileAtomic(FTarget, "old");
      FProbe->MaxReplyBytes = f.overMemoryLimit ? kBodySize - 1 : kDefaultMaxReplyBytes;
      fake.On(r.verb, "/r").Reply(f.reply);
      if (f.overMemoryLimit && r.target != kMemory) {
        // Writing to a stream or a file has no limit.
        EXPECT_NO_THROW(r.call());
        EXPECT_EQ(FProbe->LastRequestError(), 0u);
        continue;
      }
      try {
        r.call();
        ADD_FAILURE() << "no exception: the reply was handed on as whole";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), ReadError(f.error));
      }
      EXPECT_EQ(FProbe->LastRequestError(), f.error);
      if (r.target == kFile) ExpectTargetUntouched();
    }
  }
}

// The same faults through one service of each kind: none reports success, each raises the
// transport error, and the barcode's file is left as it was.
TEST_F(ReplyFaultsTest, EveryKindOfServiceRaisesForAReplyNotReadToItsEnd) {
  FakeService firebaseFake(test::FirebasePreset::Options());
  FakeService smsFake(test::SMSPreset::Options());
  FakeService barcodeFake(test::BarcodePreset::Options());
  FakeService imgurFake(test::ImgurPreset::Options());

  auto store = MakeComponent<test::WithTokens<firebase::TWexFirebase>>();
  store->SetTokens("T0K3N");
  store->DatabaseName = test::FirebasePreset::Database;
  auto twilio = MakeComponent<sms::TWexTwilio>();
  twilio->App()->SetKey("k");
  twilio->App()->SetSecret("s");
  auto codes = MakeComponent<barcode::TWexBarcode>();
  auto images = MakeComponent<test::WithTokens<imgur::TWexImgur>>();
  images->SetTokens("UT");

  struct TService {
    const char* name;
    TCloudBase* component;
    FakeService* fake;
    const char* verb;
    const char* path;
    bool toFile;
    std::function<bool()> call;  // true: the service reports success
  } const services[] = {
      {"JSON call (Firebase Read)", store.get(), &firebaseFake, "GET", "/", false,
       [&] { return !store->Read("u1").empty(); }},
      {"form reply (Twilio SendSMS)", twilio.get(), &smsFake, "POST",
       "/2010-04-01/Accounts/k/Messages.json", false,
       [&] { return twilio->SendSMS("+1666", "Hi"); }},
      {"binary download (barcode)", codes.get(), &barcodeFake, "GET", "/barcode/C39/AB12.PNG", true,
       [&] { return codes->GetBarcode("AB12", FTarget, barcode::btC39); }},
      {"upload (Imgur)", images.get(), &imgurFake, "POST", test::ImgurPreset::Upload, false,
       [&] { return !images->UploadImage(FDir.Path("up.bin")).empty(); }},
  };
  for (const TFault& f : Faults()) {
    for (const TService& s : services) {
      SCOPED_TRACE(std::string(f.name) + " / " + s.name);
      WriteFileAtomic(FTarget, "old");
      s.component->DoProcessMessages = false;
      s.component->MaxReplyBytes = f.overMemoryLimit ? kBodySize - 1 : kDefaultMaxReplyBytes;
      if (s.path == std::string("/"))
        s.fake->OnPrefix(s.verb, s.path).Reply(f.reply);
      else
        s.fake->On(s.verb, s.path).Reply(f.reply);
      if (f.overMemoryLimit && s.toFile) {
        EXPECT_TRUE(s.call()) << "a download to a file has no memory limit";
        continue;
      }
      bool success = false;
      try {
        success = s.call();
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), ReadError(f.error));
      }
      EXPECT_FALSE(success);
      EXPECT_EQ(s.component->LastRequestError(), f.error);
      if (s.toFile) ExpectTargetUntouched();
    }
  }
}

// A server that answers 2.5 bytes a second, status line and headers included, holds neither
// the reply of an upload, nor a download into memory, nor one into a file: with the default
// settings each ends within a minute with the transport error. The rows run at once, each
// against its own server, so that the test takes one window of the low-speed rule.
TEST(SlowServer, EveryTransferEndsWithinAMinuteByDefault) {
  ASSERT_EQ(HttpDefaultTimeouts().LowSpeedBytes, THttpTimeouts().LowSpeedBytes);
  ASSERT_EQ(ApiCallDeadline(), 120s);
  test::TempFolder dir("nephora-slow");
  const std::string target = dir.Path("target.png");
  WriteFileAtomic(target, "old");
  WriteFileAtomic(dir.Path("up.png"), std::string(1000, 'p'));
  const std::string reply =
      "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n" + std::string(300, 'r');
  test::TFaultServer imgurServer(reply, 400ms);
  test::TFaultServer speechServer(reply, 400ms);
  test::TFaultServer barcodeServer(reply, 400ms);
  // TLS off: the services' own hosts reach the plain fault servers.
  SetHttpConnectTo("api.imgur.com", 443, "127.0.0.1", imgurServer.Port());
  SetHttpConnectTo("westeurope.tts.speech.microsoft.com", 443, "127.0.0.1", speechServer.Port());
  SetHttpConnectTo("barcodes4.me", 80, "127.0.0.1", barcodeServer.Port());

  auto images = MakeComponent<test::WithTokens<imgur::TWexImgur>>();
  images->SetTokens("UT");
  auto speech = MakeComponent<test::WithTokens<msbingspeech::TWexMSBingSpeech>>();
  speech->SetTokens("tok");
  auto codes = MakeComponent<barcode::TWexBarcode>();
  for (TCloudBase* c :
       {static_cast<TCloudBase*>(images.get()), static_cast<TCloudBase*>(speech.get()),
        static_cast<TCloudBase*>(codes.get())}) {
    c->UseSSL = false;
    c->DoProcessMessages = false;
  }
  struct TOutcome {
    std::string error;
    Clock::duration took{};
  };
  auto run = [](std::function<bool()> call) {
    TOutcome outcome;
    const auto start = Clock::now();
    try {
      if (call()) outcome.error = "reported success";
    } catch (const Exception& e) {
      outcome.error = e.Message();
    }
    outcome.took = Clock::now() - start;
    return outcome;
  };
  TMemoryStream audio;
  struct TRow {
    const char* name;
    std::future<TOutcome> outcome;
  } rows[] = {
      {"upload reply (Imgur)",
       std::async(std::launch::async, run,
                  [&] { return !images->UploadImage(dir.Path("up.png")).empty(); })},
      {"download into memory (text to speech)",
       std::async(
           std::launch::async, run,
           [&] { return speech->Synthesize("Hi", &audio, msbingspeech::bvGermanDEFemale); })},
      {"download to a file (barcode)",
       std::async(std::launch::async, run,
                  [&] { return codes->GetBarcode("AB12", target, barcode::btC39); })},
  };
  for (TRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.outcome.wait_for(90s), std::future_status::ready) << "still running";
    const TOutcome outcome = row.outcome.get();
    EXPECT_LT(outcome.took, 60s);
    EXPECT_NE(outcome.error.find("Error 12002 "), std::string::npos) << outcome.error;
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(audio.Size(), 0);
  RemoveHttpConnectTo("api.imgur.com", 443);
  RemoveHttpConnectTo("westeurope.tts.speech.microsoft.com", 443);
  RemoveHttpConnectTo("barcodes4.me", 80);
}

// A loopback server that reads and counts every byte it is sent and never answers.
class TCountingServer {
 public:
  TCountingServer() {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(FListener, 1) != 0 ||
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no listening socket");
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TCountingServer() {
    FStop = true;
    FThread.join();
    ::close(FListener);
  }
  int Port() const { return FPort; }
  std::uint64_t Received() const { return FReceived.load(); }
  /// Waits up to Timeout for the client to close the connection.
  bool WaitClosed(std::chrono::milliseconds Timeout) const {
    const auto end = Clock::now() + Timeout;
    while (!FClosed.load() && Clock::now() < end) std::this_thread::sleep_for(10ms);
    return FClosed.load();
  }

 private:
  void Serve() {
    int fd = -1;
    while (!FStop && fd < 0) {
      pollfd p{FListener, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd < 0) return;
    std::vector<char> buffer(1 << 16);
    while (!FStop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      FReceived += static_cast<std::uint64_t>(n);
    }
    FClosed = true;
    ::close(fd);
  }

  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FClosed{false};
  std::atomic<std::uint64_t> FReceived{0};
  std::thread FThread;
};

// A cancel set while an upload streams out stops it before its next write: the server gets
// no more than the bytes handed on before the flag (a write's batch at most), not the rest of
// the 32 MiB.
TEST(CancelledTransfer, StopsWhileWriting) {
  TCountingServer server;
  auto probe = MakeComponent<TFaultProbe>();
  probe->UseSSL = false;
  probe->DoProcessMessages = false;
  std::atomic<bool> cancel{false};
  std::int64_t flaggedAt = -1;
  probe->OnUploadProgress = [&](TObject*, const std::string&, std::int64_t Position, std::int64_t) {
    if (flaggedAt < 0 && Position >= (1 << 20)) {
      flaggedAt = Position;
      cancel = true;
    }
  };
  TStringStream body(std::string(32 << 20, 'c'));
  body.SetPosition(0);
  {
    const THttpCallLimit limit(Clock::time_point::max(), &cancel);
    probe->HttpsPut("https://127.0.0.1:" + std::to_string(server.Port()) + "/up", body, {}, "",
                    hcPut);
  }
  EXPECT_EQ(probe->LastRequestError(), std::uint32_t{hecOperationCancelled});
  ASSERT_GT(flaggedAt, 0);
  ASSERT_TRUE(server.WaitClosed(5s));
  const std::int64_t after = static_cast<std::int64_t>(server.Received()) - flaggedAt;
  EXPECT_LT(after, 256 << 10) << "bytes sent after the flag";
}

// A cancel set on another thread while a download waits for a stalled server ends it at
// once (well within 100 ms on an idle machine; the bound here is generous), with the
// transport error and the file as it was.
TEST_F(ReplyFaultsTest, ACancelFromAnotherThreadEndsAWaitingDownload) {
  SetHttpDefaultTimeouts(THttpTimeouts{5000, 30000});
  FakeService fake;
  FakeReply stalled = FakeReply::Text(200, std::string(kBodySize, 'b'));
  stalled.StallAfter = 10;
  fake.On("GET", "/r").Reply(stalled);
  WriteFileAtomic(FTarget, "old");
  std::atomic<bool> cancel{false};
  std::atomic<bool> reading{false};
  std::atomic<Clock::rep> flaggedAt{0};
  FProbe->OnDownloadProgress = [&](TObject*, const std::string&, std::int64_t Position,
                                   std::int64_t) {
    if (Position > 0) reading = true;
  };
  // The flag goes up once the reply is being read and the server has stalled.
  std::thread canceller([&] {
    const auto end = Clock::now() + 10s;
    while (!reading && Clock::now() < end) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(200ms);
    flaggedAt = Clock::now().time_since_epoch().count();
    cancel = true;
  });
  const THttpCallLimit limit(Clock::time_point::max(), &cancel);
  try {
    FProbe->HttpsGetFile(fake.Url("/r"), {}, FTarget, 0);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), ReadError(hecOperationCancelled));
  }
  const auto stopped = Clock::now();
  canceller.join();
  EXPECT_LT(stopped - Clock::time_point(Clock::duration(flaggedAt.load())), 1s);
  ExpectTargetUntouched();
  fake.Stop();
}

// An error text kept from a reply is cut to 64 KiB, at a character boundary, with a mark;
// Twilio's LastError keeps no more of a huge error page.
TEST_F(ReplyFaultsTest, ErrorTextsFromAReplyAreBounded) {
  auto twilio = MakeComponent<sms::TWexTwilio>();
  twilio->App()->SetKey("k");
  EXPECT_EQ(ErrorTextOf(*twilio, "short"), "short");
  EXPECT_EQ(ErrorTextOf(*twilio, std::string(kMaxErrorText, 'a')), std::string(kMaxErrorText, 'a'));
  // "é" (two bytes) straddles the limit: it goes whole.
  const std::string straddling = std::string(kMaxErrorText - 1, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(ErrorTextOf(*twilio, straddling),
            std::string(kMaxErrorText - 1, 'a') + std::string(kErrorTextCut));

  FakeService fake(test::SMSPreset::Options());
  const std::string page(1 << 20, 'e');
  fake.On("POST", "/2010-04-01/Accounts/k/Messages.json").Reply(FakeReply::Text(400, page));
  EXPECT_FALSE(twilio->SendSMS("+1666", "Hi"));
  EXPECT_EQ(twilio->LastError(),
            "HTTP result 400:" + page.substr(0, kMaxErrorText) + std::string(kErrorTextCut));
}

}  // namespace
}  // namespace nephora
