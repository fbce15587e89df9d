// Class registrations and published properties of the Tabulo client module. Names carry the
// unit, since other stores publish classes of the same names.

#include "datastores/tabulo/CloudCustomTabulo.h"
#include "platform/objects/Rtti.h"

namespace nephora::tabulo {
namespace {

// Enumerator names are given by position, so the list follows the enum's declaration order.
[[maybe_unused]] const TTypeInfo* const TabuloTypedFieldType =
    RegisterEnum<TTabuloMetaDataTypedField>(
        "TTabuloMetaDataTypedField", {"tfNone", "tfRadioButton", "tfComboBox", "tfCheckBox"});

// Each Default or TypeName call applies to the property registered just before it: Order and
// LookupTable default to -1, Visible and Enabled to true, Required to false, TypedField to tfNone,
// and both date bounds are tagged TDateTime.
[[maybe_unused]] const TClass* const TabuloMetaDataItemClass =
    RegisterClass<TTabuloMetaDataItem, TDataStoreMetaDataItem>(
        "CloudCustomTabulo.TTabuloMetaDataItem")
        .Property("FieldName", &TTabuloMetaDataItem::FieldName)
        .Property("LabelText", &TTabuloMetaDataItem::LabelText)
        .Property("DefaultValue", &TTabuloMetaDataItem::DefaultValue)
        .Property("Width", &TTabuloMetaDataItem::Width)
        .Property("Order", &TTabuloMetaDataItem::Order)
        .Default(-1)
        .Property("Mask", &TTabuloMetaDataItem::Mask)
        .Property("Minimum", &TTabuloMetaDataItem::Minimum)
        .Property("Maximum", &TTabuloMetaDataItem::Maximum)
        .Property("MinimumDate", &TTabuloMetaDataItem::MinimumDate)
        .TypeName("TDateTime")
        .Property("MaximumDate", &TTabuloMetaDataItem::MaximumDate)
        .TypeName("TDateTime")
        .Property("Visible", &TTabuloMetaDataItem::Visible)
        .Default(true)
        .Property("Enabled", &TTabuloMetaDataItem::Enabled)
        .Default(true)
        .Property("Required", &TTabuloMetaDataItem::Required)
        .Default(false)
        .Property("Description", &TTabuloMetaDataItem::Description)
        .Property("LookupTable", &TTabuloMetaDataItem::LookupTable)
        .Default(-1)
        .Property("LookupField", &TTabuloMetaDataItem::LookupField)
        .Property("LookupKeyField", &TTabuloMetaDataItem::LookupKeyField)
        .Property("TypedField", &TTabuloMetaDataItem::TypedField)
        .Default(tfNone);

// Registered under its base class with no properties of its own, as are the entity, entities and
// blob classes below.
[[maybe_unused]] const TClass* const TabuloMetaDataClass =
    RegisterClass<TTabuloMetaData, TDataStoreMetaData>("CloudCustomTabulo.TTabuloMetaData");

[[maybe_unused]] const TClass* const TabuloEntityClass =
    RegisterClass<TTabuloEntity, TDataStoreEntity>("CloudCustomTabulo.TTabuloEntity");

[[maybe_unused]] const TClass* const TabuloEntitiesClass =
    RegisterClass<TTabuloEntities, TDataStoreEntities>("CloudCustomTabulo.TTabuloEntities");

[[maybe_unused]] const TClass* const TabuloBlobClass =
    RegisterClass<TTabuloBlob, TPersistent>("CloudCustomTabulo.TTabuloBlob");

// Permission letters are read into this set by StringToPermissions when tables are loaded.
[[maybe_unused]] const TTypeInfo* const TabuloPermissionType = RegisterEnum<TTabuloPermission>(
    "TTabuloPermission", {"pCreate", "pRead", "pUpdate", "pDelete"});
// Eleven operator names, in the enum's order.
[[maybe_unused]] const TTypeInfo* const TabuloComparisonType = RegisterEnum<TComparisonOperator>(
    "TComparisonOperator",
    {"coEqual", "coNotEqual", "coLike", "coGreater", "coGreaterOrEqual", "coLess", "coLessOrEqual",
     "coStartsWith", "coEndsWith", "coNull", "coNotNull"});
// Logical operators that join one filter to the next.
[[maybe_unused]] const TTypeInfo* const TabuloLogicalType =
    RegisterEnum<TLogicalOperator>("TLogicalOperator", {"loAnd", "loOr", "loNone"});
[[maybe_unused]] const TTypeInfo* const TabuloSortOrderType =
    RegisterEnum<TSortOrder>("TSortOrder", {"soAscending", "soDescending"});
// Account status names; TTabuloUser's Status defaults to stFree.
[[maybe_unused]] const TTypeInfo* const TabuloUserStatusType =
    RegisterEnum<TTabuloUserStatus>("TTabuloUserStatus", {"stAdmin", "stFree", "stSubscription"});

// Only Name is published; a table's identifier, permissions and owner are filled from the
// service's replies.
[[maybe_unused]] const TClass* const TabuloTableClass =
    RegisterClass<TTabuloTable, TCollectionItem>("CloudCustomTabulo.TTabuloTable")
        .Property("Name", &TTabuloTable::Name);
[[maybe_unused]] const TClass* const TabuloTablesClass =
    RegisterClass<TTabuloTables, TCollection>("CloudCustomTabulo.TTabuloTables");

// FieldValue is registered with SetFieldValue as its setter, so assignments through the registry
// run that setter rather than writing the field.
[[maybe_unused]] const TClass* const TabuloFilterClass =
    RegisterClass<TTabuloFilter, TCollectionItem>("CloudCustomTabulo.TTabuloFilter")
        .Property("FieldName", &TTabuloFilter::FieldName)
        .Property("ComparisonOperator", &TTabuloFilter::ComparisonOperator)
        .Default(coEqual)
        .Property("LogicalOperator", &TTabuloFilter::LogicalOperator)
        .Default(loAnd)
        .Property("FieldValue", &TTabuloFilter::FieldValue, &TTabuloFilter::SetFieldValue);
[[maybe_unused]] const TClass* const TabuloFiltersClass =
    RegisterClass<TTabuloFilters, TCollection>("CloudCustomTabulo.TTabuloFilters");

// Sort items default to ascending order.
[[maybe_unused]] const TClass* const TabuloSortOrderItemClass =
    RegisterClass<TTabuloSortOrderItem, TCollectionItem>("CloudCustomTabulo.TTabuloSortOrderItem")
        .Property("FieldName", &TTabuloSortOrderItem::FieldName)
        .Property("SortOrder", &TTabuloSortOrderItem::SortOrder)
        .Default(soAscending);
[[maybe_unused]] const TClass* const TabuloSortOrderListClass =
    RegisterClass<TTabuloSortOrderList, TCollection>("CloudCustomTabulo.TTabuloSortOrderList");

// Created, SubscrStart and SubscrEnd are tagged TDateTime so they are handled as dates rather than
// by their storage type.
[[maybe_unused]] const TClass* const TabuloUserClass =
    RegisterClass<TTabuloUser, TCollectionItem>("CloudCustomTabulo.TTabuloUser")
        .Property("ID", &TTabuloUser::ID)
        .Property("FirstName", &TTabuloUser::FirstName)
        .Property("LastName", &TTabuloUser::LastName)
        .Property("Email", &TTabuloUser::Email)
        .Property("Company", &TTabuloUser::Company)
        .Property("Status", &TTabuloUser::Status)
        .Default(stFree)
        .Property("Permissions", &TTabuloUser::Permissions)
        .Property("Created", &TTabuloUser::Created)
        .TypeName("TDateTime")
        .Property("SubscrStart", &TTabuloUser::SubscrStart)
        .TypeName("TDateTime")
        .Property("SubscrEnd", &TTabuloUser::SubscrEnd)
        .TypeName("TDateTime");
[[maybe_unused]] const TClass* const TabuloUsersClass =
    RegisterClass<TTabuloUsers, TCollection>("CloudCustomTabulo.TTabuloUsers");

// Share and lookup classes are registered with no properties, under their collection bases.
[[maybe_unused]] const TClass* const TabuloShareClass =
    RegisterClass<TTabuloShare, TCollectionItem>("CloudCustomTabulo.TTabuloShare");
[[maybe_unused]] const TClass* const TabuloSharesClass =
    RegisterClass<TTabuloShares, TCollection>("CloudCustomTabulo.TTabuloShares");

[[maybe_unused]] const TClass* const TabuloLookupFieldValueClass =
    RegisterClass<TTabuloLookupFieldValue, TCollectionItem>(
        "CloudCustomTabulo.TTabuloLookupFieldValue");
[[maybe_unused]] const TClass* const TabuloLookupFieldValuesClass =
    RegisterClass<TTabuloLookupFieldValues, TCollection>(
        "CloudCustomTabulo.TTabuloLookupFieldValues");
[[maybe_unused]] const TClass* const TabuloLookupFieldClass =
    RegisterClass<TTabuloLookupField, TCollectionItem>("CloudCustomTabulo.TTabuloLookupField");
[[maybe_unused]] const TClass* const TabuloLookupFieldListClass =
    RegisterClass<TTabuloLookupFieldList, TCollection>("CloudCustomTabulo.TTabuloLookupFieldList");

// UseSSL is published through the TCloudBase member with default true; BaseURL is published
// without a default.
[[maybe_unused]] const TClass* const WexCustomTabuloClass =
    RegisterClass<TWexCustomTabulo, TCustomDataStore>("CloudCustomTabulo.TWexCustomTabulo")
        .Property("UseSSL", &TCloudBase::UseSSL)
        .Default(true)
        .Property("BaseURL", &TWexCustomTabulo::BaseURL);

}  // namespace
}  // namespace nephora::tabulo
