#pragma once
// The Dropbox component with its sign-in: the consent page and a loopback listener that
// catches the redirect and hands the code exchange to the main thread.

#include <memory>
#include <string>

#include "core/CloudListener.h"
#include "storage/dropbox/CloudCustomDropBox.h"

namespace nephora::dropbox {

namespace internal {
/// "&locale=" and the language's code; empty for dlDefault (dlIndonesian has no code).
std::string LanguageSuffix(TDropBoxLanguage Language);
}  // namespace internal

/// TWexCustomDropBox with DoAuth: the consent page in AuthBrowser, the system browser or the
/// sign-in window; the redirect, checked against a fresh state, is caught by a listener the
/// component keeps, and the code exchange, the events and the closing of the window run on
/// the main thread. The destructor stops the listener before anything else goes. Main
/// thread only.
class TWexDropBox : public TWexCustomDropBox {
 public:
  explicit TWexDropBox(TComponent* AOwner);
  ~TWexDropBox() override;
  std::string ClassName() const override { return "TWexDropBox"; }

  /// Show the consent page in the system browser when no AuthBrowser is set, and answer
  /// the browser with a short page.
  bool ExternalBrowser = false;

  /// Starts a sign-in; returns at once with a browser, after the window closed without.
  /// Raises "Missing application key" without App.Key, and the listener's exception when
  /// the callback port cannot be bound.
  void DoAuth() override;

  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FListener.get(); }

 private:
  std::unique_ptr<TCloudListener> FListener;
};

}  // namespace nephora::dropbox
