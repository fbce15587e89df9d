// Class registration and published properties of the Tabulo component.

#include "datastores/tabulo/CloudTabulo.h"
#include "platform/objects/Rtti.h"

namespace nephora::tabulo {
namespace {

[[maybe_unused]] const TClass* const WexTabuloClass =
    RegisterClass<TWexTabulo, TWexCustomTabulo>("CloudTabulo.TWexTabulo")
        .Property("ExternalBrowser", &TWexTabulo::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::tabulo
