// The cloud data set over a scripted adapter: loading, the order in which posts and deletes
// reach the source and the local table, refusals, refresh, and life without an adapter.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastores/CloudDataSet.h"
#include "platform/data/DB.h"
#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

// An observer that counts the data events the data set sends to its controls.
class TDataSetEventCounter : public TDataLink {
 public:
  int Events = 0;

 protected:
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override {
    ++Events;
    TDataLink::DataEvent(Event, Info);
  }
};

// A source of "ID"/"Name" records in memory. Every call the data set makes is logged with
// what the data set shows at that moment.
class TScriptedDataAdapter : public TCustomCloudDataAdapter {
 public:
  using TCustomCloudDataAdapter::TCustomCloudDataAdapter;

  struct TRow {
    std::string ID, Name;
  };
  std::vector<TRow> Rows;
  std::vector<std::string> Calls;
  TDataSet* DataSet = nullptr;
  TDataSetEventCounter* Observer = nullptr;
  // Events the observer had seen when the load began and when it found the end.
  int EventsAtFirst = -1, EventsAtEnd = -1;
  std::string AssignedID = "new-1";
  bool Refuse = false;
  int FailGetRecordAt = -1;

  void First() override {
    Calls.push_back("First");
    FPosition = 0;
    if (Observer != nullptr) EventsAtFirst = Observer->Events;
  }
  void Next() override { ++FPosition; }
  bool Eof() override {
    const bool end = FPosition >= Rows.size();
    if (end && Observer != nullptr) EventsAtEnd = Observer->Events;
    return end;
  }
  void GetFieldDefs(TFieldDefs* FieldDefs) override {
    Calls.push_back("GetFieldDefs");
    FieldDefs->Add("ID", ftWideString, 255);
    FieldDefs->Add("Name", ftWideString, 40);
  }
  void GetRecord(TFields* Fields) override {
    if (static_cast<int>(FPosition) == FailGetRecordAt) throw EConvertError("unreadable");
    Fields->FieldByName("ID")->SetAsString(Rows[FPosition].ID);
    Fields->FieldByName("Name")->SetAsString(Rows[FPosition].Name);
  }
  void InsertRecord(TFields* Fields) override {
    Log("Insert", Fields);
    if (Refuse) throw Exception("insert refused");
    Fields->FieldByName("ID")->SetAsString(AssignedID);
  }
  void UpdateRecord(TFields* Fields) override {
    Log("Update", Fields);
    if (Refuse) throw Exception("update refused");
  }
  void DeleteRecord(TFields* Fields) override {
    Log("Delete", Fields);
    if (Refuse) throw EDatabaseError("delete refused");
  }
  void Refresh() override { Calls.push_back("Refresh"); }

  using TCustomCloudDataAdapter::GetVersionNr;

 private:
  // The call, the record the fields show, and the number of rows stored locally.
  void Log(const std::string& Call, TFields* Fields) {
    Calls.push_back(Call + " " + Fields->FieldByName("ID")->AsString() + "/" +
                    Fields->FieldByName("Name")->AsString() + " of " +
                    std::to_string(DataSet->RecordCount()));
  }

  std::size_t FPosition = 0;
};

class CloudDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FAdapter->Rows = {{"a1", "Ann"}, {"b2", "Bob"}, {"c3", "Cid"}};
    FAdapter->DataSet = FDataSet.get();
    FAdapter->Observer = &FObserver;
    FSource->SetDataSet(FDataSet.get());
    FObserver.SetDataSource(FSource.get());
  }

  void Open() {
    FDataSet->SetAdapter(FAdapter.get());
    FAdapter->Calls.clear();
  }

  // The stored rows as "ID/Name", in order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const TBookmark at = FDataSet->GetBookmark();
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
      rows.push_back(FDataSet->FieldByName("ID")->AsString() + "/" +
                     FDataSet->FieldByName("Name")->AsString());
    if (at) FDataSet->GotoBookmark(at);
    return rows;
  }

  std::unique_ptr<TScriptedDataAdapter> FAdapter = MakeComponent<TScriptedDataAdapter>();
  std::unique_ptr<TCloudDataSet> FDataSet = MakeComponent<TCloudDataSet>();
  std::unique_ptr<TDataSource> FSource = MakeComponent<TDataSource>();
  TDataSetEventCounter FObserver;
};

TEST_F(CloudDataSetTest, ActivatingLoadsTheSourceOnceInOrderAndSendsNothingBack) {
  FDataSet->SetAdapter(FAdapter.get());
  EXPECT_TRUE(FDataSet->Active());
  EXPECT_TRUE(FDataSet->ActiveEx());
  FDataSet->SetActiveEx(true);
  FDataSet->SetActiveEx(true);

  EXPECT_EQ(FAdapter->Calls, (std::vector<std::string>{"GetFieldDefs", "First"}));
  EXPECT_EQ(FAdapter->EventsAtEnd, FAdapter->EventsAtFirst);  // the controls heard nothing
  EXPECT_GT(FObserver.Events, FAdapter->EventsAtEnd);         // until the load had ended
  EXPECT_EQ(FDataSet->RecNo(), 1);
  EXPECT_EQ(FDataSet->FieldByName("Name")->AsString(), "Ann");
  EXPECT_FALSE(FDataSet->Loading());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a1/Ann", "b2/Bob", "c3/Cid"}));

  // Closed and opened again, the definitions and records are read anew.
  FDataSet->SetActiveEx(false);
  EXPECT_FALSE(FDataSet->Active());
  FAdapter->Rows.pop_back();
  FDataSet->SetActiveEx(true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a1/Ann", "b2/Bob"}));
}

TEST_F(CloudDataSetTest, ReadOnlyDataSetsLoadAndAFailedLoadLeavesNoPendingRecord) {
  FDataSet->ReadOnly = true;
  Open();
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(FDataSet->ReadOnly);
  EXPECT_THROW(FDataSet->Append(), EDatabaseError);

  FDataSet->SetActiveEx(false);
  FAdapter->FailGetRecordAt = 1;
  EXPECT_THROW(FDataSet->SetActiveEx(true), EConvertError);
  EXPECT_FALSE(FDataSet->Loading());
  EXPECT_FALSE(FDataSet->ActiveEx());
  EXPECT_EQ(FDataSet->State(), dsBrowse);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a1/Ann"}));
  EXPECT_FALSE(FDataSet->ControlsDisabled());
}

TEST_F(CloudDataSetTest, InsertsEditsAndDeletesGoToTheSourceBeforeTheLocalChange) {
  Open();
  FDataSet->Append();
  FDataSet->FieldByName("Name")->SetAsString("Dee");
  FDataSet->Post();
  EXPECT_EQ(FDataSet->FieldByName("ID")->AsString(), "new-1");

  FDataSet->First();
  FDataSet->Next();
  FDataSet->Edit();
  FDataSet->FieldByName("Name")->SetAsString("Bea");
  FDataSet->Post();

  EXPECT_EQ(FAdapter->Calls,
            (std::vector<std::string>{"Insert /Dee of 3", "Update b2/Bea of 4"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a1/Ann", "b2/Bea", "c3/Cid", "new-1/Dee"}));
}

TEST_F(CloudDataSetTest, DeletesSendTheDeletedRecordWhereverItStood) {
  struct Case {
    const char* name;
    int recNo;
    const char* sent;
    std::vector<std::string> left;
  } const cases[] = {
      {"first", 1, "Delete a1/Ann of 3", {"b2/Bob", "c3/Cid"}},
      {"middle", 2, "Delete b2/Bob of 3", {"a1/Ann", "c3/Cid"}},
      {"last", 3, "Delete c3/Cid of 3", {"a1/Ann", "b2/Bob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    FDataSet->First();
    FDataSet->MoveBy(c.recNo - 1);
    FDataSet->Delete();
    EXPECT_EQ(FAdapter->Calls, std::vector<std::string>{c.sent});
    EXPECT_EQ(Rows(), c.left);
  }
}

TEST_F(CloudDataSetTest, RefusalsPassOutAndLeaveTheRowsAsTheSourceHasThem) {
  Open();
  FAdapter->Refuse = true;

  // A refused insert is not stored.
  FDataSet->Append();
  FDataSet->FieldByName("Name")->SetAsString("Dee");
  EXPECT_THROW(FDataSet->Post(), Exception);
  EXPECT_EQ(FDataSet->State(), dsInsert);
  FDataSet->Cancel();
  EXPECT_EQ(Rows().size(), 3u);

  // A refused update stays pending, and Cancel shows the row as the source holds it.
  FDataSet->First();
  FDataSet->Edit();
  FDataSet->FieldByName("Name")->SetAsString("Ada");
  EXPECT_THROW(FDataSet->Post(), Exception);
  EXPECT_EQ(FDataSet->State(), dsEdit);
  FDataSet->Cancel();
  EXPECT_EQ(Rows().front(), "a1/Ann");

  // A refused delete leaves the record. A retry asks the source again for the same record
  // and deletes no other one.
  int attempts = 0;
  FDataSet->OnDeleteError = [&](TDataSet*, EDatabaseError&, TDataAction& Action) {
    if (++attempts == 1) {
      FAdapter->Refuse = false;
      Action = daRetry;
    }
  };
  FAdapter->Calls.clear();
  FDataSet->First();
  FDataSet->Delete();
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(FAdapter->Calls,
            (std::vector<std::string>{"Delete a1/Ann of 3", "Delete a1/Ann of 3"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b2/Bob", "c3/Cid"}));

  FAdapter->Refuse = true;
  FDataSet->OnDeleteError = nullptr;
  EXPECT_THROW(FDataSet->Delete(), EDatabaseError);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b2/Bob", "c3/Cid"}));
}

TEST_F(CloudDataSetTest, RefreshReloadsAndReturnsToTheRecordWithItsEvents) {
  std::vector<std::string> events;
  FDataSet->BeforeRefresh = [&](TDataSet*) { events.push_back("before"); };
  FDataSet->AfterRefresh = [&](TDataSet* D) {
    events.push_back("after on " + D->FieldByName("Name")->AsString());
  };

  // Without an adapter: nothing, not even the events.
  FDataSet->FieldDefs()->Add("ID", ftWideString, 255);
  FDataSet->CreateDataSet();
  FDataSet->Refresh();
  EXPECT_TRUE(events.empty());

  Open();
  FDataSet->Next();
  FAdapter->Rows[1].Name = "Bo";
  FAdapter->Rows.push_back({"d4", "Dee"});
  // A pending edit reaches the source before it is read again.
  FDataSet->Edit();
  FDataSet->FieldByName("Name")->SetAsString("Bob B");
  FDataSet->Refresh();
  EXPECT_EQ(FAdapter->Calls,
            (std::vector<std::string>{"Update b2/Bob B of 3", "Refresh", "First"}));
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after on Bo"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a1/Ann", "b2/Bo", "c3/Cid", "d4/Dee"}));

  // A position that no longer exists: the first record, and the events still fire.
  events.clear();
  FDataSet->Last();
  FAdapter->Rows.resize(1);
  FDataSet->Refresh();
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after on Ann"}));
}

TEST_F(CloudDataSetTest, FreeingTheAdapterLeavesAWorkingLocalDataSet) {
  Open();
  std::vector<std::string> events;
  FDataSet->BeforeRefresh = [&](TDataSet*) { events.push_back("before"); };
  FAdapter.reset();

  FDataSet->Append();
  FDataSet->FieldByName("Name")->SetAsString("Dee");
  FDataSet->Post();
  FDataSet->First();
  FDataSet->Edit();
  FDataSet->FieldByName("Name")->SetAsString("Ada");
  FDataSet->Post();
  FDataSet->Next();
  FDataSet->Delete();
  FDataSet->Refresh();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a1/Ada", "c3/Cid", "/Dee"}));
  EXPECT_TRUE(FDataSet->Active());
}

TEST_F(CloudDataSetTest, AStoredActiveOpensOnceTheFormIsRead) {
  FDataSet->SetReading(true);
  FDataSet->SetActiveEx(true);
  FDataSet->SetAdapter(FAdapter.get());
  EXPECT_FALSE(FDataSet->Active());
  EXPECT_TRUE(FAdapter->Calls.empty());
  FDataSet->SetReading(false);
  static_cast<TComponent*>(FDataSet.get())->Loaded();
  EXPECT_TRUE(FDataSet->ActiveEx());
  EXPECT_EQ(Rows().size(), 3u);
}

TEST(CloudDataAdapterBase, EveryOperationIsAbstractAndBothReadVersion1010) {
  auto adapter = MakeComponent<TCustomCloudDataAdapter>();
  auto dataSet = MakeComponent<TCloudDataSet>();
  EXPECT_EQ(adapter->Version(), "1.0.1.0");
  EXPECT_EQ(dataSet->Version(), "1.0.1.0");
  EXPECT_EQ(dataSet->GetVersionNr(), 0x01000100u);
  EXPECT_THROW(adapter->First(), EAbstractError);
  EXPECT_THROW(adapter->Next(), EAbstractError);
  EXPECT_THROW(adapter->Eof(), EAbstractError);
  EXPECT_THROW(adapter->GetFieldDefs(dataSet->FieldDefs()), EAbstractError);
  EXPECT_THROW(adapter->GetRecord(dataSet->Fields()), EAbstractError);
  EXPECT_THROW(adapter->InsertRecord(dataSet->Fields()), EAbstractError);
  EXPECT_THROW(adapter->UpdateRecord(dataSet->Fields()), EAbstractError);
  EXPECT_THROW(adapter->DeleteRecord(dataSet->Fields()), EAbstractError);
  EXPECT_THROW(adapter->Refresh(), EAbstractError);

  // An adapter that cannot describe its fields: the exception passes out, nothing opens.
  EXPECT_THROW(dataSet->SetAdapter(adapter.get()), EAbstractError);
  EXPECT_EQ(dataSet->Adapter(), adapter.get());
  EXPECT_THROW(dataSet->SetActiveEx(true), EAbstractError);
  EXPECT_FALSE(dataSet->Active());
}

}  // namespace
}  // namespace nephora
