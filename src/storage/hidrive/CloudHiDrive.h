#pragma once
// The HiDrive component with its sign-in: the consent page and a loopback listener that
// catches the redirect and hands the code exchange to the main thread.

#include <string>

#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "storage/hidrive/CloudCustomHiDrive.h"

namespace nephora::hidrive {

/// TWexCustomHiDrive with DoAuth: the loopback sign-in of the kit (TOAuth2LoopbackSignIn),
/// with the code exchanged on the main thread by GetAuthToken. DoAuth neither checks the key
/// nor clears the stored tokens (Connect checks the key). The browser gets the answer page
/// whichever way the consent page was shown. The destructor stops the listener before
/// anything else goes. Main thread only.
class TWexHiDrive : public TWexCustomHiDrive {
 public:
  explicit TWexHiDrive(TComponent* AOwner);
  ~TWexHiDrive() override;
  std::string ClassName() const override { return "TWexHiDrive"; }

  /// Show the consent page in the system browser when no AuthBrowser is set.
  bool ExternalBrowser = false;

  /// Starts a sign-in; returns at once with a browser, after the window closed without.
  /// Raises the listener's exception when the callback port cannot be bound.
  void DoAuth() override;

  /// The listener; nullptr before the first sign-in.
  TCloudListener* Listener() const noexcept { return FSignIn.Listener(); }

 private:
  TOAuth2LoopbackSignIn<TCloudStorage> FSignIn{*this};
};

}  // namespace nephora::hidrive
