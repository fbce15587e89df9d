#pragma once
// The adapter that shows a data store (datastores/CloudCustomDataStore.h) in a cloud data
// set: the store's columns become field definitions, its entities the records, and the data
// set's inserts, updates and deletes go back through the store.

#include <string>

#include "datastores/CloudCustomDataSet.h"
#include "datastores/CloudCustomDataStore.h"
#include "platform/objects/Events.h"

namespace nephora {

/// Asked for each data column before it becomes a field; clearing Allow leaves it out.
using TMetaDataRetrievedEvent = TEvent<TObject*, TDataStoreMetaDataItem*, bool&>;

/// The cloud data set's adapter over a TCustomDataStore. The store is not owned: the adapter
/// is told when it is freed and forgets it, after which every operation does nothing (Eof
/// true).
///
/// Fields: "ID" (wide string, 255) first, then one field per data column of the store's
/// metadata that OnMetaDataRetrieved allows: 32- and 64-bit integers, Booleans, floats,
/// dates, times, date-times and blobs without a size, wide strings with the column's Size
/// (other types get no field); a read-only column gives a read-only field.
///
/// Values: each entity's value texts are converted by column type. Dates by the store's
/// back-end: ISO text for Google Cloud Datastore, milliseconds since 1970 for CloudKit,
/// seconds since 1970 for any other store, the local text as it stands for Tabulo; an empty
/// date or Boolean leaves the field as it is. Integers are decimal (empty: 0); floats are
/// read with "." as the decimal separator, the service's form; blobs are not copied. Inserts
/// send the fields' texts, an empty integer or float as "0", and CloudKit's dates as
/// milliseconds since 1970 (the field keeps milliseconds; its text would drop them); updates
/// send only the fields the user changed, judged against the record as this data set read
/// it (a date when it changed by a millisecond or more), so that an edit another data set
/// over the same store wrote since is never sent back with an older value; the other fields
/// keep the entity's values. Main thread only.
///
/// A failed query raises ECloudDataStoreError with the store's QueryError, and Refresh keeps
/// the entities it had. A refused or failed update puts the entity's values back as they
/// were read.
class TCustomCloudDataStoreDataAdapter : public TCustomCloudDataAdapter {
 public:
  explicit TCustomCloudDataStoreDataAdapter(TComponent* AOwner)
      : TCustomCloudDataAdapter(AOwner) {}
  std::string ClassName() const override { return "TCustomCloudDataStoreDataAdapter"; }

  TCustomDataStore* CloudDataStore() const noexcept { return FCloudDataStore; }
  /// Stores the reference and asks to be told when the store is freed.
  void SetCloudDataStore(TCustomDataStore* Value);
  /// The entity at the current position; nullptr without a store or past the entities.
  TDataStoreEntity* CloudDataEntity() const;

  TMetaDataRetrievedEvent OnMetaDataRetrieved;

  /// Position 0.
  void First() override;
  /// Position plus one.
  void Next() override;
  /// True without a store; otherwise, after a Query when the store holds no entities, true
  /// when the position is the entity count. A query that fails raises ECloudDataStoreError.
  bool Eof() override;
  /// The store's metadata request; only "ID" when it fails.
  void GetFieldDefs(TFieldDefs* FieldDefs) override;
  void GetRecord(TFields* Fields) override;
  /// Sends the fields the user changed (each field's value against its OldValue, the record
  /// as the data set read it) of the record with the identifier of field "ID" through the
  /// store's Update (nothing when none changed). Raises ECloudDataStoreError when no entity,
  /// or more than one, carries the identifier, when the entity has no value for a changed
  /// field, or when the store refuses; the entity then keeps its values.
  void UpdateRecord(TFields* Fields) override;
  /// Deletes the record of field "ID" through the store's Delete and drops its entity;
  /// raises ECloudDataStoreError when no entity, or more than one, carries the identifier,
  /// or when the store refuses.
  void DeleteRecord(TFields* Fields) override;
  /// A record whose "ID" is empty goes to the store's Insert (one line per column of the
  /// metadata) and field "ID" receives the identifier it was given; a record with an
  /// identifier stays local. Raises ECloudDataStoreError when the store refuses or names the
  /// new record no identifier.
  void InsertRecord(TFields* Fields) override;
  /// The store's Query; a failed one raises ECloudDataStoreError with the entities kept.
  void Refresh() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// Fires OnMetaDataRetrieved when assigned.
  virtual void DoMetaDataRetrieved(TDataStoreMetaDataItem* Item, bool& Allow);

 private:
  [[noreturn]] void RaiseQueryFailed() const;
  /// The one entity whose ID is ID; raises ECloudDataStoreError when none or several carry
  /// it.
  TDataStoreEntity* EntityOf(const std::string& ID) const;

  TCustomDataStore* FCloudDataStore = nullptr;
  int FPosition = 0;
};

}  // namespace nephora
