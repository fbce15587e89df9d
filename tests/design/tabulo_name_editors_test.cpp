// The drop-downs of the Tabulo data set's Table and of its filter items' FieldName, opened as
// the property inspector opens them, against the Tabulo fake.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "datastores/tabulo/CloudTabuloTables.h"
#include "datastores/tabulo/TabuloTest.h"
#include "design_fixture.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"

namespace nephora::test {
namespace {

using tabulo::TabuloTokenText;

// The account: the table list and a table's columns answer the bearer token "GOOD" only.
// The service lists the tables unsorted.
void ServeTabuloSchema(FakeService& Fake) {
  Fake.On("GET", TabuloPreset::Table).Serve([](const RecordedRequest& R) {
    if (R.Header("Authorization") != "Bearer GOOD")
      return FakeReply::Json(401, R"({"error":"unauthorized"})");
    return FakeReply::Json(200, R"([{"tableid":7,"tablename":"Orders"},)"
                                R"({"tableid":9,"tablename":"Archive"},)"
                                R"({"tableid":8,"tablename":"Customers"}])");
  });
  Fake.On("GET", TabuloPreset::Field).Serve([](const RecordedRequest& R) {
    if (R.Header("Authorization") != "Bearer GOOD")
      return FakeReply::Json(401, R"({"error":"unauthorized"})");
    return FakeReply::Json(200, R"([{"column_name":"_ID","data_type":"bigint"},)"
                                R"({"column_name":"Name","data_type":"nvarchar",)"
                                R"("character_maximum_length":40},)"
                                R"({"column_name":"Qty","data_type":"int"}])");
  });
}

// A designed form with a Tabulo connection and a data set; the fake holds the account.
class TabuloNameEditorsTest : public DesignFixture {
 protected:
  void SetUp() override {
    DesignFixture::SetUp();
    if (HasFatalFailure()) return;
    ServeTabuloSchema(Fake);
    Connection = CreateComponent<tabulo::TWexTabuloConnection>(Form.get());
    Connection->SetName("Connection1");
    Connection->App()->SetKey("connection key");
    DataSet = CreateComponent<tabulo::TWexTabuloDataSet>(Form.get());
    DataSet->SetName("Orders1");
    DataSet->App()->SetKey("own key");
  }

  // The drop-down of Component's Property, checking that it is one the inspector sorts.
  std::vector<std::string> DropDown(TPersistent* Component, const char* Property) {
    std::vector<std::string> values;
    auto editor = Host->PropertyEditor(*Designer, Component, Property);
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr) return values;
    EXPECT_EQ(editor->GetAttributes(),
              (design::TPropertyAttributes{design::paValueList, design::paSortList}));
    editor->GetValues([&](const std::string& S) { values.push_back(S); });
    return values;
  }
  // The bearer headers of the requests sent since request number From.
  std::vector<std::string> BearersSince(std::size_t From) const {
    std::vector<std::string> bearers;
    const auto requests = Fake.Requests();
    for (std::size_t i = From; i < requests.size(); ++i)
      bearers.push_back(requests[i].Path() + " " + requests[i].Header("Authorization"));
    return bearers;
  }

  FakeService Fake{TabuloPreset::Options()};
  tabulo::TWexTabuloConnection* Connection = nullptr;
  tabulo::TWexTabuloDataSet* DataSet = nullptr;
};

// Table lists the account's tables as the service gives them: signed in as the connection
// when the data set has one (its settings then become the data set's), else with the data
// set's own token text.
TEST_F(TabuloNameEditorsTest, TheTableDropDownListsTheAccountsTables) {
  const std::vector<std::string> tables{"Orders", "Archive", "Customers"};
  struct Case {
    const char* Name;
    bool WithConnection;
    std::string ConnectionTokens;
    std::string OwnTokens;
    std::vector<std::string> Values;
    std::string Bearer;
    const char* Key;
  } const cases[] = {
      {"the connection's tokens", true, TabuloTokenText("GOOD"), TabuloTokenText("OWN"), tables,
       "Bearer GOOD", "connection key"},
      {"a connection signed out",
       true,
       "",
       TabuloTokenText("GOOD"),
       {},
       "Bearer",
       "connection key"},
      {"the data set's own tokens", false, TabuloTokenText("OTHER"), TabuloTokenText("GOOD"),
       tables, "Bearer GOOD", "own key"},
      {"no tokens at all", false, "", "", {}, "Bearer", "own key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh data set each time: a store keeps the tables it read until a read succeeds.
    DataSet = CreateComponent<tabulo::TWexTabuloDataSet>(Form.get());
    DataSet->App()->SetKey("own key");
    DataSet->TokensAsString = c.OwnTokens;
    Connection->TokensAsString = c.ConnectionTokens;
    DataSet->SetConnection(c.WithConnection ? Connection : nullptr);
    const std::size_t before = Fake.Requests().size();
    EXPECT_EQ(DropDown(DataSet, "Table"), c.Values);
    EXPECT_EQ(BearersSince(before),
              (std::vector<std::string>{std::string(TabuloPreset::Table) + " " + c.Bearer}));
    EXPECT_EQ(DataSet->App()->Key(), c.Key);
  }
  EXPECT_EQ(Designer->ModifiedCount, 0);
}

// A filter item lists the fields of its data set's table; without a Table, or outside a
// data set, it offers nothing and sends nothing.
TEST_F(TabuloNameEditorsTest, TheFieldNameDropDownListsTheTablesFields) {
  Connection->TokensAsString = TabuloTokenText("GOOD");
  DataSet->SetConnection(Connection);
  tabulo::TTabuloFilter* filter = DataSet->Filter()->Add();
  tabulo::TTabuloFilters looseFilters(nullptr);
  tabulo::TTabuloFilter* loose = looseFilters.Add();

  // No table yet: nothing, and no request.
  EXPECT_TRUE(DropDown(filter, "FieldName").empty());
  EXPECT_TRUE(DropDown(loose, "FieldName").empty());
  EXPECT_TRUE(Fake.Requests().empty());

  DataSet->SetTable("orders");
  std::size_t before = Fake.Requests().size();
  EXPECT_EQ(DropDown(filter, "FieldName"), (std::vector<std::string>{"_ID", "Name", "Qty"}));
  const std::vector<std::string> sent = BearersSince(before);
  ASSERT_FALSE(sent.empty());
  for (const std::string& s : sent) EXPECT_NE(s.find("Bearer GOOD"), std::string::npos) << s;
  EXPECT_EQ(sent.back(), std::string(TabuloPreset::Field) + " Bearer GOOD");

  // A table the account lacks: no field names.
  DataSet->SetTable("Gone");
  before = Fake.Requests().size();
  EXPECT_TRUE(DropDown(filter, "FieldName").empty());
  for (const std::string& s : BearersSince(before))
    EXPECT_EQ(s, std::string(TabuloPreset::Table) + " Bearer GOOD");
}

}  // namespace
}  // namespace nephora::test
