// Published properties of the data sets, their parts and the data source.

#include "platform/data/DBRtti.h"

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// These constants are defined at namespace scope in one file, so their initializers run top to
// bottom. A parent registered in this file therefore exists before any child registered after it.
// The TFilterOptions name registered below goes with this enum.
[[maybe_unused]] const TTypeInfo* const FilterOptionType =
    RegisterEnum<TFilterOption>("TFilterOption", {"foCaseInsensitive", "foNoPartialCompare"});

// Every ordinal of the field type has its name, also those the data sets do not handle.
[[maybe_unused]] const TTypeInfo* const FieldTypeType = RegisterEnum<TFieldType>(
    "TFieldType", {"ftUnknown",  "ftString",      "ftSmallint", "ftInteger",       "ftWord",
                   "ftBoolean",  "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
                   "ftTime",     "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
                   "ftBlob",     "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
                   "ftDBaseOle", "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
                   "ftLargeint", "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
                   "ftOraBlob",  "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
                   "ftGuid",     "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo"});

[[maybe_unused]] const TTypeInfo* const ParamTypeType = RegisterEnum<TParamType>(
    "TParamType", {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"});

// The lambda runs once, during static initialization. Its bool result only gives the calls a
// variable to run in, and [[maybe_unused]] keeps that unread constant from drawing warnings. The
// calls name the event and set types that the published properties below use.
[[maybe_unused]] const bool DataSetEventNames = [] {
  RegisterTypeName<TDataSetNotifyEvent>("TDataSetNotifyEvent");
  RegisterTypeName<TDataSetErrorEvent>("TDataSetErrorEvent");
  RegisterTypeName<TFilterRecordEvent>("TFilterRecordEvent");
  RegisterTypeName<TReconcileErrorEvent>("TReconcileErrorEvent");
  RegisterTypeName<TRemoteEvent>("TRemoteEvent");
  RegisterTypeName<TFilterOptions>("TFilterOptions");
  return true;
}();

// Every item class is registered with TCollectionItem as its parent, and its collection class with
// TCollection. Properties passed with a single member pointer are published without a setter.
[[maybe_unused]] const TClass* const IndexDefClass =
    RegisterClass<TIndexDef, TCollectionItem>("TIndexDef")
        .Property("Name", &TIndexDef::Name)
        .Property("Fields", &TIndexDef::Fields)
        .Property("DescFields", &TIndexDef::DescFields)
        .Property("CaseInsFields", &TIndexDef::CaseInsFields);
[[maybe_unused]] const TClass* const IndexDefsClass =
    RegisterClass<TIndexDefs, TCollection>("TIndexDefs");

// Active and Expression go through SetActive and SetExpression. Default(false) belongs to Active,
// the property just before it.
[[maybe_unused]] const TClass* const AggregateClass =
    RegisterClass<TAggregate, TCollectionItem>("TAggregate")
        .Property("Active", &TAggregate::Active, &TAggregate::SetActive)
        .Default(false)
        .Property("AggregateName", &TAggregate::AggregateName)
        .Property("Expression", &TAggregate::Expression, &TAggregate::SetExpression);
[[maybe_unused]] const TClass* const AggregatesClass =
    RegisterClass<TAggregates, TCollection>("TAggregates");

[[maybe_unused]] const TClass* const CheckConstraintClass =
    RegisterClass<TCheckConstraint, TCollectionItem>("TCheckConstraint")
        .Property("CustomConstraint", &TCheckConstraint::CustomConstraint)
        .Property("ErrorMessage", &TCheckConstraint::ErrorMessage);
[[maybe_unused]] const TClass* const CheckConstraintsClass =
    RegisterClass<TCheckConstraints, TCollection>("TCheckConstraints");

// The default for ParamType, ptUnknown, is the first name registered for TParamType.
[[maybe_unused]] const TClass* const ParamClass = RegisterClass<TParam, TCollectionItem>("TParam")
                                                      .Property("Name", &TParam::Name)
                                                      .Property("ParamType", &TParam::ParamType)
                                                      .Default(ptUnknown)
                                                      .Property("Value", &TParam::Value);
[[maybe_unused]] const TClass* const ParamsClass = RegisterClass<TParams, TCollection>("TParams");

// TDataSet and TCustomClientDataSet are registered without properties of their own. Only
// TClientDataSet gets properties, through PublishClientDataSetProperties, so the chain runs
// TClientDataSet, TCustomClientDataSet, TDataSet, TComponent.
[[maybe_unused]] const TClass* const DataSetClass = RegisterClass<TDataSet, TComponent>("TDataSet");

[[maybe_unused]] const TClass* const CustomClientDataSetClass =
    RegisterClass<TCustomClientDataSet, TDataSet>("TCustomClientDataSet");

// The builder is passed by value. The function adds every client data set property and event to it
// and answers the finished class.
[[maybe_unused]] const TClass* const ClientDataSetClass = PublishClientDataSetProperties(
    RegisterClass<TClientDataSet, TCustomClientDataSet>("TClientDataSet"));

// Writing DataSet goes through TDataSource::SetDataSet. That setter unhooks the source from its
// old data set, hooks it into the new one and tells the source's links to update their state.
[[maybe_unused]] const TClass* const DataSourceClass =
    RegisterClass<TDataSource, TComponent>("TDataSource")
        .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);

}  // namespace
}  // namespace nephora
