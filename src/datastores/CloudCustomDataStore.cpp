/*
 * Implements the record-store model. Metadata items and entities find their store through the
 * collection that holds them. An entity notes local changes by hanging a TMetaDataObject on a line
 * of Values. The store builds both collections after construction through virtual factories.
 * QueryWhole counts a back-end's read through a TQueryTally and records why it failed, while
 * QueryKeepingEntities wraps any Query. Every base data operation answers false or nullptr.
 */
#include "datastores/CloudCustomDataStore.h"

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

// ---------------------------------------------------------------------------------------------
// TDataStoreMetaDataItem

TCustomDataStore* TDataStoreMetaDataItem::DataStore() const noexcept {
  // This is null when the item is in no collection or in one that is not a TDataStoreMetaData,
  // since dynamic_cast of a null pointer yields null.
  const auto* owner = dynamic_cast<const TDataStoreMetaData*>(Collection());
  return owner != nullptr ? owner->DataStore() : nullptr;
}

std::string TDataStoreMetaDataItem::GetDisplayName() const {
  return "MetaData " + IntToStr(Index());
}

void TDataStoreMetaDataItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TDataStoreMetaDataItem*>(Source);
  // A source of another class, or the item itself, changes nothing; the item's index and
  // collection are never touched.
  if (src == nullptr || src == this) return;
  Namespace = src->Namespace;
  Kind = src->Kind;
  PropertyName = src->PropertyName;
  DataType = src->DataType;
  ReadOnly = src->ReadOnly;
  Data = src->Data;
  Size = src->Size;
}

void TDataStoreMetaDataItem::FromJSON(const TJSONObject* /*jo*/) {
  throw EAbstractError();
}

// ---------------------------------------------------------------------------------------------
// TDataStoreMetaData

TDataStoreMetaDataItem* TDataStoreMetaData::GetMetaDataItemByName(const std::string& AName) const {
  // This is a linear scan in collection order, so with duplicate names the first item wins.
  for (TDataStoreMetaDataItem* item : *this)
    if (item->PropertyName == AName) return item;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TDataStoreEntity

TDataStoreEntity::TDataStoreEntity() : FValues(std::make_unique<TStringList>(false)) {}

TDataStoreEntity::~TDataStoreEntity() {
  FreeMarkers();
}

TCustomDataStore* TDataStoreEntity::DataStore() const noexcept {
  const auto* owner = dynamic_cast<const TDataStoreEntities*>(Collection());
  return owner != nullptr ? owner->DataStore() : nullptr;
}

std::string TDataStoreEntity::GetDisplayName() const {
  return "Entity " + IntToStr(Index());
}

void TDataStoreEntity::FreeMarker(int Index) {
  // Only markers are the entity's; any other object on a line belongs to whoever put it there.
  if (auto* marker = dynamic_cast<TMetaDataObject*>(FValues->Objects(Index))) {
    // The line is cleared before the delete so that it never points at a freed marker.
    FValues->SetObjects(Index, nullptr);
    delete marker;
  }
}

void TDataStoreEntity::FreeMarkers() {
  for (int i = 0; i < FValues->Count(); ++i) FreeMarker(i);
}

void TDataStoreEntity::MarkChanged(int Index) {
  // Out-of-range indexes are ignored, and a line that is already marked keeps its marker, so
  // marking it twice neither leaks nor replaces the marker.
  if (Index < 0 || Index >= FValues->Count() || Changed(Index)) return;
  FValues->SetObjects(Index, new TMetaDataObject(Index));
}

bool TDataStoreEntity::Changed(int Index) const {
  return Index >= 0 && Index < FValues->Count() &&
         dynamic_cast<TMetaDataObject*>(FValues->Objects(Index)) != nullptr;
}

bool TDataStoreEntity::HasChanges() const {
  for (int i = 0; i < FValues->Count(); ++i)
    if (Changed(i)) return true;
  return false;
}

void TDataStoreEntity::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TDataStoreEntity*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  Namespace = src->Namespace;
  Kind = src->Kind;
  // Markers are freed first: the list does not own its line objects, so clearing it alone would
  // lose them unfreed.
  FreeMarkers();
  FValues->BeginUpdate();
  FValues->Clear();
  // Only the texts are copied; the source's line objects, its markers among them, stay with the
  // source.
  for (int i = 0; i < src->FValues->Count(); ++i) FValues->Add(src->FValues->Strings(i));
  FValues->EndUpdate();
}

void TDataStoreEntity::FromJSON(const TJSONObject* /*jo*/) {
  throw EAbstractError();
}

// ---------------------------------------------------------------------------------------------
// TCustomDataStore

TCustomDataStore::~TCustomDataStore() {
  // The entities are freed before the metadata, the reverse of what member destruction order alone
  // would do.
  FEntities.reset();
  FMetaData.reset();
}

void TCustomDataStore::AfterConstruction() {
  // The collections are made here rather than in the constructor because a virtual call in a C++
  // constructor never reaches a derived class's override; the base step runs first.
  TCloudBaseWin::AfterConstruction();
  FEntities = CreateDataStoreEntities();
  FMetaData = CreateDataStoreMetaData();
}

std::unique_ptr<TDataStoreEntities> TCustomDataStore::CreateDataStoreEntities() {
  return std::make_unique<TDataStoreEntities>(this, this);
}

std::unique_ptr<TDataStoreMetaData> TCustomDataStore::CreateDataStoreMetaData() {
  return std::make_unique<TDataStoreMetaData>(this, this);
}

void TCustomDataStore::SetMetaData(const TDataStoreMetaData* Value) {
  if (Value != nullptr) FMetaData->Assign(Value);
}

void TCustomDataStore::SetTable(const std::string& Value) {
  FTable = Value;
}

bool TCustomDataStore::GetMetaData() {
  return false;
}

TDataStoreEntity* TCustomDataStore::Insert(const TStrings& /*AValues*/) {
  return nullptr;
}

bool TCustomDataStore::Query() {
  return false;
}

bool TCustomDataStore::QueryWhole(const std::function<void(TQueryTally& Tally)>& Read) {
  // Cleared first, so a query that ends whole leaves QueryError empty.
  FQueryError.clear();
  // The tally copies the store's limits now, so a limit changed during the query does not apply to
  // it.
  TQueryTally tally(*this);
  const bool whole = FilledWhole(*FEntities, [&] { Read(tally); });
  if (!whole) FQueryError = LastErrorText();
  return whole;
}

TDataStoreEntity* TCustomDataStore::Inserted(TDataStoreEntity* Entity) const {
  // A null Entity (a refused insert) passes through unchanged, as does one that has an ID.
  if (Entity == nullptr || !Entity->ID.empty()) return Entity;
  delete Entity;
  RaiseNewRecordWithoutID(*this);
}

void RaiseNewRecordWithoutID(const TCustomDataStore& Store) {
  // For table Orders the message reads: The data store gave the new record of table 'Orders' no
  // identifier.
  throw ECloudDataStoreError("The data store gave the new record of table '" + Store.Table() +
                             "' no identifier");
}

bool TCustomDataStore::QueryKeepingEntities() {
  // A query through QueryWhole keeps the entities itself; an early exit, or a store whose
  // Query clears them and reads on its own, does not. The entities stay aside meanwhile, the
  // very objects with their change notes, and come back unless the query ended whole.
  struct TNotWhole {};
  bool read = false;
  // TNotWhole is a local type that no other code can name or throw; it turns a false answer into
  // an exception inside FillWhole and is caught just below, while every other exception passes on.
  try {
    FillWhole(*this, *FEntities, [&] {
      read = Query();
      if (!read) throw TNotWhole();
    });
  } catch (const TNotWhole&) {
  }
  return read;
}

bool TCustomDataStore::Delete(const std::string& /*AID*/) {
  return false;
}

bool TCustomDataStore::Update(TDataStoreEntity* /*AEntity*/) {
  return false;
}

}  // namespace nephora
