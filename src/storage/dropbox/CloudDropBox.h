#pragma once
// The Dropbox component with its sign-in: the consent page and a loopback listener that
// catches the redirect and hands the code exchange to the main thread.

#include <memory>
#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "storage/dropbox/CloudCustomDropBox.h"

namespace nephora::dropbox {

/// TWexCustomDropBox with DoAuth: the loopback sign-in of the kit (TOAuth2LoopbackSignIn),
/// with the code exchanged on the main thread by GetAuthToken. The consent page opens in
/// AuthBrowser, the system browser or the sign-in window; the window closes before
/// OnReceivedAccessToken and OnConnected, or OnAccessDenied, fire. The destructor stops the
/// listener before anything else goes. Main thread only.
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
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth2LoopbackSignIn<TCloudStorage> FSignIn{*this};
};

}  // namespace nephora::dropbox
