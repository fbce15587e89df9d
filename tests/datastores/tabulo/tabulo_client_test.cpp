// The Tabulo client against a fake of its API on loopback: the reply check, the request of
// each schema operation (line, headers, body as Python's json module reads it), the current
// table's bookkeeping, and the table and column operations with their edge cases.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "datastores/StoreQueryTest.h"
#include "datastores/tabulo/CloudCustomTabulo.h"
#include "datastores/tabulo/TabuloTest.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {
namespace {

using test::FakeReply;
using test::FakeService;
using test::ScopedFormatSettings;
using test::TabuloPreset;

using TTestTabulo = test::WithTokens<TWexCustomTabulo>;

// Each test gets a fresh fake service and a fresh client whose access token is "tok", so every
// request the client sends should carry the header "Bearer tok", as the request test checks.
class TabuloClientTest : public ::testing::Test {
 protected:
  // The token is set before any test body runs, because the guards and requests below assume a
  // client that already holds tokens.
  void SetUp() override { FTabulo->SetTokens("tok"); }

  // A column as the service describes it, read into a fresh item of the client's metadata.
  TTabuloMetaDataItem* ReadColumn(const std::string& Json) {
    // The text must parse to a JSON object, because the next steps treat it as one. The new item
    // is added to the client's own metadata, so it stays in that collection after the call
    // returns.
    auto value = ParseJSONValue(Json);
    TTabuloMetaDataItem* item = FTabulo->MetaData()->Add();
    item->FromJSON(&value->As<TJSONObject>());
    return item;
  }

  // FFake is declared before FTabulo, so it is built first and destroyed after the client.
  FakeService FFake{TabuloPreset::Options()};
  std::unique_ptr<TTestTabulo> FTabulo = MakeComponent<TTestTabulo>();
};

// A reply is accepted only when its status is a success (200 and 201 both pass) and its body
// parses as a JSON object with no "error" member. Even "error": null is refused, and so are
// arrays, cut-off or empty bodies, plain text and a 500 status with an object body.
TEST(TabuloReplyCheck, AcceptsOnlyAnObjectWithoutError) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool accepted;
  } const cases[] = {
      {"empty object", 200, "{}", true},
      {"object with members", 201, R"({"tableid": 4})", true},
      {"array", 200, R"([{"tableid": 4}])", false},
      {"error member", 200, R"({"error": "no such table"})", false},
      {"error member null", 200, R"({"error": null})", false},
      {"unparsable", 200, R"({"tableid": )", false},
      {"empty", 200, "", false},
      {"text", 200, "OK", false},
      {"server failure with an object", 500, R"({"message": "down"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // IsTabuloError reports a refusal, so it must equal the opposite of accepted.
    EXPECT_EQ(IsTabuloError(RpcReplyOf(c.status, c.body)), !c.accepted);
  }
}

// No request is expected here; the fake must stay untouched.
TEST_F(TabuloClientTest, Defaults) {
  EXPECT_EQ(FTabulo->BaseURL, "https://api.tabulo.io");
  EXPECT_EQ(FTabulo->GetAPIBase(), "https://api.tabulo.io/v2");
  // -1 marks an unset table identifier, page index, page size and user ID.
  EXPECT_EQ(FTabulo->TableId, -1);
  EXPECT_EQ(FTabulo->PageIndex, -1);
  EXPECT_EQ(FTabulo->PageSize, -1);
  EXPECT_EQ(FTabulo->NewUserLoginCode, "6093");
  EXPECT_TRUE(FTabulo->UseSSL);
  EXPECT_EQ(FTabulo->Version(), "1.2.0.6");
  EXPECT_EQ(FTabulo->User()->ID(), -1);
  EXPECT_EQ(FTabulo->Users()->Count(), 0);
  // The collections point back at this client as their data store, including an entity added on
  // the spot.
  EXPECT_EQ(FTabulo->Tables()->DataStore(), FTabulo.get());
  EXPECT_EQ(FTabulo->MetaData()->DataStore(), FTabulo.get());
  EXPECT_EQ(FTabulo->Entities()->Add()->DataStore(), FTabulo.get());

  // Nothing loaded, nothing asked.
  EXPECT_EQ(FTabulo->TableList()->Count(), 0);
  EXPECT_EQ(FTabulo->ActiveTable(), nullptr);
  // Each guard below answers false without contacting the service; a request count of 0 proves
  // that none of them sent anything.
  EXPECT_FALSE(FTabulo->DeleteTable(-1));
  EXPECT_FALSE(FTabulo->DeleteTable(static_cast<TTabuloTable*>(nullptr)));
  EXPECT_FALSE(FTabulo->AddTable(nullptr));
  EXPECT_FALSE(FTabulo->UpdateTable(nullptr));
  EXPECT_FALSE(FTabulo->DeleteMetaData(""));
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

// Every schema operation's request, with texts that need escaping: a quote, a backslash, a
// control character and letters beyond ASCII.
TEST_F(TabuloClientTest, EachOperationSendsItsRequest) {
  // The raw text and, on the next line, the escaped form it must take inside a JSON string once a
  // strict parser has read the body back.
  const std::string odd = "Or\"d\\er\x01s \xC3\x9C\xE2\x82\xAC";
  const std::string oddJson = R"(Or\"d\\er\u0001s \u00dc\u20ac)";
  // The column operations send this identifier as "tableid", as a quoted string ("7").
  FTabulo->TableId = 7;
  // This table collection belongs to the test, not to the client. The "add table" case stores the
  // reply's tableid 12 in named, so the "rename table" case that follows sends "tableid":"12".
  // Reordering the cases would break that expectation.
  auto table = std::make_unique<TTabuloTables>(FTabulo.get());
  TTabuloTable* named = table->Add();
  named->Name = odd;

  // The requestLine holds the method, the target with its query string, and the protocol, all
  // separated by spaces.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* requestLine;
    bool jsonType;
    std::string body;  // as Python reads it; empty: no body
  } const cases[] = {
      {"token test", [&] { FTabulo->TestTokens(); }, "GET /v2/users/me HTTP/1.0", false, ""},
      {"table list", [&] { FTabulo->GetTables(); }, "GET /v2/schema/table HTTP/1.0", false, ""},
      {"add table", [&] { FTabulo->AddTable(named); }, "POST /v2/schema/table HTTP/1.0", true,
       R"({"tablename":")" + oddJson + R"("})"},
      {"rename table", [&] { FTabulo->UpdateTable(named); }, "PUT /v2/schema/table HTTP/1.0", true,
       R"({"tableid":"12","newname":")" + oddJson + R"("})"},
      {"delete table", [&] { FTabulo->DeleteTable(std::int64_t{3000000000}); },
       "DELETE /v2/schema/table?tableid=3000000000 HTTP/1.0", false, ""},
      {"columns", [&] { FTabulo->GetMetaData(); }, "GET /v2/schema/table/field?tableid=7 HTTP/1.0",
       true, ""},
      {"add column", [&] { FTabulo->AddMetaData(FTabulo->MetaData()->Add(odd, ftLargeint, 20)); },
       "POST /v2/schema/table/field HTTP/1.0", true,
       R"({"tableid":"7","fieldname":")" + oddJson +
           R"(","datatype":"bigint","length":"20","allownull":"NULL"})"},
      {"change column", [&] { FTabulo->UpdateMetaData(odd, "New", ftDate, 0); },
       "PUT /v2/schema/table/field HTTP/1.0", true,
       R"({"tableid":"7","oldname":")" + oddJson +
           R"(","newname":"New","datatype":"date","length":"255","allownull":"NULL"})"},
      {"delete column", [&] { FTabulo->DeleteMetaData("Unit Price/\xC3\xA9&x"); },
       "DELETE /v2/schema/table/field?tableid=7&fieldname=Unit%20Price%2F%C3%A9%26x HTTP/1.0",
       false, ""},
  };
  // Bodies are collected across all cases and checked in a single parser call at the end.
  std::vector<std::string> bodies, expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything after the first space: the target plus " HTTP/1.0".
    const std::string target =
        std::string(c.requestLine).substr(std::string(c.requestLine).find(' ') + 1);
    const std::string method =
        std::string(c.requestLine).substr(0, std::string(c.requestLine).find(' '));
    // rfind(' ') cuts off the protocol, so the route matches the path and query alone. For
    // example, "/v2/schema/table?tableid=3000000000".
    FFake.On(method, target.substr(0, target.rfind(' ')))
        .Reply(FakeReply::Json(200, method == "GET" ? "[]" : R"({"tableid": 12})"));
    // Each call must send exactly one request, and that request is read by its index.
    const std::size_t before = FFake.RequestCount();
    c.call();
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const auto request = FFake.Request(before);
    EXPECT_EQ(request.RequestLine, c.requestLine);
    EXPECT_EQ(request.Header("Authorization"), "Bearer tok");
    // Only the JSON operations declare the content type. The "columns" GET declares it even though
    // it sends no body.
    EXPECT_EQ(request.Header("Content-Type"), c.jsonType ? "application/json" : "");
    if (c.body.empty()) {
      EXPECT_EQ(request.Body, "");
    } else {
      bodies.push_back(request.Body);
      expected.push_back(c.body);
    }
  }
  // The bodies are compared as the strict parser rewrites them, so key order and escaping are
  // judged after reading, not byte for byte.
  EXPECT_EQ(test::StrictJsonBodies(bodies), expected);
}

// Two UpdateMetaData calls each post a settings body: one for a column with every setting filled
// and one for a column left at its defaults.
TEST_F(TabuloClientTest, SettingsBodyOfAColumn) {
  // With a decimal comma in force, the numbers still go out with a dot ("1.5", "-2.25"), so the
  // body does not follow the locale.
  ScopedFormatSettings comma(test::DecimalCommaSettings());
  FTabulo->TableId = 7;
  TTabuloMetaDataItem* check = FTabulo->MetaData()->Add("Paid", ftBoolean, 1);
  check->FieldName = "Paid";
  check->LabelText = "Paid \"yet\"";
  check->DefaultValue = "0";
  check->Width = 40;
  check->Order = 3;
  check->Mask = "\\d";
  check->Minimum = 1.5;
  check->Maximum = -2.25;
  // This date is sent as "2017-03-05T14:30:15.000Z". An unset date goes out as
  // "1899-12-30T00:00:00.000Z", as fieldmaxdate shows.
  check->MinimumDate = EncodeDateTime(2017, 3, 5, 14, 30, 15, 0);
  check->Visible = false;
  check->Required = true;
  // In the expected body the "\n\r" pair becomes "\n" while "\r\n" stays unchanged.
  check->Description = "one\n\rtwo\r\nthree";
  // This value is beyond the 32-bit range and must arrive whole as "3000000000".
  check->LookupTable = 3000000000;
  check->LookupField = "Name";
  check->LookupKeyField = "_ID";
  // tfCheckBox is sent as "fieldtypedfield":"2". The plain column with no typed field gets null
  // there and an empty "fieldtypedvalues" list.
  check->TypedField = tfCheckBox;
  check->TypedValues().push_back({Variant("1"), Variant("Yes \xC3\xBC")});
  // The integer 0 is sent as the string "0", just like the string "1" above.
  check->TypedValues().push_back({Variant(0), Variant("No")});
  TTabuloMetaDataItem* plain = FTabulo->MetaData()->Add("Note", ftWideString, 100);

  // Repeat lets every PUT and POST to these paths get the same empty-object reply, whatever number
  // of requests the two updates make.
  FFake.On("PUT", TabuloPreset::Field).Reply(FakeReply::Json(200, "{}")).Repeat();
  FFake.On("POST", TabuloPreset::Settings).Reply(FakeReply::Json(200, "{}")).Repeat();
  EXPECT_TRUE(FTabulo->UpdateMetaData(check));
  EXPECT_TRUE(FTabulo->UpdateMetaData(plain));

  std::vector<std::string> settings;
  for (const auto& r : FFake.Requests())
    if (r.Path() == TabuloPreset::Settings) settings.push_back(r.Body);
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(
      test::StrictJsonBodies(settings),
      (std::vector<std::string>{
          R"({"tableid":"7","fieldname":"Paid","fieldlabel":"Paid \"yet\"","fielddefaultvalue":"0",)"
          R"("fieldwidth":"40","fieldorder":"3","fieldmask":"\\d","fieldmin":"1.5","fieldmax":"-2.25",)"
          R"("fieldmindate":"2017-03-05T14:30:15.000Z","fieldmaxdate":"1899-12-30T00:00:00.000Z",)"
          R"("fieldvisible":"False","fieldenabled":"True","fielderequired":"True",)"
          R"("fielddescription":"one\ntwo\r\nthree","fieldlookuptable":"3000000000",)"
          R"("fieldlookupfield":"Name","fieldlookupkeyfield":"_ID","fieldtypedfield":"2",)"
          R"("fieldtypedvalues":[{"DataValue":"1","DisplayValue":"Yes \u00fc"},)"
          R"({"DataValue":"0","DisplayValue":"No"}]})",
          R"({"tableid":"7","fieldname":"Note","fieldlabel":"","fielddefaultvalue":"",)"
          R"("fieldwidth":"0","fieldorder":"-1","fieldmask":"","fieldmin":"0","fieldmax":"0",)"
          R"("fieldmindate":"1899-12-30T00:00:00.000Z","fieldmaxdate":"1899-12-30T00:00:00.000Z",)"
          R"("fieldvisible":"True","fieldenabled":"True","fielderequired":"False",)"
          R"("fielddescription":"","fieldlookuptable":"-1","fieldlookupfield":"",)"
          R"("fieldlookupkeyfield":"","fieldtypedfield":null,"fieldtypedvalues":[]})"}));
}

// Each field type maps to the "datatype" word the service expects. String, wide string and small
// integer all become "nvarchar".
TEST_F(TabuloClientTest, ColumnTypeWords) {
  FTabulo->TableId = 7;
  struct Case {
    TFieldType type;
    const char* word;
  } const cases[] = {
      {ftInteger, "int"},     {ftBoolean, "bit"},       {ftFloat, "float"},
      {ftDate, "date"},       {ftTime, "time"},         {ftDateTime, "datetime"},
      {ftBlob, "varbinary"},  {ftLargeint, "bigint"},   {ftWideString, "nvarchar"},
      {ftString, "nvarchar"}, {ftSmallint, "nvarchar"},
  };
  // One repeating route serves the POST of every case.
  FFake.On("POST", TabuloPreset::Field).Reply(FakeReply::Json(200, "{}")).Repeat();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Size 0 here becomes "length":"0". The "change column" case above sends "255" for size 0
    // through UpdateMetaData.
    EXPECT_TRUE(FTabulo->AddMetaData(FTabulo->MetaData()->Add("C", c.type, 0)));
    // back() is the request just sent by this case.
    auto body = ParseJSONValue(FFake.Requests().back().Body);
    EXPECT_EQ(body->As<TJSONObject>().GetValue("datatype")->Value(), c.word);
    EXPECT_EQ(body->As<TJSONObject>().GetValue("length")->Value(), "0");
  }
}

// ORDERS is found for "Orders": the table list and its columns are loaded once, and the
// operation names table 7.
TEST_F(TabuloClientTest, CurrentTableFoundByNameIgnoringCase) {
  // The script answers the table list and then the columns of table 7. The request count of 3
  // below shows that nothing else was asked for.
  FFake.Play(TabuloPreset::Script("orders-by-name.txt"));
  // SetTable matches the script's "ORDERS" against "Orders". Table() keeps the name as set, while
  // the table keeps the service's spelling.
  FTabulo->SetTable("Orders");
  EXPECT_EQ(FTabulo->Table(), "Orders");
  EXPECT_EQ(FTabulo->TableId, 7);
  TTabuloTable* orders = FTabulo->ActiveTable();
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->Name, "ORDERS");
  ASSERT_EQ(orders->MetaData()->Count(), 2);
  EXPECT_EQ(orders->MetaData()->Items(1)->LabelText, "Quantity");
  EXPECT_EQ(FTabulo->GetTableID(), "7");
  // TableByName also ignores case and reuses the list already loaded.
  EXPECT_EQ(FTabulo->TableByName("orders"), orders);  // loaded already: no request

  EXPECT_TRUE(FTabulo->AddMetaData(FTabulo->MetaData()->Add("Unit", ftWideString, 10)));
  // The three requests are: the table list, the columns, and the column POST.
  ASSERT_EQ(FFake.RequestCount(), 3u);
  auto body = ParseJSONValue(FFake.Request(2).Body);
  EXPECT_EQ(body->As<TJSONObject>().GetValue("tableid")->Value(), "7");
  // Every table name ends with "\r\n", in the service's spelling and order.
  EXPECT_EQ(FTabulo->TableList()->Text(), "Customers\r\nORDERS\r\n");

  // Another name: no such table, no identifier, and no request for the column.
  FTabulo->SetTable("Missing");
  // No matching table clears the identifier, so column operations refuse without sending anything.
  EXPECT_EQ(FTabulo->TableId, -1);
  EXPECT_EQ(FTabulo->GetTableID(), "");
  EXPECT_FALSE(FTabulo->AddMetaData(FTabulo->MetaData()->Items(0)));
  EXPECT_FALSE(FTabulo->DeleteMetaData("Unit"));
  // Setting the identifier leaves the name alone.
  FTabulo->TableId = 3;
  EXPECT_EQ(FTabulo->Table(), "Missing");
  EXPECT_EQ(FTabulo->ActiveTable()->Name, "Customers");
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

// The route answers three GetTables calls in turn: a valid list, an object, and a 500 status.
TEST_F(TabuloClientTest, TableListReadAndKeptOnOtherReplies) {
  FFake.On("GET", TabuloPreset::Table)
      .Reply(FakeReply::Json(200, R"([{"tableid": "12", "tablename": "Stock \u00dc",
          "permissions": "CRUD", "ownerid": 9, "isowner": true},
        {"tableid": "x", "tablename": "Odd", "permissions": "crd", "isowner": "true"}])"))
      .Reply(FakeReply::Json(200, R"({"tables": []})"))
      .Reply(FakeReply::Json(500, "[]"));
  ASSERT_TRUE(FTabulo->GetTables());
  ASSERT_EQ(FTabulo->Tables()->Count(), 2);
  const TTabuloTable* stock = FTabulo->Tables()->Items(0);
  EXPECT_EQ(stock->ID(), 12);
  EXPECT_EQ(stock->Name, "Stock \xC3\x9C");
  EXPECT_EQ(stock->Permissions(), (TTabuloPermissions{pCreate, pRead, pUpdate, pDelete}));
  EXPECT_EQ(stock->OwnerID(), 9);
  EXPECT_TRUE(stock->IsOwner());
  const TTabuloTable* odd = FTabulo->Tables()->Items(1);
  EXPECT_EQ(odd->ID(), -1);
  EXPECT_TRUE(odd->Permissions().Empty());
  EXPECT_EQ(odd->OwnerID(), -1);
  EXPECT_FALSE(odd->IsOwner());

  // Both failures leave the two tables from the first reply in place, still found by identifier.
  EXPECT_FALSE(FTabulo->GetTables());  // an object
  EXPECT_FALSE(FTabulo->GetTables());  // a failure status
  EXPECT_EQ(FTabulo->Tables()->Count(), 2);
  EXPECT_EQ(FTabulo->TableById(12), stock);
  EXPECT_EQ(FTabulo->TableById(5), nullptr);
}

// Every listing of one request (one per lookup column for the lookup values): a reply
// refused, cut short, not a list or an empty object, or an element that is no object, answers
// false with LastError and leaves the collection as it was, the same items.
TEST_F(TabuloClientTest, EveryOneRequestListingReportsAFailureAndKeepsWhatItHeld) {
  // Joins one text per item, each followed by ';', so both the items and their order are compared.
  const auto names = [](const auto& Items, auto Name) {
    std::string text;
    for (const auto* item : Items) text += Name(*item) + ";";
    return text;
  };
  // A missing table 7 is reported but does not stop the test; the null it returns then fails at
  // its use.
  const auto table7 = [](TTestTabulo& T) -> TTabuloTable* {
    if (T.TableById(7) == nullptr) ADD_FAILURE() << "no table 7";
    return T.TableById(7);
  };
  const struct Listing {
    const char* Name;
    const char* Method;
    std::string Target;
    std::string Whole;
    std::function<bool(TTestTabulo&)> Run;
    std::function<std::string(TTestTabulo&)> Held;
  } listings[] = {
      {"tables", "GET", TabuloPreset::Table, R"([{"tableid": 7, "tablename": "Orders"}])",
       [](TTestTabulo& T) { return T.GetTables(); },
       [&](TTestTabulo& T) {
         return names(*T.Tables(), [](const TTabuloTable& I) { return I.Name; });
       }},
      {"columns", "GET", "/v2/schema/table/field?tableid=7",
       R"([{"column_name": "Name", "data_type": "nvarchar"}])",
       [](TTestTabulo& T) { return T.GetMetaData(); },
       [&](TTestTabulo& T) {
         return names(*T.MetaData(), [](const TTabuloMetaDataItem& I) { return I.PropertyName; });
       }},
      {"records", "POST", "/v2/data/tablefilter", R"([{"_ID": 4, "Name": "Ann"}])",
       [](TTestTabulo& T) { return T.Query(); },
       [&](TTestTabulo& T) {
         return names(*T.Entities(), [](const TTabuloEntity& I) { return I.ID; });
       }},
      {"users", "GET", "/v2/users", R"([{"id": "3", "firstname": "Ann"}])",
       [](TTestTabulo& T) { return T.GetUsers(); },
       [&](TTestTabulo& T) {
         return names(*T.Users(), [](const TTabuloUser& I) { return I.FirstName; });
       }},
      {"shares", "GET", "/v2/schema/share/table?tableid=7",
       R"([{"email": "ann@example.com", "permissions": "CR"}])",
       [&](TTestTabulo& T) { return T.GetTableShares(table7(T)); },
       [&](TTestTabulo& T) {
         return names(*table7(T)->Shares(), [](const TTabuloShare& I) { return I.Email(); });
       }},
      {"lookup values", "POST", "/v2/data/tablefilter", R"([{"_ID": 1, "Name": "Ann"}])",
       [&](TTestTabulo& T) { return T.GetLookupData(table7(T)); },
       [&](TTestTabulo& T) {
         std::string held;
         for (const TTabuloLookupField* field : *table7(T)->LookupFieldList())
           held += field->LookupField + "=" +
                   names(*field->LookupFieldValues(),
                         [](const TTabuloLookupFieldValue& I) { return VarToStr(I.LookupValue); });
         return held;
       }},
  };
  // For each listing, the first reply is the whole list and the second is a failure, either one of
  // the shared failure replies or a list holding a non-object element.
  for (const Listing& l : listings) {
    std::vector<test::TOneRequestFailure> failures = test::OneRequestFailures(l.Whole);
    failures.push_back({"an element that is no object", FakeReply::Json(200, R"([{}, 5])")});
    for (const test::TOneRequestFailure& f : failures) {
      SCOPED_TRACE(std::string(l.Name) + ", " + f.Name);
      // A new fake and a new client for every pair, so no data held from an earlier case remains.
      FakeService fake(TabuloPreset::Options());
      auto tabulo = MakeComponent<TTestTabulo>();
      tabulo->SetTokens("tok");
      tabulo->TableId = 7;
      tabulo->MetaData()->Add("Name", ftWideString, 40);
      const std::string name = l.Name;
      // Only these two listings reach table 7 through table7, so only they need the table list
      // served.
      if (name == "shares" || name == "lookup values")
        fake.On("GET", TabuloPreset::Table)
            .Reply(FakeReply::Json(200, R"([{"tableid": 7, "tablename": "Orders"}])"));
      // The first reply fills the collection; the failure then answers the second run.
      fake.On(l.Method, l.Target).Reply(FakeReply::Json(200, l.Whole)).Reply(f.Reply);
      if (name == "lookup values") {
        ASSERT_NE(table7(*tabulo), nullptr);
        // The lookup values listing needs a column with a lookup table, field and key field on
        // table 7.
        TTabuloMetaDataItem* column = table7(*tabulo)->MetaData()->Add("Customer", ftInteger, 0);
        column->LookupTable = 9;
        column->LookupField = "Name";
        column->LookupKeyField = "_ID";
      }
      ASSERT_TRUE(l.Run(*tabulo)) << tabulo->LastErrorText();
      const std::string held = l.Held(*tabulo);
      // A non-empty held text makes the final comparison show that the earlier items survived the
      // failed run.
      ASSERT_NE(held, "");
      EXPECT_FALSE(l.Run(*tabulo));
      EXPECT_NE(tabulo->LastError(), 0);
      EXPECT_NE(tabulo->LastErrorText(), "");
      EXPECT_EQ(l.Held(*tabulo), held);
    }
  }
}

// The first CreateTable gets identifier 21. The second is refused, returns null, and still leaves
// its table in the collection with ID -1.
TEST_F(TabuloClientTest, CreateRenameAndDeleteTables) {
  FFake.On("POST", TabuloPreset::Table)
      .Reply(FakeReply::Json(200, R"({"tableid": 21})"))
      .Reply(FakeReply::Json(200, R"({"error": "exists"})"));
  TTabuloTable* made = FTabulo->CreateTable("Stock");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ID(), 21);
  EXPECT_EQ(FTabulo->CreateTable("Stock"), nullptr);
  ASSERT_EQ(FTabulo->Tables()->Count(), 2);  // the refused one stays, without identifier
  EXPECT_EQ(FTabulo->Tables()->Items(1)->ID(), -1);

  // An array reply is not an object, so the rename is refused.
  FFake.On("PUT", TabuloPreset::Table).Reply(FakeReply::Json(200, "[]"));
  made->Name = "Goods";
  EXPECT_FALSE(FTabulo->UpdateTable(made));

  // A refused deletion keeps the table; an accepted one frees it.
  FFake.On("DELETE", "/v2/schema/table?tableid=21")
      .Reply(FakeReply::Json(200, R"({"error": "shared"})"))
      .Reply(FakeReply::Json(200, R"({"message": "deleted"})"));
  EXPECT_FALSE(made->Delete());
  EXPECT_EQ(FTabulo->Tables()->Count(), 2);
  EXPECT_TRUE(FTabulo->DeleteTable(made));
  ASSERT_EQ(FTabulo->Tables()->Count(), 1);
  // Only the refused table without an identifier remains.
  EXPECT_EQ(FTabulo->Tables()->Items(0)->ID(), -1);
  // The table without identifier is deleted nowhere.
  EXPECT_FALSE(FTabulo->DeleteTable(FTabulo->Tables()->Items(0)));
  EXPECT_EQ(FTabulo->Tables()->Count(), 1);
}

// Changing the label alone posts only the settings. Changing the size also sends the PUT, with
// oldname from the loaded column and the new length.
TEST_F(TabuloClientTest, UpdateColumnSendsTheColumnChangeOnlyWhenNeeded) {
  FFake.Play(TabuloPreset::Script("update-column.txt"));
  FTabulo->TableId = 7;
  ASSERT_TRUE(FTabulo->GetMetaData());
  TTabuloMetaDataItem* qty = FTabulo->MetaData()->Items(0);
  qty->LabelText = "Count";
  EXPECT_TRUE(FTabulo->UpdateMetaData(qty));
  qty->Size = 12;
  EXPECT_TRUE(FTabulo->UpdateMetaData(qty));

  std::vector<std::string> lines;
  for (const auto& r : FFake.Requests()) lines.push_back(r.Method + " " + r.Path());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "GET /v2/schema/table/field", "POST /v2/schema/table/metadata",
                       "PUT /v2/schema/table/field", "POST /v2/schema/table/metadata"}));
  auto change = ParseJSONValue(FFake.Request(2).Body);
  EXPECT_EQ(change->As<TJSONObject>().GetValue("oldname")->Value(), "Qty");
  EXPECT_EQ(change->As<TJSONObject>().GetValue("length")->Value(), "12");
}

// The column's name "New" differs from its FieldName "Old". The PUT fails with status 400, yet the
// settings are still posted under the new name, and the result is false.
TEST_F(TabuloClientTest, FailedColumnChangeStillSendsTheSettings) {
  FTabulo->TableId = 7;
  TTabuloMetaDataItem* renamed = FTabulo->MetaData()->Add("New", ftInteger, 4);
  renamed->FieldName = "Old";
  FFake.On("PUT", TabuloPreset::Field).Reply(FakeReply::Json(400, R"({"error": "in use"})"));
  FFake.On("POST", TabuloPreset::Settings).Reply(FakeReply::Json(200, "{}"));
  EXPECT_FALSE(FTabulo->UpdateMetaData(renamed));
  ASSERT_EQ(FFake.RequestCount(), 2u);
  auto settings = ParseJSONValue(FFake.Request(1).Body);
  EXPECT_EQ(settings->As<TJSONObject>().GetValue("fieldname")->Value(), "New");

  // Without any name nothing is sent.
  TTabuloMetaDataItem* nameless = FTabulo->MetaData()->Add();
  // With no name at all, UpdateMetaData answers false and sends nothing.
  EXPECT_FALSE(FTabulo->UpdateMetaData(nameless));
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

// Table objects from the list reach the service through the client they belong to.
TEST_F(TabuloClientTest, TableSchemaOperationsWorkThroughTheStore) {
  FFake.On("GET", TabuloPreset::Table)
      .Reply(FakeReply::Json(200, R"([{"tableid": 7, "tablename": "Orders"}])"));
  ASSERT_TRUE(FTabulo->GetTables());
  TTabuloTable* orders = FTabulo->Tables()->Items(0);
  EXPECT_EQ(orders->DataStore(), FTabulo.get());
  EXPECT_EQ(orders->Entities()->Table(), orders);
  EXPECT_EQ(orders->Entities()->DataStore(), FTabulo.get());

  FFake.On("GET", "/v2/schema/table/field?tableid=7")
      .Reply(FakeReply::Json(200, R"([{"column_name": "A", "fieldorder": 2},
                                      {"column_name": "B", "data_type": "int"}])"));
  // The table's GetMetaData switches TableId to its own identifier, 7, before asking for columns.
  FTabulo->TableId = 3;
  EXPECT_TRUE(orders->GetMetaData());
  EXPECT_EQ(FTabulo->TableId, 7);
  ASSERT_EQ(orders->MetaData()->Count(), 2);
  // fieldorder sets Order, and data_type "int" gives ftInteger.
  EXPECT_EQ(orders->MetaData()->Items(0)->Order, 2);
  EXPECT_EQ(orders->MetaData()->Items(1)->DataType, ftInteger);

  // Every column is added, also after a failure.
  FFake.On("POST", TabuloPreset::Field)
      .Reply(FakeReply::Json(200, R"({"error": "exists"})"))
      .Reply(FakeReply::Json(200, "{}"));
  // SetMetaData posts every column of the table under tableid 7. The first refusal does not stop
  // the second POST, but the overall result is false.
  FTabulo->TableId = 3;
  EXPECT_FALSE(orders->SetMetaData());
  std::vector<std::string> added;
  for (const auto& r : FFake.Requests())
    if (r.Method == "POST") added.push_back(r.Body);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(
      test::StrictJsonBodies(added),
      (std::vector<std::string>{
          R"({"tableid":"7","fieldname":"A","datatype":"nvarchar","length":"-1","allownull":"NULL"})",
          R"({"tableid":"7","fieldname":"B","datatype":"int","length":"-1","allownull":"NULL"})"}));
}

// A token counts as valid only for a success status with an array that has at least one element
// carrying a non-empty id. Other elements are passed over.
TEST_F(TabuloClientTest, TokenTest) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool valid;
  } const cases[] = {
      {"a user with an id", 200, R"([{"name": "x"}, {"id": 5}])", true},
      {"users without id", 200, R"([{"id": ""}, {"name": "x"}, 7])", false},
      {"an object", 200, R"({"id": 5})", false},
      {"an empty array", 200, "[]", false},
      {"refused", 401, R"([{"id": 5}])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case scripts its reply just before its own token test.
    FFake.On("GET", TabuloPreset::UsersMe).Reply(FakeReply::Json(c.status, c.body));
    EXPECT_EQ(FTabulo->TestTokens(), c.valid);
  }
}

}  // namespace
}  // namespace nephora::tabulo
