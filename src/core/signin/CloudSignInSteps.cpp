/*
 * Carries out the steps of showing a sign-in page and ending a sign-in, for both component bases,
 * which are instantiated explicitly here so the template bodies need not sit in a header.
 * ShowConsent builds a page without handlers and hands it to ShowPage, which shows it in one of
 * three ways; the public ShowSignInPage and CloseSignInWindowThen only forward to the internal
 * steps. Only the modal window blocks, and the component may be freed while it is shown, so every
 * later step checks a TFreedWatch first.
 */
#include <utility>

#include "core/base/CloudEvents.h"
#include "core/signin/CloudBaseWin.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudSignInPage.h"
#include "core/signin/CloudSignInSteps_p.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"

namespace nephora::internal {

template <class Base>
void TSignInSteps<Base>::ShowConsent(TCloudWinLayer<Base>& Component, TCloudListener* Listener,
                                     const std::string& Url, bool ExternalBrowser,
                                     const std::function<bool()>& Current) {
  TSignInPage page;
  page.Url = Url;
  page.ExternalBrowser = ExternalBrowser;
  page.Listener = Listener;
  page.Current = Current;
  ShowPage(Component, page);
}

template <class Base>
void TSignInSteps<Base>::ShowPage(TCloudWinLayer<Base>& Component, const TSignInPage& Page) {
  // The lambda captures Page by reference, which outlives every call of it in this function; an
  // unset Current counts as current.
  const auto current = [&Page] { return !Page.Current || Page.Current(); };
  if (TWebBrowser* browser = Component.AuthBrowser()) {
    if (Page.OnBeforeNavigate) browser->OnBeforeNavigate2 = Page.OnBeforeNavigate;
    if (Page.OnNavigateComplete) browser->OnNavigateComplete2 = Page.OnNavigateComplete;
    browser->Navigate(Page.Url);
  } else if (Page.ExternalBrowser) {
    if (!OpenInSystemBrowser(Page.Url)) {
      if (Page.Listener) Page.Listener->Stop();
      Component.DoAccessDenied();
    }
  } else {
    // The watch is taken before the modal window opens, since actions during its loop can free
    // Component; reading Component afterwards without Freed would touch a freed object.
    TFreedWatch watch(Component);
    try {
      Component.CreateOAuthForm(Page.Url, Page.OnBeforeNavigate, Page.OnNavigateComplete);
    } catch (...) {
      // Listener is stopped only while the component lives and this sign-in is still current; the
      // exception itself goes on unchanged.
      if (Page.Listener && !watch.Freed() && current()) Page.Listener->Stop();
      throw;
    }
    // The window has closed: a sign-in that has not ended by now was abandoned by the user.
    if (watch.Freed() || !current()) return;
    // Listener stops before Abandoned runs, so the abandoned handler sees the listener already
    // stopped.
    if (Page.Listener) Page.Listener->Stop();
    if (Page.Abandoned) Page.Abandoned();
  }
}

template <class Base>
void TSignInSteps<Base>::CloseThenFinish(TCloudWinLayer<Base>& Component,
                                         std::function<void()> Finish) {
  if (Component.SignInWindowShown()) {
    Component.CloseOAuthForm();
    // Queued with Component as owner, so the step is dropped when Component is freed first;
    // running Finish now would fire the outcome events while the window's modal loop is still
    // ending.
    TThread::Queue(&Component, std::move(Finish));
  } else {
    Finish();
  }
}

// Explicit instantiations for the two bases; another Base would fail to link.
template struct TSignInSteps<TCloudBase>;
template struct TSignInSteps<TCloudStorage>;

}  // namespace nephora::internal

namespace nephora {

template <class Base>
void ShowSignInPage(TCloudWinLayer<Base>& Component, const TSignInPage& Page) {
  internal::TSignInSteps<Base>::ShowPage(Component, Page);
}

template <class Base>
void CloseSignInWindowThen(TCloudWinLayer<Base>& Component, std::function<void()> Finish) {
  internal::TSignInSteps<Base>::CloseThenFinish(Component, std::move(Finish));
}

template void ShowSignInPage(TCloudWinLayer<TCloudBase>&, const TSignInPage&);
template void ShowSignInPage(TCloudWinLayer<TCloudStorage>&, const TSignInPage&);
template void CloseSignInWindowThen(TCloudWinLayer<TCloudBase>&, std::function<void()>);
template void CloseSignInWindowThen(TCloudWinLayer<TCloudStorage>&, std::function<void()>);

}  // namespace nephora
