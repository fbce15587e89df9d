// Class registrations of the Imgur logic component and component.

#include "platform/objects/Rtti.h"
#include "social/imgur/CloudImgur.h"

namespace nephora::imgur {
namespace {

[[maybe_unused]] const TClass* const WexCustomImgurClass =
    RegisterClass<TWexCustomImgur, TCloudImageToURL>("TWexCustomImgur");
[[maybe_unused]] const TClass* const WexImgurClass =
    RegisterClass<TWexImgur, TWexCustomImgur>("TWexImgur");

}  // namespace
}  // namespace nephora::imgur
