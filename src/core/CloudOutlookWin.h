#pragma once
// The Outlook account base with its sign-in, caught in the navigation events of a browser
// control; the Outlook services derive from TCloudOutlookWin.

#include <string>

#include "core/CloudCustomOutlook.h"
#include "core/CloudOAuth2.h"

namespace nephora {

/// TCloudCustomOutlook with DoAuth: as TCloudLiveWin, with App.CallBackURL as the redirect
/// address and the code exchanged at the identity host with the client secret.
/// Main thread only.
class TCloudOutlookWin : public TCloudCustomOutlook {
 public:
  using TCloudCustomOutlook::TCloudCustomOutlook;
  ~TCloudOutlookWin() override;
  std::string ClassName() const override { return "TCloudOutlookWin"; }

  /// Starts a sign-in; returns at once with AuthBrowser, after the window closed without.
  void DoAuth() override;

  /// The browser control's before-navigate handler: takes tokens handed over in the
  /// redirect.
  void BeforeNavigate2(TObject* ASender, TObject* pDisp, const std::string& URL, int Flags,
                       const std::string& TargetFrameName, const std::string& PostData,
                       const std::string& Headers, bool& Cancel);
  /// The browser control's navigate-complete handler: takes and exchanges the code.
  void NavigateComplete2(TObject* ASender, TObject* pDisp, const std::string& URL);

 private:
  TOAuth2WindowSignIn<TCloudBase> FSignIn{*this};
};

}  // namespace nephora
