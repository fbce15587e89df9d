// A cloud data set over the data-store adapter over Google Cloud Datastore, CloudKit and
// Tabulo, against fakes of the three services that refuse, fail or answer oddly: after
// every refusal or failure the data set shows what the service holds, nothing is sent that
// the user did not change, and every change the user posted is either sent or raised.
// Then the values that must survive a round trip unchanged, and Google's keys by name.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastores/CloudDataAdapter.h"
#include "datastores/CloudDataSet.h"
#include "datastores/CloudQueryLimits.h"
#include "datastores/cloudkit/CloudCloudKit.h"
#include "datastores/gdatastore/CloudGDataStore.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/WithTokens.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;

// What a user does in a case, each expected to fail at the service.
enum TUserAction { uaRefresh, uaEdit, uaDelete, uaInsert };

struct TFailureCase {
  const char* Name;
  TUserAction Action;
  FakeReply Reply;
};

// A 200 reply whose connection drops after a few bytes of the body.
FakeReply CutReply(const std::string& Body) {
  FakeReply reply = FakeReply::Json(200, Body);
  reply.CloseAfter = 12;
  return reply;
}

// A data set over an adapter over a store of class Store.
template <class Store>
struct TStoreRig {
  std::unique_ptr<Store> FStore = MakeComponent<Store>();
  std::unique_ptr<TCloudDataStoreAdapter> FAdapter = MakeComponent<TCloudDataStoreAdapter>();
  std::unique_ptr<TCloudDataSet> FDataSet = MakeComponent<TCloudDataSet>();

  void Open() {
    FAdapter->SetCloudDataStore(FStore.get());
    FDataSet->SetAdapter(FAdapter.get());
  }
  TField* Field(const std::string& Name) const { return FDataSet->FieldByName(Name); }

  // The rows as "ID/<Column>", in order; the current record stays.
  std::vector<std::string> Rows(const std::string& Column) const {
    std::vector<std::string> rows;
    const TBookmark at = FDataSet->GetBookmark();
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
      rows.push_back(Field("ID")->AsString() + "/" + Field(Column)->AsString());
    if (at) FDataSet->GotoBookmark(at);
    return rows;
  }

  // Runs Action on the first row, which the service refuses: the operation raises and the
  // user's pending change is dropped again.
  void Fail(TUserAction Action, const std::string& Column, const std::string& Text) {
    FDataSet->First();
    switch (Action) {
      case uaRefresh:
        EXPECT_THROW(FDataSet->Refresh(), Exception);
        break;
      case uaEdit:
        FDataSet->Edit();
        Field(Column)->SetAsString(Text);
        EXPECT_THROW(FDataSet->Post(), Exception);
        EXPECT_EQ(FDataSet->State(), dsEdit);
        FDataSet->Cancel();
        break;
      case uaDelete:
        EXPECT_THROW(FDataSet->Delete(), ECloudDataStoreError);
        break;
      case uaInsert:
        FDataSet->Append();
        Field(Column)->SetAsString(Text);
        EXPECT_THROW(FDataSet->Post(), ECloudDataStoreError);
        EXPECT_EQ(FDataSet->State(), dsInsert);
        FDataSet->Cancel();
        break;
    }
  }

  // Edits Column of the first row to Text and posts it.
  void Edit(const std::string& Column, const std::string& Text) {
    FDataSet->First();
    FDataSet->Edit();
    Field(Column)->SetAsString(Text);
    FDataSet->Post();
  }
};

// The body of the last request of Fake, as a strict parser writes it.
std::string LastBody(const FakeService& Fake) {
  return test::StrictJsonBodies({Fake.Requests().back().Body}).front();
}

// A refresh against a service whose query never ends: each page after the first query's
// brings Rows rows (each page the same size) and names a further page.
struct TEndlessCase {
  const char* Name;
  int Rows;
  std::int64_t MaxRows;    // the store's MaxQueryRows
  double MaxBytesInPages;  // the store's MaxQueryBytes in pages; 0 leaves the default
  int MaxEmptyPages;       // the store's MaxEmptyQueryPages
  std::size_t Pages;       // the pages the refresh asks for before it stops
  const char* Error;       // what the data set's error names
};
const TEndlessCase kEndlessCases[] = {
    {"rows past MaxQueryRows", 3, 10, 0, kDefaultMaxEmptyQueryPages, 4,
     "it would hold more than 10 rows (MaxQueryRows)"},
    {"bytes past MaxQueryBytes", 3, kDefaultMaxQueryRows, 2.5, kDefaultMaxEmptyQueryPages, 3,
     "bytes (MaxQueryBytes)"},
    {"pages without a row", 0, kDefaultMaxQueryRows, 0, 3, 4,
     "4 pages in a row brought no row but named a further page (MaxEmptyQueryPages)"},
};

// The route's replies for such a refresh: First (the query that opened the data set), then
// Page(1), Page(2), ... for ever.
std::function<FakeReply(const test::RecordedRequest&)> FirstThenPages(
    std::string First, std::function<std::string(int Number)> Page) {
  auto served = std::make_shared<int>(0);
  return [First = std::move(First), Page = std::move(Page), served](const test::RecordedRequest&) {
    const int n = (*served)++;
    return FakeReply::Json(200, n == 0 ? First : Page(n));
  };
}

// Sets the bounds of Case on Rig's open data set (Page: the text of one page), refreshes:
// the refresh raises an error that names the bound after the pages the case says, and the
// rows are what they were.
template <class Rig>
void RefreshPastTheBound(Rig& R, const FakeService& Fake, const TEndlessCase& Case,
                         const std::string& Column, const std::string& Page) {
  const std::vector<std::string> shown = R.Rows(Column);
  const std::size_t sent = Fake.RequestCount();
  R.FStore->SetMaxQueryRows(Case.MaxRows);
  R.FStore->SetMaxEmptyQueryPages(Case.MaxEmptyPages);
  if (Case.MaxBytesInPages > 0)
    R.FStore->SetMaxQueryBytes(
        static_cast<std::int64_t>(Case.MaxBytesInPages * static_cast<double>(Page.size())));
  std::string error = "no error";
  try {
    R.FDataSet->Refresh();
  } catch (const ECloudDataStoreError& e) {
    error = e.Message();
  }
  EXPECT_NE(error.find(Case.Error), std::string::npos) << error;
  EXPECT_EQ(Fake.RequestCount(), sent + Case.Pages);
  EXPECT_EQ(R.Rows(Column), shown);
}

// ---------------------------------------------------------------------------------------------
// Google Cloud Datastore

namespace gds = gdatastore;

const std::string kRunQuery = test::GDataStorePreset::Target("quarn-1", ":runQuery");
const std::string kCommit = test::GDataStorePreset::Target("quarn-1", ":commit");

// A store whose columns are set by the test, so that opening asks only for the records.
class TGoogleStore : public test::WithTokens<gds::TWexGDataStore> {
 public:
  using test::WithTokens<gds::TWexGDataStore>::WithTokens;
  bool GetMetaData() override { return true; }

  void Setup(const std::vector<std::pair<std::string, TFieldType>>& Columns) {
    App()->SetKey("client id");
    SetTokens("AT");
    Project = "quarn-1";
    Database = "ns";
    SetTable("Orders");
    for (const auto& [name, type] : Columns) {
      gds::TGDataStoreMetaDataItem* item = MetaData()->Add();
      item->Kind = "Orders";
      item->PropertyName = name;
      item->DataType = type;
    }
  }
};

// A key of the kind Orders; Element is the last path element's name or id member.
std::string GoogleKey(const std::string& Element, const std::string& Ancestors = "") {
  return R"({"partitionId": {"projectId": "quarn-1", "namespaceId": "ns"}, "path": [)" +
         Ancestors + R"({"kind": "Orders", )" + Element + "}]}";
}

std::string GoogleEntity(const std::string& Key, const std::string& Properties) {
  return R"({"entity": {"key": )" + Key + R"(, "properties": {)" + Properties + "}}}";
}

std::string GoogleQueryReply(const std::vector<std::string>& Entities) {
  std::string list;
  for (const std::string& e : Entities) list += (list.empty() ? "" : ", ") + e;
  return R"({"batch": {"entityResults": [)" + list + R"(], "moreResults": "NO_MORE_RESULTS"}})";
}

const std::string kGoogleOrders = GoogleQueryReply(
    {GoogleEntity(GoogleKey(R"("id": "1")"),
                  R"("name": {"stringValue": "Ann"}, "qty": {"integerValue": "5"})"),
     GoogleEntity(GoogleKey(R"("id": "2")"),
                  R"("name": {"stringValue": "Bob"}, "qty": {"integerValue": "7"})")});

TEST(CloudDataSetOverGoogle, RefusalsAndFailuresLeaveWhatTheServiceHolds) {
  const TFailureCase cases[] = {
      {"query answers 500", uaRefresh, FakeReply::Json(500, R"({"error": {"code": 500}})")},
      {"query answers 401", uaRefresh, FakeReply::Json(401, R"({"error": {"code": 401}})")},
      {"query reply cut mid-body", uaRefresh, CutReply(kGoogleOrders)},
      {"update answers 500", uaEdit, FakeReply::Json(500, R"({"error": {"code": 500}})")},
      {"update without a result", uaEdit, FakeReply::Json(200, R"({"indexUpdates": 1})")},
      {"delete answers 500", uaDelete, FakeReply::Json(500, R"({"error": {"code": 500}})")},
      {"insert answers 500", uaInsert, FakeReply::Json(500, R"({"error": {"code": 500}})")},
      {"insert key without id", uaInsert,
       FakeReply::Json(200, R"({"mutationResult": {"insertAutoIdKeys": [{"path": )"
                            R"([{"kind": "Orders"}]}]}})")},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(test::GDataStorePreset::Options());
    TStoreRig<TGoogleStore> rig;
    rig.FStore->Setup({{"name", ftWideString}, {"qty", ftLargeint}});
    auto& query = fake.On("POST", kRunQuery).Reply(FakeReply::Json(200, kGoogleOrders));
    if (c.Action == uaRefresh)
      query.Reply(c.Reply);
    else
      fake.On("POST", kCommit).Reply(c.Reply);
    rig.Open();
    rig.Fail(c.Action, "name", "Annette");
    EXPECT_EQ(rig.Rows("name"), (std::vector<std::string>{"1/Ann", "2/Bob"}));
    EXPECT_EQ(fake.RequestCount(), 2u);

    // The next edit sends the new value and the others as the service holds them.
    fake.On("POST", kCommit).Reply(FakeReply::Json(200, R"({"mutationResult": {}})"));
    rig.Edit("qty", "6");
    EXPECT_EQ(LastBody(fake),
              R"({"mode":"NON-TRANSACTIONAL","mutations":[{"update":{"key":{"partitionId":)"
              R"({"projectId":"quarn-1","namespaceId":"ns"},"path":[{"kind":"Orders","id":"1"}]},)"
              R"("properties":{"name":{"stringValue":"Ann"},"qty":{"integerValue":"6"}}}}]})");
  }
}

// A refresh whose second page fails raises and keeps the rows shown: the first page alone
// never passes for the whole table.
TEST(CloudDataSetOverGoogle, ARefreshWhoseLaterPageFailsKeepsTheRowsShown) {
  FakeService fake(test::GDataStorePreset::Options());
  TStoreRig<TGoogleStore> rig;
  rig.FStore->Setup({{"name", ftWideString}});
  std::string firstPage =
      GoogleQueryReply({GoogleEntity(GoogleKey(R"("id": "1")"), R"("name": {"stringValue": "Ann"})")});
  firstPage.replace(firstPage.find("NO_MORE_RESULTS"), 15, "NOT_FINISHED");
  const std::string secondPage =
      GoogleQueryReply({GoogleEntity(GoogleKey(R"("id": "2")"), R"("name": {"stringValue": "Bob"})")});
  fake.On("POST", kRunQuery)
      .Reply(FakeReply::Json(200, firstPage))
      .Reply(FakeReply::Json(200, secondPage))
      .Reply(FakeReply::Json(200, firstPage))
      .Reply(FakeReply::Json(500, R"({"error": {"code": 500}})"));
  rig.Open();
  EXPECT_EQ(rig.Rows("name"), (std::vector<std::string>{"1/Ann", "2/Bob"}));
  EXPECT_THROW(rig.FDataSet->Refresh(), ECloudDataStoreError);
  EXPECT_EQ(rig.Rows("name"), (std::vector<std::string>{"1/Ann", "2/Bob"}));
  EXPECT_EQ(fake.RequestCount(), 4u);
}

// A service that answers every page with a new end cursor: the refresh stops at the
// store's limit with an error that names it, the rows shown kept.
TEST(CloudDataSetOverGoogle, AQueryThatNeverEndsStopsAtItsBound) {
  const auto page = [](int Number, int Rows) {
    std::vector<std::string> entities;
    for (int i = 0; i < Rows; ++i)
      entities.push_back(GoogleEntity(GoogleKey(R"("id": ")" + std::to_string(100 + i) + "\""),
                                      R"("name": {"stringValue": "Cy"})"));
    std::string reply = GoogleQueryReply(entities);
    reply.replace(reply.find("NO_MORE_RESULTS"), 15,
                  R"(NOT_FINISHED", "endCursor": "c)" + std::to_string(1000 + Number));
    return reply;
  };
  for (const TEndlessCase& c : kEndlessCases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(test::GDataStorePreset::Options());
    TStoreRig<TGoogleStore> rig;
    rig.FStore->Setup({{"name", ftWideString}});
    fake.On("POST", kRunQuery).Serve(FirstThenPages(kGoogleOrders, [&](int n) {
      return page(n, c.Rows);
    }));
    rig.Open();
    RefreshPastTheBound(rig, fake, c, "name", page(1, c.Rows));
  }
}

// A row inserted in this session keeps the values it was sent with: a later edit of it
// sends its new value under the key the service gave it.
TEST(CloudDataSetOverGoogle, ARowInsertedHereCanBeEditedAndDeleted) {
  FakeService fake(test::GDataStorePreset::Options());
  TStoreRig<TGoogleStore> rig;
  rig.FStore->Setup({{"name", ftWideString}, {"qty", ftLargeint}});
  fake.On("POST", kRunQuery).Reply(FakeReply::Json(200, GoogleQueryReply({})));
  fake.On("POST", kCommit)
      .Reply(FakeReply::Json(200, R"({"mutationResult": {"insertAutoIdKeys": [)" +
                                      GoogleKey(R"("id": "31")") + "]}}"))
      .Reply(FakeReply::Json(200, R"({"mutationResult": {}})"))
      .Reply(FakeReply::Json(200, R"({"mutationResult": {}})"));
  rig.Open();
  rig.FDataSet->Append();
  rig.Field("name")->SetAsString("Cid");
  rig.Field("qty")->SetAsString("2");
  rig.FDataSet->Post();
  EXPECT_EQ(rig.Rows("name"), std::vector<std::string>{"31/Cid"});
  rig.Edit("name", "Cyd");
  rig.FDataSet->Delete();
  EXPECT_EQ(rig.FDataSet->RecordCount(), 0);

  const std::string key =
      R"({"partitionId":{"projectId":"quarn-1","namespaceId":"ns"},"path":[{"kind":"Orders","id":"31"}]})";
  std::vector<std::string> bodies;
  for (const test::RecordedRequest& r : fake.Requests()) bodies.push_back(r.Body);
  bodies.erase(bodies.begin());  // the query
  EXPECT_EQ(test::StrictJsonBodies(bodies),
            (std::vector<std::string>{
                R"({"mode":"NON-TRANSACTIONAL","mutations":[{"insert":{"key":{"partitionId":)"
                R"({"namespaceId":"ns"},"path":[{"kind":"Orders"}]},"properties":{"name":)"
                R"({"stringValue":"Cid"},"qty":{"integerValue":"2"}}}}]})",
                R"({"mode":"NON-TRANSACTIONAL","mutations":[{"update":{"key":)" + key +
                    R"(,"properties":{"name":{"stringValue":"Cyd"},"qty":{"integerValue":"2"}}}}]})",
                R"({"mode":"NON-TRANSACTIONAL","mutations":[{"delete":)" + key + "}]}",
            }));
}

// Entities keyed by name, by id and under an ancestor: each is edited and deleted by its own
// key, one request each.
TEST(CloudDataSetOverGoogle, EntitiesKeyedByNameOrIdAreWrittenByTheirOwnKeys) {
  FakeService fake(test::GDataStorePreset::Options());
  TStoreRig<TGoogleStore> rig;
  rig.FStore->Setup({{"name", ftWideString}});
  const std::string ancestor = R"({"kind": "Customer", "name": "c1"}, )";
  fake.On("POST", kRunQuery)
      .Reply(FakeReply::Json(
          200, GoogleQueryReply(
                   {GoogleEntity(GoogleKey(R"("name": "alpha")"), R"("name": {"stringValue": "A"})"),
                    GoogleEntity(GoogleKey(R"("id": "7")"), R"("name": {"stringValue": "B"})"),
                    GoogleEntity(GoogleKey(R"("name": "7")", ancestor),
                                 R"("name": {"stringValue": "C"})")})));
  auto& commit = fake.On("POST", kCommit);
  for (int i = 0; i < 6; ++i) commit.Reply(FakeReply::Json(200, R"({"mutationResult": {}})"));
  rig.Open();
  EXPECT_EQ(rig.Rows("name"), (std::vector<std::string>{"name:alpha/A", "7/B", "name:7/C"}));

  for (int row = 0; row < 3; ++row) {
    rig.FDataSet->First();
    rig.FDataSet->MoveBy(row);
    rig.FDataSet->Edit();
    rig.Field("name")->SetAsString(rig.Field("name")->AsString() + "2");
    rig.FDataSet->Post();
  }
  while (!rig.FDataSet->IsEmpty()) {
    rig.FDataSet->First();
    rig.FDataSet->Delete();
  }

  const std::string partition = R"({"partitionId":{"projectId":"quarn-1","namespaceId":"ns"},)";
  const std::string keys[] = {
      partition + R"("path":[{"kind":"Orders","name":"alpha"}]})",
      partition + R"("path":[{"kind":"Orders","id":"7"}]})",
      partition + R"("path":[{"kind":"Customer","name":"c1"},{"kind":"Orders","name":"7"}]})",
  };
  std::vector<std::string> expected;
  const char* names[] = {"A2", "B2", "C2"};
  for (int i = 0; i < 3; ++i)
    expected.push_back(R"({"mode":"NON-TRANSACTIONAL","mutations":[{"update":{"key":)" + keys[i] +
                       R"(,"properties":{"name":{"stringValue":")" + names[i] + R"("}}}}]})");
  for (int i = 0; i < 3; ++i)
    expected.push_back(R"({"mode":"NON-TRANSACTIONAL","mutations":[{"delete":)" + keys[i] + "}]}");
  std::vector<std::string> bodies;
  for (const test::RecordedRequest& r : fake.Requests()) bodies.push_back(r.Body);
  bodies.erase(bodies.begin());
  EXPECT_EQ(test::StrictJsonBodies(bodies), expected);
}

// Values the data set cannot show exactly go back as they came when another field is
// edited: a 64-bit integer, a double whose shortest text has 17 digits, a null, a missing
// property and one of a type without a column.
TEST(CloudDataSetOverGoogle, UnchangedValuesGoBackAsTheyCame) {
  FakeService fake(test::GDataStorePreset::Options());
  TStoreRig<TGoogleStore> rig;
  rig.FStore->Setup({{"name", ftWideString},
                     {"big", ftLargeint},
                     {"ratio", ftFloat},
                     {"note", ftWideString},
                     {"absent", ftInteger}});
  const std::string properties =
      R"("name": {"stringValue": "Ann"}, "big": {"integerValue": "9007199254740993"},)"
      R"( "ratio": {"doubleValue": 0.30000000000000004}, "note": {"nullValue": null},)"
      R"( "tags": {"arrayValue": {"values": [{"stringValue": "x"}]}})";
  fake.On("POST", kRunQuery)
      .Reply(FakeReply::Json(
          200, GoogleQueryReply({GoogleEntity(GoogleKey(R"("id": "1")"), properties)})));
  fake.On("POST", kCommit).Reply(FakeReply::Json(200, R"({"mutationResult": {}})"));
  rig.Open();
  ASSERT_TRUE(rig.FDataSet->Active());
  EXPECT_EQ(rig.Field("big")->AsLargeInt(), 9007199254740993LL);
  EXPECT_EQ(rig.Field("ratio")->AsFloat(), 0.1 + 0.2);

  rig.Edit("name", "Anna");
  EXPECT_EQ(LastBody(fake),
            R"({"mode":"NON-TRANSACTIONAL","mutations":[{"update":{"key":{"partitionId":)"
            R"({"projectId":"quarn-1","namespaceId":"ns"},"path":[{"kind":"Orders","id":"1"}]},)"
            R"("properties":{"name":{"stringValue":"Anna"},"big":{"integerValue":)"
            R"("9007199254740993"},"ratio":{"doubleValue":0.30000000000000004},"note":)"
            R"({"nullValue":null},"tags":{"arrayValue":{"values":[{"stringValue":"x"}]}}}}}]})");
}

// ---------------------------------------------------------------------------------------------
// CloudKit

namespace ck = cloudkit;

std::string CloudKitOp(const std::string& Operation) {
  return std::string(test::CloudKitPreset::Base) + Operation;
}

class TCloudKitStore : public test::WithTokens<ck::TWexCloudKit> {
 public:
  using test::WithTokens<ck::TWexCloudKit>::WithTokens;

  // WithDates adds a timestamp column, which an insert must fill.
  void Setup(bool WithDates) {
    App()->SetKey("api token");
    SetTokens("sess");
    Project = "iCloud.com.example.Notes";
    Database = "Note";
    const std::pair<const char*, TFieldType> columns[] = {
        {"title", ftWideString}, {"count", ftInteger}, {"created", ftDateTime}};
    for (const auto& [name, type] : columns) {
      if (type == ftDateTime && !WithDates) continue;
      ck::TCloudKitMetaDataItem* item = MetaData()->Add();
      item->PropertyName = name;
      item->DataType = type;
    }
  }
};

std::string CloudKitRecord(const std::string& Name, const std::string& Title, int Count) {
  return R"({"recordName": ")" + Name + R"(", "recordType": "Note", "fields": {"title": )"
         R"({"value": ")" + Title + R"("}, "count": {"value": )" + std::to_string(Count) +
         R"(}, "created": {"value": 1709287200000}}})";
}

const std::string kCloudKitNotes = R"({"records": [)" + CloudKitRecord("r1", "Ann", 5) + ", " +
                                   CloudKitRecord("r2", "Bob", 7) + "]}";

TEST(CloudDataSetOverCloudKit, RefusalsAndFailuresLeaveWhatTheServiceHolds) {
  const TFailureCase cases[] = {
      {"query answers 500", uaRefresh, FakeReply::Json(500, R"({"serverErrorCode": "x"})")},
      {"query refused", uaRefresh,
       FakeReply::Json(200, R"({"serverErrorCode": "AUTHENTICATION_FAILED"})")},
      {"query reply cut mid-body", uaRefresh, CutReply(kCloudKitNotes)},
      {"update refused by its record", uaEdit,
       FakeReply::Json(200, R"({"records": [{"recordName": "r1", "serverErrorCode": "CONFLICT"}]})")},
      {"update answers 500", uaEdit, FakeReply::Json(500, "{}")},
      {"delete not confirmed", uaDelete,
       FakeReply::Json(200, R"({"records": [{"recordName": "r1", "serverErrorCode": "NOT_FOUND"}]})")},
      {"insert answers 500", uaInsert, FakeReply::Json(500, "{}")},
      {"insert record without a name", uaInsert,
       FakeReply::Json(200, R"({"records": [{"recordType": "Note", "fields": {}}]})")},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(test::CloudKitPreset::Options());
    TStoreRig<TCloudKitStore> rig;
    rig.FStore->Setup(false);
    auto& query =
        fake.On("POST", CloudKitOp("records/query")).Reply(FakeReply::Json(200, kCloudKitNotes));
    if (c.Action == uaRefresh)
      query.Reply(c.Reply);
    else
      fake.On("POST", CloudKitOp("records/modify")).Reply(c.Reply);
    rig.Open();
    rig.Fail(c.Action, "title", "Annette");
    EXPECT_EQ(rig.Rows("title"), (std::vector<std::string>{"r1/Ann", "r2/Bob"}));
    EXPECT_EQ(fake.RequestCount(), 2u);

    // The next edit sends only what the user changed.
    fake.On("POST", CloudKitOp("records/modify"))
        .Reply(FakeReply::Json(200, R"({"records": [)" + CloudKitRecord("r1", "Ann", 6) + "]}"));
    rig.Edit("count", "6");
    EXPECT_EQ(LastBody(fake),
              R"({"operations":{"operationType":"forceUpdate","record":{"recordType":"Note",)"
              R"("fields":{"count":{"value":6}},"recordName":"r1"}}})");
  }
}

// Timestamps are milliseconds since 1970 at the service: read so, not re-sent when another
// field changes, and written so when they change.
TEST(CloudDataSetOverCloudKit, TimestampsAreMilliseconds) {
  FakeService fake(test::CloudKitPreset::Options());
  TStoreRig<TCloudKitStore> rig;
  rig.FStore->Setup(true);
  fake.On("POST", CloudKitOp("records/query"))
      .Reply(FakeReply::Json(200, R"({"records": [)" + CloudKitRecord("r1", "Ann", 5) + "]}"));
  fake.On("POST", CloudKitOp("records/modify"))
      .Reply(FakeReply::Json(200, R"({"records": [)" + CloudKitRecord("r1", "Anna", 5) + "]}"))
      .Reply(FakeReply::Json(200, R"({"records": [)" + CloudKitRecord("r1", "Anna", 5) + "]}"));
  rig.Open();
  ASSERT_EQ(rig.FDataSet->RecordCount(), 1);
  EXPECT_EQ(rig.Field("created")->AsDateTime(), EncodeDateTime(2024, 3, 1, 10, 0, 0, 0));

  rig.Edit("title", "Anna");
  EXPECT_EQ(LastBody(fake),
            R"({"operations":{"operationType":"forceUpdate","record":{"recordType":"Note",)"
            R"("fields":{"title":{"value":"Anna"}},"recordName":"r1"}}})");
  rig.FDataSet->Edit();
  rig.Field("created")->SetAsDateTime(EncodeDateTime(2024, 3, 2, 10, 0, 0, 0));
  rig.FDataSet->Post();
  EXPECT_EQ(LastBody(fake),
            R"({"operations":{"operationType":"forceUpdate","record":{"recordType":"Note",)"
            R"("fields":{"created":{"value":1709373600000}},"recordName":"r1"}}})");
}

// A service that answers every page with a new continuation marker: the refresh stops at
// the store's bound with an error that names it, the rows shown kept.
TEST(CloudDataSetOverCloudKit, AQueryThatNeverEndsStopsAtItsBound) {
  const auto page = [](int Number, int Rows) {
    std::string records;
    for (int i = 0; i < Rows; ++i)
      records += (i > 0 ? ", " : "") + CloudKitRecord("n" + std::to_string(100 + i), "Cy", 1);
    return R"({"records": [)" + records + R"(], "continuationMarker": "m)" +
           std::to_string(1000 + Number) + "\"}";
  };
  for (const TEndlessCase& c : kEndlessCases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(test::CloudKitPreset::Options());
    TStoreRig<TCloudKitStore> rig;
    rig.FStore->Setup(false);
    fake.On("POST", CloudKitOp("records/query")).Serve(FirstThenPages(kCloudKitNotes, [&](int n) {
      return page(n, c.Rows);
    }));
    rig.Open();
    RefreshPastTheBound(rig, fake, c, "title", page(1, c.Rows));
  }
}

// Timestamps with milliseconds, before 1970, about 2^31 seconds, in 2100 and in year 1: two
// rounds of edits of other fields never send them, whether the service's replies echo only
// the fields written or none; a timestamp the user moves goes with its milliseconds and is
// then not sent again by the next edit of another field.
TEST(CloudDataSetOverCloudKit, TimestampsGoBackAsReadToTheMillisecond) {
  constexpr std::int64_t kDay = 86400000;
  const struct Case {
    const char* Name;
    std::int64_t Ms;
    bool Echo;  // the replies carry the field written; otherwise no field
  } cases[] = {
      {"2024 with milliseconds", 1709287200123, true},
      {"2024 with milliseconds, replies without fields", 1709287200123, false},
      {"a millisecond before 1970", -1, true},
      {"1969 with milliseconds", -14182939877, false},
      {"a millisecond before 2^31 seconds", 2147483647999, true},
      {"a millisecond after 2^31 seconds", 2147483648001, false},
      {"2100", 4102444800456, true},
      {"year 1", -62135596800000 + 789, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(test::CloudKitPreset::Options());
    TStoreRig<TCloudKitStore> rig;
    rig.FStore->Setup(true);
    const std::string created = std::to_string(c.Ms);
    fake.On("POST", CloudKitOp("records/query"))
        .Reply(FakeReply::Json(
            200, R"({"records": [{"recordName": "r1", "recordType": "Note", "fields": {)"
                 R"("title": {"value": "Ann"}, "count": {"value": 5}, "created": {"value": )" +
                     created + "}}}]}"));
    // The four posts below, each answered with the record and (echo) the field written.
    const std::string written[] = {R"("title": {"value": "Anna"})", R"("count": {"value": 6})",
                                   R"("created": {"value": )" + std::to_string(c.Ms + kDay) + "}",
                                   R"("title": {"value": "Annb"})"};
    auto& modify = fake.On("POST", CloudKitOp("records/modify"));
    for (const std::string& field : written)
      modify.Reply(FakeReply::Json(
          200, R"({"records": [{"recordName": "r1", "recordType": "Note")" +
                   (c.Echo ? R"(, "fields": {)" + field + "}" : std::string()) + "}]}"));
    rig.Open();
    ASSERT_EQ(rig.FDataSet->RecordCount(), 1);
    EXPECT_EQ(DateTimeToUnixMs(rig.Field("created")->AsDateTime()), c.Ms);

    const auto sent = [&](const std::string& Fields) {
      return R"({"operations":{"operationType":"forceUpdate","record":{"recordType":"Note",)"
             R"("fields":{)" +
             Fields + R"(},"recordName":"r1"}}})";
    };
    rig.Edit("title", "Anna");
    EXPECT_EQ(LastBody(fake), sent(R"("title":{"value":"Anna"})"));
    rig.Edit("count", "6");
    EXPECT_EQ(LastBody(fake), sent(R"("count":{"value":6})"));
    rig.FDataSet->Edit();
    rig.Field("created")->SetAsDateTime(IncDay(rig.Field("created")->AsDateTime(), 1));
    rig.FDataSet->Post();
    EXPECT_EQ(LastBody(fake), sent(R"("created":{"value":)" + std::to_string(c.Ms + kDay) + "}"));
    rig.Edit("title", "Annb");
    EXPECT_EQ(LastBody(fake), sent(R"("title":{"value":"Annb"})"));
    EXPECT_EQ(fake.RequestCount(), 5u);
  }
}

// ---------------------------------------------------------------------------------------------
// Tabulo

namespace tb = tabulo;

class TTabuloStore : public test::WithTokens<tb::TWexTabulo> {
 public:
  using test::WithTokens<tb::TWexTabulo>::WithTokens;
  void Setup() {
    SetTokens("tok");
    TableId = 7;
  }
};

const char* const kTabuloColumns = R"([
    {"column_name": "_ID", "data_type": "bigint"},
    {"column_name": "Name", "data_type": "nvarchar", "character_maximum_length": 40},
    {"column_name": "Qty", "data_type": "int"},
    {"column_name": "At", "data_type": "datetime"}])";
const char* const kTabuloRows = R"([
    {"_ID": 4, "Name": "Ann", "Qty": 5, "At": "2024-03-01T10:00:00+02:00"},
    {"_ID": 9, "Name": "Bob", "Qty": 7}])";

TEST(CloudDataSetOverTabulo, RefusalsAndFailuresLeaveWhatTheServiceHolds) {
  const TFailureCase cases[] = {
      {"query answers 500", uaRefresh, FakeReply::Json(500, R"({"error": "down"})")},
      {"query answers an error", uaRefresh, FakeReply::Json(200, R"({"error": "no table"})")},
      {"query reply cut mid-body", uaRefresh, CutReply(kTabuloRows)},
      {"update refused", uaEdit, FakeReply::Json(200, R"({"error": "Record 4 is locked"})")},
      {"update answers 500", uaEdit, FakeReply::Json(500, "{}")},
      {"delete refused", uaDelete, FakeReply::Json(200, R"({"error": "Record 4 is locked"})")},
      {"delete answers 500", uaDelete, FakeReply::Json(500, "{}")},
      {"insert answers 500", uaInsert, FakeReply::Json(500, "{}")},
      {"insert reply without _ID", uaInsert, FakeReply::Json(200, R"({"Name": "Annette"})")},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeService fake(test::TabuloPreset::Options());
    TStoreRig<TTabuloStore> rig;
    rig.FStore->Setup();
    fake.On("GET", "/v2/schema/table/field?tableid=7").Reply(FakeReply::Json(200, kTabuloColumns));
    auto& query = fake.On("POST", "/v2/data/tablefilter").Reply(FakeReply::Json(200, kTabuloRows));
    switch (c.Action) {
      case uaRefresh:
        query.Reply(c.Reply);
        break;
      case uaEdit:
        fake.On("PUT", "/v2/data/table").Reply(c.Reply);
        break;
      case uaDelete:
        fake.On("DELETE", "/v2/data/table?tableid=7&recordid=4").Reply(c.Reply);
        break;
      case uaInsert:
        fake.On("POST", "/v2/data/table").Reply(c.Reply);
        break;
    }
    rig.Open();
    rig.Fail(c.Action, "Name", "Annette");
    EXPECT_EQ(rig.Rows("Name"), (std::vector<std::string>{"4/Ann", "9/Bob"}));
    EXPECT_EQ(fake.RequestCount(), 3u);

    // The next edit sends only what the user changed: the date with its offset stays as
    // the service holds it.
    fake.On("PUT", "/v2/data/table").Reply(FakeReply::Json(200, "{}"));
    rig.Edit("Qty", "6");
    EXPECT_EQ(LastBody(fake), R"({"tableid":7,"fields":{"_ID":"4","Qty":6}})");
  }
}

// Tabulo's query is one page, the one the caller asked for: a page that holds more rows or
// bytes than the store's bounds fails the refresh with an error that names the bound, the
// rows shown kept.
TEST(CloudDataSetOverTabulo, AQueryPastItsBoundFails) {
  std::string page = "[";
  for (int i = 0; i < 12; ++i)
    page += std::string(i > 0 ? ", " : "") + R"({"_ID": )" + std::to_string(100 + i) +
            R"(, "Name": "Cy", "Qty": 1})";
  page += "]";
  for (const TEndlessCase& c : kEndlessCases) {
    if (c.Rows == 0) continue;
    SCOPED_TRACE(c.Name);
    FakeService fake(test::TabuloPreset::Options());
    TStoreRig<TTabuloStore> rig;
    rig.FStore->Setup();
    fake.On("GET", "/v2/schema/table/field?tableid=7").Reply(FakeReply::Json(200, kTabuloColumns));
    fake.On("POST", "/v2/data/tablefilter")
        .Reply(FakeReply::Json(200, kTabuloRows))
        .Reply(FakeReply::Json(200, page));
    rig.Open();
    // The one page passes the bound: half a page of bytes, one request.
    TEndlessCase bound = c;
    bound.MaxBytesInPages = c.MaxBytesInPages > 0 ? 0.5 : 0;
    bound.Pages = 1;
    RefreshPastTheBound(rig, fake, bound, "Name", page);
  }
}

// A form naming the table of a Tabulo component is read without a request: the table is
// looked up when it is first used.
TEST(CloudDataSetOverTabulo, AFormNamingTheTableLoadsOffline) {
  const std::string text =
      "nephora-form 1\n"
      "component TWexTabulo Store\n"
      "  Table = \"Orders\"\n"
      "end\n";
  TMemoryStream in;
  in.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  in.SetPosition(0);
  const std::unique_ptr<TComponent> read = TReader(in).ReadRootComponent();
  auto* store = dynamic_cast<tb::TWexTabulo*>(read.get());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Table(), "Orders");
  EXPECT_EQ(store->TableId, -1);
}

}  // namespace
}  // namespace nephora
