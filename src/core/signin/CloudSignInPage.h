#pragma once
// Showing a sign-in page and ending a sign-in, for a service whose sign-in the kit's OAuth
// classes do not cover (a redirect that carries the outcome itself, an approval page): the
// steps the kit's own sign-ins take, so that such a service decides only what its redirect
// means.

#include <functional>
#include <string>

#include "platform/ui/Browser.h"

namespace nephora {

class TCloudListener;
template <class Base>
class TCloudWinLayer;

/// A sign-in page and how it is shown.
struct TSignInPage {
  std::string Url;
  /// Show the page in the system browser when no AuthBrowser is set.
  bool ExternalBrowser = false;
  /// Put on AuthBrowser (replacing the application's) or on the sign-in window's browser
  /// control; unassigned handlers leave AuthBrowser's as they are.
  TWebBrowserBeforeNavigate2 OnBeforeNavigate;
  TWebBrowserNavigateComplete2 OnNavigateComplete;
  /// The sign-in's listener, if it has one: stopped when the system browser cannot open and
  /// when the window closes on a sign-in that has not ended.
  TCloudListener* Listener = nullptr;
  /// Asked once the window has closed: whether the sign-in shown is still the current one
  /// (not ended, no newer one started). Unset: it is.
  std::function<bool()> Current;
  /// Runs once the window has closed on a sign-in still current (the user abandoned it),
  /// after Listener has stopped. It must not free the component.
  std::function<void()> Abandoned;
};

/// Shows Page: in AuthBrowser; else, with ExternalBrowser, in the system browser (one that
/// cannot open stops Listener and fires OnAccessDenied); else in the modal sign-in window,
/// returning once the window has closed. Raises what CreateOAuthForm raises (Listener is then
/// stopped when the sign-in is still current). Main thread only.
template <class Base>
void ShowSignInPage(TCloudWinLayer<Base>& Component, const TSignInPage& Page);

/// Ends a sign-in: with the sign-in window shown, closes it and runs Finish in a main-thread
/// step of its own, so that the outcome events come after the window's modal loop has ended
/// (the step is dropped when the component is freed); otherwise runs Finish at once.
template <class Base>
void CloseSignInWindowThen(TCloudWinLayer<Base>& Component, std::function<void()> Finish);

}  // namespace nephora
