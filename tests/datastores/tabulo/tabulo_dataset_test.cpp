// The Tabulo data set against a small stateful Tabulo fake: opening from a stored form,
// the designer's field definitions, Table changes, a table without columns, the filter of
// every query, the sign-in with and without a shared connection, the connection's removal
// and the version.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "datastores/tabulo/TabuloTest.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {
namespace {

using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;
using test::TabuloPreset;

// The account as the fake serves it: "/users/me" accepts the bearer token "GOOD"; table 7
// "Orders" has the columns Name and Qty and two records, table 8 "Empty" has no column but
// the identifier.
void ServeTabuloAccount(FakeService& Fake) {
  ServeTabuloTokenTest(Fake);
  Fake.On("GET", TabuloPreset::Table).Serve([](const RecordedRequest&) {
    return FakeReply::Json(
        200, R"([{"tableid":7,"tablename":"Orders"},{"tableid":8,"tablename":"Empty"}])");
  });
  Fake.On("GET", TabuloPreset::Field).Serve([](const RecordedRequest& R) {
    if (R.Target == "/v2/schema/table/field?tableid=8")
      return FakeReply::Json(200, R"([{"column_name":"_ID","data_type":"bigint"}])");
    return FakeReply::Json(200, R"([{"column_name":"_ID","data_type":"bigint"},)"
                                R"({"column_name":"Name","data_type":"nvarchar",)"
                                R"("character_maximum_length":40},)"
                                R"({"column_name":"Qty","data_type":"int"}])");
  });
  Fake.On("POST", "/v2/data/tablefilter").Serve([](const RecordedRequest&) {
    return FakeReply::Json(
        200, R"([{"_ID":1,"Name":"Ann","Qty":5},{"_ID":2,"Name":"Bob","Qty":7}])");
  });
}

// The requests of one path, in order.
std::vector<RecordedRequest> RequestsTo(const FakeService& Fake, const std::string& Path) {
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& r : Fake.Requests())
    if (r.Path() == Path) found.push_back(r);
  return found;
}

std::vector<std::string> FieldDefNames(TWexTabuloDataSet& DataSet) {
  std::vector<std::string> names;
  for (int i = 0; i < DataSet.FieldDefs()->Count(); ++i)
    names.push_back(DataSet.FieldDefs()->Items(i)->Name);
  return names;
}

class TabuloDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeTabuloAccount(fake_);
    port_ = test::ClosedLoopbackPort();
    previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
      opened_.push_back(Url);
      if (redirect_) test::LoopbackGet(port_, redirect_(test::QueryValue(Url, "state")));
      return true;
    });
    ds_ = MakeComponent<TWexTabuloDataSet>();
    Configure(*ds_->App());
    ds_->ExternalBrowser = true;
  }
  void TearDown() override {
    SetSystemBrowserOpener(previous_);
    ds_.reset();
    test::DrainMainQueue();
  }
  void Configure(TCloudApp& App) const {
    App.SetKey("client id");
    App.SetSecret("secret");
    App.SetCallBackURL("http://127.0.0.1:" + std::to_string(port_));
    App.CallBackPort = port_;
  }
  // Runs main-thread steps until Done holds (at most 10 s).
  template <class F>
  void PumpUntil(F Done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done() && std::chrono::steady_clock::now() < deadline) CheckSynchronize(20);
  }

  FakeService fake_{TabuloPreset::Options()};
  std::unique_ptr<TWexTabuloDataSet> ds_;
  int port_ = 0;
  std::vector<std::string> opened_;
  std::function<std::string(const std::string& State)> redirect_;
  TSystemBrowserOpener previous_;
};

// A form holding a connection and a data set stored with Active true opens on loading with
// the stored tokens: the tokens pass their test, and no sign-in starts. The token text is
// in the form only because the application asked for it.
TEST_F(TabuloDataSetTest, AStoredActiveDataSetOpensOnLoadingWithoutASignIn) {
  const std::string tokens = TabuloTokenText("GOOD");
  std::string text;
  {
    auto form = MakeComponent<TForm>();
    form->SetName("Main");
    auto* conn = CreateComponent<TWexTabuloConnection>(form.get());
    conn->SetName("Conn");
    Configure(*conn->App());
    conn->TokensAsString = tokens;
    auto* ds = CreateComponent<TWexTabuloDataSet>(form.get());
    ds->SetName("Orders");
    ds->SetConnection(conn);
    ds->SetTableID(7);
    for (const bool store : {false, true}) {
      conn->StoreTokens = store;
      TMemoryStream out;
      TWriter(out).WriteRootComponent(*form);
      text.assign(out.Memory(), static_cast<std::size_t>(out.Size()));
      EXPECT_EQ(text.find(tokens) != std::string::npos, store) << text;
    }
  }
  // The table's name, and Active as the designer stores it: first, as the data set's own.
  const std::string head = "component TWexTabuloDataSet Orders\n";
  const std::size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + head.size(), "    Active = True\n    Table = \"Orders\"\n");

  TMemoryStream in;
  in.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  in.SetPosition(0);
  const std::unique_ptr<TComponent> form = TReader(in).ReadRootComponent();
  auto* ds = dynamic_cast<TWexTabuloDataSet*>(form->Components(1));
  ASSERT_NE(ds, nullptr);
  EXPECT_TRUE(ds->Active());
  EXPECT_TRUE(ds->ActiveEx());
  EXPECT_EQ(ds->Connection(), form->Components(0));
  EXPECT_EQ(ds->Table(), "Orders");
  EXPECT_EQ(FieldDefNames(*ds), (std::vector<std::string>{"ID", "Name", "Qty"}));
  ASSERT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Ann");
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(RequestsTo(fake_, TabuloPreset::UsersMe).size(), 1u);
  EXPECT_EQ(RequestsTo(fake_, TabuloPreset::Table).size(), 0u);
  for (const RecordedRequest& r : fake_.Requests()) EXPECT_EQ(r.Header("Authorization"), "Bearer GOOD");
}

// The designer's request for field definitions: the two texts it may raise, nothing at run
// time without a table, and the table's columns read with the connection's tokens.
TEST_F(TabuloDataSetTest, FieldDefinitionsForTheDesigner) {
  auto conn = MakeComponent<TWexTabuloConnection>();
  conn->TokensAsString = TabuloTokenText("GOOD");
  struct Case {
    const char* name;
    bool designing;
    bool table;
    bool connection;
    const char* error;  // nullptr: no exception
    std::vector<std::string> defs;
  } const cases[] = {
      {"no connection, no tokens", true, true, false, "No connection to Tabulo", {}},
      {"no table in the designer", true, false, true, "No table defined", {}},
      {"no table at run time", false, false, true, nullptr, {}},
      {"the connection's tokens", true, true, true, nullptr, {"ID", "Name", "Qty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ds_ = MakeComponent<TWexTabuloDataSet>();
    ds_->SetDesigning(c.designing);
    if (c.connection) ds_->SetConnection(conn.get());
    if (c.table) ds_->SetTable("Orders");
    const std::size_t before = fake_.RequestCount();
    if (c.error != nullptr) {
      try {
        ds_->FieldDefs()->Update();
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      EXPECT_EQ(fake_.RequestCount(), before);
    } else {
      ds_->FieldDefs()->Update();
      EXPECT_EQ(FieldDefNames(*ds_), c.defs);
      if (!c.defs.empty()) {
        EXPECT_EQ(ds_->TokensAsString, conn->TokensAsString);
        EXPECT_EQ(fake_.Requests().back().Header("Authorization"), "Bearer GOOD");
      } else {
        EXPECT_EQ(fake_.RequestCount(), before);
      }
    }
  }
}

// Setting Table on an open data set closes it and clears its field definitions.
TEST_F(TabuloDataSetTest, ANewTableClosesTheDataSet) {
  ds_->TokensAsString = TabuloTokenText("GOOD");
  ds_->SetTable("Orders");
  ds_->SetActiveEx(true);
  ASSERT_TRUE(ds_->Active());
  ASSERT_EQ(ds_->FieldDefs()->Count(), 3);
  ds_->SetTable("Orders");
  EXPECT_TRUE(ds_->Active());
  ds_->SetTable("Empty");
  EXPECT_FALSE(ds_->Active());
  EXPECT_FALSE(ds_->ActiveEx());
  EXPECT_EQ(ds_->FieldDefs()->Count(), 0);
  EXPECT_EQ(ds_->TableID(), 8);
}

// A table without columns gives no field definitions: the data set stays closed and no
// second connection (token test or sign-in) follows.
TEST_F(TabuloDataSetTest, ATableWithoutColumnsLeavesTheDataSetClosed) {
  ds_->TokensAsString = TabuloTokenText("GOOD");
  ds_->SetTable("Empty");
  ds_->SetActiveEx(true);
  test::DrainMainQueue();
  EXPECT_FALSE(ds_->Active());
  EXPECT_FALSE(ds_->ActiveEx());
  EXPECT_EQ(ds_->FieldDefs()->Count(), 0);
  EXPECT_EQ(RequestsTo(fake_, TabuloPreset::UsersMe).size(), 1u);
  EXPECT_TRUE(opened_.empty());
}

// The data set's Filter goes with every query of its store: the opening load and Refresh.
TEST_F(TabuloDataSetTest, TheFilterGoesWithEveryQuery) {
  ds_->TokensAsString = TabuloTokenText("GOOD");
  ds_->SetTableID(7);
  ds_->Filter()->Add("Qty", TValue(5), coGreater, loAnd);
  ds_->Filter()->Add("Name", TValue("A"), coStartsWith, loOr);
  ds_->SetActiveEx(true);
  ASSERT_TRUE(ds_->Active());
  ds_->Refresh();
  std::vector<std::string> bodies;
  for (const RecordedRequest& r : RequestsTo(fake_, "/v2/data/tablefilter")) bodies.push_back(r.Body);
  const std::string expected =
      R"({"tableid":7,"pagesize":-1,"pageindex":-1,"filters":[)"
      R"({"field":"Qty","operator":">","value":"5","logical":"AND"},)"
      R"({"field":"Name","operator":"STARTSWITH","value":"A","logical":"OR"}]})";
  EXPECT_EQ(test::StrictJsonBodies(bodies), (std::vector<std::string>{expected, expected}));
}

// Tokens that no longer pass lead to a sign-in in the system browser; its outcome opens the data set and updates
// the token texts (the connection's too), or, denied, leaves it closed with nothing pending.
TEST_F(TabuloDataSetTest, ASignInOpensTheDataSetOrLeavesItClosed) {
  fake_.On("POST", TabuloPreset::Token).Serve([](const RecordedRequest&) {
    return FakeReply::Json(200, R"({"access_token":"GOOD"})");
  });
  struct Case {
    const char* name;
    bool connection;
    bool granted;
    bool designing;  // the form designer signs in in the system browser whatever is set
  } const cases[] = {
      {"own tokens, granted", false, true, false},
      {"connection's tokens, granted", true, true, false},
      {"own tokens, denied", false, false, false},
      {"in the form designer", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ds_ = MakeComponent<TWexTabuloDataSet>();
    ds_->SetDesigning(c.designing);
    ds_->ExternalBrowser = !c.designing;
    ds_->SetTableID(7);
    auto conn = MakeComponent<TWexTabuloConnection>();
    if (c.connection) {
      Configure(*conn->App());
      conn->TokensAsString = TabuloTokenText("STALE");
      ds_->SetConnection(conn.get());
    } else {
      Configure(*ds_->App());
      ds_->TokensAsString = TabuloTokenText("STALE");
    }
    opened_.clear();
    redirect_ = [&c](const std::string& State) {
      return c.granted ? "/?state=" + State + "&code=c" : "/?error=access_denied&state=" + State;
    };
    ds_->SetActiveEx(true);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_FALSE(ds_->Active());
    int denied = 0;
    ds_->CloudDataStore()->OnAccessDenied = [&, handler = ds_->CloudDataStore()->OnAccessDenied](
                                                TObject* Sender) {
      ++denied;
      handler(Sender);
    };
    PumpUntil([&] { return ds_->Active() || denied > 0; });
    test::DrainMainQueue();
    EXPECT_EQ(ds_->Active(), c.granted);
    EXPECT_EQ(ds_->RecordCount(), c.granted ? 2 : 0);
    if (c.granted) {
      EXPECT_EQ(TabuloTokenAccess(ds_->TokensAsString), "GOOD");
      EXPECT_EQ(conn->TokensAsString, c.connection ? ds_->TokensAsString : "");
    }
    EXPECT_EQ(opened_.size(), 1u);
  }
}

// Freeing the connection clears the data set's reference to it.
TEST_F(TabuloDataSetTest, FreeingTheConnectionClearsTheDataSetsConnection) {
  auto conn = MakeComponent<TWexTabuloConnection>();
  ds_->SetConnection(conn.get());
  EXPECT_EQ(ds_->Connection(), conn.get());
  conn.reset();
  EXPECT_EQ(ds_->Connection(), nullptr);
}

TEST(TabuloDataSetComponents, VersionAndConnectionDefaults) {
  EXPECT_EQ(MakeComponent<TWexTabuloDataSet>()->Version(), "1.0.0.0");
  auto conn = MakeComponent<TWexTabuloConnection>();
  EXPECT_EQ(conn->App()->CallBackURL(), "http://127.0.0.1:8888");
  EXPECT_EQ(conn->App()->CallBackPort, 8888);
  EXPECT_FALSE(conn->Connected());
  EXPECT_FALSE(conn->StoreTokens);
}

}  // namespace
}  // namespace nephora::tabulo
