#include "platform/DB.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace nephora {
namespace {

class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDataSet = MakeComponent<TDataSet>();
    FDataSet->FieldDefs()->Add("Name", ftString, 20);
    FDataSet->FieldDefs()->Add("Value", ftString);
  }
  std::unique_ptr<TDataSet> FDataSet;
};

void ExpectError(void (*call)(TDataSet&), TDataSet& ds, const std::string& message) {
  try {
    call(ds);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST_F(DataSetTest, ErrorsOfClosedDataSetsMissingFieldsAndBrowseMode) {
  struct Case {
    const char* name;
    bool open;
    void (*call)(TDataSet&);
    const char* message;
  } const cases[] = {
      {"edit while closed", false, [](TDataSet& d) { d.Edit(); },
       "Cannot perform this operation on a closed dataset"},
      {"post while closed", false, [](TDataSet& d) { d.Post(); },
       "Cannot perform this operation on a closed dataset"},
      {"field of a closed data set", false, [](TDataSet& d) { d.FieldByName("Name"); },
       "Field 'Name' not found"},
      {"missing field", true, [](TDataSet& d) { d.FieldByName("REFRESH_TOKEN"); },
       "Field 'REFRESH_TOKEN' not found"},
      {"post while browsing", true, [](TDataSet& d) { d.Post(); },
       "Dataset not in edit or insert mode"},
      {"set while browsing", true, [](TDataSet& d) { d.FieldByName("Name")->SetAsString("x"); },
       "Dataset not in edit or insert mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FDataSet->SetActive(c.open);
    ExpectError(c.call, *FDataSet, c.message);
  }
}

TEST_F(DataSetTest, EditPostCancelAndTheCursor) {
  FDataSet->Open();
  EXPECT_TRUE(FDataSet->Active());
  EXPECT_TRUE(FDataSet->Eof());
  EXPECT_EQ(FDataSet->FindField("name"), FDataSet->Fields()->Fields(0));
  EXPECT_EQ(FDataSet->FindField("nope"), nullptr);

  FDataSet->Edit();  // nothing to edit: a new record
  EXPECT_EQ(FDataSet->State(), dsInsert);
  FDataSet->FieldByName("Name")->SetAsString("a long name that is longer than twenty");
  FDataSet->Post();
  FDataSet->Append();
  FDataSet->FieldByName("Name")->SetAsString("second");
  FDataSet->FieldByName("Value")->SetAsString("2");
  FDataSet->Post();
  EXPECT_EQ(FDataSet->RecordCount(), 2);
  EXPECT_EQ(FDataSet->RecNo(), 2);

  FDataSet->First();
  TField* name = FDataSet->FieldByName("NAME");
  EXPECT_EQ(name->AsString(), "a long name that is longer than twenty");
  EXPECT_TRUE(FDataSet->FieldByName("Value")->IsNull());
  FDataSet->Edit();
  name->SetAsString("changed");
  FDataSet->Cancel();
  EXPECT_EQ(name->AsString(), "a long name that is longer than twenty");
  FDataSet->Edit();
  name->SetAsString("changed");
  FDataSet->Next();  // a move posts the pending change
  EXPECT_EQ(name->AsString(), "second");
  FDataSet->Next();
  EXPECT_TRUE(FDataSet->Eof());

  FDataSet->Close();
  EXPECT_EQ(FDataSet->Fields()->Count(), 0);
  FDataSet->Open();  // the records stay
  EXPECT_EQ(FDataSet->RecordCount(), 2);
  EXPECT_EQ(FDataSet->FieldByName("Name")->AsString(), "changed");
}

TEST(DataSource, ForgetsAFreedDataSet) {
  auto source = MakeComponent<TDataSource>();
  EXPECT_EQ(source->State(), dsInactive);
  auto dataSet = MakeComponent<TDataSet>();
  source->SetDataSet(dataSet.get());
  dataSet->Open();
  EXPECT_EQ(source->State(), dsBrowse);
  dataSet.reset();
  EXPECT_EQ(source->DataSet(), nullptr);

  auto owner = MakeComponent<TComponent>();
  auto owned = CreateComponent<TDataSet>(owner.get());
  source->SetDataSet(owned);
  owner.reset();
  EXPECT_EQ(source->DataSet(), nullptr);
}

}  // namespace
}  // namespace nephora
