// Published properties of the database field mappings.

#include "platform/data/DB.h"
#include "platform/objects/Rtti.h"
#include "webdav/storage/CloudWebDavDBMapping.h"

namespace nephora::webdav {
namespace {

// Registers the item mapping as a TPersistent descendant. Each field-name property binds straight
// to its member, while DataSource is read and written through GetDataSource and SetDataSource. The
// returned class pointer is kept only so that the registration runs when this file's statics are
// initialised.
[[maybe_unused]] const TClass* const ItemMappingClass =
    RegisterClass<TWebDavSyncItemFMapping, TPersistent>("TWebDavSyncItemFMapping")
        .Property("ItemStateField", &TWebDavSyncItemFMapping::ItemStateField)
        // No declared default: the flag is always stored with the form.
        .Property("ApplyFilterForQueryItems", &TWebDavSyncItemFMapping::ApplyFilterForQueryItems)
        .Property("ForeignKeyFieldAlias", &TWebDavSyncItemFMapping::ForeignKeyFieldAlias)
        .Property("ContentTypeField", &TWebDavSyncItemFMapping::ContentTypeField)
        .Property("PathField", &TWebDavSyncItemFMapping::PathField)
        .Property("DataField", &TWebDavSyncItemFMapping::DataField)
        .Property("ETagField", &TWebDavSyncItemFMapping::ETagField)
        .Property("CreationDateField", &TWebDavSyncItemFMapping::CreationDateField)
        .Property("ModifiedDateField", &TWebDavSyncItemFMapping::ModifiedDateField)
        .Property("DataSource", &TWebDavSyncItemFMapping::GetDataSource,
                  &TWebDavSyncItemFMapping::SetDataSource);

// Same pattern for the category mapping, under the class name exactly as the type spells it. The
// field-name properties bind to members, and DataSource binds to the accessor pair.
[[maybe_unused]] const TClass* const CategoryMappingClass =
    RegisterClass<TWebDavSynceCategoryFMapping, TPersistent>("TWebDavSynceCategoryFMapping")
        .Property("ListTypeField", &TWebDavSynceCategoryFMapping::ListTypeField)
        .Property("DataField", &TWebDavSynceCategoryFMapping::DataField)
        .Property("SyncTokenField", &TWebDavSynceCategoryFMapping::SyncTokenField)
        .Property("UsernameField", &TWebDavSynceCategoryFMapping::UsernameField)
        .Property("ServiceField", &TWebDavSynceCategoryFMapping::ServiceField)
        .Property("DataSource", &TWebDavSynceCategoryFMapping::GetDataSource,
                  &TWebDavSynceCategoryFMapping::SetDataSource);

// The combined mapping publishes both nested mappings. Each is read by its getter and written only
// through SetItemMapping or SetCategoryMapping.
[[maybe_unused]] const TClass* const DBFieldMappingClass =
    RegisterClass<TWebDavStorageDBFieldMapping, TPersistent>("TWebDavStorageDBFieldMapping")
        .Property("ItemMapping", &TWebDavStorageDBFieldMapping::ItemMapping,
                  &TWebDavStorageDBFieldMapping::SetItemMapping)
        .Property("CategoryMapping", &TWebDavStorageDBFieldMapping::CategoryMapping,
                  &TWebDavStorageDBFieldMapping::SetCategoryMapping);

}  // namespace
}  // namespace nephora::webdav
