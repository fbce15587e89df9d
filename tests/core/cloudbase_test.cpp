/*
 * Tests TCloudBase: its defaults, the Connect sequence, token clearing, event order, progress
 * pumping, copying setters, scope text, and the clearing of data source references. A scripted
 * subclass overrides each life-cycle step to log it. Its token test and refresh steps answer from
 * fields that a test sets. A second subclass chooses its own app class, class name and version
 * number, to show how these feed App, LogFileName and Version. The progress tests swap the
 * process-wide ProcessMessagesHook for a counter and restore it afterwards.
 */
#include "core/base/CloudBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/system/Threads.h"

namespace nephora {
namespace {

// A service whose token test and refresh answer from a script and which records every
// life-cycle call in order.
class TScriptedService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TScriptedService"; }

  std::vector<bool> TestAnswers;  // consumed front to back; false once used up
  bool RefreshAnswer = false;
  std::vector<std::string> Calls;
  std::string SavedAccess;  // access token at the last SaveTokens

  void LoadTokens() override { Calls.push_back("LoadTokens"); }
  void SaveTokens() override {
    Calls.push_back("SaveTokens");
    // Captures the access token so a test can see what a save would have stored.
    SavedAccess = FToken_Access;
  }
  bool TestTokens() override {
    Calls.push_back("TestTokens");
    if (TestAnswers.empty()) return false;
    bool answer = TestAnswers.front();
    TestAnswers.erase(TestAnswers.begin());
    return answer;
  }
  bool RefreshAccess() override {
    Calls.push_back("RefreshAccess");
    // A successful refresh changes the access token, so the next save reveals whether it ran after
    // the refresh.
    if (RefreshAnswer) FToken_Access = "refreshed";
    return RefreshAnswer;
  }
  void DoConnected() override {
    Calls.push_back("DoConnected");
    // Calls the base so OnConnected still fires and the fixture's counter moves.
    TCloudBase::DoConnected();
  }
  void DoAuth() override {
    Calls.push_back("DoAuth");
    // The base clears the tokens and saves them, or raises when the key is missing.
    TCloudBase::DoAuth();
  }

  using TCloudBase::DoAccessDenied;
  using TCloudBase::DoDownloadProgress;
  using TCloudBase::DoReceivedAccessToken;
  using TCloudBase::DoUploadProgress;
  using TCloudBase::FOAuth_Verifier;
  using TCloudBase::FToken_Access;
  using TCloudBase::FToken_Access_Secret;
  using TCloudBase::FToken_Auth;
  using TCloudBase::FToken_Auth_Secret;
  using TCloudBase::FToken_Refresh;
};

// A service with its own settings class and version.
class TCustomApp : public TCloudApp {
 public:
  std::string ClassName() const override { return "TCustomApp"; }
};

class TVersionedService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  // This name also produces the log file name "TWexSample.LOG".
  std::string ClassName() const override { return "TWexSample"; }

 protected:
  std::uint32_t GetVersionNr() const override { return MakeLong(MakeWord(0, 2), MakeWord(0, 1)); }
  std::unique_ptr<TCloudApp> CreateCloudApp() override { return std::make_unique<TCustomApp>(); }
};

class CloudBaseTest : public ::testing::Test {
 protected:
  std::unique_ptr<TScriptedService> service = MakeComponent<TScriptedService>();
  int connected = 0;

  void SetUp() override {
    // A non-blank key lets Connect get past its key check.
    service->App()->SetKey("key");
    service->OnConnected = [this](TObject*) { ++connected; };
  }
};

TEST(CloudBaseDefaults, NewComponent) {
  auto base = MakeComponent<TCloudBase>();
  EXPECT_EQ(base->ClassName(), "TCloudBase");
  EXPECT_TRUE(base->UseSSL);
  EXPECT_FALSE(base->Logging);
  EXPECT_EQ(base->LogLevel, llBasic);
  EXPECT_EQ(base->Locale, lcDefault);
  EXPECT_TRUE(base->DoProcessMessages);
  EXPECT_EQ(base->Agent, "Mozilla/5.001 (windows; U; NT4.0; en-US; rv:1.0) Gecko/25250101");
  EXPECT_EQ(base->LogFileName, "TCloudBase.LOG");
  EXPECT_EQ(base->Version(), "4.2.2.0");
  EXPECT_EQ(base->LastError(), 0);
  ASSERT_NE(base->App(), nullptr);
  EXPECT_EQ(base->App()->CallBackPort, 80);
  EXPECT_EQ(base->App()->Key(), "");
  EXPECT_EQ(base->PersistTokens()->Location, plIniFile);
  EXPECT_EQ(base->PersistTokens()->Key, "");
  EXPECT_EQ(base->PersistTokens()->Section, "");
  EXPECT_EQ(base->PersistTokens()->DataSource(), nullptr);
  EXPECT_EQ(base->Scopes()->Count(), 0);
  EXPECT_EQ(base->RequestParams()->Count(), 0);
}

TEST(CloudBaseDefaults, DerivedClassChoosesAppClassLogNameAndVersion) {
  auto owner = MakeComponent<TComponent>();
  // Created with an owner, which exercises the owned path of the constructor.
  auto service = CreateComponent<TVersionedService>(owner.get());
  EXPECT_EQ(service->App()->ClassName(), "TCustomApp");
  EXPECT_EQ(service->App()->CallBackPort, 80);
  EXPECT_EQ(service->LogFileName, "TWexSample.LOG");
  EXPECT_EQ(service->Version(), "1.0.2.0");
}

// Connect loads the tokens and tests them. If the test fails, it refreshes, saves only when the
// refresh worked, and tests again. A pass then gives DoConnected; otherwise DoAuth runs, which
// saves again. For example, with answers {false, false} and a failed refresh, the calls are Load,
// Test, Refresh, Test, DoAuth, Save, and the result is false.
TEST_F(CloudBaseTest, ConnectOrder) {
  struct Case {
    const char* name;
    std::vector<bool> tests;
    bool refresh;
    bool result;
    std::vector<std::string> calls;
  } const cases[] = {
      {"first test passes", {true}, false, true, {"LoadTokens", "TestTokens", "DoConnected"}},
      {"refresh then test passes",
       {false, true},
       true,
       true,
       {"LoadTokens", "TestTokens", "RefreshAccess", "SaveTokens", "TestTokens", "DoConnected"}},
      {"refresh fails, second test passes",
       {false, true},
       false,
       true,
       {"LoadTokens", "TestTokens", "RefreshAccess", "TestTokens", "DoConnected"}},
      {"refresh succeeds but test still fails",
       {false, false},
       true,
       false,
       {"LoadTokens", "TestTokens", "RefreshAccess", "SaveTokens", "TestTokens", "DoAuth",
        "SaveTokens"}},
      {"nothing works",
       {false, false},
       false,
       false,
       {"LoadTokens", "TestTokens", "RefreshAccess", "TestTokens", "DoAuth", "SaveTokens"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->Calls.clear();
    service->TestAnswers = c.tests;
    service->RefreshAnswer = c.refresh;
    connected = 0;
    EXPECT_EQ(service->Connect(), c.result);
    EXPECT_EQ(service->Calls, c.calls);
    // OnConnected fires exactly once when Connect succeeds and never when it fails.
    EXPECT_EQ(connected, c.result ? 1 : 0);
  }
}

TEST_F(CloudBaseTest, RefreshedTokensAreSaved) {
  service->TestAnswers = {false, true};
  service->RefreshAnswer = true;
  ASSERT_TRUE(service->Connect());
  EXPECT_EQ(service->SavedAccess, "refreshed");
}

TEST_F(CloudBaseTest, MissingKeyStopsBeforeAnything) {
  // A key of only blanks counts as missing, because keys are trimmed.
  service->App()->SetKey("  \t");
  service->FToken_Access = "kept";
  try {
    service->Connect();
    FAIL() << "Connect did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing application key");
  }
  // Connect raises before loading tokens.
  EXPECT_TRUE(service->Calls.empty());

  try {
    service->DoAuth();
    FAIL() << "DoAuth did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Missing application key");
  }
  // Only the override's own record: the base raised before clearing or saving.
  EXPECT_EQ(service->Calls, std::vector<std::string>{"DoAuth"});
  // DoAuth raised before clearing, so the token survives.
  EXPECT_EQ(service->FToken_Access, "kept");
  EXPECT_EQ(connected, 0);
}

TEST_F(CloudBaseTest, DoAuthClearsFiveTokensButNotVerifier) {
  service->FToken_Access = "a";
  service->FToken_Auth = "b";
  service->FToken_Auth_Secret = "c";
  service->FToken_Access_Secret = "d";
  service->FToken_Refresh = "e";
  service->FOAuth_Verifier = "v";
  service->DoAuth();
  EXPECT_EQ(service->FToken_Access + service->FToken_Auth + service->FToken_Auth_Secret +
                service->FToken_Access_Secret + service->FToken_Refresh,
            "");
  // The verifier is kept, while all five tokens are cleared.
  EXPECT_EQ(service->FOAuth_Verifier, "v");
  EXPECT_EQ(service->Calls, (std::vector<std::string>{"DoAuth", "SaveTokens"}));
}

TEST_F(CloudBaseTest, ReceivedAccessTokenSavesThenConnects) {
  service->OnConnected = nullptr;
  service->DoReceivedAccessToken();
  EXPECT_EQ(service->Calls, (std::vector<std::string>{"SaveTokens", "DoConnected"}));

  service->Calls.clear();
  std::vector<std::string> order;
  service->OnReceivedAccessToken = [&](TObject* sender) {
    EXPECT_EQ(sender, service.get());
    order.push_back("OnReceivedAccessToken");
  };
  service->OnConnected = [&](TObject*) { order.push_back("OnConnected"); };
  service->DoReceivedAccessToken();
  // The token event comes before the connected event.
  EXPECT_EQ(order, (std::vector<std::string>{"OnReceivedAccessToken", "OnConnected"}));
  EXPECT_EQ(service->Calls, (std::vector<std::string>{"SaveTokens", "DoConnected"}));
}

TEST_F(CloudBaseTest, RaisingHandlerStopsTheOperation) {
  service->OnReceivedAccessToken = [](TObject*) { throw EAbort("stop"); };
  EXPECT_THROW(service->DoReceivedAccessToken(), EAbort);
  // The handler runs before SaveTokens, so a throwing handler prevents both the save and the
  // connection.
  EXPECT_TRUE(service->Calls.empty());
  EXPECT_EQ(connected, 0);
}

TEST_F(CloudBaseTest, AccessDeniedFiresItsEvent) {
  int denied = 0;
  service->OnAccessDenied = [&](TObject*) { ++denied; };
  service->DoAccessDenied();
  EXPECT_EQ(denied, 1);
  EXPECT_EQ(connected, 0);
}

// Counts the pumping through the process-wide hook; restores the previous hook.
class ProgressTest : public CloudBaseTest {
 protected:
  // Static because the hook is a lambda that captures nothing and so cannot reach an instance
  // member.
  static inline int pumps = 0;
  // Captured when the fixture is built, before SetUp replaces the hook.
  TProcessMessagesProc saved = ProcessMessagesHook;
  void SetUp() override {
    CloudBaseTest::SetUp();
    pumps = 0;
    ProcessMessagesHook = [] { ++pumps; };
  }
  void TearDown() override { ProcessMessagesHook = saved; }
};

TEST_F(ProgressTest, EventsCarryValuesAndPumpOncePerEvent) {
  struct Seen {
    std::string kind, file;
    int64_t pos, total;
  };
  std::vector<Seen> seen;
  service->OnDownloadProgress = [&](TObject* s, const std::string& f, int64_t p, int64_t t) {
    EXPECT_EQ(s, service.get());
    seen.push_back({"down", f, p, t});
  };
  service->OnUploadProgress = [&](TObject*, const std::string& f, int64_t p, int64_t t) {
    seen.push_back({"up", f, p, t});
  };
  // A total of 5000000000 is beyond 32 bits, which checks that the 64-bit values pass through
  // unchanged.
  service->DoDownloadProgress("a.bin", 1023, 5000000000);
  service->DoUploadProgress("b.bin", 4096, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind + seen[0].file, "downa.bin");
  EXPECT_EQ(seen[0].pos, 1023);
  EXPECT_EQ(seen[0].total, 5000000000);
  EXPECT_EQ(seen[1].kind + seen[1].file, "upb.bin");
  EXPECT_EQ(seen[1].pos, 4096);
  // One pump for each event.
  EXPECT_EQ(pumps, 2);
}

TEST_F(ProgressTest, PumpingWithoutHandlersAndSwitchedOff) {
  service->DoDownloadProgress("", 1, 2);
  service->DoUploadProgress("", 1, 2);
  // Pumping happens even without handlers; switching DoProcessMessages off stops it.
  EXPECT_EQ(pumps, 2);
  service->DoProcessMessages = false;
  service->DoDownloadProgress("", 1, 2);
  service->DoUploadProgress("", 1, 2);
  EXPECT_EQ(pumps, 2);
}

TEST(CloudBaseProgress, DefaultHookPumpsTheApplication) {
  auto service = MakeComponent<TScriptedService>();
  Application->ResetProcessMessagesCount();
  service->DoDownloadProgress("", 0, 0);
  // The default hook pumps the application exactly once per event.
  EXPECT_EQ(Application->ProcessMessagesCount(), 1u);
}

TEST(CloudBaseSetters, CopyAndKeepObjectsSeparate) {
  auto a = MakeComponent<TCloudBase>();
  auto b = MakeComponent<TCloudBase>();
  a->App()->SetKey(" key ");
  a->App()->SetSecret("\tsecret\r\n");
  a->App()->Name = "name";
  a->App()->SetCallBackURL(" http://127.0.0.1:8080/ ");
  a->App()->CallBackPort = 8080;
  a->App()->Service = "Service";
  a->App()->DevURL = "https://dev.example";
  // Key and Secret are trimmed, while the callback URL is kept exactly as given.
  EXPECT_EQ(a->App()->Key(), "key");
  EXPECT_EQ(a->App()->Secret(), "secret");
  EXPECT_EQ(a->App()->CallBackURL(), " http://127.0.0.1:8080/ ");

  b->SetApp(a->App());
  EXPECT_NE(b->App(), a->App());
  EXPECT_EQ(b->App()->Key(), "key");
  EXPECT_EQ(b->App()->Secret(), "secret");
  EXPECT_EQ(b->App()->Name, "name");
  EXPECT_EQ(b->App()->CallBackURL(), " http://127.0.0.1:8080/ ");
  EXPECT_EQ(b->App()->CallBackPort, 8080);
  // SetApp copies the key, secret, name, callback URL and port, but not Service or DevURL.
  EXPECT_EQ(b->App()->Service, "");
  EXPECT_EQ(b->App()->DevURL, "");
  a->App()->SetKey("changed");
  // The copy is independent of its source.
  EXPECT_EQ(b->App()->Key(), "key");

  // Sources of another class are ignored.
  TStringList notAnApp;
  b->App()->Assign(&notAnApp);
  b->SetApp(nullptr);
  // Both a source of another class and a null source leave the values unchanged.
  EXPECT_EQ(b->App()->Key(), "key");

  auto dataSource = MakeComponent<TComponent>();
  a->PersistTokens()->Location = plDatabase;
  a->PersistTokens()->Key = "k";
  a->PersistTokens()->Section = "s";
  a->PersistTokens()->SetDataSource(dataSource.get());
  b->SetPersistTokens(a->PersistTokens());
  EXPECT_NE(b->PersistTokens(), a->PersistTokens());
  EXPECT_EQ(b->PersistTokens()->Location, plDatabase);
  EXPECT_EQ(b->PersistTokens()->Key, "k");
  EXPECT_EQ(b->PersistTokens()->Section, "s");
  // The data source reference itself is copied, so both objects point at the same component.
  EXPECT_EQ(b->PersistTokens()->DataSource(), dataSource.get());
  a->PersistTokens()->Key = "other";
  EXPECT_EQ(b->PersistTokens()->Key, "k");

  TStringList scopes;
  scopes.Add("one");
  scopes.Add("two");
  b->SetScopes(&scopes);
  scopes.Add("three");
  // The scopes were copied at set time, so the later "three" does not appear.
  EXPECT_EQ(b->Scopes()->Count(), 2);
  EXPECT_EQ(b->Scopes()->Strings(1), "two");
}

TEST(CloudBaseScopes, ScopeParamText) {
  auto base = MakeComponent<TCloudBase>();
  EXPECT_EQ(base->ScopeParamText(" ", false), "");
  base->Scopes()->Add("a b");
  // A single scope gets no delimiter; with encoding, its space becomes %20.
  EXPECT_EQ(base->ScopeParamText(",", true), "a%20b");
  base->Scopes()->Add("https://x/y");
  base->Scopes()->Add("c");
  struct Case {
    const char* delimiter;
    bool encode;
    const char* expected;
  } const cases[] = {
      {" ", false, "a b https://x/y c"},
      {"+", true, "a%20b+https%3A%2F%2Fx%2Fy+c"},
      {",", false, "a b,https://x/y,c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delimiter);
    EXPECT_EQ(base->ScopeParamText(c.delimiter, c.encode), c.expected);
  }
}

TEST(CloudBaseNotification, FreeingTheDataSourceClearsTheReference) {
  // A data source owned elsewhere and one that shares the component's owner.
  auto service = MakeComponent<TCloudBase>();
  auto elsewhere = MakeComponent<TComponent>();
  service->PersistTokens()->SetDataSource(elsewhere.get());
  elsewhere.reset();
  EXPECT_EQ(service->PersistTokens()->DataSource(), nullptr);

  auto form = MakeComponent<TComponent>();
  auto owned = CreateComponent<TCloudBase>(form.get());
  auto sibling = CreateComponent<TComponent>(form.get());
  auto other = CreateComponent<TComponent>(form.get());
  owned->PersistTokens()->SetDataSource(sibling);
  // The component is owned by form, so it is deleted directly; this leaves the reference
  // untouched.
  delete other;  // another component going leaves the reference alone
  EXPECT_EQ(owned->PersistTokens()->DataSource(), sibling);
  delete sibling;
  EXPECT_EQ(owned->PersistTokens()->DataSource(), nullptr);
}

TEST(CloudBaseNotification, CopiedReferenceIsClearedToo) {
  auto source = MakeComponent<TCloudBase>();
  auto target = MakeComponent<TCloudBase>();
  auto dataSource = MakeComponent<TComponent>();
  TPersistTokens standalone;
  standalone.SetDataSource(dataSource.get());
  target->SetPersistTokens(&standalone);
  source->PersistTokens()->SetDataSource(dataSource.get());
  dataSource.reset();
  // A reference that reached target by copying is cleared too, so the copy also gets the free
  // notification.
  EXPECT_EQ(target->PersistTokens()->DataSource(), nullptr);
  EXPECT_EQ(source->PersistTokens()->DataSource(), nullptr);
}

}  // namespace
}  // namespace nephora
