// Published properties of the component base and its settings objects.

#include "core/base/CloudApp.h"
#include "core/base/CloudBase.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Each registration runs during static initialization because it initializes a namespace-scope
// constant, and the returned pointer is not read afterwards. That is why the unused-variable
// warning is suppressed.
[[maybe_unused]] const TTypeInfo* const CloudLocaleType = RegisterEnum<TCloudLocale>(
    "TCloudLocale", {"lcDefault", "lcEnglish", "lcDutch", "lcGerman", "lcFrench", "lcSpanish",
                     "lcItalian", "lcPortuguese", "lcGreek", "lcDanish", "lcRussian", "lcRomanian",
                     "lcSwedish", "lcFinnish", "lcTurkish", "lcJapanese"});
// Registers the two logging detail names under the type name "TLogLevel".
[[maybe_unused]] const TTypeInfo* const LogLevelType =
    RegisterEnum<TLogLevel>("TLogLevel", {"llBasic", "llDetail"});
// Registers the three names a token store location can take: ini file, registry or database.
[[maybe_unused]] const TTypeInfo* const PersistLocationType =
    RegisterEnum<TPersistLocation>("TPersistLocation", {"plIniFile", "plRegistry", "plDatabase"});

// Secret() is chained directly after the "Secret" property. Keep the two together if properties
// are reordered. Only Secret, Key and CallBackURL are registered with a setter method.
[[maybe_unused]] const TClass* const CloudAppClass =
    RegisterClass<TCloudApp, TPersistent>("TCloudApp")
        .Property("Secret", &TCloudApp::Secret, &TCloudApp::SetSecret)
        .Secret()
        .Property("Key", &TCloudApp::Key, &TCloudApp::SetKey)
        .Property("Name", &TCloudApp::Name)
        .Property("CallBackURL", &TCloudApp::CallBackURL, &TCloudApp::SetCallBackURL)
        .Property("CallBackPort", &TCloudApp::CallBackPort);

// Registered with TPersistent as the base type. Only DataSource is given a setter method.
[[maybe_unused]] const TClass* const PersistTokensClass =
    RegisterClass<TPersistTokens, TPersistent>("TPersistTokens")
        .Property("Location", &TPersistTokens::Location)
        .Property("Section", &TPersistTokens::Section)
        .Property("Key", &TPersistTokens::Key)
        .Property("DataSource", &TPersistTokens::DataSource, &TPersistTokens::SetDataSource);

// Default(false) follows "Logging", so keep them together when editing. The On* entries publish
// the event handlers alongside the plain values.
[[maybe_unused]] const TClass* const CloudBaseClass =
    RegisterClass<TCloudBase, TComponent>("TCloudBase")
        .Property("Agent", &TCloudBase::Agent)
        .Property("App", &TCloudBase::App, &TCloudBase::SetApp)
        .Property("PersistTokens", &TCloudBase::PersistTokens, &TCloudBase::SetPersistTokens)
        .Property("Scopes", &TCloudBase::Scopes, &TCloudBase::SetScopes)
        .Property("Logging", &TCloudBase::Logging)
        .Default(false)
        .Property("LogLevel", &TCloudBase::LogLevel)
        .Property("Version", &TCloudBase::Version)
        .Property("OnUploadProgress", &TCloudBase::OnUploadProgress)
        .Property("OnDownloadProgress", &TCloudBase::OnDownloadProgress)
        .Property("OnReceivedAccessToken", &TCloudBase::OnReceivedAccessToken)
        .Property("OnAccessDenied", &TCloudBase::OnAccessDenied)
        .Property("OnConnected", &TCloudBase::OnConnected);

}  // namespace
}  // namespace nephora
