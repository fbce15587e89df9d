// Class registrations and published properties of the Cloudinary settings and components.

#include "platform/objects/Rtti.h"
#include "social/cloudinary/CloudCloudInary.h"

namespace nephora::cloudinary {
namespace {

// Publishes the two upload settings on top of whatever TCloudApp's own registration publishes.
[[maybe_unused]] const TClass* const CloudinaryCloudAppClass =
    RegisterClass<TCloudinaryCloudApp, TCloudApp>("TCloudinaryCloudApp")
        .Property("PresetUpload", &TCloudinaryCloudApp::PresetUpload)
        .Property("CloudName", &TCloudinaryCloudApp::CloudName);

// App is published with both a getter and SetApp, so a value read from a stream is assigned into
// the component's own settings object.
[[maybe_unused]] const TClass* const WexCustomCloudinaryClass =
    RegisterClass<TWexCustomCloudinary, TCloudImageToURL>("TWexCustomCloudinary")
        .Property("App", &TWexCustomCloudinary::App, &TWexCustomCloudinary::SetApp);

// Publishes nothing new and relies on the App property registered for its parent class.
[[maybe_unused]] const TClass* const WexCloudinaryClass =
    RegisterClass<TWexCloudinary, TWexCustomCloudinary>("TWexCloudinary");

}  // namespace
}  // namespace nephora::cloudinary
