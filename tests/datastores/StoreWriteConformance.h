#pragma once
// The rule every data store follows when it writes a record: after each write the service
// accepted, what the application is shown (the store's record, or a data set over the store)
// is what the service holds, so that a later write of another field sends the current values,
// never one read before. Run against a fake that holds one record of three text fields and
// applies each write as the service does: three posts of the record, each changing another
// field, then a fourth that changes the first field back; after each post the fake's record
// equals what is shown, field by field, and no request of the post carries a field's value
// other than the one shown. And two writers over the one store (two data sets, each with its
// adapter, over one store; or what else the application holds of the store's record), both
// opened first, post a different field in turn: each post sends the field its writer
// changed and, of the others, only what the service holds, so that the service ends with
// every edit. A store instantiates it with a traits type:
//
//   struct Traits {
//     using Rig = ...;  // what the application holds (a store, a data set over one), made empty
//     static FakeService::Options Fake();
//     // The routes that read and write Record, the one record the service holds (its fields
//     // named Fields), each write applied as the service applies it.
//     static void Serve(FakeService&, std::shared_ptr<TServiceRecord> Record);
//     static void Open(Rig&);  // signs in and reads the record
//     static void Set(Rig&, const std::string& Field, const std::string& Value);
//     static void Post(Rig&);  // writes the record; a refusal fails the test
//     static TFieldTexts Shown(Rig&);  // the record's fields as the application sees them
//     static TFieldTexts Sent(const RecordedRequest&);  // the record's fields a request carries
//     // Opens Second as a second writer over First's store (First is open).
//     static void OpenBeside(Rig& Second, Rig& First);
//     // Instead of OpenBeside, for a store that offers no second writer: why.
//     static constexpr const char* NoSecondWriter = "...";
//     // Optional: the service's names of the three fields; default "name", "city", "note".
//     static std::vector<std::string> Fields();
//   };
//   NEPHORA_CONFORMANCE_AS(Store, StoreWriteConformance, DataSet, Traits);
//
// TCustomDataStore stores take Rig, Open, OpenBeside, Set, Post and Shown from DataSetWrites (a
// cloud data set over the data-store adapter) or EntityWrites (the store's entity and Update).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datastores/CloudDataAdapter.h"
#include "datastores/CloudDataSet.h"
#include "support/Conformance.h"
#include "support/FakeService.h"

namespace nephora::test {

/// Field name and text.
using TFieldTexts = std::map<std::string, std::string>;

/// The record a fake service holds, shared by the test and the fake's handlers (which run on
/// the fake's threads).
class TServiceRecord {
 public:
  explicit TServiceRecord(TFieldTexts AFields) : FFields(std::move(AFields)) {}

  TFieldTexts Fields() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FFields;
  }
  /// The service's revision (change tag) of the record: 1, then one more per write.
  int Revision() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FRevision;
  }
  /// Takes a write: Merge sets the fields it names and keeps the others; otherwise the record
  /// becomes Fields (a service that replaces the record whole). Answers the new revision.
  int Write(const TFieldTexts& Fields, bool Merge) {
    const std::lock_guard<std::mutex> lock(FLock);
    if (!Merge) FFields.clear();
    for (const auto& [name, text] : Fields) FFields[name] = text;
    return ++FRevision;
  }

 private:
  mutable std::mutex FLock;
  TFieldTexts FFields;
  int FRevision = 1;
};

/// The suite's fixture and test body, for any store; StoreWriteConformance<Traits> ties it to
/// one.
class StoreWriteConformanceBase : public ConformanceFixture<::testing::Test> {
 public:
  using ConformanceBase = StoreWriteConformanceBase;
  static void RegisterTests(const ConformanceSite& Site, StoreWriteConformanceBase* (*Make)());

 protected:
  StoreWriteConformanceBase(FakeService::Options Fake, std::vector<std::string> Fields);

  // Writer 0 is the one Open opens; writer 1 the one OpenBeside opens over the same store.
  virtual void Open() = 0;
  virtual void OpenBeside() = 0;
  /// Why the store offers no second writer; nullptr when it does.
  virtual const char* NoSecondWriter() const = 0;
  virtual void Set(int Writer, const std::string& Field, const std::string& Value) = 0;
  virtual void Post(int Writer) = 0;
  virtual TFieldTexts Shown(int Writer) = 0;
  virtual TFieldTexts Sent(const RecordedRequest& Request) const = 0;

  void RunEachPostLeavesTheServiceHoldingWhatIsShown();
  void RunTwoWritersOverOneStoreKeepEachOthersEdits();

  std::vector<std::string> FFields;
  FakeService FFake;
  std::shared_ptr<TServiceRecord> FRecord;
};

template <class Traits>
class StoreWriteConformance : public StoreWriteConformanceBase {
 protected:
  StoreWriteConformance() : StoreWriteConformanceBase(Traits::Fake(), FieldsOf()) {
    Traits::Serve(FFake, FRecord);
  }
  void Open() override { Traits::Open(FRig); }
  void OpenBeside() override {
    if constexpr (requires { Traits::NoSecondWriter; })
      FAIL() << "the store offers no second writer";
    else
      Traits::OpenBeside(FSecond, FRig);
  }
  const char* NoSecondWriter() const override {
    if constexpr (requires { Traits::NoSecondWriter; })
      return Traits::NoSecondWriter;
    else
      return nullptr;
  }
  void Set(int Writer, const std::string& Field, const std::string& Value) override {
    Traits::Set(RigOf(Writer), Field, Value);
  }
  void Post(int Writer) override { Traits::Post(RigOf(Writer)); }
  TFieldTexts Shown(int Writer) override { return Traits::Shown(RigOf(Writer)); }
  TFieldTexts Sent(const RecordedRequest& Request) const override { return Traits::Sent(Request); }

  typename Traits::Rig FRig;
  // The second writer, over FRig's store.
  typename Traits::Rig FSecond;

 private:
  typename Traits::Rig& RigOf(int Writer) { return Writer == 0 ? FRig : FSecond; }
  static std::vector<std::string> FieldsOf() {
    if constexpr (requires { Traits::Fields(); })
      return Traits::Fields();
    else
      return {"name", "city", "note"};
  }
};

/// The application's half of a TCustomDataStore store's traits, through a cloud data set over
/// the data-store adapter: Traits (deriving from this) gives `static void Setup(Store&)`, which
/// signs the store in and gives it its columns.
template <class Traits, class Store>
struct DataSetWrites {
  struct Rig {
    std::unique_ptr<Store> FOwnStore = MakeComponent<Store>();
    // The store shown: the rig's own, or that of the rig it was opened beside.
    Store* FStore = FOwnStore.get();
    std::unique_ptr<TCloudDataStoreAdapter> FAdapter = MakeComponent<TCloudDataStoreAdapter>();
    std::unique_ptr<TCloudDataSet> FDataSet = MakeComponent<TCloudDataSet>();
  };
  static void Open(Rig& R) {
    Traits::Setup(*R.FStore);
    Show(R);
  }
  // Another data set, with its own adapter, over First's store.
  static void OpenBeside(Rig& Second, Rig& First) {
    Second.FStore = First.FStore;
    Show(Second);
  }
  static void Show(Rig& R) {
    R.FAdapter->SetCloudDataStore(R.FStore);
    R.FDataSet->SetAdapter(R.FAdapter.get());
    ASSERT_EQ(R.FDataSet->RecordCount(), 1);
  }
  static void Set(Rig& R, const std::string& Field, const std::string& Value) {
    if (R.FDataSet->State() != dsEdit) R.FDataSet->Edit();
    R.FDataSet->FieldByName(Field)->SetAsString(Value);
  }
  static void Post(Rig& R) { R.FDataSet->Post(); }
  static TFieldTexts Shown(Rig& R) {
    TFieldTexts shown;
    for (int i = 0; i < R.FDataSet->FieldCount(); ++i) {
      const TField* field = R.FDataSet->Fields()->Fields(i);
      if (field->FieldName() != "ID") shown[field->FieldName()] = field->AsString();
    }
    return shown;
  }
};

/// The same through the store itself: the record is the store's first entity, a field is set
/// in its value line and noted with MarkChanged, and the store's Update sends it. A second
/// writer over the store writes that same entity, the one the store holds of the record.
template <class Traits, class Store>
struct EntityWrites {
  struct Rig {
    std::unique_ptr<Store> FOwnStore = MakeComponent<Store>();
    Store* FStore = FOwnStore.get();
    TDataStoreEntity* Entity() const { return FStore->Entities()->Items(0); }
  };
  static void Open(Rig& R) {
    Traits::Setup(*R.FStore);
    ASSERT_TRUE(R.FStore->Query()) << R.FStore->QueryError();
    ASSERT_EQ(R.FStore->Entities()->Count(), 1);
  }
  static void OpenBeside(Rig& Second, Rig& First) { Second.FStore = First.FStore; }
  static void Set(Rig& R, const std::string& Field, const std::string& Value) {
    const TDataStoreMetaDataItem* column = R.FStore->MetaData()->GetMetaDataItemByName(Field);
    ASSERT_NE(column, nullptr) << Field;
    R.Entity()->Values()->SetStrings(column->Index(), Value);
    R.Entity()->MarkChanged(column->Index());
  }
  // Once the store took the change, the entity has none left (as the adapter does it), so
  // that the next post sends the one field it changes.
  static void Post(Rig& R) {
    ASSERT_TRUE(R.FStore->Update(R.Entity()));
    R.Entity()->ClearChanges();
  }
  static TFieldTexts Shown(Rig& R) {
    TFieldTexts shown;
    const TStringList& values = *R.Entity()->Values();
    for (const TDataStoreMetaDataItem* column : *R.FStore->MetaData())
      if (column->Data && column->Index() < values.Count())
        shown[column->PropertyName] = values.Strings(column->Index());
    return shown;
  }
};

}  // namespace nephora::test
