// Class registrations and published properties of the Tabulo data set and connection.

#include "datastores/tabulo/CloudTabuloConnection.h"
#include "platform/Rtti.h"

namespace nephora::tabulo {
namespace {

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

}  // namespace
}  // namespace nephora::tabulo
