// The record-store model: a new store, the column look-up, column and record copies, and the
// change markers an entity frees.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastores/CloudCustomDataStore.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"

namespace nephora {
namespace {

// A store without a back-end, opening what its descendants read.
class TProbeDataStore : public TCustomDataStore {
 public:
  using TCustomDataStore::TCustomDataStore;
  // PageSize and APIBase re-expose the protected fields FPageSize and FAPIBase so the tests can
  // read the defaults a new store gives its descendants.
  int PageSize() const { return FPageSize; }
  const std::string& APIBase() const { return FAPIBase; }
};

// A marker that counts the live instances, to show each is freed exactly once.
class TCountedMarker : public TMetaDataObject {
 public:
  // Live rises in the constructor and falls in the destructor, so it equals the number of markers
  // alive: a double free would drive it below the expected count, and a leak would keep it above.
  explicit TCountedMarker(int AIndex) : TMetaDataObject(AIndex) { ++Live; }
  ~TCountedMarker() override { --Live; }
  static inline int Live = 0;
};

// A bare store is built with both collections already present and pointing back at it. Each data
// operation reports failure through its return value (false or nullptr) instead of throwing.
TEST(DataStoreModel, NewStoreHasEmptyCollectionsAndEveryOperationFails) {
  auto store = MakeComponent<TProbeDataStore>();
  ASSERT_NE(store->MetaData(), nullptr);
  ASSERT_NE(store->Entities(), nullptr);
  EXPECT_EQ(store->MetaData()->Count(), 0);
  EXPECT_EQ(store->Entities()->Count(), 0);
  EXPECT_EQ(store->MetaData()->DataStore(), store.get());
  EXPECT_EQ(store->Entities()->DataStore(), store.get());
  EXPECT_EQ(store->PageSize(), 200);
  EXPECT_EQ(store->APIBase(), "");
  EXPECT_EQ(store->Table(), "");
  EXPECT_EQ(store->Project, "");
  EXPECT_EQ(store->Database, "");

  TStringList values;
  values.Add("1");
  TDataStoreEntity* entity = store->Entities()->Add();
  // Failures leave the entity collection alone: Update on an existing entity does not remove it,
  // so the count stays 1.
  EXPECT_FALSE(store->GetMetaData());
  EXPECT_EQ(store->Insert(values), nullptr);
  EXPECT_FALSE(store->Query());
  EXPECT_FALSE(store->Delete("1"));
  EXPECT_FALSE(store->Update(entity));
  EXPECT_EQ(store->Entities()->Count(), 1);

  store->SetTable("Orders");
  EXPECT_EQ(store->Table(), "Orders");
}

TEST(DataStoreModel, MetaDataItemDefaultsAndDisplayNames) {
  auto store = MakeComponent<TProbeDataStore>();
  TDataStoreMetaDataItem* first = store->MetaData()->Add();
  TDataStoreMetaDataItem* second = store->MetaData()->Add();
  EXPECT_EQ(second->DataType, ftWideString);
  // This pins the ordinal of ftWideString, so reordering the field-type enumeration breaks this
  // check even when the symbolic comparison above still passes.
  EXPECT_EQ(static_cast<int>(second->DataType), 24);
  EXPECT_EQ(second->Size, 255);
  EXPECT_TRUE(second->Data);
  EXPECT_FALSE(second->ReadOnly);
  EXPECT_EQ(second->DataStore(), store.get());
  // The display name is the collection name plus the item's index: the first item added is
  // "MetaData 0", the second "MetaData 1".
  EXPECT_EQ(first->GetDisplayName(), "MetaData 0");
  EXPECT_EQ(second->GetDisplayName(), "MetaData 1");
  EXPECT_EQ(store->Entities()->Add()->GetDisplayName(), "Entity 0");

  // Outside a store's collection an item has no store.
  TDataStoreMetaDataItem loose;
  EXPECT_EQ(loose.DataStore(), nullptr);
  // On the base classes FromJSON raises EAbstractError before the argument matters, even a null
  // one, so each descendant must supply its own.
  EXPECT_THROW(loose.FromJSON(nullptr), EAbstractError);
  TDataStoreEntity looseEntity;
  EXPECT_EQ(looseEntity.DataStore(), nullptr);
  EXPECT_THROW(looseEntity.FromJSON(nullptr), EAbstractError);
}

// The look-up compares the whole name with exact case and returns the first match. With the list
// Price, Name, Price, price, "Price" gives index 0, not 2; "price" gives 3; "NAME", the prefix
// "Nam" and "" give nil.
TEST(DataStoreModel, GetMetaDataItemByNameIsExact) {
  auto store = MakeComponent<TProbeDataStore>();
  TDataStoreMetaData& columns = *store->MetaData();
  for (const char* name : {"Price", "Name", "Price", "price"}) columns.Add()->PropertyName = name;

  struct Case {
    const char* name;
    int index;  // -1: nil
  } const cases[] = {
      {"Price", 0},  // two equal names give the first
      {"price", 3}, {"Name", 1}, {"NAME", -1}, {"Nam", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataStoreMetaDataItem* item = columns.GetMetaDataItemByName(c.name);
    EXPECT_EQ(item, c.index < 0 ? nullptr : columns.Items(c.index));
  }
}

TEST(DataStoreModel, MetaDataAssignCopiesTheSevenValues) {
  TDataStoreMetaDataItem source;
  source.Namespace = "ns";
  source.Kind = "Orders";
  source.PropertyName = "Total";
  source.DataType = ftFloat;
  source.ReadOnly = true;
  source.Data = false;
  source.Size = 12;

  TDataStoreMetaDataItem copy;
  // Assign copies all seven published values: Namespace, Kind, PropertyName, DataType, ReadOnly,
  // Data and Size.
  copy.Assign(&source);
  EXPECT_EQ(copy.Namespace, "ns");
  EXPECT_EQ(copy.Kind, "Orders");
  EXPECT_EQ(copy.PropertyName, "Total");
  EXPECT_EQ(copy.DataType, ftFloat);
  EXPECT_TRUE(copy.ReadOnly);
  EXPECT_FALSE(copy.Data);
  EXPECT_EQ(copy.Size, 12);

  // Another class gives nothing.
  TDataStoreEntity entity;
  entity.Kind = "Other";
  // Assigning from an entity neither throws nor changes the target: Kind stays "Orders" instead of
  // taking "Other".
  copy.Assign(&entity);
  EXPECT_EQ(copy.Kind, "Orders");

  // Through the store's published setter the whole column list is copied.
  auto store = MakeComponent<TProbeDataStore>();
  TDataStoreMetaData list;
  list.Add()->Assign(&source);
  // SetMetaData copies the items into the store's own collection instead of keeping the local
  // list, which is destroyed when this test ends.
  store->SetMetaData(&list);
  ASSERT_EQ(store->MetaData()->Count(), 1);
  EXPECT_EQ(store->MetaData()->Items(0)->PropertyName, "Total");
}

TEST(DataStoreModel, EntityFreesItsMarkersOnceAndNothingElse) {
  TCountedMarker::Live = 0;
  // The TObject sits in the entity's values beside two markers, and it must outlive both the
  // entity and the store.
  auto foreign = std::make_unique<TObject>();  // not the entity's to free
  {
    auto store = MakeComponent<TProbeDataStore>();
    TDataStoreEntity* source = store->Entities()->Add();
    source->ID = "17";
    source->Namespace = "ns";
    source->Kind = "Orders";
    TStringList& values = *source->Values();
    values.AddObject("a", new TCountedMarker(0));
    values.AddObject("b", foreign.get());
    values.AddObject("c", new TCountedMarker(2));
    ASSERT_EQ(TCountedMarker::Live, 2);

    // The copy has the texts and no markers.
    TDataStoreEntity* copy = store->Entities()->Add();
    // Before Assign three markers are alive; afterwards two remain, which shows Assign freed the
    // copy's old marker when it replaced the values.
    copy->Values()->AddObject("old", new TCountedMarker(0));  // replaced, so freed
    copy->Assign(source);
    EXPECT_EQ(TCountedMarker::Live, 2);
    EXPECT_EQ(copy->ID, "17");
    EXPECT_EQ(copy->Namespace, "ns");
    EXPECT_EQ(copy->Kind, "Orders");
    ASSERT_EQ(copy->Values()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(copy->Values()->Strings(i), source->Values()->Strings(i));
      // Assign copies only the strings, never the objects, so the source's markers are not shared
      // and nothing can be freed twice.
      EXPECT_EQ(copy->Values()->Objects(i), nullptr);
    }

    // Deleting the source frees its two markers; the copy has none to free.
    store->Entities()->Delete(0);
    // Deleting the source frees its two markers, which brings Live from 2 to 0, and leaves the
    // foreign TObject at index 1 alone.
    EXPECT_EQ(TCountedMarker::Live, 0);
    // A marker set into the copy after Assign belongs to the copy; the store frees it at the end
    // of the scope, which brings Live back to 0.
    copy->Values()->SetObjects(1, new TCountedMarker(1));
    EXPECT_EQ(TCountedMarker::Live, 1);
  }  // the store frees the copy with its marker
  EXPECT_EQ(TCountedMarker::Live, 0);
  EXPECT_EQ(foreign->ClassName(), "TObject");  // still alive (AddressSanitizer would tell)
}

// The limits of a store's queries take only values above 0 and name themselves when they
// refuse one; a refused value leaves the setting as it was.
TEST(DataStoreModel, QueryLimitsRefuseValuesOfZeroOrLess) {
  auto store = MakeComponent<TProbeDataStore>();
  // Each limit starts at its library default. Each rejects 0 and -1 with an EArgumentException
  // whose message contains the property's name, and 1 is the smallest value accepted.
  EXPECT_EQ(store->MaxQueryRows(), kDefaultMaxQueryRows);
  EXPECT_EQ(store->MaxQueryBytes(), kDefaultMaxQueryBytes);
  EXPECT_EQ(store->MaxEmptyQueryPages(), kDefaultMaxEmptyQueryPages);
  const struct Case {
    const char* Name;
    // All three setters are driven through int64; MaxEmptyQueryPages takes an int, so its lambda
    // narrows the value.
    std::function<void(std::int64_t)> Set;
    std::function<std::int64_t()> Get;
  } cases[] = {
      {"MaxQueryRows", [&](std::int64_t V) { store->SetMaxQueryRows(V); },
       [&] { return store->MaxQueryRows(); }},
      {"MaxQueryBytes", [&](std::int64_t V) { store->SetMaxQueryBytes(V); },
       [&] { return store->MaxQueryBytes(); }},
      {"MaxEmptyQueryPages",
       [&](std::int64_t V) { store->SetMaxEmptyQueryPages(static_cast<int>(V)); },
       [&] { return store->MaxEmptyQueryPages(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Setting 7 first means a refused value is checked against a value that is not the default, so
    // a reset to the default would also be caught.
    c.Set(7);
    for (const std::int64_t bad : {std::int64_t{0}, std::int64_t{-1}}) {
      try {
        c.Set(bad);
        ADD_FAILURE() << bad << " taken";
      } catch (const EArgumentException& e) {
        EXPECT_NE(std::string(e.Message()).find(c.Name), std::string::npos) << e.Message();
      }
      EXPECT_EQ(c.Get(), 7);
    }
    c.Set(1);
    EXPECT_EQ(c.Get(), 1);
  }
}

// QueryKeepingEntities gives back the very entity objects, with their change notes, when the
// query fails, also a query of an application's store that clears the entities itself.
TEST(DataStoreModel, AFailedQueryKeepsTheEntityObjectsAndTheirNotes) {
  class TOwnQueryStore : public TProbeDataStore {
   public:
    using TProbeDataStore::TProbeDataStore;
    // How selects the ending of Query after it has already replaced the entities with one whose ID
    // is "new": qFalse returns false, qRaise throws, and qWhole returns true.
    enum { qFalse, qRaise, qWhole } How = qFalse;
    bool Query() override {
      Entities()->Clear();
      Entities()->Add()->ID = "new";
      if (How == qRaise) throw EListError("the service went away");
      return How == qWhole;
    }
  };
  auto store = MakeComponent<TOwnQueryStore>();
  TDataStoreEntity* entity = store->Entities()->Add();
  entity->ID = "old";
  entity->Values()->Add("Ann");
  // MarkChanged(0) records a change note on value index 0; the checks below show that this note
  // survives a failed query.
  entity->MarkChanged(0);

  store->How = TOwnQueryStore::qFalse;
  EXPECT_FALSE(store->QueryKeepingEntities());
  ASSERT_EQ(store->Entities()->Count(), 1);
  // After a false result the store holds the original object, the same pointer, not a copy and not
  // the "new" entity Query added.
  EXPECT_EQ(store->Entities()->Items(0), entity);
  EXPECT_TRUE(entity->Changed(0));

  store->How = TOwnQueryStore::qRaise;
  // The exception still reaches the caller, and the original entity and its note are in the store
  // all the same.
  EXPECT_THROW(store->QueryKeepingEntities(), EListError);
  ASSERT_EQ(store->Entities()->Count(), 1);
  EXPECT_EQ(store->Entities()->Items(0), entity);
  EXPECT_TRUE(entity->Changed(0));

  store->How = TOwnQueryStore::qWhole;
  EXPECT_TRUE(store->QueryKeepingEntities());
  ASSERT_EQ(store->Entities()->Count(), 1);
  // Only a true result keeps what the query produced, so the "old" entity is gone.
  EXPECT_EQ(store->Entities()->Items(0)->ID, "new");
}

TEST(DataStoreModel, PublishedProperties) {
  auto names = [](const char* ClassName) {
    std::vector<std::string> result;
    // This reads the published properties through the class registry by class name, in declaration
    // order.
    for (const TPropInfo* p : FindClass(ClassName)->Properties()) result.push_back(p->Name());
    return result;
  };
  // The item class is registered under its unit-qualified name, and the order of its seven
  // properties is part of what is checked.
  EXPECT_EQ(names("CloudCustomDataStore.TDataStoreMetaDataItem"),
            (std::vector<std::string>{"Namespace", "Kind", "PropertyName", "DataType", "ReadOnly",
                                      "Data", "Size"}));
  const std::vector<std::string> store = names("TCustomDataStore");
  ASSERT_GE(store.size(), 4u);
  // Only the last four of the store's properties are compared, so properties that come before them
  // are not pinned by this test.
  EXPECT_EQ(std::vector<std::string>(store.end() - 4, store.end()),
            (std::vector<std::string>{"MetaData", "Database", "Table", "Project"}));
}

}  // namespace
}  // namespace nephora
