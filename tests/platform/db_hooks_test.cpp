// The overridable steps of the data set, its error handlers, the data link observer and
// the stored Active flag.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/objects/TypInfo.h"

namespace nephora {
namespace {

// A data set that overrides the steps the way data sets bound to a remote source do: a new
// record gets its identifier while it is posted, changes and deletions are reported with
// the record's values, and data events are held back while it loads itself.
class THookedDataSet : public TClientDataSet {
 public:
  using TClientDataSet::TClientDataSet;

  // Entries written by the overridden steps, in call order, except during Load; Load clears it at
  // the end.
  std::vector<std::string> Log;
  // Each count is how many coming calls of the step raise "locked". The check "> 0 &&" guards the
  // decrement, so a count of 1 fails exactly once and 0 never fails.
  int FailPosts = 0;
  int FailDeletes = 0;
  int FailEdits = 0;
  // Given to the ID of each record inserted outside Load, starting at 100. Loaded records keep a
  // null ID.
  int NextId = 100;
  // While true, no ID is assigned, nothing is logged except deletions, and no data event reaches
  // the links.
  bool Loading = false;

  // Appends r1 to rCount and returns to the first record. The log is cleared, so tests see only
  // their own steps.
  void Load(int Count) {
    Loading = true;
    for (int i = 1; i <= Count; ++i) {
      Append();
      FieldByName("Name")->SetAsString("r" + std::to_string(i));
      Post();
    }
    First();
    Loading = false;
    Log.clear();
  }

 protected:
  // The ID is written before the base call stores the row, so the stored row carries it; the write
  // passes through SetFieldData and is logged as "set ID=100". The state is read before the base
  // call, and only edits are logged as updates, after the row is stored.
  void InternalPost() override {
    if (FailPosts > 0 && FailPosts--) throw EDatabaseError("locked");
    if (!Loading && State() == dsInsert) FieldByName("ID")->SetAsInteger(NextId++);
    const bool editing = State() == dsEdit;
    TClientDataSet::InternalPost();
    if (!Loading && editing) Log.push_back("update " + Values());
  }
  // The test expects "delete  r2" for the deleted record: the values are read after the base
  // delete. The ID part is empty because loaded records have none.
  void InternalDelete() override {
    if (FailDeletes > 0 && FailDeletes--) throw EDatabaseError("locked");
    TClientDataSet::InternalDelete();
    Log.push_back("delete " + Values());
  }
  // The failure is raised before the base call, so an edit refused here leaves the data set in
  // dsBrowse.
  void InternalEdit() override {
    if (FailEdits > 0 && FailEdits--) throw EDatabaseError("locked");
    TClientDataSet::InternalEdit();
  }
  // Logs each field write after the base stores it, so AsString gives the new value.
  void SetFieldData(TField* Field, const TFieldValue& Value) override {
    TClientDataSet::SetFieldData(Field, Value);
    if (!Loading) Log.push_back("set " + Field->FieldName() + "=" + Field->AsString());
  }
  // Holding back data events during Load is what keeps links silent while the data set loads
  // itself.
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override {
    if (!Loading) TClientDataSet::DataEvent(Event, Info);
  }
  // The test's log shows Prior passing through here as "move -1", while First and Last log
  // nothing.
  int MoveBy(int Distance) override {
    if (!Loading) Log.push_back("move " + std::to_string(Distance));
    return TClientDataSet::MoveBy(Distance);
  }

 private:
  // A null ID gives empty text, which is why a loaded record logs with two spaces.
  std::string Values() const {
    return FieldByName("ID")->AsString() + " " + FieldByName("Name")->AsString();
  }
};

// A data set with ID and Name, loaded with Count records (null IDs), an empty log and the cursor
// on the first record.
std::unique_ptr<THookedDataSet> Hooked(int Count) {
  auto ds = MakeComponent<THookedDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Name", ftWideString, 40);
  ds->CreateDataSet();
  ds->Load(Count);
  return ds;
}

TEST(DataSetHooks, InsertWritesBeforeStoringDeleteStillReadsTheRecord) {
  auto ds = Hooked(2);
  ds->Append();
  ds->FieldByName("Name")->SetAsString("new");
  ds->Post();
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 100);  // the stored row carries it
  // Moving away and back reads the stored row again, so the ID must have been kept by the stored
  // record.
  ds->First();
  ds->Last();
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 100);

  ds->Edit();
  ds->FieldByName("Name")->SetAsString("renamed");
  ds->Post();
  ds->Prior();
  // After the delete the cursor is on the next record, the renamed one.
  ds->Delete();
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "renamed");
  EXPECT_EQ(ds->Log, (std::vector<std::string>{"set Name=new", "set ID=100", "set Name=renamed",
                                               "update 100 renamed", "move -1", "delete  r2"}));
}

// Each step fails once with "locked" and the handler is called once. daFail raises EDatabaseError,
// daAbort raises EAbort, and daRetry runs the step again, which succeeds because the fail count is
// spent. A failed or aborted post stays in dsInsert with 2 records; a retried post stores a third.
// A retried delete leaves 1 record, and a retried edit enters dsEdit.
TEST(DataSetHooks, ErrorHandlersFailAbortOrRetry) {
  enum Op { kPost, kDelete, kEdit };
  struct Case {
    const char* name;
    Op op;
    TDataAction action;
    const char* raises;  // "db", "abort" or nullptr
    TDataSetState state;
    int count;
  } const cases[] = {
      {"post fails", kPost, daFail, "db", dsInsert, 2},
      {"post aborts", kPost, daAbort, "abort", dsInsert, 2},
      {"post retries", kPost, daRetry, nullptr, dsBrowse, 3},
      {"delete fails", kDelete, daFail, "db", dsBrowse, 2},
      {"delete aborts", kDelete, daAbort, "abort", dsBrowse, 2},
      {"delete retries", kDelete, daRetry, nullptr, dsBrowse, 1},
      {"edit fails", kEdit, daFail, "db", dsBrowse, 2},
      {"edit retries", kEdit, daRetry, nullptr, dsEdit, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = Hooked(2);
    int calls = 0;
    // One handler serves all three events. It checks the sender and the message, then sets the
    // action of the case.
    const auto handler = [&](TDataSet* d, EDatabaseError& e, TDataAction& action) {
      ++calls;
      EXPECT_EQ(d, ds.get());
      EXPECT_EQ(e.Message(), "locked");
      action = c.action;
    };
    ds->OnPostError = handler;
    ds->OnDeleteError = handler;
    ds->OnEditError = handler;
    std::string raised;
    try {
      switch (c.op) {
        case kPost:
          ds->Append();
          ds->FieldByName("Name")->SetAsString("new");
          // Set just before Post, so only the post step fails; Append and the field write are
          // unaffected.
          ds->FailPosts = 1;
          ds->Post();
          break;
        case kDelete:
          ds->FailDeletes = 1;
          ds->Delete();
          break;
        case kEdit:
          ds->FailEdits = 1;
          ds->Edit();
          break;
      }
    } catch (const EAbort&) {
      raised = "abort";
    } catch (const EDatabaseError&) {
      raised = "db";
    }
    EXPECT_EQ(raised, c.raises ? c.raises : "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds->State(), c.state);
    EXPECT_EQ(ds->RecordCount(), c.count);
  }
}

// Records what the data set tells its links.
class TRecordingLink : public TDataLink {
 public:
  std::vector<std::string> Events;
  int ActiveChanges = 0;
  int EditingChanges = 0;

 protected:
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override {
    static const char* const names[] = {"field",  "record", "dataset", "scroll",
                                        "layout", "update", "state",   "check"};
    // Indexing by Event relies on TDataEvent's values running from 0 in the order of names.
    std::string name = names[Event];
    if (Event == deFieldChange && Info.Field) name += " " + Info.Field->FieldName();
    if (Event == deDataSetScroll) name += " " + std::to_string(Info.Distance);
    Events.push_back(name);
    // The base handling still runs, so the link's own Active and Editing state follow the data
    // set.
    TDataLink::DataEvent(Event, Info);
  }
  void ActiveChanged() override { ++ActiveChanges; }
  void EditingChanged() override { ++EditingChanges; }
};

// Each case's events are those the link sees after attaching, since its list is cleared first.
// Next at the end gives no scroll, only a data set change between two checks. Loading gives
// nothing. With controls disabled twice, everything is held until the second EnableControls, which
// sends a single "dataset" event.
TEST(DataLink, IsToldOfDataEvents) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    void (*act)(THookedDataSet&);
    Names events;
  } const cases[] = {
      {"edit, set and post",
       [](THookedDataSet& d) {
         d.Edit();
         d.FieldByName("Name")->SetAsString("x");
         d.Post();
       },
       {"state", "record", "field Name", "update", "check", "state", "dataset"}},
      {"scroll", [](THookedDataSet& d) { d.Next(); }, {"check", "scroll 1"}},
      {"no scroll past the end",
       [](THookedDataSet& d) {
         d.Last();
         d.Next();
       },
       {"check", "dataset", "check"}},
      {"hide a field",
       [](THookedDataSet& d) { d.FieldByName("ID")->SetVisible(false); },
       {"layout"}},
      {"nothing while the data set loads itself", [](THookedDataSet& d) { d.Load(3); }, {}},
      {"one change after controls are enabled again",
       [](THookedDataSet& d) {
         d.DisableControls();
         d.DisableControls();
         d.Append();
         d.FieldByName("Name")->SetAsString("x");
         d.Post();
         d.EnableControls();
         // One DisableControls is still in force, so this move sends nothing.
         d.Last();  // still disabled once
         d.EnableControls();
       },
       {"dataset"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = Hooked(2);
    auto source = MakeComponent<TDataSource>();
    source->SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(source.get());
    EXPECT_TRUE(link.Active());
    link.Events.clear();
    c.act(*ds);
    EXPECT_EQ(link.Events, c.events);
    // Every case ends outside edit state, so the link must not be left editing.
    EXPECT_FALSE(link.Editing());
  }
}

// ActiveChanges counts setting the data set, Close and Open (3). EditingChanges counts Edit and
// the Close that ends it (2). When a data set is destroyed, itself or with its owner, the source's
// pointer clears; when the source is destroyed, the link's pointer clears.
TEST(DataLink, FollowsTheLifeOfDataSetAndSource) {
  auto ds = Hooked(1);
  auto source = MakeComponent<TDataSource>();
  EXPECT_EQ(source->State(), dsInactive);
  TRecordingLink link;
  link.SetDataSource(source.get());
  EXPECT_FALSE(link.Active());
  source->SetDataSet(ds.get());
  EXPECT_TRUE(link.Active());
  EXPECT_EQ(link.DataSet(), ds.get());
  ds->Edit();
  EXPECT_TRUE(link.Editing());
  ds->Close();
  EXPECT_FALSE(link.Active());
  EXPECT_FALSE(link.Editing());
  ds->Open();
  EXPECT_EQ(link.ActiveChanges, 3);
  EXPECT_EQ(link.EditingChanges, 2);

  ds.reset();
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_FALSE(link.Active());

  auto owner = MakeComponent<TComponent>();
  // The data set belongs to owner and is destroyed with it.
  auto owned = CreateComponent<TClientDataSet>(owner.get());
  source->SetDataSet(owned);
  owner.reset();
  EXPECT_EQ(source->DataSet(), nullptr);

  auto other = Hooked(1);
  source->SetDataSet(other.get());
  {
    TRecordingLink shortLived;
    shortLived.SetDataSource(source.get());
  }
  source.reset();
  EXPECT_EQ(link.DataSource(), nullptr);
  // Scrolling after the source is gone must reach neither the destroyed source nor the link.
  other->Next();  // no source or link left to tell
}

// While the data set is loading and reading, SetActive(true) is only stored. Loaded opens it and
// fires AfterOpen exactly once.
TEST(DataSet, StoredActiveOpensWhenLoaded) {
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", ftString, 10);
  int opened = 0;
  ds->AfterOpen = [&](TDataSet*) { ++opened; };
  ds->SetLoading(true);
  ds->SetReading(true);
  ds->SetActive(true);
  EXPECT_FALSE(ds->Active());
  // Reading ends before Loaded, the order the test requires for the stored value to take effect.
  ds->SetReading(false);
  ds->Loaded();
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(opened, 1);
}

// Setting properties by name through type information goes through the data set's own setters:
// Active really opens, and Filter and Filtered take effect.
TEST(DataSet, PublishedPropertiesReachTheDataSet) {
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", ftString, 10);
  auto source = MakeComponent<TDataSource>();
  SetOrdProp(ds.get(), GetPropInfo(ds.get(), "Active"), 1);
  EXPECT_TRUE(ds->Active());
  SetStrProp(ds.get(), GetPropInfo(ds.get(), "Filter"), "Name = 'x'");
  SetOrdProp(ds.get(), GetPropInfo(ds.get(), "Filtered"), 1);
  EXPECT_TRUE(ds->Filtered());
  EXPECT_EQ(ds->Filter(), "Name = 'x'");
  SetObjectProp(source.get(), GetPropInfo(source.get(), "DataSet"), ds.get());
  EXPECT_EQ(source->DataSet(), ds.get());
  EXPECT_EQ(GetPropInfo(ds.get(), "AfterPost")->TypeName(), "TDataSetNotifyEvent");
  EXPECT_EQ(GetPropInfo(ds.get(), "OnPostError")->TypeName(), "TDataSetErrorEvent");
}

// Each default named here equals a new data set's value, so streaming leaves it out. Text values
// are parsed, "False" for a Boolean and a bracketed list for a set. Collection properties keep the
// data set's own objects. Provider events hold their handlers, but the data set's own operations
// never fire them.
TEST(ClientDataSet, ProviderPropertiesAndPartsKeepTheirValuesThroughTypeInformation) {
  auto ds = MakeComponent<TClientDataSet>();
  const auto prop = [&](const char* Name) { return GetPropInfo(ds.get(), Name); };
  // The declared defaults are the values a new data set has, so streaming leaves them out.
  for (const char* name : {"AutoCalcFields", "FetchOnDemand", "ObjectView", "AggregatesActive",
                           "DisableStringTrim", "FilterOptions"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(prop(name)->HasDefault());
    EXPECT_EQ(GetOrdProp(ds.get(), prop(name)), prop(name)->Default());
  }
  SetPropText(ds.get(), prop("FetchOnDemand"), "False");
  SetPropText(ds.get(), prop("FilterOptions"), "[foCaseInsensitive]");
  SetPropText(ds.get(), prop("CommandText"), "select * from t");
  EXPECT_FALSE(ds->FetchOnDemand);
  EXPECT_EQ(ds->FilterOptions(), TFilterOptions{foCaseInsensitive});
  EXPECT_EQ(GetPropText(ds.get(), prop("CommandText")), "select * from t");

  // Collection properties are the data set's own collections, assigned from others.
  TParams params;
  TParam* param = params.Add();
  param->Name = "Id";
  param->ParamType = ptInput;
  param->Value = "7";
  // The properties are copied in: reading Params back gives ds->Params(), not &params.
  SetObjectProp(ds.get(), prop("Params"), &params);
  EXPECT_EQ(GetObjectProp(ds.get(), prop("Params")), ds->Params());
  // ParamByName finds "Id" from "id", so parameter names are matched without regard to letter
  // case; FindParam gives null for a missing name.
  EXPECT_EQ(ds->Params()->ParamByName("id")->Value, "7");
  EXPECT_EQ(ds->Params()->FindParam("other"), nullptr);
  EXPECT_EQ(GetPropText(ds->Params()->Items(0), GetPropInfo(ds->Params()->Items(0), "ParamType")),
            "ptInput");
  EXPECT_EQ(GetObjectProp(ds.get(), prop("Aggregates")), ds->Aggregates());
  EXPECT_EQ(GetObjectProp(ds.get(), prop("IndexDefs")), ds->IndexDefs());
  EXPECT_EQ(GetObjectProp(ds.get(), prop("Constraints")), ds->Constraints());

  // The provider events hold their handlers; there is no provider to fire them.
  EXPECT_EQ(prop("OnReconcileError")->TypeName(), "TReconcileErrorEvent");
  EXPECT_EQ(prop("OnFilterRecord")->TypeName(), "TFilterRecordEvent");
  EXPECT_EQ(prop("OnCalcFields")->TypeName(), "TDataSetNotifyEvent");
  for (const char* name : {"BeforeApplyUpdates", "AfterApplyUpdates", "BeforeGetRecords",
                           "AfterGetRecords", "BeforeRowRequest", "AfterRowRequest",
                           "BeforeExecute", "AfterExecute", "BeforeGetParams", "AfterGetParams"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(prop(name)->TypeName(), "TRemoteEvent");
  }
  int fired = 0;
  const TRemoteEvent counting = [&](TObject*, TFieldValue&) { ++fired; };
  SetMethodProp(ds.get(), prop("BeforeGetRecords"), TMethod(counting));
  EXPECT_TRUE(ds->BeforeGetRecords.Assigned());
  // Creating, appending, posting and closing must not fire the assigned BeforeGetRecords.
  ds->FieldDefs()->Add("N", ftInteger);
  ds->CreateDataSet();
  ds->Append();
  ds->Post();
  ds->Close();
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace nephora
