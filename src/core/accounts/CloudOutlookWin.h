#pragma once
// The Outlook account base with its sign-in, caught in the navigation events of a browser
// control; the Outlook services derive from TCloudOutlookWin.

#include <string>

#include "core/accounts/CloudCustomOutlook.h"
#include "core/signin/CloudOAuth2.h"

namespace nephora {

/// TCloudCustomOutlook with DoAuth: as TCloudLiveWin, with App.CallBackURL as the redirect
/// address and the code exchanged at the identity host with the client secret.
/// Main thread only.
class TCloudOutlookWin : public TOAuth2NavigationSignIn<TCloudCustomOutlook> {
 public:
  using TOAuth2NavigationSignIn<TCloudCustomOutlook>::TOAuth2NavigationSignIn;
  std::string ClassName() const override { return "TCloudOutlookWin"; }

  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;
};

}  // namespace nephora
