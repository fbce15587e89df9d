#pragma once
// The record-store model that the hosted table services share: a store component holds the
// columns of its current table (metadata items) and the records of the last query
// (entities), whose values are texts in column order. Each back-end derives its own item and
// collection classes and fills in the five data operations.

#include <functional>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "datastores/CloudQueryLimits.h"
#include "platform/data/DBFields.h"
#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"

namespace nephora {

class TJSONObject;
class TCustomDataStore;

/// Raised when a data store refuses an insert, update or delete, or names a new record no
/// identifier.
class ECloudDataStoreError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

/// A marker a back-end attaches to a line of an entity's Values (as the line's object) to
/// note that the value changed locally. The entity frees the markers of its lines.
class TMetaDataObject : public TObject {
 public:
  explicit TMetaDataObject(int AIndex = 0) : Index(AIndex) {}
  std::string ClassName() const override { return "TMetaDataObject"; }

  int Index;
};

/// One column of a store's current table, owned by its TDataStoreMetaData.
class TDataStoreMetaDataItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TDataStoreMetaDataItem"; }

  /// The namespace or partition the column was read from.
  std::string Namespace;
  /// The table (kind, record type) of the column.
  std::string Kind;
  /// The column's name: the field name in a data set.
  std::string PropertyName;
  TFieldType DataType = ftWideString;
  bool ReadOnly = false;
  /// Only data columns become fields of a data set.
  bool Data = true;
  /// The size of a wide-string field.
  int Size = 255;

  /// The store of the collection; nullptr for an item in no store's collection.
  TCustomDataStore* DataStore() const noexcept;
  /// "MetaData " and the index.
  std::string GetDisplayName() const;
  /// From another TDataStoreMetaDataItem: the seven values above; other sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Fills the item from one element of the service's column list. Each back-end's item
  /// class reads its own; the base raises EAbstractError.
  virtual void FromJSON(const TJSONObject* jo);
};

/// The columns of a store's current table, in the service's order. DataStore is the store
/// the columns belong to, also when another object (a table of the store) owns the
/// collection.
class TDataStoreMetaData : public TCollectionOf<TDataStoreMetaDataItem> {
 public:
  explicit TDataStoreMetaData(TPersistent* AOwner = nullptr, TCustomDataStore* ADataStore = nullptr)
      : TCollectionOf(AOwner), FDataStore(ADataStore) {}
  std::string ClassName() const override { return "TDataStoreMetaData"; }

  TCustomDataStore* DataStore() const noexcept { return FDataStore; }
  /// The first item whose PropertyName equals AName exactly (letter case counts); nullptr
  /// when there is none.
  TDataStoreMetaDataItem* GetMetaDataItemByName(const std::string& AName) const;

 private:
  TCustomDataStore* FDataStore;
};

/// One record, owned by its TDataStoreEntities. Values holds one text per column of the
/// store's metadata, by position (an empty text for a missing value); the list does not own
/// its line objects, but the entity frees every TMetaDataObject attached to a line.
class TDataStoreEntity : public TCollectionItem {
 public:
  TDataStoreEntity();
  ~TDataStoreEntity() override;
  std::string ClassName() const override { return "TDataStoreEntity"; }

  /// The record's identifier at the service.
  std::string ID;
  /// The namespace or record type the record was read from.
  std::string Namespace;
  /// The table (kind) of the record.
  std::string Kind;

  TStringList* Values() const noexcept { return FValues.get(); }
  /// The store of the collection; nullptr for an entity in no store's collection.
  TCustomDataStore* DataStore() const noexcept;
  /// "Entity " and the index.
  std::string GetDisplayName() const;
  /// From another TDataStoreEntity: ID, Namespace, Kind and the value texts; the markers of
  /// this entity's old lines are freed and none of the source's are carried over. Other
  /// sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Reads one record of the service's reply. Each back-end's entity class reads its own;
  /// the base raises EAbstractError.
  virtual void FromJSON(const TJSONObject* jo);

  /// Notes that line Index (within Values) changed locally: a TMetaDataObject on the line.
  /// A store's Update of an entity with such notes sends what changed and leaves every other
  /// value at the service as it was read.
  void MarkChanged(int Index);
  /// True when some line carries a change note.
  bool HasChanges() const;
  /// True when line Index carries a change note.
  bool Changed(int Index) const;
  /// Forgets every change note.
  void ClearChanges() { FreeMarkers(); }

 protected:
  /// Frees the marker of line Index, when it has one, and clears the line's object.
  void FreeMarker(int Index);
  /// Frees the markers of every line and clears their objects.
  void FreeMarkers();

 private:
  std::unique_ptr<TStringList> FValues;
};

/// The records of a store: those of the last query and those inserts added. DataStore is
/// the store, also when another object owns the collection.
class TDataStoreEntities : public TCollectionOf<TDataStoreEntity> {
 public:
  explicit TDataStoreEntities(TPersistent* AOwner = nullptr, TCustomDataStore* ADataStore = nullptr)
      : TCollectionOf(AOwner), FDataStore(ADataStore) {}
  std::string ClassName() const override { return "TDataStoreEntities"; }

  TCustomDataStore* DataStore() const noexcept { return FDataStore; }

 private:
  TCustomDataStore* FDataStore;
};

/// The abstract record store. MetaData and Entities are made in the creation step by the
/// virtual CreateDataStoreMetaData and CreateDataStoreEntities, so a back-end's own classes
/// are used from the start; both live until the store is freed. The base data operations
/// report failure (false, or nullptr for Insert) and send nothing. Every query is bounded by
/// the store's MaxQueryRows, MaxQueryBytes and MaxEmptyQueryPages (TQueryLimits). Main thread
/// only.
class TCustomDataStore : public TCloudBaseWin, public TQueryLimits {
 public:
  explicit TCustomDataStore(TComponent* AOwner) : TCloudBaseWin(AOwner) {}
  ~TCustomDataStore() override;
  std::string ClassName() const override { return "TCustomDataStore"; }

  /// The columns of the current table.
  TDataStoreMetaData* MetaData() const noexcept { return FMetaData.get(); }
  /// Copies the items of Value into MetaData.
  void SetMetaData(const TDataStoreMetaData* Value);
  /// The records of the last query and those inserts added.
  TDataStoreEntities* Entities() const noexcept { return FEntities.get(); }

  /// The database, namespace or record type, as each back-end uses it.
  std::string Database;
  /// The project or container at the service.
  std::string Project;
  /// The current table.
  const std::string& Table() const noexcept { return FTable; }
  virtual void SetTable(const std::string& Value);

  /// Clears MetaData and fills it with the current table's columns, in the service's order;
  /// true when the service answered with a column list.
  virtual bool GetMetaData();
  /// Sends a record of one text per column (local text forms, in column order; the caller
  /// keeps AValues) and gives the new entity, added to Entities; nullptr when the service
  /// refuses. A record the service names no identifier raises ECloudDataStoreError.
  virtual TDataStoreEntity* Insert(const TStrings& AValues);
  /// Fills Entities with every record of the current table; true when the query ended
  /// whole. A query that fails (a page refused, cut short or not the record list, a cursor
  /// that repeats, a limit passed) answers false with Entities as they were and the failure
  /// in LastError, LastErrorText and QueryError.
  virtual bool Query();
  /// Deletes the record AID of the current table; Entities stays as it is.
  virtual bool Delete(const std::string& AID);
  /// Sends the values of AEntity for the record AEntity->ID.
  virtual bool Update(TDataStoreEntity* AEntity);

  /// Query, except that a query that fails (false or an exception) leaves Entities as they
  /// were before it, the same entity objects with their change notes, also where Query itself
  /// would clear them (an early exit, a store of the application's); the exception passes on.
  bool QueryKeepingEntities();
  /// Why the last query that sent a request did not end whole; empty after one that did.
  const std::string& QueryError() const noexcept { return FQueryError; }

 protected:
  /// Runs Read, a back-end's query, which adds the records of each page to Entities after
  /// taking the page through Tally. The entities held before stay aside meanwhile and come
  /// back unless Read ends whole, so that a failed query never leaves part of a table, nor
  /// an empty one, as if it were all. True when Read ended whole; false when it raised (a
  /// page refused, cut short or not the record list, a cursor refused, a limit passed), the
  /// failure then in LastError, LastErrorText and QueryError.
  bool QueryWhole(const std::function<void(TQueryTally& Tally)>& Read);
  /// Answers Entity, a record just inserted and added to Entities; one the service named no
  /// identifier is freed and raises ECloudDataStoreError, since it could never be edited or
  /// deleted.
  TDataStoreEntity* Inserted(TDataStoreEntity* Entity) const;

  void AfterConstruction() override;
  virtual std::unique_ptr<TDataStoreEntities> CreateDataStoreEntities();
  virtual std::unique_ptr<TDataStoreMetaData> CreateDataStoreMetaData();

  /// The service's API base address, set by each back-end.
  std::string FAPIBase;
  /// The number of records a back-end asks for per request.
  int FPageSize = 200;

 private:
  std::string FTable;
  std::string FQueryError;
  std::unique_ptr<TDataStoreEntities> FEntities;
  std::unique_ptr<TDataStoreMetaData> FMetaData;
};

/// Raises ECloudDataStoreError: Store gave the new record of its table no identifier.
[[noreturn]] void RaiseNewRecordWithoutID(const TCustomDataStore& Store);

}  // namespace nephora
