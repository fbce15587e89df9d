#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudJSON.h"
#include "datastores/StoreQueryTest.h"
#include "datastores/StoreWriteConformance.h"
#include "datastores/cloudkit/CloudCloudKit.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/FormatScope.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::cloudkit {
namespace {

using test::CloudKitPreset;
using test::FakeReply;
using test::FakeService;

using Client = test::WithTokens<TWexCloudKit>;

// The session token as a sign-in page hands it over: already in URL form.
constexpr const char* kSession = "s%2BEss/1";
// The query every request carries.
const std::string kCredentials = "?ckAPIToken=api%20token&ckSession=s%2BEss/1";

std::string Op(const std::string& Operation) {
  return std::string(CloudKitPreset::Base) + Operation;
}

std::vector<std::string> Lines(std::initializer_list<const char*> Texts) {
  return std::vector<std::string>(Texts.begin(), Texts.end());
}

// The store's Access (the tokens helper's Access() hides it).
void SetDatabase(Client& C, TCloudKitAccess Value) {
  static_cast<TWexCustomCloudKit&>(C).Access = Value;
}

std::vector<std::string> ValuesOf(const TDataStoreEntity& Entity) {
  std::vector<std::string> values;
  for (int i = 0; i < Entity.Values()->Count(); ++i) values.push_back(Entity.Values()->Strings(i));
  return values;
}

// A client of the container and record type the preset names, with a session, logging, and
// columns of every kind: the integer, float, date-time and wide string ones are sent, the
// Boolean and date ones are not.
class CloudKitClient : public ::testing::Test {
 protected:
  void SetUp() override {
    client_->App()->SetKey("api token");
    client_->SetTokens(kSession);
    client_->Project = "iCloud.com.example.Notes";
    client_->Database = "Note";
    client_->Logging = true;
    client_->LogFileName = dir_.Path("cloudkit.log");
    struct Column {
      const char* name;
      TFieldType type;
    } const columns[] = {{"title", ftWideString}, {"count", ftInteger}, {"done", ftBoolean},
                         {"price", ftFloat},      {"day", ftDate},      {"created", ftDateTime}};
    for (const Column& c : columns) {
      TCloudKitMetaDataItem* item = client_->MetaData()->Add();
      item->PropertyName = c.name;
      item->DataType = c.type;
    }
  }
  void TearDown() override {
    // The log shows the addresses with the parameter but never the session token.
    if (!FileExists(client_->LogFileName)) return;
    const std::string log = ReadFileBytes(client_->LogFileName);
    EXPECT_NE(log.find("?ckAPIToken=***&ckSession=***"), std::string::npos) << log;
    EXPECT_EQ(log.find("Ess"), std::string::npos) << log;
  }

  static FakeService::Options Options() { return CloudKitPreset::Options(); }

  test::TempFolder dir_{"nephora-cloudkit"};
  std::unique_ptr<Client> client_ = MakeComponent<Client>();
};

TEST_F(CloudKitClient, DefaultsAndTheAddressOfEachEnvironmentAndDatabase) {
  EXPECT_EQ(client_->Version(), "1.0.1.0");
  EXPECT_EQ(client_->MetaData()->ClassName(), "TCloudKitMetaData");
  EXPECT_EQ(client_->Entities()->ClassName(), "TCloudKitEntities");
  auto fresh = MakeComponent<TWexCustomCloudKit>();
  EXPECT_EQ(fresh->Environment, ceDevelopment);
  EXPECT_EQ(fresh->Access, caPublic);
  EXPECT_EQ(fresh->BaseURL(), "https://api.apple-cloudkit.com");

  struct Case {
    TCloudKitEnvironment environment;
    TCloudKitAccess access;
    const char* segments;
  } const cases[] = {{ceDevelopment, caPublic, "development/public"},
                     {ceDevelopment, caPrivate, "development/private"},
                     {ceProduction, caPublic, "production/public"},
                     {ceProduction, caPrivate, "production/private"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segments);
    client_->Environment = c.environment;
    SetDatabase(*client_, c.access);
    EXPECT_EQ(client_->OperationURL("records/query", true),
              std::string("https://api.apple-cloudkit.com/database/1/iCloud.com.example.Notes/") +
                  c.segments + "/records/query" + kCredentials);
  }
  client_->SetBaseURL("https://ck.example.test:8443");
  EXPECT_EQ(client_->OperationURL("users/current", false),
            "https://ck.example.test:8443/database/1/iCloud.com.example.Notes/production/private/"
            "users/current?ckAPIToken=api%20token");
}

// Three pages linked by continuation markers: three requests, the second and third carrying
// the marker of the reply before them; the entities keep the service's order and hold one
// value per column (empty where the record has none).
TEST_F(CloudKitClient, AQueryFollowsTheMarkersToTheLastPage) {
  FakeService fake(Options());
  fake.On("POST", Op("records/query"))
      .Reply(FakeReply::Json(200, R"({"records":[
          {"recordName":"A","recordType":"Note","fields":{
             "title":{"value":"first","type":"STRING"},"count":{"value":3},
             "price":{"value":2.50},"created":{"value":1797327000},"done":{"value":1}}},
          {"recordName":"B","recordType":"Note","fields":{"title":{"value":null}}}],
        "continuationMarker":"m+1/="})"))
      .Reply(FakeReply::Json(200, R"({"records":[{"recordName":"C","recordType":"Note",
          "fields":{"title":{"value":"third"}}}],"continuationMarker":"m2"})"))
      .Reply(FakeReply::Json(200, R"({"records":[{"recordName":"D","recordType":"Note",
          "fields":{"other":{"value":"x"}}}]})"));
  client_->Entities()->Add()->ID = "stale";

  EXPECT_TRUE(client_->Query());

  ASSERT_EQ(fake.RequestCount(), 3u);
  const char* markers[] = {nullptr, "m+1/=", "m2"};
  std::vector<std::string> bodies;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto r = fake.Request(i);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, Op("records/query") + kCredentials);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Body,
              std::string("{\r\n  \"resultsLimit\": 200,\r\n") +
                  (markers[i] ? "  \"continuationMarker\": \"" + std::string(markers[i]) + "\",\r\n"
                              : std::string()) +
                  "  \"query\": {\r\n  \"recordType\": \"Note\"\r\n}\r\n}");
    bodies.push_back(r.Body);
  }
  EXPECT_EQ(
      test::StrictJsonBodies(bodies),
      Lines({R"({"resultsLimit":200,"query":{"recordType":"Note"}})",
             R"({"resultsLimit":200,"continuationMarker":"m+1/=","query":{"recordType":"Note"}})",
             R"({"resultsLimit":200,"continuationMarker":"m2","query":{"recordType":"Note"}})"}));

  ASSERT_EQ(client_->Entities()->Count(), 4);
  const std::vector<std::vector<std::string>> values = {
      {"first", "3", "1", "2.50", "", "1797327000"},
      {"", "", "", "", "", ""},
      {"third", "", "", "", "", ""},
      {"", "", "", "", "", ""}};
  const char* ids[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(ids[i]);
    const TCloudKitEntity* e = client_->Entities()->Items(i);
    EXPECT_EQ(e->ID, ids[i]);
    EXPECT_EQ(e->Namespace, "Note");
    EXPECT_EQ(e->Kind, "");
    EXPECT_EQ(ValuesOf(*e), values[i]);
  }
}

// A marker that comes back a second time would loop for ever: the query fails after the
// repeat, without sending it again, and keeps none of the records it read.
TEST_F(CloudKitClient, ARepeatedMarkerEndsTheQuery) {
  FakeService fake(Options());
  fake.On("POST", Op("records/query"))
      .Reply(
          FakeReply::Json(200, R"({"records":[{"recordName":"A"}],"continuationMarker":"same"})"))
      .Reply(FakeReply::Json(200, R"({"records":[],"continuationMarker":"same"})"));
  EXPECT_FALSE(client_->Query());
  EXPECT_NE(client_->QueryError().find("repeats"), std::string::npos) << client_->QueryError();
  EXPECT_EQ(client_->Entities()->Count(), 0);
  EXPECT_EQ(fake.RequestCount(), 2u);
}

// An error of the service or a reply without a record list on the first page fails the
// query, and the entities of an earlier query stay.
TEST_F(CloudKitClient, AQueryFailsOnAFirstReplyWithoutRecords) {
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"service error", FakeReply::Json(400, R"({"serverErrorCode":"BAD_REQUEST"})")},
      {"error member with records",
       FakeReply::Json(200, R"({"records":[{"recordName":"A"}],"serverErrorCode":"LIMIT"})")},
      {"no record list", FakeReply::Json(200, R"({"records":{}})")},
      {"not JSON", FakeReply::Text(200, "<html>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(Options());
    fake.On("POST", Op("records/query")).Reply(c.reply);
    client_->Entities()->Clear();
    client_->Entities()->Add()->ID = "old";
    EXPECT_FALSE(client_->Query());
    EXPECT_FALSE(client_->QueryError().empty());
    EXPECT_EQ(client_->LastError(), c.reply.Status >= 400 ? c.reply.Status : 12152);
    ASSERT_EQ(client_->Entities()->Count(), 1);
    EXPECT_EQ(client_->Entities()->Items(0)->ID, "old");
    EXPECT_EQ(fake.RequestCount(), 1u);
  }
}

// A later page that fails fails the query as a failed first page does: false with the
// failure in QueryError, none of the records the earlier pages brought, the entities of
// before kept, and no request after the failed page.
TEST_F(CloudKitClient, AFailedLaterPageFailsTheWholeQuery) {
  const auto page = [](int Number) {
    const std::string n = std::to_string(Number);
    return FakeReply::Json(200, R"({"records":[{"recordName":"R)" + n +
                                    R"("}],"continuationMarker":"m)" + n + R"("})");
  };
  FakeReply cut = page(9);
  cut.CloseAfter = 12;
  struct Case {
    const char* name;
    int goodPages;
    FakeReply reply;
    const char* error;  // what QueryError names
  } const cases[] = {
      {"second page answers 500", 1,
       FakeReply::Json(500, R"({"serverErrorCode":"INTERNAL_ERROR"})"), "HTTP 500"},
      {"second page answers 401", 1,
       FakeReply::Json(401, R"({"serverErrorCode":"AUTHENTICATION_REQUIRED"})"), "HTTP 401"},
      {"third page is an error reply", 2,
       FakeReply::Json(200,
                       R"({"records":[{"recordName":"X"}],"serverErrorCode":"LIMIT_EXCEEDED"})"),
       "LIMIT_EXCEEDED"},
      {"second page is not JSON", 1, FakeReply::Text(502, "<html>bad gateway</html>", "text/html"),
       "HTTP 502"},
      {"second page has a marker but no record list", 1,
       FakeReply::Json(200, R"({"continuationMarker":"m9"})"), "not a listing"},
      {"second page cut mid-body", 1, cut, "InternetReadFile"},
      {"second page holds a record that is no object", 1,
       FakeReply::Json(200, R"({"records":[{"recordName":"X"},"Y"]})"), "no object: \"Y\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(Options());
    auto& pages = fake.On("POST", Op("records/query"));
    for (int i = 1; i <= c.goodPages; ++i) pages.Reply(page(i));
    pages.Reply(c.reply);
    client_->Entities()->Clear();
    client_->Entities()->Add()->ID = "old";
    EXPECT_FALSE(client_->Query());
    EXPECT_NE(client_->QueryError().find(c.error), std::string::npos) << client_->QueryError();
    ASSERT_EQ(client_->Entities()->Count(), 1);
    EXPECT_EQ(client_->Entities()->Items(0)->ID, "old");
    EXPECT_EQ(fake.RequestCount(), static_cast<std::size_t>(c.goodPages + 1));
  }
}

// A sparse query may meet many pages in a row that bring no record but name a further page:
// the query follows them to the records behind them.
TEST_F(CloudKitClient, EmptyPagesThatNameAFurtherPageAreFollowed) {
  FakeService fake(Options());
  auto& pages = fake.On("POST", Op("records/query"));
  for (int i = 1; i <= 10; ++i)
    pages.Reply(FakeReply::Json(
        200, R"({"records":[],"continuationMarker":"m)" + std::to_string(i) + R"("})"));
  pages.Reply(FakeReply::Json(200, R"({"records":[{"recordName":"A"},{"recordName":"B"}]})"));
  ASSERT_TRUE(client_->Query()) << client_->QueryError();
  EXPECT_EQ(fake.RequestCount(), 11u);
  ASSERT_EQ(client_->Entities()->Count(), 2);
  EXPECT_EQ(client_->Entities()->Items(1)->ID, "B");
}

// Without what an operation needs, it reports failure and sends nothing; GetMetaData never
// sends and keeps the developer's columns.
TEST_F(CloudKitClient, MissingSettingsSendNothing) {
  FakeService fake(Options());
  TStringList values;
  values.Add("t");
  TCloudKitEntity* entity = client_->Entities()->Add();
  entity->ID = "A";
  struct Case {
    const char* name;
    std::function<void(Client&)> setup;
  } const cases[] = {
      {"no container", [](Client& c) { c.Project.clear(); }},
      {"no record type", [](Client& c) { c.Database.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = MakeComponent<Client>();
    client->App()->SetKey("api token");
    client->SetTokens(kSession);
    client->Project = "iCloud.com.example.Notes";
    client->Database = "Note";
    c.setup(*client);
    EXPECT_FALSE(client->Query());
    EXPECT_EQ(client->Insert(values), nullptr);
    EXPECT_FALSE(client->Update(entity));
    EXPECT_FALSE(client->Delete("A"));
  }
  EXPECT_FALSE(client_->Update(nullptr));
  EXPECT_FALSE(client_->Delete(""));
  client_->Project.clear();
  EXPECT_FALSE(client_->TestTokens());
  client_->Project = "iCloud.com.example.Notes";

  EXPECT_TRUE(client_->GetMetaData());
  ASSERT_EQ(client_->MetaData()->Count(), 6);
  EXPECT_EQ(client_->MetaData()->Items(3)->PropertyName, "price");
  EXPECT_EQ(client_->MetaData()->Items(3)->DataType, ftFloat);
  EXPECT_EQ(fake.RequestCount(), 0u);
}

// Private and production go into every address, in that order.
TEST_F(CloudKitClient, EveryOperationAddressesTheChosenDatabase) {
  FakeService fake(Options());
  SetDatabase(*client_, caPrivate);
  client_->Environment = ceProduction;
  const std::string base = "/database/1/iCloud.com.example.Notes/production/private/";
  fake.On("GET", base + "users/current").Reply(FakeReply::Json(200, R"({"userRecordName":"_a"})"));
  fake.On("POST", base + "records/query").Reply(FakeReply::Json(200, R"({"records":[]})"));
  fake.On("POST", base + "records/modify")
      .Reply(FakeReply::Json(200, R"({"records":[{"recordName":"N"}]})"))
      .Reply(FakeReply::Json(200, R"({"records":[{"recordName":"N"}]})"))
      .Reply(FakeReply::Json(200, R"({"records":[{"recordName":"N","deleted":true}]})"));
  TStringList values;
  values.Add("t");
  EXPECT_TRUE(client_->TestTokens());
  EXPECT_TRUE(client_->Query());
  TDataStoreEntity* inserted = client_->Insert(values);
  ASSERT_NE(inserted, nullptr);
  EXPECT_TRUE(client_->Update(inserted));
  EXPECT_TRUE(client_->Delete("N"));
  ASSERT_EQ(fake.RequestCount(), 5u);
  for (const auto& r : fake.Requests()) EXPECT_EQ(r.Target.rfind(base, 0), 0u) << r.Target;
}

// A record's local texts become JSON numbers and strings by the column's type: numbers read
// in the local format (thousands included) and written canonically, date-times as
// milliseconds since 1970 with the value's clock read as UTC (as they are read, whatever the
// local zone), texts escaped; the Boolean and date columns are left out without a
// stray comma.
TEST_F(CloudKitClient, InsertWritesEachValueInItsJSONForm) {
  FakeService fake(Options());
  test::ScopedTimeZone zone("Europe/Berlin");
  test::ScopedFormatSettings format(test::DecimalCommaSettings());
  fake.On("POST", Op("records/modify"))
      .Reply(FakeReply::Json(200, R"({"records":[{"recordName":"N1","recordType":"Note",
          "fields":{"title":{"value":"say \"hi\""},"count":{"value":1234}}}]})"));
  TStringList values;
  for (const char* v : {"say \"hi\" \\ \x01\r\n caf\xC3\xA9 \xF0\x9F\x98\x80 \"}, {\"x", "1.234",
                        "True", "-1.234,5", "15.12.2026", "15.12.2026 10:30:00"})
    values.Add(v);

  TDataStoreEntity* entity = client_->Insert(values);

  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->ClassName(), "TCloudKitEntity");
  EXPECT_EQ(entity->ID, "N1");
  EXPECT_EQ(ValuesOf(*entity), Lines({"say \"hi\"", "1234", "", "", "", ""}));
  ASSERT_EQ(client_->Entities()->Count(), 1);
  ASSERT_EQ(fake.RequestCount(), 1u);
  const auto r = fake.Request(0);
  EXPECT_EQ(r.Target, Op("records/modify") + kCredentials);
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  EXPECT_EQ(r.Body,
            "{\r\n  \"operations\": {\r\n  \"operationType\": \"create\",\r\n  \"record\": {\r\n"
            "  \"recordType\": \"Note\",\r\n  \"fields\": {\r\n"
            "  \"title\": {\r\n  \"value\": \"say \\\"hi\\\" \\\\ \\u0001\\r\\n caf\xC3\xA9 "
            "\xF0\x9F\x98\x80 \\\"}, {\\\"x\"\r\n},\r\n"
            "  \"count\": {\r\n  \"value\": 1234\r\n},\r\n"
            "  \"price\": {\r\n  \"value\": -1234.5\r\n},\r\n"
            "  \"created\": {\r\n  \"value\": 1797330600000\r\n}\r\n}\r\n}\r\n}\r\n}");
  EXPECT_EQ(test::StrictJsonBodies({r.Body}),
            Lines({R"({"operations":{"operationType":"create","record":{"recordType":"Note",)"
                   R"("fields":{"title":{"value":"say \"hi\" \\ \u0001\r\n caf\u00e9 \ud83d\ude00 )"
                   R"(\"}, {\"x"},"count":{"value":1234},"price":{"value":-1234.5},)"
                   R"("created":{"value":1797330600000}}}}})"}));
}

// Only the columns that have a value line are sent; a record type with quotes stays a string.
TEST_F(CloudKitClient, InsertSendsTheColumnsThatHaveValues) {
  FakeService fake(Options());
  client_->Database = "No\"te";
  fake.On("POST", Op("records/modify")).Reply(FakeReply::Json(200, R"({"records":[]})"));
  TStringList values;
  values.Add("t");
  values.Add("");  // an integer column: raises before anything is sent (below)
  EXPECT_THROW(client_->Insert(values), EConvertError);
  EXPECT_EQ(fake.RequestCount(), 0u);
  values.Delete(1);
  EXPECT_EQ(client_->Insert(values), nullptr);  // no record came back
  ASSERT_EQ(fake.RequestCount(), 1u);
  EXPECT_EQ(test::StrictJsonBodies({fake.Request(0).Body}),
            Lines({R"({"operations":{"operationType":"create","record":{"recordType":"No\"te",)"
                   R"("fields":{"title":{"value":"t"}}}}})"}));
}

// A number or date-time text that does not convert raises the platform's conversion error
// before anything is sent.
TEST_F(CloudKitClient, ValuesThatDoNotConvertRaiseBeforeSending) {
  FakeService fake(Options());
  struct Case {
    int column;
    const char* text;
  } const cases[] = {
      {1, ""},    {1, "12abc"},       {1, "1.5"}, {1, "1,000,0"}, {3, ""},
      {3, "1;0"}, {3, "2.5 ; \"x\""}, {5, ""},    {5, "soon"},    {5, "31/02/2026 10:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
    TStringList values;
    for (const char* v : {"t", "1", "", "1", "", "12/15/2026"}) values.Add(v);
    values.SetStrings(c.column, c.text);
    EXPECT_THROW(client_->Insert(values), EConvertError);
    TCloudKitEntity* entity = client_->Entities()->Add();
    entity->ID = "A";
    entity->Values()->Assign(&values);
    EXPECT_THROW(client_->Update(entity), EConvertError);
  }
  EXPECT_EQ(fake.RequestCount(), 0u);
}

// An insert adds the records the service created; a record element carrying its own error
// is no record, and one without a name raises (it could never be edited or deleted).
TEST_F(CloudKitClient, InsertAddsOnlyTheRecordsTheServiceCreated) {
  struct Case {
    const char* name;
    const char* reply;
    std::vector<std::string> added;  // the IDs, the last one returned
    bool raises = false;
  } const cases[] = {
      {"two created", R"({"records":[{"recordName":"A"},{"recordName":"B"}]})", {"A", "B"}},
      {"one failed",
       R"({"records":[{"recordName":"A"},{"recordName":"B","serverErrorCode":"CONFLICT"}]})",
       {"A"}},
      {"all failed", R"({"records":[{"serverErrorCode":"QUOTA_EXCEEDED","reason":"full"}]})", {}},
      {"service error", R"({"serverErrorCode":"AUTHENTICATION_FAILED","records":[{}]})", {}},
      {"no record list", R"({"records":"A"})", {}},
      {"created without a name", R"({"records":[{"recordType":"Note","fields":{}}]})", {}, true},
      {"the second without a name",
       R"({"records":[{"recordName":"A"},{"recordType":"Note"}]})",
       {"A"},
       true},
  };
  TStringList values;
  values.Add("t");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(Options());
    fake.On("POST", Op("records/modify")).Reply(FakeReply::Json(200, c.reply));
    client_->Entities()->Clear();
    TDataStoreEntity* last = nullptr;
    if (c.raises)
      EXPECT_THROW(client_->Insert(values), ECloudDataStoreError);
    else
      last = client_->Insert(values);
    std::vector<std::string> ids;
    for (const TCloudKitEntity* e : *client_->Entities()) ids.push_back(e->ID);
    EXPECT_EQ(ids, c.added);
    if (!c.raises) {
      EXPECT_EQ(last, c.added.empty() ? nullptr : client_->Entities()->Items(ids.size() - 1));
    }
  }
}

// An update writes the entity's values after the record type and fields, then its name; the
// entity then holds one value per column from the reply, a column the reply leaves out
// keeping its value. A failed record or a reply without records leaves it as it was.
TEST_F(CloudKitClient, UpdateTakesTheRecordTheServiceAnswered) {
  struct Case {
    const char* name;
    const char* reply;
    bool done;
  } const cases[] = {
      {"updated",
       R"({"records":[{"recordName":"A","recordType":"Note","fields":{
           "title":{"value":"new"},"count":{"value":7},"extra":{"value":"x"}}}]})",
       true},
      {"record failed",
       R"({"records":[{"recordName":"A","serverErrorCode":"NOT_FOUND","reason":"gone"}]})", false},
      {"no records", R"({"uuid":"u"})", false},
      {"service error", R"({"serverErrorCode":"ACCESS_DENIED"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(Options());
    fake.On("POST", Op("records/modify")).Reply(FakeReply::Json(200, c.reply));
    client_->Entities()->Clear();
    TCloudKitEntity* entity = client_->Entities()->Add();
    entity->ID = "A";
    for (const char* v : {"old", "5", "x", "0.5"}) entity->Values()->Add(v);
    EXPECT_EQ(client_->Update(entity), c.done);
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(test::StrictJsonBodies({fake.Request(0).Body}),
              Lines({R"({"operations":{"operationType":"forceUpdate","record":{"recordType":)"
                     R"("Note","fields":{"title":{"value":"old"},"count":{"value":5},)"
                     R"("price":{"value":0.5}},"recordName":"A"}}})"}));
    EXPECT_EQ(ValuesOf(*entity),
              c.done ? Lines({"new", "7", "x", "0.5", "", ""}) : Lines({"old", "5", "x", "0.5"}));
    EXPECT_EQ(entity->ID, "A");
  }
}

// An update of an entity as a query read it (no change notes) sends every timestamp as the
// service gave it, to the millisecond, also before 1970 and in year 1.
TEST_F(CloudKitClient, AnUpdateSendsTimestampsAsTheyWereRead) {
  FakeService fake(Options());
  const char* const moments[] = {"1709287200123", "-1", "-62135596799211", "253402300799999"};
  std::string records;
  for (const char* ms : moments)
    records += std::string(records.empty() ? "" : ",") + R"({"recordName":")" + ms +
               R"(","fields":{"title":{"value":"t"},"count":{"value":1},"price":{"value":2.5},)"
               R"("created":{"value":)" +
               ms + "}}}";
  fake.On("POST", Op("records/query"))
      .Reply(FakeReply::Json(200, R"({"records":[)" + records + "]}"));
  auto& modify = fake.On("POST", Op("records/modify"));
  for (int i = 0; i < 4; ++i) modify.Reply(FakeReply::Json(200, R"({"records":[{}]})"));
  ASSERT_TRUE(client_->Query());
  ASSERT_EQ(client_->Entities()->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(moments[i]);
    EXPECT_TRUE(client_->Update(client_->Entities()->Items(i)));
    const std::string expected =
        R"({"operations":{"operationType":"forceUpdate","record":{"recordType":"Note","fields":)"
        R"({"title":{"value":"t"},"count":{"value":1},"price":{"value":2.5},"created":{"value":)" +
        std::string(moments[i]) + R"(}},"recordName":")" + moments[i] + R"("}}})";
    EXPECT_EQ(test::StrictJsonBodies({fake.Requests().back().Body}),
              std::vector<std::string>{expected});
  }
}

// A delete is done only when the first record of the reply says "deleted": true.
TEST_F(CloudKitClient, DeleteNeedsTheServiceToConfirm) {
  struct Case {
    const char* reply;
    bool deleted;
  } const cases[] = {
      {R"({"records":[{"recordName":"A b","deleted":true}]})", true},
      {R"({"records":[{"recordName":"A b"}]})", false},
      {R"({"records":[{"recordName":"A b","deleted":"true"}]})", false},
      {R"({"records":[{"recordName":"A b","deleted":false},{"deleted":true}]})", false},
      {R"({"records":[]})", false},
      {R"({"records":[{"deleted":true}],"serverErrorCode":"ZONE_NOT_FOUND"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    FakeService fake(Options());
    fake.On("POST", Op("records/modify")).Reply(FakeReply::Json(200, c.reply));
    client_->Entities()->Add();
    EXPECT_EQ(client_->Delete("A b"), c.deleted);
    EXPECT_EQ(client_->Entities()->Count(), 1);  // untouched
    client_->Entities()->Clear();
    ASSERT_EQ(fake.RequestCount(), 1u);
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Target, Op("records/modify") + kCredentials);
    EXPECT_EQ(r.Body,
              "{\r\n  \"operations\": {\r\n  \"operationType\": \"forceDelete\",\r\n"
              "  \"record\": {\r\n  \"recordType\": \"Note\",\r\n  \"recordName\": \"A b\"\r\n"
              "}\r\n}\r\n}");
  }
}

// The session is good when "users/current" answers an object without an error code.
TEST_F(CloudKitClient, TestTokensAsksForTheCurrentUser) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool good;
  } const cases[] = {
      {"a user", FakeReply::Json(200, R"({"userRecordName":"_abc"})"), true},
      {"empty error code", FakeReply::Json(200, R"({"serverErrorCode":""})"), true},
      {"authentication required",
       FakeReply::Json(421, R"({"serverErrorCode":"AUTHENTICATION_REQUIRED",)"
                            R"("redirectURL":"https://idmsa.example/x"})"),
       false},
      {"not JSON", FakeReply::Text(200, "ok"), false},
      {"an array", FakeReply::Json(200, "[]"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake(Options());
    fake.On("GET", Op("users/current")).Reply(c.reply);
    EXPECT_EQ(client_->TestTokens(), c.good);
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Request(0).Target, Op("users/current") + kCredentials);
  }
}

// The query as a paged listing of the paging suite: pages linked by continuation markers, a
// failed query answering false with LastError and the entities of before.
struct CloudKitPaging : test::OneRoutePaging<CloudKitPaging>, test::StoreQueryPaging {
  using Component = Client;
  static FakeService::Options Fake() { return CloudKitPreset::Options(); }
  static void SignIn(Component& C) {
    C.App()->SetKey("api token");
    C.SetTokens(kSession);
    C.Project = "iCloud.com.example.Notes";
    C.Database = "Note";
  }
  static constexpr const char* Method = "POST";
  static std::string Route() { return Op("records/query"); }
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(
        200, R"({"records":[{"recordName":")" + Id + R"("}])" +
                 (Next.empty() ? "" : R"(,"continuationMarker":")" + Next + "\"") + "}");
  }
  static std::string Next() { return "m2"; }
  static constexpr const char* ItemsMember = "records";
};

// The write suite's service: one record of the type Note, whose fields the fake holds; a
// forced update sets the fields it sends and answers the record as the service now holds it,
// with a new change tag.
struct CloudKitWrites {
  static FakeService::Options Fake() { return CloudKitPreset::Options(); }
  static std::string Record(const test::TServiceRecord& Record) {
    std::string fields;
    for (const auto& [name, text] : Record.Fields())
      fields += (fields.empty() ? "\"" : ",\"") + name + R"(":{"value":")" + text + "\"}";
    return R"({"recordName":"r1","recordType":"Note","recordChangeTag":"t)" +
           std::to_string(Record.Revision()) + R"(","fields":{)" + fields + "}}";
  }
  static void Serve(FakeService& Fake, std::shared_ptr<test::TServiceRecord> Held) {
    Fake.On("POST", Op("records/query")).Serve([Held](const test::RecordedRequest&) {
      return FakeReply::Json(200, R"({"records":[)" + Record(*Held) + "]}");
    });
    Fake.On("POST", Op("records/modify")).Serve([Held](const test::RecordedRequest& Request) {
      Held->Write(Sent(Request), true);
      return FakeReply::Json(200, R"({"records":[)" + Record(*Held) + "]}");
    });
  }
  static void Setup(Client& C) {
    C.App()->SetKey("api token");
    C.SetTokens(kSession);
    C.Project = "iCloud.com.example.Notes";
    C.Database = "Note";
    for (const char* name : {"name", "city", "note"}) C.MetaData()->Add()->PropertyName = name;
  }
  // The values of the fields of a modify's record.
  static test::TFieldTexts Sent(const test::RecordedRequest& Request) {
    test::TFieldTexts sent;
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(Request.Body);
    const TJSONObject* record = GetJSONObjectMember(
        GetJSONObjectMember(dynamic_cast<const TJSONObject*>(body.get()), "operations"), "record");
    const TJSONObject* fields = GetJSONObjectMember(record, "fields");
    for (int i = 0; fields != nullptr && i < fields->Count(); ++i)
      sent[fields->Pairs(i)->JsonString()->Value()] =
          GetJSONText(dynamic_cast<const TJSONObject*>(fields->Pairs(i)->JsonValue()), "value");
    return sent;
  }
};
struct CloudKitDataSetWrites : CloudKitWrites,
                               test::DataSetWrites<CloudKitDataSetWrites, Client> {};
struct CloudKitEntityWrites : CloudKitWrites, test::EntityWrites<CloudKitEntityWrites, Client> {};

}  // namespace
}  // namespace nephora::cloudkit

namespace nephora::test {
NEPHORA_CONFORMANCE(CloudKit, PagingConformance, nephora::cloudkit::CloudKitPaging);
NEPHORA_CONFORMANCE_AS(CloudKit, StoreWriteConformance, DataSet,
                       nephora::cloudkit::CloudKitDataSetWrites);
NEPHORA_CONFORMANCE_AS(CloudKit, StoreWriteConformance, Store,
                       nephora::cloudkit::CloudKitEntityWrites);
}  // namespace nephora::test
