/*
 * Shows a sign-in's consent page and closes its window before a finishing step runs. The embedded
 * AuthBrowser is preferred, then the system browser when ExternalBrowser is set, and otherwise a
 * modal OAuth form. The listener waiting for the redirect is stopped when the page cannot be shown
 * or the form closes unfinished. Both functions are templates built for TCloudBase and
 * TCloudStorage.
 */
#include "core/CloudBaseWin.h"
#include "core/CloudEvents.h"
#include "core/CloudListener.h"
#include "core/CloudSignInSteps_p.h"
#include "platform/Browser.h"
#include "platform/Threads.h"

namespace nephora::internal {

template <class Base>
void TSignInSteps<Base>::ShowConsent(TCloudWinLayer<Base>& Component, TCloudListener* Listener,
                                     const std::string& Url, bool ExternalBrowser,
                                     const std::function<bool()>& Current) {
  if (TWebBrowser* browser = Component.AuthBrowser()) {
    // With an embedded browser the function returns at once, and the sign-in continues in its
    // navigation events.
    browser->Navigate(Url);
  } else if (ExternalBrowser) {
    if (!OpenInSystemBrowser(Url)) {
      if (Listener) Listener->Stop();
      Component.DoAccessDenied();
    }
  } else {
    // After the form returns, the component may be gone, or a newer sign-in may have started; the
    // listener is stopped only when the component is not freed and Current() still answers true.
    TFreedWatch watch(Component);
    try {
      Component.CreateOAuthForm(Url, nullptr, nullptr);
    } catch (...) {
      if (Listener && !watch.Freed() && Current()) Listener->Stop();
      throw;
    }
    // The window has closed: a sign-in that has not ended by now was abandoned by the user.
    if (Listener && !watch.Freed() && Current()) Listener->Stop();
  }
}

template <class Base>
void TSignInSteps<Base>::CloseThenFinish(TCloudWinLayer<Base>& Component,
                                         std::function<void()> Finish) {
  if (Component.SignInWindowShown()) {
    Component.CloseOAuthForm();
    // Finish is queued rather than called, so it runs on a later main-thread cycle after the
    // close; with no window shown it runs at once.
    TThread::Queue(&Component, std::move(Finish));
  } else {
    Finish();
  }
}

// Explicit instantiations, so other units can use these template bodies defined in this .cpp.
template struct TSignInSteps<TCloudBase>;
template struct TSignInSteps<TCloudStorage>;

}  // namespace nephora::internal
