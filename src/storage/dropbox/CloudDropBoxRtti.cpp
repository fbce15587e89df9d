// Class registration and published properties of the Dropbox component.

#include "platform/objects/Rtti.h"
#include "storage/dropbox/CloudDropBox.h"

namespace nephora::dropbox {
namespace {

[[maybe_unused]] const TClass* const WexDropBoxClass =
    RegisterClass<TWexDropBox, TWexCustomDropBox>("TWexDropBox")
        .Property("ExternalBrowser", &TWexDropBox::ExternalBrowser)
        .Default(false)
        .Property("Mode", &TWexDropBox::Mode)
        .Default(dmRoot);

}  // namespace
}  // namespace nephora::dropbox
