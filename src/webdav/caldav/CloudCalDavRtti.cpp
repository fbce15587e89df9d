// Published properties of the CalDAV client and its discovery record.

#include "formats/CloudvCal.h"
#include "platform/objects/Rtti.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavFilter.h"
#include "webdav/protocol/CloudWebDavSync.h"

namespace nephora::webdav {
namespace {

// Registers TCalDavOptions under its class name with TPersistent as parent, and adds no properties
// here.
[[maybe_unused]] const TClass* const CalDavOptionsClass =
    RegisterClass<TCalDavOptions, TPersistent>("TCalDavOptions");

// Each discovery property is bound to a TCalDavInfo member alone, with no setter argument, unlike
// most of the client's properties below.
[[maybe_unused]] const TClass* const CalDavInfoClass =
    RegisterClass<TCalDavInfo, TPersistent>("TCalDavInfo")
        .Property("HaveInbox", &TCalDavInfo::HaveInbox)
        .Property("HaveOutbox", &TCalDavInfo::HaveOutbox)
        .Property("InboxPath", &TCalDavInfo::InboxPath)
        .Property("OutboxPath", &TCalDavInfo::OutboxPath)
        .Property("HomesetPath", &TCalDavInfo::HomesetPath)
        .Property("HomeOptions", &TCalDavInfo::HomeOptions)
        .Property("UsersetOptions", &TCalDavInfo::UsersetOptions)
        .Property("InboxOptions", &TCalDavInfo::InboxOptions)
        .Property("OutboxOptions", &TCalDavInfo::OutboxOptions);

// Each Default or Secret call applies to the property just before it in the chain: Timeout
// defaults to 10000, TotalTimeout to 120000, and Password is marked secret. Username, Url,
// Synchronizer and Version are read through TWexCalDav's const Published readers, because the base
// getters are virtual and non-const. The first three are written through the base setters.
// vCalendar and Version have getters only.
[[maybe_unused]] const TClass* const WexCalDavClass =
    RegisterClass<TWexCalDav, TComponent>("TWexCalDav")
        .Property("Timeout", &TWebDavBase::Timeout, &TWebDavBase::SetTimeout)
        .Default(10000)
        .Property("TotalTimeout", &TWebDavBase::TotalTimeout, &TWebDavBase::SetTotalTimeout)
        .Default(120000)
        .Property("ForceSynchronize", &TCustomWebDav::ForceSynchronize,
                  &TCustomWebDav::SetForceSynchronize)
        .Property("Synchronizer", &TWexCalDav::PublishedSynchronizer, &TWebDavBase::SetSynchronizer)
        .Property("BeforeExecuteCommand", &TWebDavBase::BeforeExecuteCommand)
        .Property("AfterExecuteCommand", &TWebDavBase::AfterExecuteCommand)
        .Property("Username", &TWexCalDav::PublishedUsername, &TWebDavBase::SetUsername)
        .Property("Password", &TWebDavBase::Password, &TWebDavBase::SetPassword)
        .Secret()
        .Property("Url", &TWexCalDav::PublishedUrl, &TWebDavBase::SetUrl)
        .Property("IgnoreCertificateError", &TWebDavBase::IgnoreCertificateError,
                  &TWebDavBase::SetIgnoreCertificateError)
        .Default(false)
        .Property("Active", &TWebDavBase::Active, &TWebDavBase::SetActive)
        .Default(false)
        .Property("vCalendar", &TCustomCalDav::vCalendar)
        .Property("Filter", &TCustomCalDav::Filter, &TCustomCalDav::SetFilter)
        .Property("CalendarName", &TCustomCalDav::CalendarName, &TCustomCalDav::SetCalendarName)
        .Property("Version", &TWexCalDav::PublishedVersion);

// TiCloudCalendar is registered with TWexCalDav as parent and adds no properties of its own here.
[[maybe_unused]] const TClass* const ICloudCalendarClass =
    RegisterClass<TiCloudCalendar, TWexCalDav>("TiCloudCalendar");

}  // namespace
}  // namespace nephora::webdav
