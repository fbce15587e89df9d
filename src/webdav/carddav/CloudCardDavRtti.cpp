// Published properties of the CardDAV clients.

#include "platform/objects/Rtti.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/carddav/CloudCardDavFilter.h"
#include "webdav/protocol/CloudWebDavSync.h"

namespace nephora::webdav {
namespace {

// Several getters are the Published variants of TWexCardDav while their setters are the
// TWebDavBase ones; DisplayText and both command events have a getter only, Password is marked
// Secret, and Filter links a filter through SetFilter.
[[maybe_unused]] const TClass* const WexCardDavClass =
    RegisterClass<TWexCardDav, TComponent>("TWexCardDav")
        .Property("Timeout", &TWebDavBase::Timeout, &TWebDavBase::SetTimeout)
        .Default(10000)
        .Property("TotalTimeout", &TWebDavBase::TotalTimeout, &TWebDavBase::SetTotalTimeout)
        .Default(120000)
        .Property("Synchronizer", &TWexCardDav::PublishedSynchronizer,
                  &TWebDavBase::SetSynchronizer)
        .Property("DisplayText", &TCustomWebDav::DisplayText)
        .Property("BeforeExecuteCommand", &TWebDavBase::BeforeExecuteCommand)
        .Property("AfterExecuteCommand", &TWebDavBase::AfterExecuteCommand)
        .Property("IgnoreCertificateError", &TWebDavBase::IgnoreCertificateError,
                  &TWebDavBase::SetIgnoreCertificateError)
        .Default(false)
        .Property("Filter", &TCustomCardDav::Filter, &TCustomCardDav::SetFilter)
        .Property("Username", &TWexCardDav::PublishedUsername, &TWebDavBase::SetUsername)
        .Property("Password", &TWebDavBase::Password, &TWebDavBase::SetPassword)
        .Secret()
        .Property("Url", &TWexCardDav::PublishedUrl, &TWebDavBase::SetUrl)
        .Property("Active", &TWebDavBase::Active, &TWebDavBase::SetActive)
        .Default(false)
        .Property("ForceSynchronize", &TCustomWebDav::ForceSynchronize,
                  &TCustomWebDav::SetForceSynchronize)
        .Property("Version", &TWexCardDav::PublishedVersion);

// TiCloudContacts is registered with TWexCardDav as its base and adds no property of its own.
[[maybe_unused]] const TClass* const ICloudContactsClass =
    RegisterClass<TiCloudContacts, TWexCardDav>("TiCloudContacts");

}  // namespace
}  // namespace nephora::webdav
