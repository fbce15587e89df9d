// Class registrations and published properties of the Dropbox Datastore records, client and
// component.

#include "datastores/dropboxdatastore/CloudDropBoxDataStore.h"
#include "platform/objects/Rtti.h"

namespace nephora::dropboxdatastore {
namespace {

[[maybe_unused]] const TTypeInfo* const DataStoreStringType =
    RegisterEnum<TStringType>("TStringType", {"stDataStoreName", "stTableName"});
[[maybe_unused]] const TTypeInfo* const DataStoreOperationType =
    RegisterEnum<TOperation>("TOperation", {"opInsert", "opUpdate", "opDelete"});

[[maybe_unused]] const TClass* const DataStoreFieldClass =
    RegisterClass<TDataStoreField, TCollectionItem>("CloudCustomDropBoxDataStore.TDataStoreField")
        .Property("FieldName", &TDataStoreField::FieldName)
        .Property("Tag", &TDataStoreField::Tag);
[[maybe_unused]] const TClass* const DataStoreFieldsClass =
    RegisterClass<TDataStoreFields, TCollection>("CloudCustomDropBoxDataStore.TDataStoreFields");

[[maybe_unused]] const TClass* const DataStoreRowClass =
    RegisterClass<TDataStoreRow, TPersistent>("CloudCustomDropBoxDataStore.TDataStoreRow")
        .Property("ID", &TDataStoreRow::ID)
        .Property("TableName", &TDataStoreRow::TableName)
        .Property("Fields", &TDataStoreRow::Fields);
[[maybe_unused]] const TClass* const DataStoreRowItemClass =
    RegisterClass<TDataStoreRowItem, TCollectionItem>(
        "CloudCustomDropBoxDataStore.TDataStoreRowItem")
        .Property("DataStore", &TDataStoreRowItem::DataStore, &TDataStoreRowItem::SetDataStore);
[[maybe_unused]] const TClass* const DataStoreRowsClass =
    RegisterClass<TDataStoreRows, TCollection>("CloudCustomDropBoxDataStore.TDataStoreRows");

[[maybe_unused]] const TClass* const DataStoreClass =
    RegisterClass<TDataStore, TPersistent>("CloudCustomDropBoxDataStore.TDataStore")
        .Property("ID", &TDataStore::ID)
        .Property("Revision", &TDataStore::Revision)
        .Property("DataStoreName", &TDataStore::DataStoreName)
        .Property("Rows", &TDataStore::Rows)
        .Property("Title", &TDataStore::Title)
        .Property("DateTime", &TDataStore::DateTime)
        .TypeName("TDateTime");
[[maybe_unused]] const TClass* const DataStoreItemClass =
    RegisterClass<TDataStoreItem, TCollectionItem>("CloudCustomDropBoxDataStore.TDataStoreItem")
        .Property("DataStore", &TDataStoreItem::DataStore, &TDataStoreItem::SetDataStore);
[[maybe_unused]] const TClass* const DataStoreListClass =
    RegisterClass<TDataStoreList, TCollection>("CloudCustomDropBoxDataStore.TDataStoreList");

[[maybe_unused]] const TClass* const WexCustomDropBoxDataStoreClass =
    RegisterClass<TWexCustomDropBoxDataStore, TCloudStorageWin>(
        "CloudCustomDropBoxDataStore.TWexCustomDropBoxDataStore");
[[maybe_unused]] const TClass* const WexDropBoxDataStoreClass =
    RegisterClass<TWexDropBoxDataStore, TWexCustomDropBoxDataStore>(
        "CloudDropBoxDataStore.TWexDropBoxDataStore");

}  // namespace
}  // namespace nephora::dropboxdatastore
