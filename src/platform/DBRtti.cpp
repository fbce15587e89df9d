// Published properties of the data sets and the data source.

#include "platform/DBRtti.h"

#include "platform/DB.h"
#include "platform/DBClient.h"
#include "platform/Rtti.h"

namespace nephora {
namespace {

// Runs once during static initialization; it is defined before the class registrations below,
// whose published events use these type names.
[[maybe_unused]] const bool DataSetEventNames = [] {
  RegisterTypeName<TDataSetNotifyEvent>("TDataSetNotifyEvent");
  RegisterTypeName<TDataSetErrorEvent>("TDataSetErrorEvent");
  return true;
}();

// Each class is registered after the ancestor it names, so TComponent's descendants build on a
// registration already made.
[[maybe_unused]] const TClass* const DataSetClass = RegisterClass<TDataSet, TComponent>("TDataSet");

[[maybe_unused]] const TClass* const CustomClientDataSetClass =
    RegisterClass<TCustomClientDataSet, TDataSet>("TCustomClientDataSet");

// The client data set's shared properties and events are added after the class's own registration.
[[maybe_unused]] const TClass* const ClientDataSetClass = PublishClientDataSetProperties(
    RegisterClass<TClientDataSet, TCustomClientDataSet>("TClientDataSet"));

// DataSet is published with both its getter and its setter.
[[maybe_unused]] const TClass* const DataSourceClass =
    RegisterClass<TDataSource, TComponent>("TDataSource")
        .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);

}  // namespace
}  // namespace nephora
