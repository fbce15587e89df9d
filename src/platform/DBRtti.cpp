// Published properties of the data sets and the data source.

#include "platform/DB.h"
#include "platform/DBClient.h"
#include "platform/Rtti.h"

namespace nephora {
namespace {

[[maybe_unused]] const bool DataSetEventNames = [] {
  RegisterTypeName<TDataSetNotifyEvent>("TDataSetNotifyEvent");
  RegisterTypeName<TDataSetErrorEvent>("TDataSetErrorEvent");
  return true;
}();

[[maybe_unused]] const TClass* const DataSetClass = RegisterClass<TDataSet, TComponent>("TDataSet");

[[maybe_unused]] const TClass* const CustomClientDataSetClass =
    RegisterClass<TCustomClientDataSet, TDataSet>("TCustomClientDataSet");

[[maybe_unused]] const TClass* const ClientDataSetClass =
    RegisterClass<TClientDataSet, TCustomClientDataSet>("TClientDataSet")
        .Property("Active", &TDataSet::Active, &TDataSet::SetActive)
        .Default(false)
        .Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
        .Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered)
        .Default(false)
        .Property("ReadOnly", &TDataSet::ReadOnly)
        .Default(false)
        .Property("BeforeOpen", &TDataSet::BeforeOpen)
        .Property("AfterOpen", &TDataSet::AfterOpen)
        .Property("BeforeClose", &TDataSet::BeforeClose)
        .Property("AfterClose", &TDataSet::AfterClose)
        .Property("BeforeInsert", &TDataSet::BeforeInsert)
        .Property("AfterInsert", &TDataSet::AfterInsert)
        .Property("BeforeEdit", &TDataSet::BeforeEdit)
        .Property("AfterEdit", &TDataSet::AfterEdit)
        .Property("BeforePost", &TDataSet::BeforePost)
        .Property("AfterPost", &TDataSet::AfterPost)
        .Property("BeforeCancel", &TDataSet::BeforeCancel)
        .Property("AfterCancel", &TDataSet::AfterCancel)
        .Property("BeforeDelete", &TDataSet::BeforeDelete)
        .Property("AfterDelete", &TDataSet::AfterDelete)
        .Property("BeforeScroll", &TDataSet::BeforeScroll)
        .Property("AfterScroll", &TDataSet::AfterScroll)
        .Property("BeforeRefresh", &TDataSet::BeforeRefresh)
        .Property("AfterRefresh", &TDataSet::AfterRefresh)
        .Property("OnDeleteError", &TDataSet::OnDeleteError)
        .Property("OnEditError", &TDataSet::OnEditError)
        .Property("OnNewRecord", &TDataSet::OnNewRecord)
        .Property("OnPostError", &TDataSet::OnPostError);

[[maybe_unused]] const TClass* const DataSourceClass =
    RegisterClass<TDataSource, TComponent>("TDataSource")
        .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);

}  // namespace
}  // namespace nephora
