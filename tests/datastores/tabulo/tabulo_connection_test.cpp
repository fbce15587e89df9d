// The Tabulo connection against the Tabulo fake: the held token text and its test, the
// sign-in through a temporary component released through the main-thread queue (also when
// the application frees the connection or the main form meanwhile), denial, cleared tokens,
// the key and secret prompts, and "Tokens" in form files.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "core/base/CloudEvents.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/TabuloTest.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/IniFiles.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {
namespace {

using test::FakeReply;
using test::FakeService;
using test::TabuloPreset;

class TabuloConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = test::ClosedLoopbackPort();
    previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
      opened_.push_back(Url);
      if (redirect_) page_ = test::LoopbackGet(port_, redirect_(test::QueryValue(Url, "state")));
      return true;
    });
    MakeConnection();
  }
  void MakeConnection() {
    conn_ = MakeComponent<TWexTabuloConnection>();
    conn_->App()->SetKey("client id");
    conn_->App()->SetSecret("s&cret");
    conn_->App()->SetCallBackURL("http://127.0.0.1:" + std::to_string(port_));
    conn_->App()->CallBackPort = port_;
    conn_->ExternalBrowser = true;
    conn_->OnConnected = [this](TObject*) { Record("connected"); };
    conn_->OnAccessDenied = [this](TObject*) { Record("denied"); };
  }
  void TearDown() override {
    SetSystemBrowserOpener(previous_);
    conn_.reset();
    test::DrainMainQueue();
  }

  // A fresh connection configured as in SetUp, with an INI token store; the records cleared.
  void ResetConnection() {
    conn_.reset();
    test::DrainMainQueue();
    MakeConnection();
    conn_->PersistTokens()->Key = config_.Path("tabulo.ini");
    conn_->PersistTokens()->Section = "tabulo";
    events_.clear();
    opened_.clear();
    data_in_event_ = nullptr;
  }
  // Writes Access into the connection's token store (as a finished sign-in saves it).
  void SaveStoredTokens(const std::string& Access) {
    auto holder = MakeComponent<test::WithTokens<TWexTabulo>>();
    holder->SetPersistTokens(conn_->PersistTokens());
    holder->SetTokens(Access);
    holder->SaveTokens();
  }
  std::string StoredAccess() {
    auto holder = MakeComponent<test::WithTokens<TWexTabulo>>();
    holder->SetPersistTokens(conn_->PersistTokens());
    holder->LoadTokens();
    return holder->Access();
  }

  // Records an outcome event with what the connection shows at that moment.
  void Record(const char* Event) {
    events_.push_back(Event);
    data_in_event_ = conn_->CloudData();
    connected_in_event_ = conn_->Connected();
  }
  // Runs main-thread steps one round at a time until Count events arrived (at most 10 s).
  void PumpUntil(std::size_t Count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_.size() < Count && std::chrono::steady_clock::now() < deadline)
      CheckSynchronize(20);
  }

  FakeService fake_{TabuloPreset::Options()};
  test::TempConfigFolder config_{"nephora-tabulo-connection"};
  std::unique_ptr<TWexTabuloConnection> conn_;
  int port_ = 0;
  std::vector<std::string> events_, opened_;
  std::string page_;
  std::function<std::string(const std::string& State)> redirect_;
  TSystemBrowserOpener previous_;
  TWexTabulo* data_in_event_ = nullptr;
  bool connected_in_event_ = false;
};

// A held token text that passes the test connects at once, without a sign-in; one that no
// longer passes leads to a sign-in, in the system browser when in the form designer.
TEST_F(TabuloConnectionTest, HeldTokensAreTestedBeforeASignIn) {
  ServeTabuloTokenTest(fake_);
  conn_->ExternalBrowser = false;
  conn_->SetDesigning(true);
  conn_->TokensAsString = TabuloTokenText("GOOD");
  conn_->SetConnected(true);
  EXPECT_EQ(events_, std::vector<std::string>{"connected"});
  EXPECT_TRUE(conn_->Connected());
  EXPECT_EQ(conn_->CloudData(), nullptr);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(fake_.RequestCount(), 1u);

  events_.clear();
  conn_->TokensAsString = TabuloTokenText("STALE");
  conn_->SetConnected(true);
  EXPECT_TRUE(events_.empty());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].rfind("https://api.tabulo.io/login.html#?client_id=client%20id&", 0), 0u);
  ASSERT_NE(conn_->CloudData(), nullptr);
  EXPECT_TRUE(conn_->CloudData()->ExternalBrowser);
  EXPECT_EQ(conn_->CloudData()->App()->CallBackPort, port_);
}

// The sign-in ends in OnConnected with the new token text; the temporary component is
// still alive during that event and is freed by the next round of the main-thread queue,
// not from inside its own handler.
TEST_F(TabuloConnectionTest, ASignInConnectsAndReleasesItsComponentThroughTheQueue) {
  ServeTabuloTokenTest(fake_);
  fake_.On("POST", TabuloPreset::Token).Reply(FakeReply::Json(200, R"({"access_token":"GOOD"})"));
  redirect_ = [](const std::string& State) { return "/?state=" + State + "&code=c1"; };
  conn_->SetConnected(true);
  TWexTabulo* data = conn_->CloudData();
  ASSERT_NE(data, nullptr);
  const TFreedWatch watch(*data);

  PumpUntil(1);
  ASSERT_EQ(events_, std::vector<std::string>{"connected"});
  EXPECT_EQ(data_in_event_, data);
  EXPECT_TRUE(connected_in_event_);
  EXPECT_EQ(page_, test::kSignInAnswerOK);
  EXPECT_EQ(conn_->CloudData(), nullptr);
  EXPECT_TRUE(conn_->Connected());
  EXPECT_EQ(TabuloTokenAccess(conn_->TokensAsString), "GOOD");
  EXPECT_FALSE(watch.Freed());
  CheckSynchronize();
  EXPECT_TRUE(watch.Freed());
  EXPECT_EQ(fake_.Request(2).Body,
            "code=c1&client_id=client%20id&client_secret=s%26cret&grant_type=authorization_code");
}

// Connected set true again while a sign-in waits starts a new one in place of the first,
// whose component goes at once and leaves the callback port free.
TEST_F(TabuloConnectionTest, ASecondConnectReplacesAPendingSignIn) {
  ServeTabuloTokenTest(fake_);
  conn_->SetConnected(true);
  TWexTabulo* first = conn_->CloudData();
  ASSERT_NE(first, nullptr);
  const TFreedWatch watch(*first);
  conn_->SetConnected(true);
  EXPECT_TRUE(watch.Freed());
  ASSERT_NE(conn_->CloudData(), nullptr);
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_NE(test::QueryValue(opened_[0], "state"), test::QueryValue(opened_[1], "state"));
}

// A denied sign-in: OnAccessDenied, no token text, Connected false, the component released.
TEST_F(TabuloConnectionTest, ADeniedSignInLeavesNoTokensAndConnectedFalse) {
  ServeTabuloTokenTest(fake_);
  redirect_ = [](const std::string& State) { return "/?error=access_denied&state=" + State; };
  conn_->TokensAsString = TabuloTokenText("STALE");
  conn_->SetConnected(true);
  TWexTabulo* data = conn_->CloudData();
  ASSERT_NE(data, nullptr);
  const TFreedWatch watch(*data);
  PumpUntil(1);
  ASSERT_EQ(events_, std::vector<std::string>{"denied"});
  EXPECT_FALSE(connected_in_event_);
  EXPECT_EQ(conn_->TokensAsString, "");
  EXPECT_FALSE(conn_->Connected());
  EXPECT_EQ(conn_->CloudData(), nullptr);
  CheckSynchronize();
  EXPECT_TRUE(watch.Freed());
}

// OnConnected may free the connection, whether it fires after a sign-in through the
// listener or inside the temporary component's Connect (stored tokens passed its test): the
// component is freed once, by the queue, after its own processing.
TEST_F(TabuloConnectionTest, FreeingTheConnectionFromOnConnectedIsSafe) {
  ServeTabuloTokenTest(fake_);
  fake_.On("POST", TabuloPreset::Token).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"access_token":"GOOD"})");
  });
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored tokens pass inside Connect" : "sign-in through the listener");
    ResetConnection();
    SaveStoredTokens(stored ? "GOOD" : "");
    TWexTabulo* data = nullptr;
    std::unique_ptr<TFreedWatch> watch;
    conn_->OnConnected = [&](TObject*) {
      data = conn_->CloudData();
      watch = std::make_unique<TFreedWatch>(*data);
      conn_.reset();
    };
    redirect_ = [](const std::string& State) { return "/?state=" + State + "&code=c"; };
    conn_->SetConnected(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watch && std::chrono::steady_clock::now() < deadline) CheckSynchronize(20);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(conn_, nullptr);
    EXPECT_FALSE(watch->Freed());
    test::DrainMainQueue();
    EXPECT_TRUE(watch->Freed());
  }
}

// The temporary component belongs to the application's main form; freeing the form while a
// sign-in is pending, or while the component's release is queued, frees it once.
TEST_F(TabuloConnectionTest, TheMainFormOwnsTheTemporaryComponent) {
  ServeTabuloTokenTest(fake_);
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "sign-in pending" : "release queued");
    ResetConnection();
    SaveStoredTokens(pending ? "" : "GOOD");
    auto form = MakeComponent<TForm>();
    Application->SetMainForm(form.get());
    conn_->SetConnected(true);
    if (pending) {
      ASSERT_NE(conn_->CloudData(), nullptr);
      EXPECT_EQ(conn_->CloudData()->Owner(), form.get());
      EXPECT_EQ(form->ComponentCount(), 1);
    } else {
      EXPECT_EQ(events_, std::vector<std::string>{"connected"});
      EXPECT_EQ(data_in_event_->Owner(), form.get());
    }
    form.reset();
    EXPECT_EQ(conn_->CloudData(), nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    test::DrainMainQueue();
  }
}

// ClearTokens empties the token text, and the next sign-in starts from cleared stored
// tokens: stored tokens that would pass are cleared in the store and a sign-in follows.
TEST_F(TabuloConnectionTest, ClearTokensMakesTheNextConnectSignIn) {
  ServeTabuloTokenTest(fake_);
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "ClearTokens" : "tokens kept");
    ResetConnection();
    SaveStoredTokens("GOOD");
    conn_->TokensAsString = TabuloTokenText("STALE");
    if (clear) conn_->ClearTokens();
    EXPECT_EQ(conn_->TokensAsString.empty(), clear);
    conn_->SetConnected(true);
    EXPECT_EQ(opened_.size(), clear ? 1u : 0u);
    EXPECT_EQ(events_, clear ? std::vector<std::string>{} : std::vector<std::string>{"connected"});
    EXPECT_EQ(StoredAccess(), clear ? "" : "GOOD");
    EXPECT_EQ(conn_->CloudData() != nullptr, clear);
    test::DrainMainQueue();
  }
}

// A missing key and secret are asked for, the secret in a masked prompt; a cancelled key
// prompt leaves the key empty, so the sign-in refuses to start.
TEST_F(TabuloConnectionTest, AMissingKeyAndSecretAreAskedFor) {
  ServeTabuloTokenTest(fake_);
  struct Case {
    const char* name;
    const char* key;
    const char* secret;
    std::function<void(TScriptedDialogs&)> script;
    std::vector<std::string> log;
    const char* error;  // nullptr: the sign-in starts
  } const cases[] = {
      {"both asked", "", "", [](TScriptedDialogs& d) { d.Type("client id").Type("s3cret"); },
       {R"(input "Tabulo service key" "Key value" "" -> OK "client id")",
        R"(input "Tabulo service secret" "Secret value" masked -> OK)"},
       nullptr},
      {"only the secret asked", "client id", "", [](TScriptedDialogs& d) { d.Type("s3cret"); },
       {R"(input "Tabulo service secret" "Secret value" masked -> OK)"}, nullptr},
      {"key prompt cancelled", "", "s3cret", [](TScriptedDialogs& d) { d.Cancel(); },
       {R"(input "Tabulo service key" "Key value" "" -> Cancel)"}, "Missing application key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConnection();
    conn_->App()->SetKey(c.key);
    conn_->App()->SetSecret(c.secret);
    TScriptedDialogs dialogs;
    c.script(dialogs);
    if (c.error != nullptr) {
      try {
        conn_->SetConnected(true);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      EXPECT_FALSE(conn_->Connected());
      EXPECT_EQ(conn_->CloudData(), nullptr);
      EXPECT_TRUE(opened_.empty());
    } else {
      conn_->SetConnected(true);
      ASSERT_EQ(opened_.size(), 1u);
      ASSERT_NE(conn_->CloudData(), nullptr);
      EXPECT_EQ(conn_->CloudData()->App()->Key(), "client id");
      EXPECT_EQ(conn_->CloudData()->App()->Secret(), "s3cret");
      EXPECT_EQ(conn_->App()->Secret(), "s3cret");
    }
    EXPECT_EQ(dialogs.Log(), c.log);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

// "Tokens" is read whenever a form holds it, but written only when the application asked
// for it (or into a copy kept in memory). Loading a form with Connected true stores the
// value and signs in nowhere.
TEST_F(TabuloConnectionTest, FormFilesCarryTokensOnlyOnRequest) {
  const std::string tokens = TabuloTokenText("GOOD");
  const std::string line = "  Tokens = \"" + tokens + "\"\n";
  struct Case {
    const char* name;
    bool storeTokens;
    bool storeSecrets;
    bool written;
  } const cases[] = {
      {"default", false, false, false},
      {"StoreTokens", true, false, true},
      {"copy in memory", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn_->TokensAsString = tokens;
    conn_->StoreTokens = c.storeTokens;
    TMemoryStream out;
    TWriter writer(out);
    writer.StoreSecrets = c.storeSecrets;
    writer.WriteRootComponent(*conn_);
    const std::string text(out.Memory(), static_cast<std::size_t>(out.Size()));
    EXPECT_EQ(text.find(line) != std::string::npos, c.written) << text;
    EXPECT_EQ(text.find(tokens) != std::string::npos, c.written);
  }

  const std::string form = "nephora-form 1\ncomponent TWexTabuloConnection Conn\n"
                           "  Connected = True\n" + line + "end\n";
  TMemoryStream in;
  in.WriteBuffer(form.data(), static_cast<std::int64_t>(form.size()));
  in.SetPosition(0);
  TReader reader(in);
  const std::unique_ptr<TComponent> read = reader.ReadRootComponent();
  auto* loaded = dynamic_cast<TWexTabuloConnection*>(read.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->TokensAsString, tokens);
  EXPECT_TRUE(loaded->Connected());
  EXPECT_EQ(loaded->CloudData(), nullptr);
  EXPECT_FALSE(loaded->StoreTokens);
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

}  // namespace
}  // namespace nephora::tabulo
