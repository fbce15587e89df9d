// Published properties of the generic WebDAV client.

#include "platform/objects/Rtti.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora::webdav {
namespace {

// Registers TWexWebDav as a TComponent descendant with its published properties, each given by a
// getter and, where writable, a setter. BasePath, Username, Url and Version are read through the
// const Published wrappers because their underlying getters are virtual and non-const. Version has
// no setter, so it is read-only. Password is marked Secret, and Active defaults to false.
[[maybe_unused]] const TClass* const WexWebDavClass =
    RegisterClass<TWexWebDav, TComponent>("TWexWebDav")
        .Property("Active", &TWebDavBase::Active, &TWebDavBase::SetActive)
        .Default(false)
        .Property("BasePath", &TWexWebDav::PublishedBasePath, &TCustomWebDav::SetBasePath)
        .Property("Domain", &TWebDavBase::Domain, &TWebDavBase::SetDomain)
        .Property("Filter", &TCustomWebDav::Filter, &TCustomWebDav::SetFilter)
        .Property("Username", &TWexWebDav::PublishedUsername, &TWebDavBase::SetUsername)
        .Property("Password", &TWebDavBase::Password, &TWebDavBase::SetPassword)
        .Secret()
        .Property("Url", &TWexWebDav::PublishedUrl, &TWebDavBase::SetUrl)
        .Property("Version", &TWexWebDav::PublishedVersion);

}  // namespace
}  // namespace nephora::webdav
