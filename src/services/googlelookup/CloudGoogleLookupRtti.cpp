// Class registration and published properties of the Google lookup providers.

#include "platform/objects/Rtti.h"
#include "services/googlelookup/CloudGoogleLookup.h"

namespace nephora::googlelookup {
namespace {

[[maybe_unused]] const TClass* const WexGoogleLookupProviderClass =
    RegisterClass<TWexGoogleLookupProvider, TCloudLookupProvider>("TWexGoogleLookupProvider");
[[maybe_unused]] const TClass* const WexGoogleLocationLookupProviderClass =
    RegisterClass<TWexGoogleLocationLookupProvider, TCloudLookupProvider>(
        "TWexGoogleLocationLookupProvider")
        .Property("Language", &TWexGoogleLocationLookupProvider::Language);

}  // namespace
}  // namespace nephora::googlelookup
