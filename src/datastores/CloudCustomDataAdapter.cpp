#include "datastores/CloudCustomDataAdapter.h"

#include <cstdint>

#include "core/CloudDates.h"
#include "datastores/CloudCustomDataStore.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace nephora {

namespace {

// How a store writes its date values.
enum TDataAdapterDateForm { adfIsoText, adfEpochSeconds, adfLocalText };

// Recognised by class, the logic classes included, so that a store used without its sign-in
// component reads the same.
TDataAdapterDateForm DataAdapterDateForm(const TCustomDataStore* Store) {
  if (InheritsFromClassName(Store, "TWexCustomGDataStore")) return adfIsoText;
  if (InheritsFromClassName(Store, "TWexCustomTabulo")) return adfLocalText;
  // CloudKit and any other store: seconds since 1970.
  return adfEpochSeconds;
}

// An integer or float field left empty goes to the store as "0".
std::string DataAdapterFieldText(const TField& Field, TFieldType Type) {
  std::string text = Field.AsString();
  if (text.empty() && (Type == ftInteger || Type == ftLargeint || Type == ftFloat)) text = "0";
  return text;
}

// Stores Text, a value of a column of Type, in Field.
void DataAdapterSetField(TField& Field, TFieldType Type, const std::string& Text,
                         TDataAdapterDateForm DateForm) {
  switch (Type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (Text.empty()) return;
      switch (DateForm) {
        case adfIsoText:
          Field.SetAsDateTime(IsoToDateTime(Text));
          break;
        case adfLocalText:
          Field.SetAsString(Text);
          break;
        case adfEpochSeconds:
          Field.SetAsDateTime(EpochToTime(Text));
          break;
      }
      return;
    case ftSmallint:
    case ftInteger:
    case ftWord:
      Field.SetAsInteger(Text.empty() ? 0 : StrToInt(Text));
      return;
    case ftLargeint:
      Field.SetAsLargeInt(Text.empty() ? 0 : StrToInt64(Text));
      return;
    case ftFloat: {
      // Every back-end keeps the service's form, with "."; a text that is no number leaves
      // the field as it is.
      double value = 0;
      if (TryStrToFloat(Text, value, InvariantFormatSettings())) Field.SetAsFloat(value);
      return;
    }
    case ftBoolean: {
      if (Text.empty()) return;
      bool value = false;
      if (!TryStrToBool(Text, value)) value = false;
      Field.SetAsBoolean(value);
      return;
    }
    case ftBlob:
      return;
    default:
      Field.SetAsString(Text);
      return;
  }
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
  if (FCloudDataStore->Entities()->Count() == 0) FCloudDataStore->Query();
  // The store may have been freed by a handler during the query.
  if (FCloudDataStore == nullptr) return true;
  return FPosition >= FCloudDataStore->Entities()->Count();
}

void TCustomCloudDataStoreDataAdapter::Refresh() {
  if (FCloudDataStore != nullptr) FCloudDataStore->Query();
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
  TStringList values;
  for (const TDataStoreMetaDataItem* item : *FCloudDataStore->MetaData()) {
    const TField* field = nullptr;
    for (int i = 0; i < Fields->Count() && field == nullptr; ++i)
      if (Fields->Fields(i)->FieldName() == item->PropertyName) field = Fields->Fields(i);
    values.Add(field != nullptr ? DataAdapterFieldText(*field, item->DataType) : std::string());
  }
  const TDataStoreEntity* entity = FCloudDataStore->Insert(values);
  if (entity == nullptr)
    throw ECloudDataStoreError("The data store refused to insert the new record into table '" +
                               FCloudDataStore->Table() + "'");
  id->SetAsString(entity->ID);
}

void TCustomCloudDataStoreDataAdapter::UpdateRecord(TFields* Fields) {
  if (FCloudDataStore == nullptr || Fields == nullptr) return;
  const std::string id = Fields->FieldByName("ID")->AsString();
  const TDataStoreEntities& entities = *FCloudDataStore->Entities();
  for (int e = 0; e < entities.Count(); ++e) {
    TDataStoreEntity* entity = entities.Items(e);
    if (entity->ID != id) continue;
    TStringList& values = *entity->Values();
    bool replaced = false;
    for (int i = 0; i < Fields->Count(); ++i) {
      const TField& field = *Fields->Fields(i);
      for (const TDataStoreMetaDataItem* item : *FCloudDataStore->MetaData()) {
        if (item->PropertyName != field.FieldName() || item->Index() >= values.Count()) continue;
        values.SetStrings(item->Index(), DataAdapterFieldText(field, item->DataType));
        replaced = true;
      }
    }
    if (replaced && !FCloudDataStore->Update(entity))
      throw ECloudDataStoreError("The data store refused to update record '" + id + "'");
  }
}

void TCustomCloudDataStoreDataAdapter::DeleteRecord(TFields* Fields) {
  if (FCloudDataStore == nullptr || Fields == nullptr) return;
  const std::string id = Fields->FieldByName("ID")->AsString();
  // A record without an identifier never reached the store.
  if (id.empty()) return;
  if (!FCloudDataStore->Delete(id))
    throw ECloudDataStoreError("The data store refused to delete record '" + id + "'");
}

}  // namespace nephora
