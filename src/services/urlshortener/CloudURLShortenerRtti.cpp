// Class registration and published properties of the URL shortener.

#include "platform/objects/Rtti.h"
#include "services/urlshortener/CloudURLShortener.h"

namespace nephora::urlshortener {
namespace {

[[maybe_unused]] const TClass* const WexURLShortenerClass =
    RegisterClass<TWexURLShortener, TCloudBaseWin>("TWexURLShortener")
        .Property("APIKey", &TWexURLShortener::APIKey)
        .Secret();

}  // namespace
}  // namespace nephora::urlshortener
