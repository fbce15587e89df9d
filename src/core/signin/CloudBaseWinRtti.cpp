// Class registrations and published properties of the sign-in window layer.

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Registers TAuthFormSettings under TPersistent; each Default applies to the property just before
// it, so Width defaults to 900 and Height to 600.
[[maybe_unused]] const TClass* const AuthFormSettingsClass =
    RegisterClass<TAuthFormSettings, TPersistent>("TAuthFormSettings")
        .Property("Caption", &TAuthFormSettings::Caption)
        .Property("Width", &TAuthFormSettings::Width)
        .Default(900)
        .Property("Height", &TAuthFormSettings::Height)
        .Default(600);

// Gives both window classes the same three published properties; the first two have setters,
// OnAuthFormClose has none.
template <class T, class Parent>
const TClass* RegisterWinClass(std::string_view Name) {
  return RegisterClass<T, Parent>(Name)
      .Property("AuthBrowser", &T::AuthBrowser, &T::SetAuthBrowser)
      .Property("AuthFormSettings", &T::AuthFormSettings, &T::SetAuthFormSettings)
      .Property("OnAuthFormClose", &T::OnAuthFormClose);
}

// The registrations run while these namespace-scope constants are initialized; the constants
// themselves are not read here.
[[maybe_unused]] const TClass* const CloudBaseWinClass =
    RegisterWinClass<TCloudBaseWin, TCloudBase>("TCloudBaseWin");
[[maybe_unused]] const TClass* const CloudStorageWinClass =
    RegisterWinClass<TCloudStorageWin, TCloudStorage>("TCloudStorageWin");
// Registered under TCloudBaseWin, with no properties of its own.
[[maybe_unused]] const TClass* const CloudImageToURLClass =
    RegisterClass<TCloudImageToURL, TCloudBaseWin>("TCloudImageToURL");

}  // namespace
}  // namespace nephora
