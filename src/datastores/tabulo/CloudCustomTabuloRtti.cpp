// Class registrations and published properties of the Tabulo client module. Names carry the
// unit, since other stores publish classes of the same names.

#include "datastores/tabulo/CloudCustomTabulo.h"
#include "platform/Rtti.h"

namespace nephora::tabulo {
namespace {

[[maybe_unused]] const TTypeInfo* const TabuloTypedFieldType =
    RegisterEnum<TTabuloMetaDataTypedField>(
        "TTabuloMetaDataTypedField", {"tfNone", "tfRadioButton", "tfComboBox", "tfCheckBox"});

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

[[maybe_unused]] const TClass* const TabuloMetaDataClass =
    RegisterClass<TTabuloMetaData, TDataStoreMetaData>("CloudCustomTabulo.TTabuloMetaData");

[[maybe_unused]] const TClass* const TabuloEntityClass =
    RegisterClass<TTabuloEntity, TDataStoreEntity>("CloudCustomTabulo.TTabuloEntity");

[[maybe_unused]] const TClass* const TabuloEntitiesClass =
    RegisterClass<TTabuloEntities, TDataStoreEntities>("CloudCustomTabulo.TTabuloEntities");

[[maybe_unused]] const TClass* const TabuloBlobClass =
    RegisterClass<TTabuloBlob, TPersistent>("CloudCustomTabulo.TTabuloBlob");

}  // namespace
}  // namespace nephora::tabulo
