#include "datastores/CloudCustomDataAdapter.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/convert/CloudDates.h"
#include "datastores/CloudCustomDataStore.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/values/DateUtils.h"

namespace nephora {

namespace {

// How a store writes its date values.
enum TDataAdapterDateForm { adfIsoText, adfEpochSeconds, adfEpochMilliseconds, adfLocalText };

// Recognised by class, the logic classes included, so that a store used without its sign-in
// component reads the same.
TDataAdapterDateForm DataAdapterDateForm(const TCustomDataStore* Store) {
  if (InheritsFromClassName(Store, "TWexCustomGDataStore")) return adfIsoText;
  if (InheritsFromClassName(Store, "TWexCustomTabulo")) return adfLocalText;
  // CloudKit's timestamps are milliseconds since 1970.
  if (InheritsFromClassName(Store, "TWexCustomCloudKit")) return adfEpochMilliseconds;
  // Any other store: seconds since 1970.
  return adfEpochSeconds;
}

bool DataAdapterDateType(TFieldType Type) {
  return Type == ftDate || Type == ftTime || Type == ftDateTime;
}

// The text of Field that goes to the store: the field's text, an integer or float left
// empty as "0". A date of a store that keeps milliseconds since 1970 goes as that number,
// which the field holds to the millisecond and the field's text would cut to the second.
std::string DataAdapterFieldText(const TField& Field, TFieldType Type,
                                 TDataAdapterDateForm DateForm) {
  if (DateForm == adfEpochMilliseconds && DataAdapterDateType(Type))
    return Field.IsNull() ? std::string() : IntToStr(DateTimeToUnixMs(Field.AsDateTime()));
  std::string text = Field.AsString();
  if (text.empty() && (Type == ftInteger || Type == ftLargeint || Type == ftFloat)) text = "0";
  return text;
}

// The value a column's stored Text gives Field, converted as Field stores it; nothing when
// the text leaves the field as it is (an empty date or Boolean, a float that is no number,
// a blob).
std::optional<TFieldValue> DataAdapterValue(const TField& Field, TFieldType Type,
                                            const std::string& Text,
                                            TDataAdapterDateForm DateForm) {
  switch (Type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (Text.empty()) return std::nullopt;
      switch (DateForm) {
        case adfIsoText:
          return Field.Convert(TFieldValue::FromDateTime(IsoToDateTime(Text)));
        case adfLocalText:
          return Field.Convert(TFieldValue(Text));
        case adfEpochMilliseconds:
          return Field.Convert(TFieldValue::FromDateTime(MSecToTime(StrToInt64(Text))));
        case adfEpochSeconds:
          return Field.Convert(TFieldValue::FromDateTime(EpochToTime(Text)));
      }
      return std::nullopt;
    case ftSmallint:
    case ftInteger:
    case ftWord:
      return Field.Convert(TFieldValue(Text.empty() ? 0 : StrToInt(Text)));
    case ftLargeint:
      return Field.Convert(TFieldValue(Text.empty() ? 0 : StrToInt64(Text)));
    case ftFloat: {
      // Every back-end keeps the service's form, with "."; a text that is no number leaves
      // the field as it is.
      double value = 0;
      if (!TryStrToFloat(Text, value, InvariantFormatSettings())) return std::nullopt;
      return Field.Convert(TFieldValue(value));
    }
    case ftBoolean: {
      if (Text.empty()) return std::nullopt;
      bool value = false;
      if (!TryStrToBool(Text, value)) value = false;
      return Field.Convert(TFieldValue(value));
    }
    case ftBlob:
      return std::nullopt;
    default:
      return Field.Convert(TFieldValue(Text));
  }
}

// Stores Text, a value of a column of Type, in Field.
void DataAdapterSetField(TField& Field, TFieldType Type, const std::string& Text,
                         TDataAdapterDateForm DateForm) {
  if (const std::optional<TFieldValue> value = DataAdapterValue(Field, Type, Text, DateForm))
    Field.SetValue(*value);
}

// Whether the user changed Field in the pending edit: its value against the one the record
// held as this data set read it (or last posted it), not against the store's entity, which
// another data set over the same store may have written since.
bool DataAdapterChanged(const TField& Field, TFieldType Type) {
  if (Type == ftBlob) return false;  // blobs are neither read nor written here
  const TFieldValue held = Field.Value();
  const TFieldValue read = Field.OldValue();
  // An empty text and null are one value to the user.
  const auto empty = [](const TFieldValue& V) {
    return V.IsNull() || (V.Kind() == fvString && V.Text().empty());
  };
  if (empty(held) && empty(read)) return false;
  // Dates are the same to the millisecond, the precision a store keeps them in.
  if (held.Kind() == fvDateTime && read.Kind() == fvDateTime)
    return DateTimeToUnixMs(held.Float()) != DateTimeToUnixMs(read.Float());
  return held != read;
}

// The metadata item of Field's name; nullptr when none.
const TDataStoreMetaDataItem* DataAdapterColumn(const TCustomDataStore& Store,
                                                const TField& Field) {
  for (const TDataStoreMetaDataItem* item : *Store.MetaData())
    if (item->PropertyName == Field.FieldName()) return item;
  return nullptr;
}

}  // namespace

void TCustomCloudDataStoreDataAdapter::SetCloudDataStore(TCustomDataStore* Value) {
  if (Value == FCloudDataStore) return;
  if (FCloudDataStore != nullptr) FCloudDataStore->RemoveFreeNotification(this);
  FCloudDataStore = Value;
  if (FCloudDataStore != nullptr) FCloudDataStore->FreeNotification(this);
}

void TCustomCloudDataStoreDataAdapter::Notification(TComponent* AComponent,
                                                    TOperation Operation) {
  TCustomCloudDataAdapter::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FCloudDataStore) FCloudDataStore = nullptr;
}

TDataStoreEntity* TCustomCloudDataStoreDataAdapter::CloudDataEntity() const {
  if (FCloudDataStore == nullptr || FPosition < 0 ||
      FPosition >= FCloudDataStore->Entities()->Count())
    return nullptr;
  return FCloudDataStore->Entities()->Items(FPosition);
}

void TCustomCloudDataStoreDataAdapter::DoMetaDataRetrieved(TDataStoreMetaDataItem* Item,
                                                           bool& Allow) {
  if (OnMetaDataRetrieved.Assigned()) OnMetaDataRetrieved(this, Item, Allow);
}

void TCustomCloudDataStoreDataAdapter::First() {
  FPosition = 0;
}

void TCustomCloudDataStoreDataAdapter::Next() {
  ++FPosition;
}

bool TCustomCloudDataStoreDataAdapter::Eof() {
  if (FCloudDataStore == nullptr) return true;
  if (FCloudDataStore->Entities()->Count() == 0) {
    const bool read = FCloudDataStore->Query();
    // The store may have been freed by a handler during the query.
    if (FCloudDataStore == nullptr) return true;
    if (!read) RaiseQueryFailed();
  }
  return FPosition >= FCloudDataStore->Entities()->Count();
}

void TCustomCloudDataStoreDataAdapter::Refresh() {
  if (FCloudDataStore == nullptr) return;
  // A failed query must not look like an empty table: the entities of the last query stay,
  // and so do the data set's rows.
  const bool read = FCloudDataStore->QueryKeepingEntities();
  if (FCloudDataStore != nullptr && !read) RaiseQueryFailed();
}

void TCustomCloudDataStoreDataAdapter::RaiseQueryFailed() const {
  const std::string& why = FCloudDataStore->QueryError();
  throw ECloudDataStoreError("The data store could not read the records of table '" +
                             FCloudDataStore->Table() + "'" + (why.empty() ? "" : ": " + why));
}

TDataStoreEntity* TCustomCloudDataStoreDataAdapter::EntityOf(const std::string& ID) const {
  TDataStoreEntity* found = nullptr;
  int count = 0;
  if (!ID.empty())
    for (TDataStoreEntity* entity : *FCloudDataStore->Entities())
      if (entity->ID == ID) {
        found = entity;
        ++count;
      }
  if (count == 0)
    throw ECloudDataStoreError("The data store holds no record '" + ID +
                               "'; refresh the data set to read it again");
  if (count > 1)
    throw ECloudDataStoreError("The data store holds more than one record '" + ID + "'");
  return found;
}

void TCustomCloudDataStoreDataAdapter::GetFieldDefs(TFieldDefs* FieldDefs) {
  if (FCloudDataStore == nullptr || FieldDefs == nullptr) return;
  FieldDefs->Add("ID", ftWideString, 255, false);
  if (!FCloudDataStore->GetMetaData()) return;
  for (TDataStoreMetaDataItem* item : *FCloudDataStore->MetaData()) {
    if (!item->Data) continue;
    bool allow = true;
    DoMetaDataRetrieved(item, allow);
    if (!allow) continue;
    TFieldDef* def = nullptr;
    switch (item->DataType) {
      case ftInteger:
      case ftLargeint:
      case ftBoolean:
      case ftFloat:
      case ftDate:
      case ftTime:
      case ftDateTime:
      case ftBlob:
        def = FieldDefs->Add(item->PropertyName, item->DataType, 0, false);
        break;
      case ftWideString:
        def = FieldDefs->Add(item->PropertyName, ftWideString, item->Size, false);
        break;
      default:
        break;
    }
    if (def != nullptr && item->ReadOnly) def->Attributes.Include(faReadonly);
  }
}

void TCustomCloudDataStoreDataAdapter::GetRecord(TFields* Fields) {
  if (FCloudDataStore == nullptr || Fields == nullptr || Fields->Count() == 0) return;
  const TDataStoreEntity* entity = CloudDataEntity();
  if (entity == nullptr) return;
  Fields->Fields(0)->SetAsString(entity->ID);
  const TDataAdapterDateForm dateForm = DataAdapterDateForm(FCloudDataStore);
  const TStringList& values = *entity->Values();
  for (int i = 0; i < Fields->Count(); ++i) {
    TField& field = *Fields->Fields(i);
    for (const TDataStoreMetaDataItem* item : *FCloudDataStore->MetaData()) {
      if (item->PropertyName != field.FieldName() || item->Index() >= values.Count()) continue;
      DataAdapterSetField(field, item->DataType, values.Strings(item->Index()), dateForm);
    }
  }
}

void TCustomCloudDataStoreDataAdapter::InsertRecord(TFields* Fields) {
  if (FCloudDataStore == nullptr || Fields == nullptr) return;
  TField* id = Fields->FieldByName("ID");
  // A record that already carries an identifier stays in the data set only.
  if (!id->AsString().empty()) return;
  const TDataAdapterDateForm dateForm = DataAdapterDateForm(FCloudDataStore);
  TStringList values;
  for (const TDataStoreMetaDataItem* item : *FCloudDataStore->MetaData()) {
    const TField* field = nullptr;
    for (int i = 0; i < Fields->Count() && field == nullptr; ++i)
      if (Fields->Fields(i)->FieldName() == item->PropertyName) field = Fields->Fields(i);
    values.Add(field != nullptr ? DataAdapterFieldText(*field, item->DataType, dateForm)
                                : std::string());
  }
  TDataStoreEntity* entity = FCloudDataStore->Insert(values);
  if (entity == nullptr)
    throw ECloudDataStoreError("The data store refused to insert the new record into table '" +
                               FCloudDataStore->Table() + "'");
  // A record the service named no identifier for could never be edited or deleted.
  if (entity->ID.empty()) {
    delete entity;
    RaiseNewRecordWithoutID(*FCloudDataStore);
  }
  id->SetAsString(entity->ID);
}

void TCustomCloudDataStoreDataAdapter::UpdateRecord(TFields* Fields) {
  if (FCloudDataStore == nullptr || Fields == nullptr) return;
  const std::string id = Fields->FieldByName("ID")->AsString();
  TDataStoreEntity* entity = EntityOf(id);
  TStringList& values = *entity->Values();
  const TDataAdapterDateForm dateForm = DataAdapterDateForm(FCloudDataStore);
  // The lines the user changed and their new texts; the entity changes only once all are
  // known. The lines the user did not change keep the entity's values, what the service
  // holds after every write it accepted (also one of another data set over this store).
  std::vector<std::pair<int, std::string>> changes;
  for (int i = 0; i < Fields->Count(); ++i) {
    const TField& field = *Fields->Fields(i);
    const TDataStoreMetaDataItem* item = DataAdapterColumn(*FCloudDataStore, field);
    if (item == nullptr) continue;
    if (!DataAdapterChanged(field, item->DataType)) continue;
    const int line = item->Index();
    if (line >= values.Count())
      throw ECloudDataStoreError("The data store keeps no value '" + item->PropertyName +
                                 "' for record '" + id + "'");
    changes.emplace_back(line, DataAdapterFieldText(field, item->DataType, dateForm));
  }
  // Nothing the user changed: nothing to send.
  if (changes.empty()) return;
  // The values as last read from the service, put back when the service refuses.
  std::vector<std::string> read;
  for (int i = 0; i < values.Count(); ++i) read.push_back(values.Strings(i));
  entity->ClearChanges();
  for (const auto& [line, text] : changes) {
    values.SetStrings(line, text);
    entity->MarkChanged(line);
  }
  const auto restore = [&] {
    entity->ClearChanges();
    for (int i = 0; i < values.Count() && i < static_cast<int>(read.size()); ++i)
      values.SetStrings(i, read[static_cast<std::size_t>(i)]);
  };
  bool sent = false;
  try {
    sent = FCloudDataStore->Update(entity);
  } catch (...) {
    restore();
    throw;
  }
  if (!sent) {
    restore();
    throw ECloudDataStoreError("The data store refused to update record '" + id + "'");
  }
  entity->ClearChanges();
}

void TCustomCloudDataStoreDataAdapter::DeleteRecord(TFields* Fields) {
  if (FCloudDataStore == nullptr || Fields == nullptr) return;
  const std::string id = Fields->FieldByName("ID")->AsString();
  // A record without an identifier never reached the store.
  if (id.empty()) return;
  TDataStoreEntity* entity = EntityOf(id);
  if (!FCloudDataStore->Delete(id))
    throw ECloudDataStoreError("The data store refused to delete record '" + id + "'");
  delete entity;
}

}  // namespace nephora
