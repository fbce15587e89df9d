// Class registrations and published properties of the Tabulo data set and connection.

#include "core/base/CloudApp.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "datastores/tabulo/CloudTabuloTables.h"
#include "platform/objects/Rtti.h"

namespace nephora::tabulo {
namespace {

// Publishes the connection's settings, token store, Connected (false registered as its default)
// and its two events.
[[maybe_unused]] const TClass* const WexTabuloConnectionClass =
    RegisterClass<TWexTabuloConnection, TComponent>("CloudTabuloDataSet.TWexTabuloConnection")
        .Property("App", &TWexTabuloConnection::App, &TWexTabuloConnection::SetApp)
        .Property("PersistTokens", &TWexTabuloConnection::PersistTokens,
                  &TWexTabuloConnection::SetPersistTokens)
        .Property("Connected", &TWexTabuloConnection::Connected,
                  &TWexTabuloConnection::SetConnected)
        .Default(false)
        .Property("OnConnected", &TWexTabuloConnection::OnConnected)
        .Property("OnAccessDenied", &TWexTabuloConnection::OnAccessDenied);

// Publishes exactly six properties; TokensAsString reaches form files only through the "Tokens"
// property that DefineProperties adds, and StoreTokens and ExternalBrowser are not registered
// here.
[[maybe_unused]] const TClass* const WexTabuloDataSetClass =
    RegisterClass<TWexTabuloDataSet, TCustomCloudDataSet>("CloudTabuloDataSet.TWexTabuloDataSet")
        .Property("App", &TWexTabuloDataSet::App, &TWexTabuloDataSet::SetApp)
        .Property("PersistTokens", &TWexTabuloDataSet::PersistTokens,
                  &TWexTabuloDataSet::SetPersistTokens)
        .Property("Connection", &TWexTabuloDataSet::Connection, &TWexTabuloDataSet::SetConnection)
        .Property("Filter", &TWexTabuloDataSet::Filter, &TWexTabuloDataSet::SetFilter)
        .Property("Table", &TWexTabuloDataSet::Table, &TWexTabuloDataSet::SetTable)
        .Property("TableID", &TWexTabuloDataSet::TableID, &TWexTabuloDataSet::SetTableID);

}  // namespace
}  // namespace nephora::tabulo
