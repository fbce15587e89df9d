// The Google Cloud Datastore client against a fake Datastore API: the property query and
// its columns, paged queries, inserts, updates and deletes with their exact requests, the
// value forms by column type and the bodies as an independent JSON parser reads them.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/CloudJSON.h"
#include "datastores/StoreQueryTest.h"
#include "datastores/StoreWriteConformance.h"
#include "datastores/gdatastore/CloudGDataStore.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::gdatastore {
namespace {

using test::FakeReply;
using test::GDataStorePreset;

const std::string kRunQuery = GDataStorePreset::Target("quarn-1", ":runQuery");
const std::string kCommit = GDataStorePreset::Target("quarn-1", ":commit");

// One element of "entityResults": an entity of Orders with the id Id and the properties
// (already JSON) Properties.
std::string OrderResult(const std::string& Id, const std::string& Properties) {
  return R"({"entity": {"key": {"partitionId": {"projectId": "quarn-1", "namespaceId": "ns"},)"
         R"( "path": [{"kind": "Orders", "id": ")" +
         Id + R"("}]}, "properties": {)" + Properties + "}}}";
}

// A query reply holding Results, with "moreResults" More.
std::string QueryReply(const std::vector<std::string>& Results, const std::string& More) {
  std::string list;
  for (const std::string& r : Results) list += (list.empty() ? "" : ", ") + r;
  return R"({"batch": {"entityResultType": "FULL", "entityResults": [)" + list +
         R"(], "moreResults": ")" + More + R"("}})";
}

// Orders First to First+Count-1, each with a "name" of "order " and its number.
std::vector<std::string> NumberedOrders(int First, int Count) {
  std::vector<std::string> results;
  for (int i = First; i < First + Count; ++i)
    results.push_back(
        OrderResult(IntToStr(i), R"("name": {"stringValue": "order )" + IntToStr(i) + R"("})"));
  return results;
}

std::string QueryBody(const std::string& Tail) {
  return R"({"partitionId": {"namespaceId": "ns"}, "query": {"kind": [{"name": "Orders"}])" + Tail +
         "}}";
}

class GDataStoreClient : public ::testing::Test {
 protected:
  void SetUp() override {
    store_->App()->SetKey("client id");
    store_->SetTokens("AT");
    store_->Project = "quarn-1";
    store_->Database = "ns";
    store_->SetTable("Orders");
  }

  // A column of the store, as the property query would have made it.
  void AddColumn(const std::string& Name, TFieldType Type, bool Data = true) {
    TGDataStoreMetaDataItem* item = store_->MetaData()->Add();
    item->Namespace = "ns";
    item->Kind = Data ? "Orders" : "Customers";
    item->PropertyName = Name;
    item->DataType = Type;
    item->Data = Data;
  }

  // The five columns of the value tests: name, qty, paid, price, when.
  void AddOrderColumns() {
    AddColumn("name", ftWideString);
    AddColumn("qty", ftInteger);
    AddColumn("paid", ftBoolean);
    AddColumn("price", ftFloat);
    AddColumn("when", ftDateTime);
  }

  void ExpectRequest(std::size_t Index, const std::string& Target, const std::string& Body) {
    const test::RecordedRequest r = fake_.Request(Index);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, Target);
    EXPECT_EQ(r.Header("Authorization"), "Bearer AT");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Body, Body);
  }

  test::FakeService fake_{GDataStorePreset::Options()};
  std::unique_ptr<test::WithTokens<TWexGDataStore>> store_ =
      MakeComponent<test::WithTokens<TWexGDataStore>>();
};

TEST_F(GDataStoreClient, DefaultsOfANewClient) {
  auto fresh = MakeComponent<TWexGDataStore>();
  EXPECT_EQ(fresh->Version(), "2.0.0.0");
  EXPECT_EQ(fresh->GetAPIBase(), "https://datastore.googleapis.com/v1/projects/");
  EXPECT_EQ(fresh->Scopes()->Text(),
            "https://www.googleapis.com/auth/datastore\r\n"
            "https://www.googleapis.com/auth/userinfo.profile\r\n"
            "https://www.googleapis.com/auth/userinfo.email\r\n");
  EXPECT_EQ(fresh->App()->CallBackURL(), "http://127.0.0.1:8888/");
  EXPECT_EQ(fresh->App()->CallBackPort, 8888);
  EXPECT_NE(dynamic_cast<TGDataStoreMetaData*>(fresh->MetaData()), nullptr);
  EXPECT_NE(dynamic_cast<TGDataStoreEntities*>(fresh->Entities()), nullptr);
}

// The property query: its request, the columns of both kinds, only the current table's as
// data, and the types of their representations.
TEST_F(GDataStoreClient, PropertyQueryReadsTheColumnsOfEveryKind) {
  std::ifstream in(GDataStorePreset::Data("properties.json"));
  std::stringstream properties;
  properties << in.rdbuf();
  store_->Project = "app 1/x";
  const std::string target = GDataStorePreset::Target("app%201%2Fx", ":runQuery");
  fake_.On("POST", target).Reply(FakeReply::Json(200, properties.str()));
  AddColumn("stale", ftInteger);

  ASSERT_TRUE(store_->TestTokens());
  ExpectRequest(0, target,
                R"({"partitionId": {"namespaceId": "ns"}, "query": {"kind": [{"name": )"
                R"("__property__"}]}})");
  struct Column {
    const char* kind;
    const char* name;
    TFieldType type;
    bool data;
  } const expected[] = {
      {"Customers", "city", ftWideString, false}, {"Orders", "name", ftWideString, true},
      {"Orders", "qty", ftLargeint, true},        {"Orders", "paid", ftBoolean, true},
      {"Orders", "price", ftFloat, true},         {"Orders", "when", ftWideString, true},
      {"Orders", "note", ftWideString, true},     {"Orders", "ref", ftWideString, true},
      {"orders", "lower", ftLargeint, false},
  };
  ASSERT_EQ(store_->MetaData()->Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < store_->MetaData()->Count(); ++i) {
    const Column& c = expected[i];
    SCOPED_TRACE(c.name);
    const TGDataStoreMetaDataItem* item = store_->MetaData()->Items(i);
    EXPECT_EQ(item->Namespace, "ns");
    EXPECT_EQ(item->Kind, c.kind);
    EXPECT_EQ(item->PropertyName, c.name);
    EXPECT_EQ(item->DataType, c.type);
    EXPECT_EQ(item->Data, c.data);
  }
}

// Without a project or namespace the columns are cleared and nothing is sent; a reply
// refused, cut short, not a property list or an empty object, or an element that is no
// object, answers false with LastError and the columns as they were.
TEST_F(GDataStoreClient, MetaDataRequestsFailWithoutProjectOrNamespaceOrOnAFailedReply) {
  for (const auto& [project, database] :
       std::vector<std::pair<std::string, std::string>>{{"", "ns"}, {"quarn-1", ""}}) {
    store_->Project = project;
    store_->Database = database;
    AddColumn("stale", ftInteger);
    EXPECT_FALSE(store_->TestTokens());
    EXPECT_EQ(store_->MetaData()->Count(), 0);
  }
  EXPECT_EQ(fake_.RequestCount(), 0u);

  store_->Project = "quarn-1";
  store_->Database = "ns";
  const std::string whole =
      R"({"batch": {"entityResults": [{"entity": {"key": {"path": [{"kind": "__kind__", )"
      R"("name": "Orders"}, {"kind": "__property__", "name": "name"}]}}}], )"
      R"("moreResults": "NO_MORE_RESULTS"}})";
  std::vector<test::TOneRequestFailure> failures = test::OneRequestFailures(whole);
  failures.push_back({"error member", FakeReply::Json(200, R"({"error": {"code": 403}, "batch": )"
                                                           R"({"entityResults": []}})")});
  failures.push_back({"no batch", FakeReply::Json(200, R"({"entityResults": []})")});
  failures.push_back({"an element that is no object",
                      FakeReply::Json(200, R"({"batch": {"entityResults": [7], "moreResults": )"
                                           R"("NO_MORE_RESULTS"}})")});
  for (const test::TOneRequestFailure& f : failures) {
    SCOPED_TRACE(f.Name);
    test::FakeService fake(GDataStorePreset::Options());
    fake.On("POST", kRunQuery).Reply(FakeReply::Json(200, whole)).Reply(f.Reply);
    ASSERT_TRUE(store_->GetMetaData());
    ASSERT_EQ(store_->MetaData()->Count(), 1);
    const TGDataStoreMetaDataItem* column = store_->MetaData()->Items(0);
    EXPECT_FALSE(store_->GetMetaData());
    EXPECT_NE(store_->LastError(), 0);
    ASSERT_EQ(store_->MetaData()->Count(), 1);
    EXPECT_EQ(store_->MetaData()->Items(0), column);
    EXPECT_EQ(column->PropertyName, "name");
  }
}

// 450 records, 200 a page: three requests whose offset moves by a page, the entities in the
// service's order.
TEST_F(GDataStoreClient, QueryReadsEveryPageByOffset) {
  AddColumn("name", ftWideString);
  fake_.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(0, 200), "NOT_FINISHED")))
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(200, 200), "MORE_RESULTS_AFTER_LIMIT")))
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(400, 50), "NO_MORE_RESULTS")));
  store_->Entities()->Add()->ID = "old";

  ASSERT_TRUE(store_->Query());
  ASSERT_EQ(fake_.RequestCount(), 3u);
  ExpectRequest(0, kRunQuery, QueryBody(R"(, "limit": 200)"));
  ExpectRequest(1, kRunQuery, QueryBody(R"(, "limit": 200, "offset": 200)"));
  ExpectRequest(2, kRunQuery, QueryBody(R"(, "limit": 200, "offset": 400)"));
  ASSERT_EQ(store_->Entities()->Count(), 450);
  for (int i = 0; i < 450; ++i) {
    const TGDataStoreEntity* e = store_->Entities()->Items(i);
    ASSERT_EQ(e->ID, IntToStr(i));
    ASSERT_EQ(e->Values()->Text(), "order " + IntToStr(i) + "\r\n");
  }
  EXPECT_EQ(store_->Entities()->Items(449)->Kind, "Orders");
  EXPECT_EQ(store_->Entities()->Items(449)->Namespace, "ns");
}

// A page the service ends early moves the offset by the entities it held; a page with an
// end cursor is followed by that cursor, and a cursor that repeats fails the query, the
// entities of before kept.
TEST_F(GDataStoreClient, PagingFollowsWhatEachPageHeld) {
  AddColumn("name", ftWideString);
  fake_.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(0, 150), "NOT_FINISHED")))
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(150, 200), "NOT_FINISHED")))
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(350, 100), "NO_MORE_RESULTS")));
  ASSERT_TRUE(store_->Query());
  ExpectRequest(1, kRunQuery, QueryBody(R"(, "limit": 200, "offset": 150)"));
  ExpectRequest(2, kRunQuery, QueryBody(R"(, "limit": 200, "offset": 350)"));
  ASSERT_EQ(store_->Entities()->Count(), 450);
  for (int i = 0; i < 450; ++i) ASSERT_EQ(store_->Entities()->Items(i)->ID, IntToStr(i));

  // With cursors.
  const auto withCursor = [](std::string Reply, const std::string& Cursor) {
    Reply.insert(Reply.size() - 2, R"(, "endCursor": ")" + Cursor + R"(")");
    return Reply;
  };
  test::FakeService cursors(GDataStorePreset::Options());
  cursors.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, withCursor(QueryReply(NumberedOrders(0, 2), "NOT_FINISHED"), "c1")))
      .Reply(FakeReply::Json(200, withCursor(QueryReply(NumberedOrders(2, 2), "NOT_FINISHED"), "c2")))
      .Reply(FakeReply::Json(200, withCursor(QueryReply(NumberedOrders(4, 2), "NOT_FINISHED"), "c1")));
  EXPECT_FALSE(store_->Query());
  EXPECT_NE(store_->QueryError().find("repeats"), std::string::npos) << store_->QueryError();
  EXPECT_EQ(store_->Entities()->Count(), 450);
  ASSERT_EQ(cursors.RequestCount(), 3u);
  EXPECT_EQ(cursors.Request(1).Body, QueryBody(R"(, "limit": 200, "startCursor": "c1")"));
  EXPECT_EQ(cursors.Request(2).Body, QueryBody(R"(, "limit": 200, "startCursor": "c2")"));

  // A service that answers every offset with the same page.
  test::FakeService repeats(GDataStorePreset::Options());
  repeats.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(0, 2), "NOT_FINISHED")))
      .Repeat();
  EXPECT_FALSE(store_->Query());
  EXPECT_NE(store_->QueryError().find("repeats"), std::string::npos) << store_->QueryError();
  EXPECT_EQ(store_->Entities()->Count(), 450);
  EXPECT_EQ(repeats.RequestCount(), 2u);
}

// What ends a query after its first request, and what it then answers.
TEST_F(GDataStoreClient, AQueryStopsAtTheLastAnEmptyOrAnErrorPage) {
  struct Case {
    const char* name;
    std::optional<FakeReply> reply;
    bool result;
    int entities;
  } const cases[] = {
      {"no more results", FakeReply::Json(200, QueryReply(NumberedOrders(0, 3), "NO_MORE_RESULTS")),
       true, 3},
      {"empty last page", FakeReply::Json(200, QueryReply({}, "NO_MORE_RESULTS")), true, 0},
      // The service leaves an empty list out.
      {"last page without a list",
       FakeReply::Json(200, R"({"batch": {"moreResults": "NO_MORE_RESULTS"}})"), true, 0},
      {"batch without a list or an end", FakeReply::Json(200, R"({"batch": {"endCursor": "c"}})"),
       false, 0},
      {"no batch", FakeReply::Json(200, R"({"entityResults": []})"), false, 0},
      {"list of the wrong kind",
       FakeReply::Json(200,
                       R"({"batch": {"entityResults": {}, "moreResults": "NO_MORE_RESULTS"}})"),
       false, 0},
      {"error reply",
       FakeReply::Json(200, R"({"error": {"code": 400, "message": "bad"}, "batch": {}})"), false,
       0},
      {"not JSON", FakeReply::Text(502, "<html>bad gateway</html>", "text/html"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(GDataStorePreset::Options());
    fake.On("POST", kRunQuery).Reply(*c.reply);
    EXPECT_EQ(store_->Query(), c.result);
    EXPECT_EQ(store_->Entities()->Count(), c.entities);
    EXPECT_EQ(fake.RequestCount(), 1u);
  }
}

// A later page that fails fails the query as a failed first page does: false with the
// failure in LastError and QueryError, none of the entities the earlier pages brought, and
// the entities of before kept.
TEST_F(GDataStoreClient, AFailedLaterPageFailsTheWholeQuery) {
  struct Case {
    const char* name;
    int goodPages;
    FakeReply reply;
    int lastError;
  } const cases[] = {
      {"second page answers 500", 1, FakeReply::Json(500, R"({"error": {"code": 500}})"), 500},
      {"second page answers 401", 1,
       FakeReply::Json(401, R"({"error": {"code": 401, "status": "UNAUTHENTICATED"}})"), 401},
      {"second page is an error reply", 1, FakeReply::Json(200, R"({"error": {"code": 500}})"),
       12152},
      {"second page is not JSON", 1, FakeReply::Text(502, "<html>bad gateway</html>", "text/html"),
       502},
      {"third page has no batch", 2, FakeReply::Json(200, R"({"kind": "Orders"})"), 12152},
      {"third page holds an entity that is no object", 2,
       FakeReply::Json(200, R"({"batch": {"entityResults": [{"entity": {}}, 5], "moreResults": )"
                            R"("NO_MORE_RESULTS"}})"),
       12152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(GDataStorePreset::Options());
    auto& pages = fake.On("POST", kRunQuery);
    for (int page = 0; page < c.goodPages; ++page)
      pages.Reply(FakeReply::Json(200, QueryReply(NumberedOrders(page * 200, 200), "NOT_FINISHED")));
    pages.Reply(c.reply);
    store_->Entities()->Clear();
    store_->Entities()->Add()->ID = "old";
    EXPECT_FALSE(store_->Query());
    EXPECT_EQ(store_->LastError(), c.lastError);
    EXPECT_FALSE(store_->QueryError().empty());
    ASSERT_EQ(store_->Entities()->Count(), 1);
    EXPECT_EQ(store_->Entities()->Items(0)->ID, "old");
    EXPECT_EQ(fake.RequestCount(), static_cast<std::size_t>(c.goodPages + 1));
  }
}

// The service may hand out empty batches that say more results follow while it scans: the
// query follows them to the entities behind them. An empty batch that names no way on (no
// cursor, so the offset would ask for the same page again) fails the query.
TEST_F(GDataStoreClient, EmptyBatchesThatSayMoreFollowAreFollowed) {
  AddColumn("name", ftWideString);
  const auto page = [](const std::vector<std::string>& Results, const std::string& More,
                       const std::string& Cursor) {
    std::string reply = QueryReply(Results, More);
    if (!Cursor.empty()) reply.insert(reply.size() - 2, R"(, "endCursor": ")" + Cursor + "\"");
    return FakeReply::Json(200, reply);
  };
  auto& pages = fake_.On("POST", kRunQuery);
  pages.Reply(page(NumberedOrders(0, 2), "NOT_FINISHED", "c1"));
  for (int i = 2; i < 7; ++i) pages.Reply(page({}, "NOT_FINISHED", "c" + IntToStr(i)));
  // An empty batch may leave its list out.
  pages.Reply(
      FakeReply::Json(200, R"({"batch": {"moreResults": "NOT_FINISHED", "endCursor": "c7"}})"));
  pages.Reply(page(NumberedOrders(2, 3), "NO_MORE_RESULTS", "c8"));
  ASSERT_TRUE(store_->Query()) << store_->QueryError();
  EXPECT_EQ(fake_.RequestCount(), 8u);
  EXPECT_EQ(fake_.Request(7).Body, QueryBody(R"(, "limit": 200, "startCursor": "c7")"));
  ASSERT_EQ(store_->Entities()->Count(), 5);
  EXPECT_EQ(store_->Entities()->Items(4)->ID, "4");

  // Without a cursor the next offset is the one just asked for.
  test::FakeService stuck(GDataStorePreset::Options());
  stuck.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(0, 2), "NOT_FINISHED")))
      .Reply(FakeReply::Json(200, QueryReply({}, "NOT_FINISHED")));
  EXPECT_FALSE(store_->Query());
  EXPECT_NE(store_->QueryError().find("repeats"), std::string::npos) << store_->QueryError();
  EXPECT_EQ(store_->Entities()->Count(), 5);
  EXPECT_EQ(stuck.RequestCount(), 2u);
}

// A query that fails keeps the very entity objects the store held, with the changes noted on
// them: the next update of an entity read from the service still sends every property it
// read, those without a column included, since an update replaces the entity whole.
TEST_F(GDataStoreClient, AFailedQueryKeepsTheEntitiesAndTheirChangeNotes) {
  AddColumn("name", ftWideString);
  const auto page = [](const std::string& First, const std::string& Cursor) {
    std::string reply = QueryReply(
        {OrderResult(First, R"("name": {"stringValue": "Ann"}, "secret": {"integerValue": "7"})")},
        Cursor.empty() ? "NO_MORE_RESULTS" : "NOT_FINISHED");
    if (!Cursor.empty()) reply.insert(reply.size() - 2, R"(, "endCursor": ")" + Cursor + "\"");
    return FakeReply::Json(200, reply);
  };
  fake_.On("POST", kRunQuery)
      .Reply(page("1", "c1"))
      .Reply(page("2", ""))
      .Reply(page("1", "c1"))
      .Reply(page("2", "c2"))
      .Reply(FakeReply::Json(500, R"({"error": {"code": 500}})"));
  fake_.On("POST", kCommit).Reply(FakeReply::Json(200, R"({"mutationResult": {}})"));
  ASSERT_TRUE(store_->Query());
  TGDataStoreEntity* entity = store_->Entities()->Items(0);
  entity->Values()->SetStrings(0, "Anna");
  entity->MarkChanged(0);

  EXPECT_FALSE(store_->QueryKeepingEntities());
  EXPECT_EQ(fake_.RequestCount(), 5u);
  ASSERT_EQ(store_->Entities()->Count(), 2);
  EXPECT_EQ(store_->Entities()->Items(0), entity);
  EXPECT_TRUE(entity->Changed(0));
  ASSERT_TRUE(store_->Update(entity));
  EXPECT_EQ(test::StrictJsonBodies({fake_.Requests().back().Body}).front(),
            R"({"mode":"NON-TRANSACTIONAL","mutations":[{"update":{"key":{"partitionId":)"
            R"({"projectId":"quarn-1","namespaceId":"ns"},"path":[{"kind":"Orders","id":"1"}]},)"
            R"("properties":{"name":{"stringValue":"Anna"},"secret":{"integerValue":"7"}}}}]})");
}

// Without a page size no offset moves, so the first page is the only one: the same page is
// never asked for again (which would repeat its entities).
TEST_F(GDataStoreClient, WithoutAPageSizeTheFirstPageIsTheLast) {
  struct Unpaged : test::WithTokens<TWexGDataStore> {
    using test::WithTokens<TWexGDataStore>::WithTokens;
    void SetPageSize(int Size) { FPageSize = Size; }
  };
  auto store = MakeComponent<Unpaged>();
  store->App()->SetKey("client id");
  store->SetTokens("AT");
  store->Project = "quarn-1";
  store->Database = "ns";
  store->SetTable("Orders");
  store->SetPageSize(0);
  fake_.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, QueryReply(NumberedOrders(0, 3), "NOT_FINISHED")));
  EXPECT_TRUE(store->Query());
  EXPECT_EQ(store->Entities()->Count(), 3);
  ExpectRequest(0, kRunQuery, QueryBody(""));
  EXPECT_EQ(fake_.RequestCount(), 1u);
}

TEST_F(GDataStoreClient, OperationsWithoutTheirNamesSendNothing) {
  auto values = std::make_unique<TStringList>();
  values->Add("x");
  AddColumn("name", ftWideString);
  struct Case {
    const char* name;
    std::string project, database, table;
  } const cases[] = {
      {"no project", "", "ns", "Orders"},
      {"no namespace", "quarn-1", "", "Orders"},
      {"no table", "quarn-1", "ns", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_->Project = c.project;
    store_->Database = c.database;
    store_->SetTable(c.table);
    store_->Entities()->Add();
    EXPECT_FALSE(store_->Query());
    EXPECT_EQ(store_->Entities()->Count(), 0);
    EXPECT_EQ(store_->Insert(*values), nullptr);
    EXPECT_FALSE(store_->Delete("5"));
  }
  store_->Project = "";
  TGDataStoreEntity* entity = store_->Entities()->Add();
  EXPECT_FALSE(store_->Update(entity));
  store_->Project = "quarn-1";
  store_->Database = "ns";
  store_->SetTable("Orders");
  EXPECT_FALSE(store_->Update(nullptr));
  EXPECT_FALSE(store_->Delete(""));
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// An entity gets one line per column, by position: columns of other kinds and properties it
// lacks give empty lines, and each type reads its own member.
TEST_F(GDataStoreClient, EntityValuesFollowTheColumns) {
  AddColumn("city", ftWideString, false);
  AddOrderColumns();
  AddColumn("blob", ftBlob);
  fake_.On("POST", kRunQuery)
      .Reply(FakeReply::Json(
          200, QueryReply({OrderResult("1", R"("when": {"timestampValue": "2015-06-01T09:30:05Z"},)"
                                            R"( "qty": {"integerValue": "-12"},)"
                                            R"( "price": {"doubleValue": 1.5e3},)"
                                            R"( "blob": {"blobValue": "AAE="},)"
                                            R"( "paid": {"booleanValue": true},)"
                                            R"( "name": {"stringValue": "Ann \"A\" \u00e9"})"),
                           OrderResult("2", R"("paid": {"booleanValue": "true"}, "qty": {})"),
                           R"({"entity": {"key": {"path": [{"kind": "Orders", "name": "n"}]}}})"},
                          "NO_MORE_RESULTS")));
  ASSERT_TRUE(store_->Query());
  ASSERT_EQ(store_->Entities()->Count(), 3);
  const TStrings* first = store_->Entities()->Items(0)->Values();
  EXPECT_EQ(first->Text(),
            "\r\nAnn \"A\" \xC3\xA9\r\n-12\r\ntrue\r\n1.5e3\r\n2015-06-01T09:30:05Z\r\n\r\n");
  EXPECT_EQ(store_->Entities()->Items(1)->Values()->Text(), "\r\n\r\n\r\nfalse\r\n\r\n\r\n\r\n");
  // No properties: an empty line per column; a key by name gives "name:" and the name.
  const TGDataStoreEntity* named = store_->Entities()->Items(2);
  EXPECT_EQ(named->Values()->Count(), 7);
  EXPECT_EQ(named->Kind, "Orders");
  EXPECT_EQ(named->ID, "name:n");
}

// The value forms sent, by column type: numbers in their canonical text whatever the local
// format, dates in the ISO form, texts as they are, other types as an empty value.
TEST_F(GDataStoreClient, InsertSendsTheDataColumnsInTheirValueForms) {
  test::ScopedFormatSettings comma(test::DecimalCommaSettings());
  AddColumn("city", ftWideString, false);
  AddOrderColumns();
  AddColumn("blob", ftBlob);
  AddColumn("extra", ftWideString);
  fake_.On("POST", kCommit)
      .Reply(FakeReply::Json(200, R"({"mutationResult": {"indexUpdates": 7, "insertAutoIdKeys": )"
                                  R"([{"partitionId": {"namespaceId": "ns"}, "path": [{"kind": )"
                                  R"("Orders", "id": "5629499534213120"}]}]}})"));
  auto values = std::make_unique<TStringList>();
  for (const char* v : {"Lyon", "Ann", "1.234", "Wahr", "1.234,5", "31.12.2015 23:59:58", "AAE="})
    values->Add(v);
  store_->Entities()->Add()->ID = "kept";

  TDataStoreEntity* entity = store_->Insert(*values);
  ASSERT_NE(entity, nullptr);
  ExpectRequest(
      0, kCommit,
      R"({"mode": "NON-TRANSACTIONAL", "mutations": [{"insert": {"key": {"partitionId": )"
      R"({"namespaceId": "ns"}, "path": [{"kind": "Orders"}]}, "properties": {"name": )"
      R"({"stringValue": "Ann"}, "qty": {"integerValue": "1234"}, "paid": {"booleanValue": )"
      R"("Wahr"}, "price": {"doubleValue": "1234.5"}, "when": {"timestampValue": )"
      R"("2015-12-31T23:59:58.000Z"}, "blob": {}}}}]})");
  ASSERT_EQ(store_->Entities()->Count(), 2);
  EXPECT_EQ(store_->Entities()->Items(1), entity);
  EXPECT_EQ(entity->ID, "5629499534213120");
  EXPECT_EQ(entity->Kind, "Orders");
  EXPECT_EQ(entity->Namespace, "ns");
  // The entity keeps the values it was sent with.
  EXPECT_EQ(entity->Values()->Text(), values->Text());
}

TEST_F(GDataStoreClient, AnInsertWithoutANewKeyGivesNothing) {
  AddColumn("name", ftWideString);
  const char* replies[] = {
      R"({"mutationResult": {"indexUpdates": 1}})",
      R"({"mutationResult": {"insertAutoIdKeys": []}})",
      R"({"mutationResult": {"insertAutoIdKeys": [{"path": []}]}})",
      R"({"mutationResults": [{"key": {"path": [{"kind": "Orders", "id": "1"}]}}]})",
      R"({"error": {"code": 409}, "mutationResult": {"insertAutoIdKeys": [{"path": [{"id": "1"}]}]}})",
  };
  auto values = std::make_unique<TStringList>();
  values->Add("x");
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    test::FakeService fake(GDataStorePreset::Options());
    fake.On("POST", kCommit).Reply(FakeReply::Json(200, reply));
    EXPECT_EQ(store_->Insert(*values), nullptr);
    EXPECT_EQ(store_->Entities()->Count(), 0);
    EXPECT_EQ(fake.RequestCount(), 1u);
  }
}

// A text that is no value of its column's type stops the write before anything is sent.
TEST_F(GDataStoreClient, AValueThatDoesNotReadRaisesBeforeSending) {
  test::ScopedFormatSettings comma(test::DecimalCommaSettings());
  AddOrderColumns();
  struct Case {
    const char* name;
    int column;
    const char* text;
  } const cases[] = {
      {"integer with a decimal", 1, "1,5"},
      {"integer grouped wrongly", 1, "12.34"},
      {"empty integer", 1, ""},
      {"float with a dot decimal", 3, "1.5"},
      {"float word", 3, "much"},
      {"empty float", 3, ""},
      {"date", 4, "2015-12-31"},
      {"empty date", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto values = std::make_unique<TStringList>();
    for (const char* v : {"Ann", "1", "true", "2,5", "31.12.2015 23:59:58"}) values->Add(v);
    values->SetStrings(c.column, c.text);
    EXPECT_THROW(store_->Insert(*values), EConvertError);
    TGDataStoreEntity* entity = store_->Entities()->Add();
    entity->ID = "1";
    entity->Values()->Assign(values.get());
    EXPECT_THROW(store_->Update(entity), EConvertError);
    store_->Entities()->Clear();
  }
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// An update names the entity by its own key and sends the data columns it has a line for.
TEST_F(GDataStoreClient, UpdateSendsOnlyTheValuesTheEntityHas) {
  AddColumn("city", ftWideString, false);
  AddOrderColumns();
  fake_.On("POST", kCommit)
      .Reply(FakeReply::Json(200, R"({"mutationResult": {"indexUpdates": 2}})"))
      .Reply(FakeReply::Json(200, R"({"indexUpdates": 2})"))
      .Reply(FakeReply::Json(200, R"({"error": {"code": 404}, "mutationResult": {}})"));
  TGDataStoreEntity* entity = store_->Entities()->Add();
  entity->ID = "77";
  entity->Kind = "Invoices";
  entity->Namespace = "other";
  for (const char* v : {"Lyon", "Bo", "-3"}) entity->Values()->Add(v);

  EXPECT_TRUE(store_->Update(entity));
  ExpectRequest(
      0, kCommit,
      R"({"mode": "NON-TRANSACTIONAL", "mutations": [{"update": {"key": {"partitionId": )"
      R"({"namespaceId": "other"}, "path": [{"kind": "Invoices", "id": "77"}]}, "properties": )"
      R"({"name": {"stringValue": "Bo"}, "qty": {"integerValue": "-3"}}}}]})");
  EXPECT_FALSE(store_->Update(entity));  // no mutation result
  EXPECT_FALSE(store_->Update(entity));  // an error
  EXPECT_EQ(store_->Entities()->Count(), 1);
}

TEST_F(GDataStoreClient, DeleteNamesTheEntityOfTheTable) {
  fake_.On("POST", kCommit)
      .Reply(FakeReply::Json(200, R"({"mutationResult": {"indexUpdates": 3}})"))
      .Reply(FakeReply::Json(400, R"({"mutationResult": {}})"));
  store_->Entities()->Add()->ID = "42";
  EXPECT_TRUE(store_->Delete("42"));
  ExpectRequest(0, kCommit,
                R"({"mode": "NON-TRANSACTIONAL", "mutations": [{"delete": {"partitionId": )"
                R"({"namespaceId": "ns"}, "path": [{"kind": "Orders", "id": "42"}]}}]})");
  EXPECT_FALSE(store_->Delete("42"));
  EXPECT_EQ(store_->Entities()->Count(), 1);
}

// Every body parses as strict JSON elsewhere, and texts with quotes, backslashes, control
// characters and letters beyond ASCII arrive as they were given, in UTF-8.
TEST_F(GDataStoreClient, BodiesCarryAwkwardTextsUnchanged) {
  const std::string awkward =
      "say \"hi\" \\ back\x01\ttab\nline \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  store_->Database = "ns " + awkward;
  store_->SetTable("Orders " + awkward);
  AddColumn("name", ftWideString);
  fake_.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, R"({"batch": {"entityResults": []}})"))
      .Reply(FakeReply::Json(200, QueryReply({}, "NO_MORE_RESULTS")));
  fake_.On("POST", kCommit).Reply(FakeReply::Json(200, R"({"mutationResult": {}})")).Repeat();
  auto values = std::make_unique<TStringList>();
  values->Add(awkward);
  ASSERT_TRUE(store_->Query());
  store_->Insert(*values);
  TGDataStoreEntity* entity = store_->Entities()->Add();
  entity->ID = awkward;
  entity->Kind = awkward;
  entity->Namespace = awkward;
  entity->Values()->Add("v " + awkward);
  ASSERT_TRUE(store_->Update(entity));
  ASSERT_TRUE(store_->Delete("id " + awkward));
  store_->TestTokens();

  const std::vector<test::RecordedRequest> requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 5u);
  std::vector<std::string> bodies;
  for (const test::RecordedRequest& r : requests) bodies.push_back(r.Body);
  std::vector<std::string> lines;
  for (const std::string& line : test::StrictJsonBodies(bodies, test::JsonEcho::Strings))
    lines.push_back(" " + line + " ");
  ASSERT_EQ(lines.size(), 5u);
  const struct {
    std::size_t body;
    std::string text;
  } expected[] = {
      {0, "ns " + awkward}, {0, "Orders " + awkward},
      {1, "ns " + awkward}, {1, "Orders " + awkward},
      {1, awkward},         {2, awkward},
      {2, "v " + awkward},  {3, "id " + awkward},
      {4, "ns " + awkward},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    EXPECT_NE(lines[e.body].find(" " + HexEncode(e.text, true) + " "), std::string::npos)
        << lines[e.body];
  }
}

// The query as a paged listing of the paging suite: pages linked by end cursors, a failed
// query answering false with LastError and the entities of before.
struct GDataStorePaging : test::OneRoutePaging<GDataStorePaging>, test::StoreQueryPaging {
  using Component = test::WithTokens<TWexGDataStore>;
  static test::FakeService::Options Fake() { return GDataStorePreset::Options(); }
  static void SignIn(Component& C) {
    C.App()->SetKey("client id");
    C.SetTokens("AT");
    C.Project = "quarn-1";
    C.Database = "ns";
    C.SetTable("Orders");
  }
  static constexpr const char* Method = "POST";
  static std::string Route() { return kRunQuery; }
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    std::string reply =
        QueryReply({OrderResult(Id, "")}, Next.empty() ? "NO_MORE_RESULTS" : "NOT_FINISHED");
    if (!Next.empty()) reply.insert(reply.size() - 2, R"(, "endCursor": ")" + Next + "\"");
    return FakeReply::Json(200, reply);
  }
  static std::string Next() { return "c2"; }
  // The entities sit in the page's batch: a batch whose list is an object or a text.
  static std::vector<FakeReply> WrongKindPages() {
    return {FakeReply::Json(
                200, R"({"batch": {"entityResults": {}, "moreResults": "NO_MORE_RESULTS"}})"),
            FakeReply::Json(
                200, R"({"batch": {"entityResults": "x", "moreResults": "NO_MORE_RESULTS"}})")};
  }
};

// The write suite's service: one entity, Orders 1, whose properties the fake holds; an update
// replaces the entity whole with the properties it sends, as the service does.
struct GDataStoreWrites {
  class TStore : public test::WithTokens<TWexGDataStore> {
   public:
    using test::WithTokens<TWexGDataStore>::WithTokens;
    bool GetMetaData() override { return true; }  // the columns are the test's
  };
  static test::FakeService::Options Fake() { return GDataStorePreset::Options(); }
  static void Serve(test::FakeService& Fake, std::shared_ptr<test::TServiceRecord> Record) {
    Fake.On("POST", kRunQuery).Serve([Record](const test::RecordedRequest&) {
      std::string properties;
      for (const auto& [name, text] : Record->Fields())
        properties +=
            (properties.empty() ? "\"" : ", \"") + name + R"(": {"stringValue": ")" + text + "\"}";
      return FakeReply::Json(200, QueryReply({OrderResult("1", properties)}, "NO_MORE_RESULTS"));
    });
    Fake.On("POST", kCommit).Serve([Record](const test::RecordedRequest& Request) {
      Record->Write(Sent(Request), false);
      return FakeReply::Json(200, R"({"mutationResult": {"mutationResults": [{"version": "2"}]}})");
    });
  }
  static void Setup(TStore& Store) {
    GDataStorePaging::SignIn(Store);
    for (const char* name : {"name", "city", "note"}) {
      TGDataStoreMetaDataItem* item = Store.MetaData()->Add();
      item->Kind = "Orders";
      item->PropertyName = name;
    }
  }
  // The string values of the properties of a commit's update.
  static test::TFieldTexts Sent(const test::RecordedRequest& Request) {
    test::TFieldTexts sent;
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(Request.Body);
    const TJSONArray* mutations =
        GetJSONArrayMember(dynamic_cast<const TJSONObject*>(body.get()), "mutations");
    const TJSONObject* update =
        GetJSONObjectMember(mutations != nullptr && mutations->Count() > 0
                                ? dynamic_cast<const TJSONObject*>(mutations->Items(0))
                                : nullptr,
                            "update");
    const TJSONObject* properties = GetJSONObjectMember(update, "properties");
    for (int i = 0; properties != nullptr && i < properties->Count(); ++i)
      sent[properties->Pairs(i)->JsonString()->Value()] = GetJSONText(
          dynamic_cast<const TJSONObject*>(properties->Pairs(i)->JsonValue()), "stringValue");
    return sent;
  }
};
struct GDataStoreDataSetWrites
    : GDataStoreWrites,
      test::DataSetWrites<GDataStoreDataSetWrites, GDataStoreWrites::TStore> {};
struct GDataStoreEntityWrites
    : GDataStoreWrites,
      test::EntityWrites<GDataStoreEntityWrites, GDataStoreWrites::TStore> {};

}  // namespace
}  // namespace nephora::gdatastore

namespace nephora::test {
NEPHORA_CONFORMANCE(GDataStore, PagingConformance, nephora::gdatastore::GDataStorePaging);
NEPHORA_CONFORMANCE_AS(GDataStore, StoreWriteConformance, DataSet,
                       nephora::gdatastore::GDataStoreDataSetWrites);
NEPHORA_CONFORMANCE_AS(GDataStore, StoreWriteConformance, Store,
                       nephora::gdatastore::GDataStoreEntityWrites);
}  // namespace nephora::test
