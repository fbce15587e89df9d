// Class registrations and published properties of the record-store model.

#include "datastores/CloudCustomDataStore.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Registers the metadata item with its seven fields as published properties; each default given
// equals the field's initial value in the class.
[[maybe_unused]] const TClass* const DataStoreMetaDataItemClass =
    RegisterClass<TDataStoreMetaDataItem, TCollectionItem>(
        "CloudCustomDataStore.TDataStoreMetaDataItem")
        .Property("Namespace", &TDataStoreMetaDataItem::Namespace)
        .Property("Kind", &TDataStoreMetaDataItem::Kind)
        .Property("PropertyName", &TDataStoreMetaDataItem::PropertyName)
        .Property("DataType", &TDataStoreMetaDataItem::DataType)
        .Default(ftWideString)
        .Property("ReadOnly", &TDataStoreMetaDataItem::ReadOnly)
        .Default(false)
        .Property("Data", &TDataStoreMetaDataItem::Data)
        .Default(true)
        .Property("Size", &TDataStoreMetaDataItem::Size)
        .Default(255);

// The collection classes and the entity are registered without published properties, so an
// entity's ID and Values are not among them.
[[maybe_unused]] const TClass* const DataStoreMetaDataClass =
    RegisterClass<TDataStoreMetaData, TCollection>("CloudCustomDataStore.TDataStoreMetaData");

[[maybe_unused]] const TClass* const DataStoreEntityClass =
    RegisterClass<TDataStoreEntity, TCollectionItem>("CloudCustomDataStore.TDataStoreEntity");

[[maybe_unused]] const TClass* const DataStoreEntitiesClass =
    RegisterClass<TDataStoreEntities, TCollection>("CloudCustomDataStore.TDataStoreEntities");

// MetaData and Table are published through their setters, so assigning Table calls the virtual
// SetTable and assigning MetaData copies items; Database and Project are plain fields, and
// Entities is not published.
[[maybe_unused]] const TClass* const CustomDataStoreClass =
    RegisterClass<TCustomDataStore, TCloudBaseWin>("CloudCustomDataStore.TCustomDataStore")
        .Property("MetaData", &TCustomDataStore::MetaData, &TCustomDataStore::SetMetaData)
        .Property("Database", &TCustomDataStore::Database)
        .Property("Table", &TCustomDataStore::Table, &TCustomDataStore::SetTable)
        .Property("Project", &TCustomDataStore::Project);

}  // namespace
}  // namespace nephora
