// Tabulo's record, file and lookup operations against a fake of its API on loopback: query,
// insert and update bodies per column type (read back by Python's json module), the
// deletes, file uploads (read by two multipart parsers) and downloads, lookup values and the
// record operations of tables, records and files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudJSON.h"
#include "datastores/StoreWriteConformance.h"
#include "datastores/tabulo/CloudCustomTabulo.h"
#include "datastores/tabulo/TabuloTest.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::tabulo {
namespace {

using test::FakeReply;
using test::FakeService;
using test::ScopedFormatSettings;
using test::TabuloPreset;

using TDataTabulo = test::WithTokens<TWexCustomTabulo>;

std::string TabuloDataBodyAsPythonReads(const std::string& Body) {
  const std::vector<std::string> lines = test::StrictJsonBodies({Body});
  return lines.empty() ? std::string() : lines[0];
}

// A client pointed at table 7, whose columns are one of each type.
class TabuloDataTest : public ::testing::Test {
 protected:
  // Every test starts from this client: token "tok", table 7, and column metadata in a fixed
  // order. "_ID" comes first with Data cleared, then one column per type. The expected insert
  // bodies never carry "_ID". They also leave out Photo, the blob column.
  void SetUp() override {
    FTabulo->SetTokens("tok");
    FTabulo->TableId = 7;
    TTabuloMetaData& columns = *FTabulo->MetaData();
    columns.Add("_ID", ftLargeint, 0)->Data = false;
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, TFieldType>>{{"Day", ftDate},
                                                         {"Qty", ftInteger},
                                                         {"Price", ftFloat},
                                                         {"Paid", ftBoolean},
                                                         {"Name", ftWideString},
                                                         {"Photo", ftBlob},
                                                         {"Big", ftLargeint},
                                                         {"At", ftTime},
                                                         {"Stamp", ftDateTime}})
      columns.Add(name, type, 0);
  }

  // The values of one record, one per column after "_ID".
  static std::unique_ptr<TStringList> Record(const std::vector<std::string>& Values) {
    // Slot 0 is an empty placeholder for "_ID", so value i of a record lines up with column i of
    // the metadata. For example, Record({"", "5"}) gives "", "", "5": an empty _ID, an empty Day
    // and 5 for Qty. Columns past the last value get no entry at all.
    auto list = std::make_unique<TStringList>();
    list->Add("");
    for (const std::string& v : Values) list->Add(v);
    return list;
  }

  // TabuloPreset::Options() sets up the loopback fake that the client's requests are expected to
  // reach. Each test scripts its own routes on it.
  FakeService FFake{TabuloPreset::Options()};
  std::unique_ptr<TDataTabulo> FTabulo = MakeComponent<TDataTabulo>();
  // Scratch folder for the files that the upload and download tests write and read.
  test::TempFolder FFolder{"tabulo-data"};
};

// One query with no arguments, then filters of each value type, then sort orders. This checks the
// JSON body built for each query after StrictJsonBodies normalises it.
TEST_F(TabuloDataTest, QueryBodies) {
  TTabuloFilters two;
  two.Add("Name", TValue("A"), coEqual, loAnd);
  two.Add("Name", TValue("B"), coStartsWith, loOr);
  TTabuloFilters kinds;
  // loNone on the first filter comes out as an empty "logical" string in the expected body.
  kinds.Add("Qty", TValue(5), coGreater, loNone);
  kinds.Add("Price", TValue::FromDouble(2.5), coLess, loAnd);
  // The date-time goes out as ISO 8601 with milliseconds and a trailing Z:
  // "2017-03-05T14:30:15.000Z".
  kinds.Add("Stamp", TValue::FromDateTime(EncodeDateTime(2017, 3, 5, 14, 30, 15, 0)), coEqual,
            loAnd);
  kinds.Add("Paid", TValue(true), coEqual, loAnd);
  kinds.Add("Name", TValue("say \"hi\", \\ \xC3\x9C"), coLike, loAnd);
  // coNull becomes the ISNULL operator with an empty value string.
  kinds.Add("Day", TValue(), coNull, loAnd);
  TTabuloSortOrderList sort;
  sort.Add("Name", soDescending);
  sort.Add("Qty", soAscending);
  TStringList fields;
  fields.Add("Name");
  fields.Add("Qty");

  // Repeat lets the same empty-array reply answer all four queries.
  FFake.On("POST", "/v2/data/tablefilter").Reply(FakeReply::Json(200, "[]")).Repeat();
  // Under decimal-comma settings the filter value 2.5 still goes out as "2.5", so query values do
  // not follow the locale.
  ScopedFormatSettings comma(test::DecimalCommaSettings());
  // With no arguments and no page settings, pagesize and pageindex both go out as -1, and no
  // fields, filters or sorting keys appear.
  EXPECT_TRUE(FTabulo->Query());
  EXPECT_TRUE(FTabulo->Query(&fields, &two));
  // The page settings stay on the component, so both later bodies carry 20 and 2.
  FTabulo->PageSize = 20;
  FTabulo->PageIndex = 2;
  EXPECT_TRUE(FTabulo->Query(nullptr, &kinds, &sort));
  // This overload takes the sort list as its second argument. Its body has fields and sorting but
  // no filters.
  EXPECT_TRUE(FTabulo->Query(&fields, &sort));

  std::vector<std::string> bodies;
  for (const auto& r : FFake.Requests()) {
    // Every query is a POST over HTTP/1.0 with a JSON body and the bearer token set by SetUp.
    EXPECT_EQ(r.RequestLine, "POST /v2/data/tablefilter HTTP/1.0");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
    bodies.push_back(r.Body);
  }
  EXPECT_EQ(
      test::StrictJsonBodies(bodies),
      (std::vector<std::string>{
          R"({"tableid":7,"pagesize":-1,"pageindex":-1})",
          R"({"tableid":7,"pagesize":-1,"pageindex":-1,"fields":"Name,Qty","filters":[)"
          R"({"field":"Name","operator":"=","value":"A","logical":"AND"},)"
          R"({"field":"Name","operator":"STARTSWITH","value":"B","logical":"OR"}]})",
          R"({"tableid":7,"pagesize":20,"pageindex":2,"filters":[)"
          R"({"field":"Qty","operator":">","value":"5","logical":""},)"
          R"({"field":"Price","operator":"<","value":"2.5","logical":"AND"},)"
          R"({"field":"Stamp","operator":"=","value":"2017-03-05T14:30:15.000Z","logical":"AND"},)"
          R"({"field":"Paid","operator":"=","value":"true","logical":"AND"},)"
          R"({"field":"Name","operator":"LIKE","value":"say \"hi\", \\ \u00dc","logical":"AND"},)"
          R"({"field":"Day","operator":"ISNULL","value":"","logical":"AND"}],)"
          R"("sorting":[{"field":"Name","sortorder":"DESC"},{"field":"Qty","sortorder":"ASC"}]})",
          R"({"tableid":7,"pagesize":20,"pageindex":2,"fields":"Name,Qty","sorting":[)"
          R"({"field":"Name","sortorder":"DESC"},{"field":"Qty","sortorder":"ASC"}]})"}));
}

// The first reply is a record array and the second is an error object. Each Query call takes the
// next one.
TEST_F(TabuloDataTest, QueryFillsEntitiesAndTakesTheOwnersFilters) {
  FFake.On("POST", "/v2/data/tablefilter")
      .Reply(FakeReply::Json(200, R"([{"_ID": 4, "Qty": 5}, {"_ID": "9", "Name": "b"}])"))
      .Reply(FakeReply::Json(200, R"({"error": "no table"})"));
  TTabuloFilters substituted;
  substituted.Add("Qty", TValue(1), coGreaterOrEqual, loAnd);
  // OnGetFilter is called with null filters when Query gets none. The handler puts its own list
  // in, so the sent body carries ">=".
  FTabulo->OnGetFilter = [&](TObject* Sender, TTabuloFilters*& Filters) {
    EXPECT_EQ(Sender, FTabulo.get());
    EXPECT_EQ(Filters, nullptr);
    Filters = &substituted;
  };
  ASSERT_TRUE(FTabulo->Query());
  ASSERT_EQ(FTabulo->Entities()->Count(), 2);
  // A numeric "_ID" of 4 becomes the string ID "4". A string "9" still gives IntID 9.
  EXPECT_EQ(FTabulo->Entities()->Items(0)->ID, "4");
  // Index 2 is Qty: slot 0 is "_ID" and slot 1 is Day.
  EXPECT_EQ(FTabulo->Entities()->Items(0)->Values()->Strings(2), "5");
  EXPECT_EQ(FTabulo->Entities()->Items(1)->IntID(), 9);
  // Searches the raw body, before normalising, for the substituted operator.
  EXPECT_NE(FFake.Request(0).Body.find(R"("operator": ">=")"), std::string::npos);

  // A refused query keeps the records read before.
  EXPECT_FALSE(FTabulo->Query());
  EXPECT_NE(FTabulo->QueryError().find("no table"), std::string::npos) << FTabulo->QueryError();
  EXPECT_EQ(FTabulo->Entities()->Count(), 2);
  // Without a table: cleared, nothing sent.
  FTabulo->Entities()->Add();
  // A TableId of -1 clears the entities without sending anything. Count 2 confirms that no third
  // request was made.
  FTabulo->TableId = -1;
  EXPECT_FALSE(FTabulo->Query());
  EXPECT_EQ(FTabulo->Entities()->Count(), 0);
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

// Each case inserts one record and then updates a copy of it. All values are texts read under
// decimal-comma settings, and each is converted by its column type.
TEST_F(TabuloDataTest, InsertAndUpdateBodiesPerColumnType) {
  ScopedFormatSettings comma(test::DecimalCommaSettings());
  struct Case {
    const char* name;
    std::vector<std::string> values;  // Day, Qty, Price, Paid, Name, Photo, Big, At, Stamp
    const char* insertFields;
    const char* updateFields;  // after "_ID"
  } const cases[] = {
      {"every type",
       {"05.03.2017", "1.234", "1,5", "True", "a \"b\" \\ \xC3\x9C", "file.png", "3.000.000.000",
        "14:30:15", "05.03.2017 14:30:15"},
       R"({"Day":"2017-03-05T00:00:00","Qty":1234,"Price":"1.5","Paid":true,)"
       R"("Name":"a \"b\" \\ \u00dc","Big":3000000000,"At":"1899-12-30T14:30:15",)"
       R"("Stamp":"2017-03-05T14:30:15"})",
       R"("Day":"2017-03-05T00:00:00","Qty":1234,"Price":"1.5","Paid":true,)"
       R"("Name":"a \"b\" \\ \u00dc","Big":3000000000,"At":"1899-12-30T14:30:15",)"
       R"("Stamp":"2017-03-05T14:30:15")"},
      {"an empty date and an integer", {"", "5"}, R"({"Qty":5})", R"("Day":"","Qty":5)"},
      {"empty numbers, Boolean words and day numbers",
       {"42799,75", "", "", "1", "", "", "", "0,5", "42799,5"},
       R"({"Day":"2017-03-05T00:00:00","Qty":null,"Price":null,"Paid":true,"Name":"",)"
       R"("Big":null,"At":"1899-12-30T12:00:00","Stamp":"2017-03-05T12:00:00"})",
       R"("Day":"2017-03-05T00:00:00","Qty":null,"Price":null,"Paid":true,"Name":"",)"
       R"("Big":null,"At":"1899-12-30T12:00:00","Stamp":"2017-03-05T12:00:00")"},
      {"false",
       {"", "", "", "no"},
       R"({"Qty":null,"Price":null,"Paid":false})",
       R"("Day":"","Qty":null,"Price":null,"Paid":false)"},
  };
  // Each insert is answered with "_ID" 99, which becomes the returned entity's ID.
  FFake.On("POST", "/v2/data/table").Reply(FakeReply::Json(200, R"({"_ID": 99})")).Repeat();
  FFake.On("PUT", "/v2/data/table").Reply(FakeReply::Json(200, "{}")).Repeat();
  std::vector<std::string> sent, expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto values = Record(c.values);
    TDataStoreEntity* made = FTabulo->Insert(*values);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ID, "99");
    // The update uses a separate entity that carries the same values and ID 99.
    TTabuloEntity* entity = FTabulo->Entities()->Add();
    entity->ID = "99";
    entity->Values()->AddStrings(*values);
    EXPECT_TRUE(FTabulo->Update(entity));
    expected.push_back(std::string(R"({"tableid":7,"fields":)") + c.insertFields + "}");
    // The update body puts "_ID" first as the string "99", then the same fields as the insert.
    // Unlike the insert, it keeps an empty Day as "".
    expected.push_back(std::string(R"({"tableid":7,"fields":{"_ID":"99",)") + c.updateFields +
                       "}}");
  }
  for (const auto& r : FFake.Requests()) {
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    sent.push_back(r.Body);
  }
  EXPECT_EQ(test::StrictJsonBodies(sent), expected);
}

// Each text that cannot be read as its column's type throws EConvertError while the body is being
// built. Because of this, no request goes out for any case.
TEST_F(TabuloDataTest, TextsThatAreNoNumberOrDateRaiseBeforeSending) {
  ScopedFormatSettings comma(test::DecimalCommaSettings());
  struct Case {
    const char* name;
    std::vector<std::string> values;
  } const cases[] = {
      {"integer word", {"", "five"}},
      {"integer with a fraction", {"", "1,5"}},
      {"badly grouped integer", {"", "12.34"}},
      {"float with a decimal point", {"", "", "1.5"}},
      {"number as raw JSON", {"", "", "1}, \"x\": {"}},
      {"date", {"31.02.2017"}},
      {"day word", {"tomorrow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(FTabulo->Insert(*Record(c.values)), EConvertError);
  }
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

// Each call here returns false or nullptr without a request. The causes are an empty value list,
// an entity with no values, a null entity, or no table.
TEST_F(TabuloDataTest, InsertAndUpdateSendNothingWithoutColumnsOrTable) {
  TStringList none;
  EXPECT_EQ(FTabulo->Insert(none), nullptr);  // no value for any column
  TTabuloEntity* entity = FTabulo->Entities()->Add();
  entity->ID = "3";
  EXPECT_FALSE(FTabulo->Update(entity));  // no values
  EXPECT_FALSE(FTabulo->Update(static_cast<TDataStoreEntity*>(nullptr)));
  FTabulo->TableId = -1;
  EXPECT_EQ(FTabulo->Insert(*Record({"", "5"})), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

// An insert the service answers without naming the record ("_ID" missing, empty or null)
// raises and keeps no entity: one could never be edited or deleted. A refused insert answers
// nullptr.
TEST_F(TabuloDataTest, AnInsertAnsweredWithoutARecordIdentifierRaises) {
  struct Case {
    const char* name;
    FakeReply reply;
  } const cases[] = {
      {"no _ID", FakeReply::Json(200, R"({"Qty": 5})")},
      {"empty _ID", FakeReply::Json(200, R"({"_ID": "", "Qty": 5})")},
      {"null _ID", FakeReply::Json(200, R"({"_ID": null, "Qty": 5})")},
  };
  // The three bad 200 replies are queued in order, followed by a 500. Each Insert below takes the
  // next one.
  auto& route = FFake.On("POST", "/v2/data/table");
  for (const Case& c : cases) route.Reply(c.reply);
  route.Reply(FakeReply::Json(500, R"({"error": "down"})"));
  // The "held" entity shows that a failed insert neither adds an entity nor drops existing ones.
  FTabulo->Entities()->Add()->ID = "held";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(FTabulo->Insert(*Record({"", "5"})), ECloudDataStoreError);
    ASSERT_EQ(FTabulo->Entities()->Count(), 1);
    EXPECT_EQ(FTabulo->Entities()->Items(0)->ID, "held");
  }
  // The 500 reply makes Insert return nullptr rather than throw. Four requests show that each case
  // still sent its body.
  EXPECT_EQ(FTabulo->Insert(*Record({"", "5"})), nullptr);
  EXPECT_EQ(FTabulo->Entities()->Count(), 1);
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

// A 200 reply with an "error" member counts as refused. The exception message is the whole reply
// body.
TEST_F(TabuloDataTest, RefusedSingleUpdateRaisesTheReplyAndKeepsTheChanges) {
  const std::string refusal = R"({"error": "Record 3 is locked"})";
  FFake.On("PUT", "/v2/data/table")
      .Reply(FakeReply::Json(200, refusal))
      .Reply(FakeReply::Json(200, R"({"message": "updated"})"));
  TTabuloEntity* entity = FTabulo->Entities()->Add();
  entity->ID = "3";
  // The slots are _ID "", Day "", Qty "5", Price "", Paid "true" and Name "old". SetValue then
  // marks Name and Qty as changed; the marks are the non-null Objects entries.
  entity->Values()->AddStrings(*Record({"", "5", "", "true", "old"}));
  entity->SetValue("Name", Variant("new"));
  entity->SetValue("Qty", Variant(6));
  try {
    entity->Update();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), refusal);
  }
  // Slot 5 is Name. Its mark survives the failed update, so the next Update resends it.
  EXPECT_NE(entity->Values()->Objects(5), nullptr);  // the changes are kept

  // A successful update clears every mark.
  ASSERT_TRUE(entity->Update());
  for (int i = 0; i < entity->Values()->Count(); ++i)
    EXPECT_EQ(entity->Values()->Objects(i), nullptr);
  // Only the marked values went, in column order.
  EXPECT_EQ(TabuloDataBodyAsPythonReads(FFake.Request(1).Body),
            R"({"tableid":7,"fields":{"_ID":"3","Qty":6,"Name":"new"}})");
  // Nothing marked: nothing sent.
  EXPECT_FALSE(entity->Update());
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

// Updates given as name=value lines go to a list of IDs or to every record.
TEST_F(TabuloDataTest, UpdatesOfAListAndOfAllRecords) {
  FFake.On("PUT", "/v2/data/table").Reply(FakeReply::Json(200, "{}"));
  FFake.On("PUT", "/v2/data/table/all").Reply(FakeReply::Json(200, R"({"error": "x"})"));
  TStringList ids;
  for (const char* id : {"4", "3000000000"}) ids.Add(id);
  TStringList values;
  // "Nope" is not a column, and Photo and "_ID" are not sent. Qty appears twice, and the later 7
  // wins. The remaining values go out as the texts given, in column order. The exception is Stamp,
  // where the day number 0.5 becomes "1899-12-30T12:00:00.000Z". The IDs go out as JSON numbers,
  // including one beyond 32 bits.
  for (const char* line :
       {"Qty=1", "Nope=2", "Paid=TRUE", "Qty=7", "Price=2.5", "Stamp=0.5", "Photo=x", "_ID=5"})
    values.Add(line);
  EXPECT_TRUE(FTabulo->Update(&ids, &values));
  // UpdateAll goes to the /all path. Its reply carries "error", so it returns false.
  EXPECT_FALSE(FTabulo->UpdateAll(&values));

  TStringList unknown;
  unknown.Add("Nope=1");
  // Column names match case-sensitively, so "qty" is dropped along with "Nope". With no known
  // column left, nothing is sent.
  unknown.Add("qty=2");
  EXPECT_FALSE(FTabulo->UpdateAll(&unknown));
  EXPECT_FALSE(FTabulo->Update(&ids, nullptr));
  TStringList empty;
  EXPECT_FALSE(FTabulo->UpdateAll(&empty));
  // Only the first two calls reached the fake; every later call was refused before sending.
  ASSERT_EQ(FFake.RequestCount(), 2u);
  EXPECT_EQ(FFake.Request(1).Path(), "/v2/data/table/all");
  EXPECT_EQ(test::StrictJsonBodies({FFake.Request(0).Body, FFake.Request(1).Body}),
            (std::vector<std::string>{
                R"({"tableid":7,"idlist":[4,3000000000],"fields":{"Qty":"7","Price":"2.5",)"
                R"("Paid":"TRUE","Stamp":"1899-12-30T12:00:00.000Z"}})",
                R"({"tableid":7,"fields":{"Qty":"7","Price":"2.5","Paid":"TRUE",)"
                R"("Stamp":"1899-12-30T12:00:00.000Z"}})"}));
}

TEST_F(TabuloDataTest, Deletes) {
  // Blank IDs are skipped, and the rest are joined with a comma. The comma is percent-encoded as
  // %2C in the recordid parameter.
  FFake.On("DELETE", "/v2/data/table?tableid=7&recordid=4%2C9")
      .Reply(FakeReply::Json(200, "{}"))
      .Reply(FakeReply::Json(200, "[]"));
  FFake.On("DELETE", "/v2/data/table/all?tableid=7").Reply(FakeReply::Json(200, "{}"));
  TStringList ids;
  for (const char* id : {"4", "", "9"}) ids.Add(id);
  EXPECT_TRUE(FTabulo->Delete(&ids));
  EXPECT_FALSE(FTabulo->Delete("4,9"));
  EXPECT_TRUE(FTabulo->DeleteAll());
  // An empty ID text, or a list holding only blanks, sends nothing.
  EXPECT_FALSE(FTabulo->Delete(""));
  TStringList blanks;
  blanks.Add("");
  EXPECT_FALSE(FTabulo->Delete(&blanks));
  EXPECT_EQ(FFake.RequestCount(), 3u);
  for (const auto& r : FFake.Requests()) EXPECT_EQ(r.Header("Authorization"), "Bearer tok");

  // A record deletes itself and leaves its collection on success only.
  FFake.On("DELETE", "/v2/data/table?tableid=7&recordid=12")
      .Reply(FakeReply::Json(200, R"({"error": "no"})"))
      .Reply(FakeReply::Json(200, "{}"));
  TTabuloEntity* entity = FTabulo->Entities()->Add();
  entity->ID = "12";
  EXPECT_FALSE(entity->Delete());
  EXPECT_EQ(FTabulo->Entities()->Count(), 1);
  EXPECT_TRUE(entity->Delete());
  EXPECT_EQ(FTabulo->Entities()->Count(), 0);
}

TEST_F(TabuloDataTest, UploadsAFileOrAStream) {
  // The file name holds quotes and a non-ASCII character, and both must survive into the multipart
  // part header.
  const std::string file = FFolder.Path("Bill \"May\" \xC3\x9C.pdf");
  // The content holds CR LF, a line shaped like a boundary and a zero byte. The explicit length
  // keeps the bytes after the zero, where a plain C string would stop.
  WriteFileAtomic(file, std::string("%PDF\r\n--AaB03x\x00\xFF", 15), 0600);
  // 4294967296 is 2^32 and does not fit in 32 bits. The field name's space and UTF-8 bytes must be
  // percent-encoded in the query.
  const std::string target =
      "/v2/data/files?tableid=3000000000&id=4294967296&fieldname=Scan%20%C3%A9";
  FFake.On("POST", target)
      .Reply(FakeReply::Json(200, R"({"message":"File added."})"))
      .Reply(FakeReply::Json(200, R"({"message": "File added."})"))
      .Reply(FakeReply::Json(200, R"({"message":"File added."})"));
  EXPECT_TRUE(FTabulo->Upload(3000000000, 4294967296, "Scan \xC3\xA9", file));
  EXPECT_FALSE(FTabulo->Upload(3000000000, 4294967296, "Scan \xC3\xA9", file));  // not exact
  TStringStream stream("stream data");
  // A stream upload has no file name of its own, so the part uses the field name in its place.
  EXPECT_TRUE(FTabulo->Upload(3000000000, 4294967296, "Scan \xC3\xA9", &stream));

  const auto requests = FFake.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok");
  // ParseMultipart must recover the file name and every content byte unchanged.
  EXPECT_EQ(test::ParseMultipart(requests[0]),
            (std::vector<test::ParsedPart>{{"file", "Bill \"May\" \xC3\x9C.pdf",
                                            std::string("%PDF\r\n--AaB03x\x00\xFF", 15)}}));
  // The part header as the fake reads it: name, escaped file name, the type, an empty line.
  const std::string boundary = test::MultipartBoundary(requests[0]);
  // Everything before the content must be the boundary line, then the part headers, then an empty
  // line. Quotes in the file name are backslash-escaped.
  EXPECT_EQ(requests[0].Body.substr(0, requests[0].Body.find("%PDF")),
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Bill \\\"May\\\" "
                "\xC3\x9C.pdf\"\r\nContent-Type: application/octet-stream\r\n\r\n");
  EXPECT_EQ(test::ParseMultipart(requests[2]),
            (std::vector<test::ParsedPart>{{"file", "Scan \xC3\xA9", "stream data"}}));
}

TEST_F(TabuloDataTest, DownloadsOnlyWholeSuccessfulReplies) {
  const std::string target = FFolder.Path("out.bin");
  // The target already holds "old". A successful download replaces it, and a failed one leaves the
  // previous content.
  WriteFileAtomic(target, "old", 0600);
  FFake.On("GET", "/v2/data/files?tableid=7&id=4&fieldname=Photo")
      .Reply(FakeReply::Text(200, std::string("\x89PNG\x00\x01", 6), "image/png"))
      .Reply(FakeReply::Json(404, R"({"error": "no file"})"))
      .Reply(FakeReply::Text(200, "bytes", "image/png"))
      .Reply(FakeReply::Json(500, R"({"error": "down"})"));
  // A negative table, a negative record or an empty field name is refused before any request.
  EXPECT_FALSE(FTabulo->Download(-1, 4, "Photo", target));
  EXPECT_FALSE(FTabulo->Download(7, -4, "Photo", target));
  EXPECT_FALSE(FTabulo->Download(7, 4, "", target));
  EXPECT_EQ(FFake.RequestCount(), 0u);

  EXPECT_TRUE(FTabulo->Download(7, 4, "Photo", target));
  // The whole reply, including its zero byte, replaces the old file content.
  EXPECT_EQ(ReadFileBytes(target), std::string("\x89PNG\x00\x01", 6));
  // The 404 reply returns false and leaves the file as the first download wrote it.
  EXPECT_FALSE(FTabulo->Download(7, 4, "Photo", target));
  EXPECT_EQ(ReadFileBytes(target), std::string("\x89PNG\x00\x01", 6));

  TStringStream stream("kept:");
  // The stream is positioned at its end, so the download is appended after "kept:". The failed 500
  // download adds nothing.
  stream.Seek(0, soEnd);
  EXPECT_TRUE(FTabulo->Download(7, 4, "Photo", &stream));
  EXPECT_FALSE(FTabulo->Download(7, 4, "Photo", &stream));
  EXPECT_EQ(stream.DataString(), "kept:bytes");
  for (const auto& r : FFake.Requests()) {
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
    // Downloads are GETs, yet they carry the JSON content type as well as the token.
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
  }
}

TEST_F(TabuloDataTest, LookupValuesOfTwoColumns) {
  // The pointer is taken before GetTables, and the same collection later holds the loaded table.
  auto tables = FTabulo->Tables();
  FFake.On("GET", TabuloPreset::Table)
      .Reply(FakeReply::Json(200, R"([{"tableid": 7, "tablename": "Orders"}])"));
  ASSERT_TRUE(FTabulo->GetTables());
  TTabuloTable* orders = tables->Items(0);
  // Customer names lookup table 11 as a number, and Status names it as the string "12". Half has
  // no key field and Plain has no lookup, so the list ends with two entries.
  FFake.On("GET", "/v2/schema/table/field?tableid=7").Reply(FakeReply::Json(200, R"([
        {"column_name": "Customer", "data_type": "int", "fieldlookuptable": 11,
         "fieldlookupfield": "Name", "fieldlookupkeyfield": "_ID"},
        {"column_name": "Status", "data_type": "int", "fieldlookuptable": "12",
         "fieldlookupfield": "Title", "fieldlookupkeyfield": "Code"},
        {"column_name": "Half", "fieldlookuptable": 13, "fieldlookupfield": "Title"},
        {"column_name": "Plain", "data_type": "int"}])"));
  // The lookup body that contains "11" gets the customer rows. Every other lookup gets the status
  // rows.
  FFake.On("POST", "/v2/data/tablefilter").Serve([](const test::RecordedRequest& r) {
    if (r.Body.find("11") != std::string::npos)
      return FakeReply::Json(200, R"([{"_ID": 1, "Name": "Ann"}, {"_ID": 2, "Name": "Bo"}])");
    return FakeReply::Json(200, R"([{"Code": "o", "Title": "Open"}])");
  });
  ASSERT_TRUE(orders->GetLookupData());
  const auto requests = FFake.Requests();
  ASSERT_EQ(requests.size(), 4u);  // tables, columns, two lookups
  // Requests 2 and 3 are the lookups. Each must carry exactly one Authorization and one
  // Content-Type header.
  for (std::size_t i = 2; i < 4; ++i) {
    int authorizations = 0, types = 0;
    for (const auto& [name, value] : requests[i].Headers) {
      authorizations += name == "Authorization";
      types += name == "Content-Type";
    }
    EXPECT_EQ(authorizations, 1);
    EXPECT_EQ(types, 1);
  }
  EXPECT_EQ(test::StrictJsonBodies({requests[2].Body, requests[3].Body}),
            (std::vector<std::string>{R"({"tableid":11})", R"({"tableid":12})"}));
  TTabuloLookupFieldList& list = *orders->LookupFieldList();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->TableID, 11);
  EXPECT_EQ(list.Items(0)->LookupField, "Customer");
  // GetLookupValues maps the key 2 to its display value "Bo". GetList returns the display texts,
  // one per line.
  EXPECT_EQ(VarToStr(list.GetField("Customer")->GetLookupValues(Variant(2))), "Bo");
  EXPECT_EQ(list.GetList("Status")->Text(), "Open\r\n");
}

// A table's Query writes its table, page size and page index into the shared client, then adds its
// own filters.
TEST_F(TabuloDataTest, TableQueriesKeepTheirPageSettings) {
  FFake.On("GET", TabuloPreset::Table)
      .Reply(FakeReply::Json(200, R"([{"tableid": 5, "tablename": "Stock"}])"));
  ASSERT_TRUE(FTabulo->GetTables());
  TTabuloTable* stock = FTabulo->Tables()->Items(0);
  stock->Filters()->Add("Qty", TValue(3), coLess, loAnd);
  FFake.On("POST", "/v2/data/tablefilter")
      .Reply(FakeReply::Json(200, R"([{"_ID": 1, "Qty": 2}])"))
      .Repeat();

  // An empty field array sends no "fields" key. The body still carries the table's filter and the
  // page settings 20 and 2.
  EXPECT_TRUE(stock->Query(TStringArray{}, 20, 2));
  EXPECT_EQ(FTabulo->TableId, 5);
  EXPECT_EQ(FTabulo->PageSize, 20);
  EXPECT_EQ(FTabulo->PageIndex, 2);
  ASSERT_EQ(stock->Entities()->Count(), 1);
  EXPECT_EQ(stock->Entities()->Items(0)->ID, "1");
  // Records read through the table point back to the client as their data store.
  EXPECT_EQ(stock->Entities()->Items(0)->DataStore(), FTabulo.get());
  EXPECT_TRUE(stock->Query(TStringArray{"Qty"}, 10, 0));
  TStringList only;
  only.Add("Qty");
  // The third body comes from this TStringList overload and carries no filters.
  EXPECT_TRUE(stock->Query(only, 10, 1));
  const auto requests = FFake.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(
      test::StrictJsonBodies({requests[1].Body, requests[2].Body, requests[3].Body}),
      (std::vector<std::string>{
          R"({"tableid":5,"pagesize":20,"pageindex":2,"filters":[{"field":"Qty","operator":"<","value":"3","logical":"AND"}]})",
          R"({"tableid":5,"pagesize":10,"pageindex":0,"fields":"Qty","filters":[{"field":"Qty","operator":"<","value":"3","logical":"AND"}]})",
          R"({"tableid":5,"pagesize":10,"pageindex":1,"fields":"Qty"})"}));
}

// A record inserts itself, and reaches its files through a blob bound to its table and column.
TEST_F(TabuloDataTest, RecordInsertAndFilesThroughTheModel) {
  // 3000000001 is beyond 32 bits and must survive as the record's ID.
  FFake.On("POST", "/v2/data/table").Reply(FakeReply::Json(200, R"({"_ID": 3000000001})"));
  TTabuloEntity* entity = FTabulo->Entities()->Add();
  entity->Values()->AddStrings(*Record({"", "5"}));
  ASSERT_TRUE(entity->Insert());
  EXPECT_EQ(entity->ID, "3000000001");
  EXPECT_EQ(FTabulo->Entities()->Count(), 1);  // the reply's record is not kept

  // A name that is no column gives no blob.
  EXPECT_EQ(entity->GetBlob("Nope"), nullptr);
  // Getting the Photo blob reads the table list, so the route is scripted first. The blob's Table
  // is then table 7.
  FFake.On("GET", TabuloPreset::Table)
      .Reply(FakeReply::Json(200, R"([{"tableid": 7, "tablename": "Orders"}])"));
  TTabuloBlob* blob = entity->GetBlob("Photo");
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob, entity->Blob());
  EXPECT_EQ(blob->Field, "Photo");
  EXPECT_EQ(blob->Entity, entity);
  ASSERT_NE(blob->Table, nullptr);
  EXPECT_EQ(blob->Table->ID(), 7);

  FFake.On("POST", "/v2/data/files?tableid=7&id=3000000001&fieldname=Photo")
      .Reply(FakeReply::Json(200, R"({"message":"File added."})"));
  FFake.On("GET", "/v2/data/files?tableid=7&id=3000000001&fieldname=Photo")
      .Reply(FakeReply::Text(200, "png", "image/png"));
  TStringStream in("png");
  // LoadFromStream uploads to the record's Photo file, and SaveToStream downloads it.
  EXPECT_TRUE(blob->LoadFromStream(&in));
  TStringStream out("");
  EXPECT_TRUE(blob->SaveToStream(&out));
  EXPECT_EQ(out.DataString(), "png");

  // A record without a numeric identifier moves no file.
  entity->ID = "new";
  EXPECT_FALSE(blob->SaveToFile(FFolder.Path("x")));
  TTabuloBlob loose;
  EXPECT_FALSE(loose.LoadFromFile(FFolder.Path("x")));
}

}  // namespace
}  // namespace nephora::tabulo

namespace nephora::test {
namespace {

// Describes to the shared multipart suite how to build this client, sign it in, script an upload
// reply and upload one file.
struct TabuloMultipartTraits {
  using Component = WithTokens<tabulo::TWexCustomTabulo>;
  static FakeService::Options Fake() { return TabuloPreset::Options(); }
  static void SignIn(Component& S) { S.SetTokens("tok"); }
  static void ScriptUpload(FakeService& F) {
    F.On("POST", "/v2/data/files").Reply(FakeReply::Json(200, R"({"message":"File added."})"));
  }
  // Every upload goes to table 7, record 4, field Photo; the third argument is not used.
  static void Upload(Component& S, const std::string& File, const std::string&) {
    ASSERT_TRUE(S.Upload(7, 4, "Photo", File));
  }
  // Multipart part name that the suite checks for the uploaded file.
  static std::string FilePart() { return "file"; }
};

// The write suite's service: table 7 with the columns _ID, name, city and note, holding one
// record (_ID 4) whose fields the fake holds; an update sets the fields it sends.
struct TabuloWrites {
  using Store = WithTokens<tabulo::TWexTabulo>;
  static FakeService::Options Fake() { return TabuloPreset::Options(); }
  // Answers the schema, query and update routes of table 7 from the shared record. An update is
  // therefore visible to the next query.
  static void Serve(FakeService& Fake, std::shared_ptr<TServiceRecord> Record) {
    Fake.On("GET", "/v2/schema/table/field?tableid=7").Serve([](const RecordedRequest&) {
      return FakeReply::Json(200, R"([{"column_name": "_ID", "data_type": "bigint"},
              {"column_name": "name", "data_type": "nvarchar", "character_maximum_length": 40},
              {"column_name": "city", "data_type": "nvarchar", "character_maximum_length": 40},
              {"column_name": "note", "data_type": "nvarchar", "character_maximum_length": 40}])");
    });
    // Builds a one-row array with _ID 4 followed by each field that the record currently holds.
    Fake.On("POST", "/v2/data/tablefilter").Serve([Record](const RecordedRequest&) {
      std::string row = R"({"_ID": 4)";
      for (const auto& [name, text] : Record->Fields())
        row += ", \"" + name + "\": \"" + text + "\"";
      return FakeReply::Json(200, "[" + row + "}]");
    });
    Fake.On("PUT", "/v2/data/table").Serve([Record](const RecordedRequest& Request) {
      // Stores the fields that the update sent, apart from _ID, in the shared record.
      Record->Write(Sent(Request), true);
      return FakeReply::Json(200, "{}");
    });
  }
  // Points the store at table 7 and loads the column list from the schema route before any write.
  static void Setup(Store& S) {
    S.SetTokens("tok");
    S.TableId = 7;
    ASSERT_TRUE(S.GetMetaData());
  }
  // The fields of an update but the record's identifier.
  static TFieldTexts Sent(const RecordedRequest& Request) {
    TFieldTexts sent;
    // Parses the body and looks up "fields". The loop runs only when such an object was found, so
    // any other body gives an empty map.
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(Request.Body);
    const TJSONObject* fields =
        GetJSONObjectMember(dynamic_cast<const TJSONObject*>(body.get()), "fields");
    for (int i = 0; fields != nullptr && i < fields->Count(); ++i)
      if (fields->Pairs(i)->JsonString()->Value() != "_ID")
        sent[fields->Pairs(i)->JsonString()->Value()] = fields->Pairs(i)->JsonValue()->Value();
    return sent;
  }
};
// Runs the data-set and entity write suites over the same service setup through TabuloWrites.
struct TabuloDataSetWrites : TabuloWrites,
                             DataSetWrites<TabuloDataSetWrites, TabuloWrites::Store> {};
struct TabuloEntityWrites : TabuloWrites, EntityWrites<TabuloEntityWrites, TabuloWrites::Store> {};

}  // namespace

// Registers the multipart suite and both write suites for this client.
NEPHORA_CONFORMANCE(Tabulo, MultipartConformance, TabuloMultipartTraits);
NEPHORA_CONFORMANCE_AS(Tabulo, StoreWriteConformance, DataSet, TabuloDataSetWrites);
NEPHORA_CONFORMANCE_AS(Tabulo, StoreWriteConformance, Store, TabuloEntityWrites);

}  // namespace nephora::test
