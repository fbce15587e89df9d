// Run-time type information of the synchroniser base, the type of the clients' published
// Synchronizer property.

#include "platform/objects/Rtti.h"
#include "webdav/protocol/CloudWebDavSync.h"

namespace nephora::webdav {
namespace {

[[maybe_unused]] const TClass* const WebDavSyncBaseClass =
    RegisterClass<TWebDavSyncBase, TBaseConnectedComponent>("TWebDavSyncBase");

}  // namespace
}  // namespace nephora::webdav
