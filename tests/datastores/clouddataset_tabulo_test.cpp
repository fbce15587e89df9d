// A cloud data set over the data-store adapter over the Tabulo component, against a fake of
// the Tabulo API on loopback: opening reads the columns and the records, and an append, an
// edit (of the changed field only) and a delete in the data set reach the service as its
// requests, and a refusal of the service comes back as an exception.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastores/CloudDataAdapter.h"
#include "datastores/CloudDataSet.h"
#include "datastores/tabulo/CloudTabulo.h"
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

TEST(CloudDataSetOverTabulo, OpensAndSendsAppendsEditsAndDeletes) {
  const ScopedFormatSettings comma(test::DecimalCommaSettings());
  FakeService fake{TabuloPreset::Options()};
  fake.On("GET", "/v2/schema/table/field?tableid=7").Reply(FakeReply::Json(200, R"([
      {"column_name": "_ID", "data_type": "bigint"},
      {"column_name": "Name", "data_type": "nvarchar", "character_maximum_length": 40},
      {"column_name": "Qty", "data_type": "int"},
      {"column_name": "Price", "data_type": "float"},
      {"column_name": "Big", "data_type": "bigint"},
      {"column_name": "Day", "data_type": "date"}])"));
  fake.On("POST", "/v2/data/tablefilter").Reply(FakeReply::Json(200, R"([
      {"_ID": 4, "Name": "Ann", "Qty": 5, "Price": 1.5, "Big": 3000000000,
       "Day": "2017-03-05T00:00:00"},
      {"_ID": 9, "Name": "Bob"}])"));
  fake.On("POST", "/v2/data/table").Reply(FakeReply::Json(200, R"({"_ID": 12})"));
  fake.On("PUT", "/v2/data/table").Reply(FakeReply::Json(200, "{}"));
  fake.On("DELETE", "/v2/data/table?tableid=7&recordid=9").Reply(FakeReply::Json(200, "{}"));

  auto store = MakeComponent<test::WithTokens<TWexTabulo>>();
  store->SetTokens("tok");
  store->TableId = 7;
  auto adapter = MakeComponent<TCloudDataStoreAdapter>();
  adapter->SetCloudDataStore(store.get());
  auto dataSet = MakeComponent<TCloudDataSet>();
  dataSet->SetAdapter(adapter.get());

  // Nothing calls Open, so the data set must already be active once the store, adapter and data
  // set are wired together above.
  ASSERT_TRUE(dataSet->Active());
  std::vector<std::string> fields;
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    fields.push_back(dataSet->Fields()->Fields(i)->FieldName());
  // The service's "_ID" column shows up as the field "ID", while the other names are kept as they
  // are.
  EXPECT_EQ(fields, (std::vector<std::string>{"ID", "Name", "Qty", "Price", "Big", "Day"}));
  // The size comes from the column's character_maximum_length of 40.
  EXPECT_EQ(dataSet->FieldByName("Name")->Size(), 40);
  // Bob's record sends only _ID and Name but still counts as a row, so there are two.
  ASSERT_EQ(dataSet->RecordCount(), 2);
  EXPECT_EQ(dataSet->FieldByName("ID")->AsString(), "4");
  EXPECT_EQ(dataSet->FieldByName("Price")->AsFloat(), 1.5);
  // 3000000000 is beyond the 32-bit int range, so it only survives if Big is read as a large
  // integer.
  EXPECT_EQ(dataSet->FieldByName("Big")->AsLargeInt(), 3000000000);
  // The midnight date-time string has to equal the plain date.
  EXPECT_EQ(dataSet->FieldByName("Day")->AsDateTime(), EncodeDate(2017, 3, 5));

  dataSet->Append();
  dataSet->FieldByName("Name")->SetAsString("Dee");
  dataSet->FieldByName("Qty")->SetAsInteger(2);
  // With the decimal comma set at the top, "2,5" parses as 2.5; the POST body below carries it as
  // "2.5".
  dataSet->FieldByName("Price")->SetAsString("2,5");
  dataSet->Post();
  // The new record's ID is taken from the reply to the POST, {"_ID": 12}.
  EXPECT_EQ(dataSet->FieldByName("ID")->AsString(), "12");

  dataSet->First();
  dataSet->Edit();
  dataSet->FieldByName("Name")->SetAsString("Ann B");
  // The PUT body carries only the record's _ID and the changed Name, not the unchanged fields.
  dataSet->Post();

  dataSet->Next();
  // This deletes Bob's record, whose ID is 9, which is the one DELETE route the fake was given.
  // Three rows after the append, less this one, leaves two.
  dataSet->Delete();
  EXPECT_EQ(dataSet->RecordCount(), 2);

  const auto requests = fake.Requests();
  // The five requests are the schema read, the filtered record read, and one request each for the
  // append, the edit and the delete.
  ASSERT_EQ(requests.size(), 5u);
  std::vector<std::string> lines, bodies;
  for (const auto& r : requests) {
    lines.push_back(r.RequestLine);
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
    // The GET and the DELETE have no body, so only three bodies are compared.
    if (!r.Body.empty()) bodies.push_back(r.Body);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "GET /v2/schema/table/field?tableid=7 HTTP/1.0",
                       "POST /v2/data/tablefilter HTTP/1.0",
                       "POST /v2/data/table HTTP/1.0",
                       "PUT /v2/data/table HTTP/1.0",
                       "DELETE /v2/data/table?tableid=7&recordid=9 HTTP/1.0",
                   }));
  EXPECT_EQ(test::StrictJsonBodies(bodies),
            (std::vector<std::string>{
                R"({"tableid":7,"pagesize":-1,"pageindex":-1})",
                R"({"tableid":7,"fields":{"Name":"Dee","Qty":2,"Price":"2.5","Big":0}})",
                R"({"tableid":7,"fields":{"_ID":"4","Name":"Ann B"}})",
            }));

  // The service refuses a delete: the data set says so, and the row stays.
  fake.On("DELETE", "/v2/data/table?tableid=7&recordid=4")
      .Reply(FakeReply::Json(200, R"({"error": "Record 4 is locked"})"));
  dataSet->First();
  try {
    dataSet->Delete();
    ADD_FAILURE() << "no exception";
  } catch (const ECloudDataStoreError& e) {
    EXPECT_EQ(e.Message(), "The data store refused to delete record '4'");
  }
  // The refused delete leaves Ann's row in place, so there are still two rows.
  EXPECT_EQ(dataSet->RecordCount(), 2);
  fake.Verify();
}

}  // namespace
}  // namespace nephora::tabulo
