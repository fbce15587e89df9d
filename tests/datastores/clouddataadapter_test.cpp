// The data-store adapter over small in-memory stores (one per back-end, so that dates are read
// the way each back-end writes them): field definitions, value conversions under two format
// settings, the value lists of inserts and updates, deletes, refusals and the query on an
// empty store.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastores/CloudCustomDataStore.h"
#include "datastores/CloudDataAdapter.h"
#include "datastores/CloudDataSet.h"
#include "datastores/cloudkit/CloudCloudKit.h"
#include "datastores/gdatastore/CloudGDataStore.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"
#include "support/FormatScope.h"

namespace nephora {
namespace {

using test::ScopedFormatSettings;

// One column a memory store reports; GetMetaData copies each member into a metadata item. Braced
// lists fill the members in order, so {"_ID", ftLargeint, 0, false} is a column of size 0 that is
// not a data column, and a bare {name, type} gets size 255 and is a writable data column.
struct TMemoryColumn {
  std::string Name;
  TFieldType Type;
  int Size = 255;
  bool Data = true;
  bool ReadOnly = false;
};

// Base (a store class of a back-end) whose columns and records live in memory. Query refills
// the entities from Records (the identifier first, then one text per column); Insert, Update
// and Delete are logged in Sent.
template <class Base>
class TMemoryDataStore : public Base {
 public:
  using Base::Base;
  using Base::Delete;
  using Base::Query;
  using Base::Update;

  // Reported by GetMetaData in this order. The order also fixes which text of a record, and which
  // line of a sent value list, belongs to which column.
  std::vector<TMemoryColumn> Columns;
  // Each record needs at least its identifier at index 0, since Query reads record[0]; the texts
  // after it follow Columns one for one.
  std::vector<std::vector<std::string>> Records;
  // When false, GetMetaData clears the metadata and reports failure, so a reopened data set finds
  // no columns at all.
  bool MetaDataAnswers = true;
  // Makes Insert answer nullptr and Update and Delete answer false. Each call is still logged in
  // Sent first.
  bool Refuse = false;
  // Counts calls to Query, so a test can see how often the adapter asked for the records.
  int Queries = 0;
  std::vector<std::string> Sent;

  // The metadata is cleared before the early return, so a failed request leaves none of the
  // columns read by an earlier open.
  bool GetMetaData() override {
    this->MetaData()->Clear();
    if (!MetaDataAnswers) return false;
    for (const TMemoryColumn& c : Columns) {
      auto* item = this->MetaData()->Add();
      item->PropertyName = c.Name;
      item->DataType = c.Type;
      item->Size = c.Size;
      item->Data = c.Data;
      item->ReadOnly = c.ReadOnly;
    }
    return true;
  }
  // Entities are cleared before the refill, so a refresh replaces the rows instead of adding to
  // them.
  bool Query() override {
    ++Queries;
    this->Entities()->Clear();
    for (const auto& record : Records) {
      auto* entity = this->Entities()->Add();
      entity->ID = record[0];
      for (std::size_t i = 1; i < record.size(); ++i) entity->Values()->Add(record[i]);
    }
    return true;
  }
  // Every entity made here gets the identifier "n1", so a test can check that the data set takes
  // the store's identifier. The values are kept in the order the adapter passed them.
  TDataStoreEntity* Insert(const TStrings& AValues) override {
    Sent.push_back("Insert " + Joined(AValues));
    if (Refuse) return nullptr;
    auto* entity = this->Entities()->Add();
    entity->ID = "n1";
    entity->Values()->AddStrings(AValues);
    return entity;
  }
  // Logs the entity's values as they stand when the adapter calls; the entity itself is not
  // changed here.
  bool Update(TDataStoreEntity* AEntity) override {
    Sent.push_back("Update " + AEntity->ID + ": " + Joined(*AEntity->Values()));
    return !Refuse;
  }
  bool Delete(const std::string& AID) override {
    Sent.push_back("Delete " + AID);
    return !Refuse;
  }

 private:
  // Joins with "|" and no separator at either end, so empty lines leave bars side by side: "",
  // "0", "2,5" gives "|0|2,5".
  static std::string Joined(const TStrings& Lines) {
    std::string out;
    for (int i = 0; i < Lines.Count(); ++i) out += (i > 0 ? "|" : "") + Lines.Strings(i);
    return out;
  }
};

using TPlainStore = TMemoryDataStore<TCustomDataStore>;

// A data set, its adapter and a store of kind Store, made in that order of need.
template <class Store>
struct TAdapterRig {
  // Members are built in declaration order and destroyed in reverse, so the data set goes first
  // and the store last.
  std::unique_ptr<Store> FStore = MakeComponent<Store>();
  std::unique_ptr<TCloudDataStoreAdapter> FAdapter = MakeComponent<TCloudDataStoreAdapter>();
  std::unique_ptr<TCloudDataSet> FDataSet = MakeComponent<TCloudDataSet>();

  // Only the adapter is linked here. The data set gets it in Open, so a test can set Columns,
  // Records and handlers before the first query runs.
  TAdapterRig() { FAdapter->SetCloudDataStore(FStore.get()); }
  // Once this returns, the tests expect the data set to be active and filled.
  void Open() { FDataSet->SetAdapter(FAdapter.get()); }
  TField* Field(const std::string& Name) const { return FDataSet->FieldByName(Name); }
};

TEST(CloudDataStoreAdapter, FieldDefinitionsFollowTheDataColumns) {
  TAdapterRig<TPlainStore> rig;
  // _ID is not a data column: it is never offered to OnMetaDataRetrieved, and the "ID" definition
  // comes from the data set instead.
  rig.FStore->Columns = {{"_ID", ftLargeint, 0, false},
                         {"Qty", ftInteger},
                         {"Big", ftLargeint},
                         {"Small", ftSmallint},
                         {"Count", ftWord},
                         {"Price", ftFloat, 255, true, true},
                         {"Paid", ftBoolean},
                         {"Name", ftWideString, 40},
                         {"Secret", ftWideString},
                         {"Day", ftDate},
                         {"At", ftTime},
                         {"Stamp", ftDateTime},
                         {"Photo", ftBlob},
                         {"Notes", ftMemo}};
  // Each column offered to the handler, in the order it was offered.
  std::vector<std::string> asked;
  // The handler checks that the adapter is the sender and that Allow starts true. Clearing Allow
  // for "Secret" drops that field, while the column still shows up in asked.
  rig.FAdapter->OnMetaDataRetrieved = [&](TObject* Sender, TDataStoreMetaDataItem* Item,
                                          bool& Allow) {
    EXPECT_EQ(Sender, rig.FAdapter.get());
    EXPECT_TRUE(Allow);
    asked.push_back(Item->PropertyName);
    Allow = Item->PropertyName != "Secret";
  };
  rig.Open();

  std::vector<std::string> defs;
  for (const TFieldDef* def : *rig.FDataSet->FieldDefs())
    defs.push_back(def->Name + " " + std::to_string(def->DataType) + " " +
                   std::to_string(def->Size) + (def->Required() ? " required" : "") +
                   (def->Attributes.Contains(faReadonly) ? " read-only" : ""));
  // Small, Count and Notes were allowed by the handler but have no definition, so the adapter
  // itself leaves out columns of those types. Only ID and Name keep a size other than 0.
  EXPECT_EQ(defs, (std::vector<std::string>{"ID 24 255", "Qty 3 0", "Big 25 0",
                                            "Price 6 0 read-only", "Paid 5 0", "Name 24 40",
                                            "Day 9 0", "At 10 0", "Stamp 11 0", "Photo 15 0"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"Qty", "Big", "Small", "Count", "Price", "Paid",
                                             "Name", "Secret", "Day", "At", "Stamp", "Photo",
                                             "Notes"}));
  // The column's ReadOnly carries through the definition's faReadonly to the field.
  EXPECT_TRUE(rig.Field("Price")->ReadOnly);
  EXPECT_TRUE(rig.FDataSet->Active());

  // A failed metadata request leaves "ID" alone.
  rig.FStore->MetaDataAnswers = false;
  rig.FDataSet->SetActiveEx(false);
  rig.FDataSet->SetActiveEx(true);
  // With no columns reported, the only definition left is the data set's own.
  ASSERT_EQ(rig.FDataSet->FieldDefs()->Count(), 1);
  EXPECT_EQ(rig.FDataSet->FieldDefs()->Items(0)->Name, "ID");
}

// The columns the conversion test reads, one of each converted type.
std::vector<TMemoryColumn> ConversionColumns() {
  // "Read" is a read-only data column; ExpectConvertedRecords still expects its value (-7) to be
  // read.
  return {{"Qty", ftInteger},    {"Big", ftLargeint},     {"Price", ftFloat},
          {"Paid", ftBoolean},   {"Name", ftWideString},  {"Day", ftDate},
          {"Stamp", ftDateTime}, {"Photo", ftBlob},       {"Read", ftInteger, 255, true, true}};
}

// What the first two records of the conversion test read as, under every back-end and
// setting.
void ExpectConvertedRecords(TCloudDataSet& DataSet) {
  // k1: an empty integer text reads as 0, and 3000000000 is past the 32-bit range yet reads
  // exactly. "1.5" reads as 1.5 under both the decimal point and the decimal comma settings.
  ASSERT_EQ(DataSet.RecordCount(), 2);
  DataSet.First();
  EXPECT_EQ(DataSet.FieldByName("ID")->AsString(), "k1");
  EXPECT_EQ(DataSet.FieldByName("Qty")->Value(), TFieldValue(0));
  EXPECT_EQ(DataSet.FieldByName("Big")->Value(), TFieldValue(3000000000LL));
  EXPECT_EQ(DataSet.FieldByName("Price")->Value(), TFieldValue(1.5));
  EXPECT_EQ(DataSet.FieldByName("Paid")->Value(), TFieldValue(true));
  // The text passes through unchanged, byte for byte.
  EXPECT_EQ(DataSet.FieldByName("Name")->AsString(), "Zo\xC3\xAB");
  EXPECT_EQ(DataSet.FieldByName("Day")->AsDateTime(), EncodeDate(2017, 3, 5));
  EXPECT_EQ(DataSet.FieldByName("Stamp")->AsDateTime(), EncodeDateTime(2017, 3, 5, 14, 30, 15, 0));
  // The blob column's text is a link, and the field reads it as null.
  EXPECT_TRUE(DataSet.FieldByName("Photo")->IsNull());
  EXPECT_EQ(DataSet.FieldByName("Read")->Value(), TFieldValue(-7));
  DataSet.Next();
  EXPECT_EQ(DataSet.FieldByName("Qty")->Value(), TFieldValue(-12));
  EXPECT_TRUE(DataSet.FieldByName("Price")->IsNull());  // no number
  // k2: empty boolean and date texts read as null.
  EXPECT_TRUE(DataSet.FieldByName("Paid")->IsNull());
  EXPECT_TRUE(DataSet.FieldByName("Day")->IsNull());
  EXPECT_TRUE(DataSet.FieldByName("Stamp")->IsNull());
}

// Two records whose dates are written as the back-end writes them.
std::vector<std::vector<std::string>> ConversionRecords(const std::string& Day,
                                                        const std::string& Stamp) {
  // Texts follow ConversionColumns: Qty "", Big, Price, Paid, Name, Day, Stamp, Photo, Read. k2's
  // Price "n/a" is not a number.
  return {{"k1", "", "3000000000", "1.5", "TRUE", "Zo\xC3\xAB", Day, Stamp, "http://x/p.png", "-7"},
          {"k2", "-12", "0", "n/a", "", "", "", "", "", ""}};
}

template <class Store>
void ExpectBackEndConversions(const std::string& Day, const std::string& Stamp) {
  // The back-end class is wrapped in a memory store, so its date reading runs with no service
  // behind it.
  TAdapterRig<TMemoryDataStore<Store>> rig;
  rig.FStore->Columns = ConversionColumns();
  rig.FStore->Records = ConversionRecords(Day, Stamp);
  rig.Open();
  ExpectConvertedRecords(*rig.FDataSet);
}

// The same expected values must hold for each format setting crossed with each back-end's way of
// writing dates.
TEST(CloudDataStoreAdapter, ValuesConvertByTypeAndDatesByBackEnd) {
  struct Setting {
    const char* name;
    TFormatSettings settings;
    const char* localDay;
    const char* localStamp;
  } const settings[] = {
      {"decimal point", InvariantFormatSettings(), "03/05/2017", "03/05/2017 14:30:15"},
      {"decimal comma", test::DecimalCommaSettings(), "05.03.2017", "05.03.2017 14:30:15"},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    // The setting applies to everything this iteration checks.
    const ScopedFormatSettings scope(s.settings);
    {
      SCOPED_TRACE("Google: ISO texts");
      ExpectBackEndConversions<gdatastore::TWexGDataStore>("2017-03-05T00:00:00Z",
                                                           "2017-03-05T14:30:15.250Z");
    }
    {
      SCOPED_TRACE("CloudKit: milliseconds since 1970");
      // The same instants as the seconds below, times 1000. 1488724215 - 1488672000 = 52215 s,
      // which is 14:30:15. Google's .250 does not appear in the expected value, which has zero
      // milliseconds.
      ExpectBackEndConversions<cloudkit::TWexCloudKit>("1488672000000", "1488724215000");
    }
    {
      SCOPED_TRACE("Tabulo: local texts");
      // The two local texts mean the same day, written month first under one setting and day first
      // under the other.
      ExpectBackEndConversions<tabulo::TWexTabulo>(s.localDay, s.localStamp);
    }
    {
      SCOPED_TRACE("any other store: seconds since 1970");
      ExpectBackEndConversions<TCustomDataStore>("1488672000", "1488724215");
    }
  }
}

// Matching is case-blind ("FALSE"), any non-zero number is true ("-3"), other words read false
// ("yes"), and an empty text reads null.
TEST(CloudDataStoreAdapter, BooleanTexts) {
  TAdapterRig<TPlainStore> rig;
  rig.FStore->Columns = {{"Paid", ftBoolean}};
  struct Case {
    const char* text;
    TFieldValue value;
  } const cases[] = {{"true", true}, {"FALSE", false}, {"0", false}, {"-3", true},
                     {"yes", false}, {"", nullptr}};
  // One record per case, all with identifier "r"; the check loop below walks them in step with
  // Next.
  for (const Case& c : cases) rig.FStore->Records.push_back({"r", c.text});
  rig.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rig.Field("Paid")->Value(), c.value);
    rig.FDataSet->Next();
  }
}

// The middle record of three cannot be read, so opening raises. Only the record before it stays,
// and the data set is not left loading.
TEST(CloudDataStoreAdapter, UnreadableDatesAndIntegersEndTheLoad) {
  struct Case {
    const char* name;
    std::vector<TMemoryColumn> columns;
    std::string text;
  } const cases[] = {
      {"seconds", {{"Stamp", ftDateTime}}, "tomorrow"},
      {"integer", {{"Qty", ftInteger}}, "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAdapterRig<TPlainStore> rig;
    rig.FStore->Columns = c.columns;
    rig.FStore->Records = {{"a", "1"}, {"b", c.text}, {"c", "2"}};
    EXPECT_THROW(rig.Open(), EConvertError);
    EXPECT_EQ(rig.FDataSet->RecordCount(), 1);
    EXPECT_FALSE(rig.FDataSet->Loading());
  }
  TAdapterRig<TMemoryDataStore<gdatastore::TWexGDataStore>> google;
  google.FStore->Columns = {{"Stamp", ftDateTime}};
  // February 31 is not a date, so even a well-formed ISO text raises.
  google.FStore->Records = {{"a", "2017-02-31T10:00:00Z"}};
  EXPECT_THROW(google.Open(), EConvertError);
}

// A store of orders with one record, seen through a data set.
class CloudDataStoreAdapterWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table's name appears in the refusal messages.
    FRig.FStore->SetTable("Orders");
    FRig.FStore->Columns = {{"_ID", ftLargeint, 0, false}, {"Qty", ftInteger},
                            {"Price", ftFloat},           {"Name", ftWideString},
                            {"Secret", ftWideString},     {"Big", ftLargeint}};
    // After the identifier, each record has one text per column, in column order, starting with
    // _ID's. Secret's "s" comes back in updates although no field shows it.
    FRig.FStore->Records = {{"7", "7", "5", "1.5", "Ann", "s", "9"},
                            {"8", "8", "1", "2", "Bob", "t", "1"}};
    FRig.FAdapter->OnMetaDataRetrieved = [](TObject*, TDataStoreMetaDataItem* Item,
                                            bool& Allow) { Allow = Item->PropertyName != "Secret"; };
    FRig.Open();
  }

  // Leaves the data set in insert state. An empty ID leaves the field unset, so the store gives
  // the identifier.
  void Append(const std::string& ID, const std::string& Name, const std::string& Price) {
    FRig.FDataSet->Append();
    if (!ID.empty()) FRig.Field("ID")->SetAsString(ID);
    FRig.Field("Name")->SetAsString(Name);
    FRig.Field("Price")->SetAsString(Price);
  }

  // Declared before FRig, so the setting is in place before FRig opens and stays until FRig is
  // gone. That is why sent numbers read "2,5" and "0,25".
  const ScopedFormatSettings FComma{test::DecimalCommaSettings()};
  TAdapterRig<TPlainStore> FRig;
};

TEST_F(CloudDataStoreAdapterWrites, InsertsUpdatesAndDeletesSendLocalTexts) {
  // The insert sends _ID "", Qty "0", Price "2,5", Name "Dee", Secret "" and Big "0".
  Append("", "Dee", "2,5");
  FRig.FDataSet->Post();
  EXPECT_EQ(FRig.Field("ID")->AsString(), "n1");

  FRig.FDataSet->First();
  FRig.FDataSet->Edit();
  // Clearing Qty sends "0"; Price 0.25 goes out as "0,25" under the comma setting.
  FRig.Field("Qty")->Clear();
  FRig.Field("Price")->SetAsFloat(0.25);
  FRig.FDataSet->Post();

  FRig.FDataSet->Delete();

  // An identifier typed in by the user: the record stays local, and no record of the store
  // carries it, so deleting it asks the store nothing and raises.
  Append("u5", "Eve", "1");
  FRig.FDataSet->Post();
  EXPECT_THROW(FRig.FDataSet->Delete(), ECloudDataStoreError);

  // Columns without a field send an empty line; empty numbers "0". The update carries the
  // changed values and the others as read.
  EXPECT_EQ(FRig.FStore->Sent, (std::vector<std::string>{"Insert |0|2,5|Dee||0",
                                                         "Update 7: 7|0|0,25|Ann|s|9",
                                                         "Delete 7"}));
  // 2 read, +1 inserted, -1 deleted, +1 kept only locally = 3.
  EXPECT_EQ(FRig.FDataSet->RecordCount(), 3);
}

TEST_F(CloudDataStoreAdapterWrites, RefusalsRaiseNamingTheOperationAndTheRecord) {
  FRig.FStore->Refuse = true;
  // Answers the error's message, or a fixed text when nothing was raised, so a missing refusal
  // fails the comparison.
  const auto message = [](auto&& Operation) {
    try {
      Operation();
    } catch (const ECloudDataStoreError& e) {
      return e.Message();
    }
    return std::string("nothing raised");
  };
  Append("", "Dee", "1");
  EXPECT_EQ(message([&] { FRig.FDataSet->Post(); }),
            "The data store refused to insert the new record into table 'Orders'");
  // A refused insert stays in insert state with no identifier; Cancel is needed to leave it.
  EXPECT_EQ(FRig.FDataSet->State(), dsInsert);
  EXPECT_EQ(FRig.Field("ID")->AsString(), "");
  FRig.FDataSet->Cancel();

  FRig.FDataSet->Last();
  FRig.FDataSet->Edit();
  FRig.Field("Name")->SetAsString("Bo");
  EXPECT_EQ(message([&] { FRig.FDataSet->Post(); }),
            "The data store refused to update record '8'");
  FRig.FDataSet->Cancel();
  // Cancel restores the value the data set read.
  EXPECT_EQ(FRig.Field("Name")->AsString(), "Bob");
  EXPECT_EQ(message([&] { FRig.FDataSet->Delete(); }),
            "The data store refused to delete record '8'");
  // The refused delete keeps the row, so the count stays 2.
  EXPECT_EQ(FRig.FDataSet->RecordCount(), 2);
}

// What an update sends is judged against the row as this data set read it: a refused update
// stays pending and its retry sends the same change, and a second data set over the same
// store, which read the row before the first one's write, sends only its own change; the
// store's entity gives the rest (the first one's write included).
TEST_F(CloudDataStoreAdapterWrites, AnUpdateSendsWhatItsDataSetChanged) {
  // This rig's own store goes unused; its adapter is pointed at FRig's store.
  TAdapterRig<TPlainStore> second;
  second.FAdapter->SetCloudDataStore(FRig.FStore.get());
  second.FAdapter->OnMetaDataRetrieved = FRig.FAdapter->OnMetaDataRetrieved;
  second.Open();

  FRig.FStore->Refuse = true;
  FRig.FDataSet->Edit();
  FRig.Field("Qty")->SetAsInteger(6);
  // The refused post is logged too (Update logs before refusing), so Sent gets the same line
  // twice.
  EXPECT_THROW(FRig.FDataSet->Post(), ECloudDataStoreError);
  EXPECT_EQ(FRig.FDataSet->State(), dsEdit);
  FRig.FStore->Refuse = false;
  FRig.FDataSet->Post();

  second.FDataSet->Edit();
  second.Field("Price")->SetAsFloat(2.5);
  // Setting a field to the text it already holds counts as no change.
  second.Field("Name")->SetAsString("Ann");  // set, but to what it read
  second.FDataSet->Post();
  // The third update carries Qty 6 from FRig's write, taken from the store's entity, not second's
  // stale 5.
  EXPECT_EQ(FRig.FStore->Sent,
            (std::vector<std::string>{"Update 7: 7|6|1.5|Ann|s|9", "Update 7: 7|6|1.5|Ann|s|9",
                                      "Update 7: 7|6|2,5|Ann|s|9"}));
  EXPECT_EQ(second.Field("Price")->AsFloat(), 2.5);
}

TEST(CloudDataStoreAdapter, AnEmptyStoreIsQueriedOnceAndAGoneStoreIsForgotten) {
  TAdapterRig<TPlainStore> rig;
  rig.FStore->Columns = {{"Name", ftWideString}};
  rig.Open();
  // An empty store is queried once, not again because it came back empty.
  EXPECT_EQ(rig.FStore->Queries, 1);
  EXPECT_EQ(rig.FDataSet->RecordCount(), 0);
  EXPECT_EQ(rig.FAdapter->CloudDataEntity(), nullptr);

  rig.FStore->Records = {{"a", "Ann"}, {"b", "Bob"}};
  rig.FDataSet->Refresh();
  EXPECT_EQ(rig.FStore->Queries, 2);
  EXPECT_EQ(rig.FDataSet->RecordCount(), 2);
  // The adapter has its own cursor over the entities: past the last one, CloudDataEntity answers
  // nullptr.
  rig.FAdapter->First();
  rig.FAdapter->Next();
  EXPECT_EQ(rig.FAdapter->CloudDataEntity()->ID, "b");
  rig.FAdapter->Next();
  EXPECT_EQ(rig.FAdapter->CloudDataEntity(), nullptr);

  // Destroying the store clears the adapter's link to it. Later posts and deletes change only the
  // local rows: 2 - 1 = 1.
  rig.FStore.reset();
  EXPECT_EQ(rig.FAdapter->CloudDataStore(), nullptr);
  EXPECT_TRUE(rig.FAdapter->Eof());
  rig.FDataSet->Edit();
  rig.Field("Name")->SetAsString("Bo");
  rig.FDataSet->Post();
  rig.FDataSet->Delete();
  EXPECT_EQ(rig.FDataSet->RecordCount(), 1);

  // A data set without "ID" cannot be written through the adapter.
  TAdapterRig<TPlainStore> bare;
  // The definitions are made by hand, with no ID field.
  bare.FDataSet->FieldDefs()->Add("Name", ftWideString, 20);
  bare.FDataSet->CreateDataSet();
  bare.FDataSet->Append();
  EXPECT_THROW(bare.FAdapter->InsertRecord(bare.FDataSet->Fields()), EDatabaseError);
  EXPECT_THROW(bare.FAdapter->UpdateRecord(bare.FDataSet->Fields()), EDatabaseError);
  EXPECT_THROW(bare.FAdapter->DeleteRecord(bare.FDataSet->Fields()), EDatabaseError);
  // All three calls raise before anything reaches the store.
  EXPECT_TRUE(bare.FStore->Sent.empty());
}

}  // namespace
}  // namespace nephora
