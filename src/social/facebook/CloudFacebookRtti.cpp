// Class registration and published properties of the Facebook component.

#include "platform/objects/Rtti.h"
#include "social/facebook/CloudFacebook.h"

namespace nephora::facebook {
namespace {

[[maybe_unused]] const TClass* const WexFacebookClass =
    RegisterClass<TWexFacebook, TWexCustomFacebook>("TWexFacebook")
        .Property("ExternalBrowser", &TWexFacebook::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::facebook
