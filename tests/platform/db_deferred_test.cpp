// Records a data set stores straight into its table, with values left to be filled when the
// record is first read.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using test::TempFolder;

// A data set that fills its own table: each record is stored with its key only; the name and
// the amount are filled from the key when the record is first read. Fetched counts the fills
// per key.
class TFillingDataSet : public TClientDataSet {
 public:
  explicit TFillingDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {
    FieldDefs()->Add("Key", ftInteger);
    FieldDefs()->Add("Name", ftWideString, 20);
    FieldDefs()->Add("Amount", ftFloat);
    CreateDataSet();
    SetDeferredFetch([this](std::uint8_t Tag, std::vector<TFieldValue>& Values) {
      const std::int64_t key = Values[0].Integer();
      Fetched.push_back(static_cast<int>(key));
      if (FailFetch) throw std::runtime_error("source gone");
      EXPECT_EQ(Tag, 7);
      Values[1] = "name" + std::to_string(key);
      Values[2] = static_cast<double>(key) * 1.5;
    });
  }

  // Keys From..To, deferred.
  void Fill(int From, int To) {
    for (int key = From; key <= To; ++key)
      AppendRecord({TFieldValue(key), TFieldValue(), TFieldValue()}, 7);
    First();
  }
  using TClientDataSet::AppendRecord;

  std::vector<int> Fetched;
  bool FailFetch = false;
};

class DeferredRecordsTest : public ::testing::Test {
 protected:
  std::string Name() const { return FData->FieldByName("Name")->AsString(); }

  std::unique_ptr<TFillingDataSet> FData = MakeComponent<TFillingDataSet>();
};

TEST_F(DeferredRecordsTest, OnlyTheRecordsReadAreFilledEachOnce) {
  FData->Fill(1, 5);
  EXPECT_EQ(FData->RecordCount(), 5);
  EXPECT_TRUE(FData->Fetched.empty());
  EXPECT_EQ(FData->FieldByName("Key")->AsInteger(), 1);  // reading any field fills the record
  EXPECT_EQ(Name(), "name1");
  FData->MoveBy(3);
  EXPECT_DOUBLE_EQ(FData->FieldByName("Amount")->AsFloat(), 6.0);
  FData->First();
  EXPECT_EQ(Name(), "name1");
  EXPECT_EQ(FData->Fetched, (std::vector<int>{1, 4}));
}

// Whatever reads the records other than through the current one sees them filled.
TEST_F(DeferredRecordsTest, WholeTableReadsSeeFilledValues) {
  struct Case {
    const char* what;
    std::function<void(TFillingDataSet&)> act;
    std::function<void(TFillingDataSet&)> check;
    std::size_t filled;  // a search stops at its record
  } const cases[] = {
      {"locate", [](TFillingDataSet& d) { EXPECT_TRUE(d.Locate("Name", {"name3"})); },
       [](TFillingDataSet& d) { EXPECT_EQ(d.RecNo(), 3); }, 3},
      {"filter",
       [](TFillingDataSet& d) {
         d.SetFilter("Name = 'name2'");
         d.SetFiltered(true);
       },
       [](TFillingDataSet& d) {
         EXPECT_EQ(d.RecordCount(), 1);
         EXPECT_EQ(d.FieldByName("Key")->AsInteger(), 2);
       },
       4},
      {"descending index",
       [](TFillingDataSet& d) {
         TIndexDef* index = d.IndexDefs()->Add();
         index->Name = "byAmount";
         index->Fields = "Amount";
         index->DescFields = "Amount";
         d.SetIndexName("byAmount");
       },
       [](TFillingDataSet& d) {
         d.First();
         EXPECT_EQ(d.FieldByName("Key")->AsInteger(), 4);
       },
       4},
      {"aggregate",
       [](TFillingDataSet& d) {
         TAggregate* sum = d.Aggregates()->Add();
         sum->SetExpression("SUM(Amount)");
         sum->SetActive(true);
         d.SetAggregatesActive(true);
       },
       [](TFillingDataSet& d) { EXPECT_EQ(d.Aggregates()->Items(0)->Value(), TFieldValue(15.0)); },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FData = MakeComponent<TFillingDataSet>();
    FData->Fill(1, 4);
    c.act(*FData);
    EXPECT_EQ(FData->Fetched.size(), c.filled);
    c.check(*FData);
  }
}

TEST_F(DeferredRecordsTest, SavedFileHoldsTheFilledValues) {
  TempFolder dir;
  const std::string file = dir.Path("records.xml");
  FData->Fill(1, 3);
  FData->SaveToFile(file);
  auto copy = MakeComponent<TClientDataSet>();
  copy->FileName = file;
  copy->Open();
  ASSERT_EQ(copy->RecordCount(), 3);
  copy->Last();
  EXPECT_EQ(copy->FieldByName("Name")->AsString(), "name3");
  EXPECT_DOUBLE_EQ(copy->FieldByName("Amount")->AsFloat(), 4.5);
}

// Under a filter or an index a new record is judged at once, so it is filled at once.
TEST_F(DeferredRecordsTest, RecordsAddedUnderAFilterOrIndexAreFilledAtOnce) {
  FData->SetFilter("Name = 'name2'");
  FData->SetFiltered(true);
  FData->Fill(1, 3);
  EXPECT_EQ(FData->Fetched, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(FData->RecordCount(), 1);

  FData = MakeComponent<TFillingDataSet>();
  FData->SetIndexFieldNames("Name");
  FData->Fill(10, 11);
  FData->AppendRecord({TFieldValue(2), TFieldValue(), TFieldValue()}, 7);
  FData->First();
  EXPECT_EQ(FData->Fetched, (std::vector<int>{10, 11, 2}));
  EXPECT_EQ(Name(), "name10");
  FData->Last();
  EXPECT_EQ(Name(), "name2");
}

TEST_F(DeferredRecordsTest, EditAndDeleteWorkOnTheFilledRecord) {
  FData->Fill(1, 3);
  FData->Fetched.clear();
  FData->Next();
  FData->Edit();
  FData->FieldByName("Amount")->SetAsFloat(9);
  FData->Post();
  EXPECT_EQ(Name(), "name2");
  EXPECT_DOUBLE_EQ(FData->FieldByName("Amount")->AsFloat(), 9.0);
  FData->Next();
  FData->Delete();
  EXPECT_EQ(FData->RecordCount(), 2);
  // Record 3 was filled once, to be shown while it was deleted; record 1 never was.
  EXPECT_EQ(FData->Fetched, (std::vector<int>{2, 3}));
}

TEST_F(DeferredRecordsTest, AFailedFillRaisesAndIsTriedAgain) {
  FData->Fill(1, 2);
  FData->FailFetch = true;
  EXPECT_THROW(Name(), std::runtime_error);
  EXPECT_THROW(FData->Locate("Name", {"name2"}), std::runtime_error);
  FData->FailFetch = false;
  EXPECT_EQ(Name(), "name1");
  EXPECT_TRUE(FData->Locate("Name", {"name2"}));
}

// Reopened under changed definitions, a record is filled in the layout it was stored in and
// its values then move with their columns.
TEST_F(DeferredRecordsTest, ChangedDefinitionsKeepTheFilledValues) {
  FData->Fill(1, 2);
  FData->Close();
  FData->FieldDefs()->Clear();
  FData->FieldDefs()->Add("Amount", ftFloat);
  FData->FieldDefs()->Add("Key", ftInteger);
  FData->FieldDefs()->Add("Name", ftWideString, 20);
  FData->Open();
  FData->Last();
  EXPECT_EQ(Name(), "name2");
  EXPECT_DOUBLE_EQ(FData->FieldByName("Amount")->AsFloat(), 3.0);
  EXPECT_EQ(FData->FieldByName("Key")->AsInteger(), 2);
}

// A deferred record may leave out its last values; none may hold more values than fields.
TEST_F(DeferredRecordsTest, ARecordOfTheWrongWidthIsRefused) {
  EXPECT_THROW(FData->AppendRecord({TFieldValue(1)}), EDatabaseError);
  EXPECT_THROW(FData->AppendRecord({1, nullptr, nullptr, nullptr}, 7), EDatabaseError);
  EXPECT_EQ(FData->RecordCount(), 0);
  FData->AppendRecord({TFieldValue(5)}, 7);
  FData->First();
  EXPECT_EQ(Name(), "name5");
}

}  // namespace
}  // namespace nephora
