#pragma once
// The Flickr component with its sign-in (three-legged OAuth 1.0a through the loopback
// listener) and the logout window.

#include <memory>
#include <string>
#include <vector>

#include "social/flickr/CloudCustomFlickr.h"

namespace nephora {
class TForm;
class TWebBrowser;
}  // namespace nephora

namespace nephora::flickr {

/// TWexCustomFlickr with the sign-in and Logout. Owns the logout windows it made (freed with
/// the component). Main thread only.
class TWexFlickr : public TWexCustomFlickr {
 public:
  explicit TWexFlickr(TComponent* AOwner);
  ~TWexFlickr() override;
  std::string ClassName() const override { return "TWexFlickr"; }

  /// Show the authorize page in the system browser when no AuthBrowser is set, and answer
  /// the browser with a short page.
  bool ExternalBrowser = false;

  /// Shows a new non-modal window, sized by AuthFormSettings and centred, on the service's
  /// logout page. The tokens stay as they are.
  void Logout() override;
  /// The newest logout window and its browser; nullptr before the first Logout.
  TForm* LogoutForm() const noexcept { return FLogoutForm; }
  TWebBrowser* LogoutBrowser() const noexcept { return FLogoutBrowser; }

 private:
  std::vector<std::unique_ptr<TForm>> FLogoutForms;
  TForm* FLogoutForm = nullptr;
  TWebBrowser* FLogoutBrowser = nullptr;
};

}  // namespace nephora::flickr
