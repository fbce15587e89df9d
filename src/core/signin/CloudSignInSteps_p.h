#pragma once
// Steps that the loopback sign-ins of the kit share (CloudOAuth2.cpp, CloudOAuth1SignIn.cpp):
// showing the consent page and closing the window before the outcome. Not part of the public
// API: no public header includes this one.

#include <functional>
#include <string>

namespace nephora {

class TCloudListener;
struct TSignInPage;
template <class Base>
class TCloudWinLayer;

namespace internal {

/// The shared steps of a loopback sign-in of Component. Main thread only.
template <class Base>
struct TSignInSteps {
  /// Shows Url in AuthBrowser, else in the system browser with ExternalBrowser (one that
  /// cannot open stops Listener, when there is one, and ends the sign-in as denied), else in the
  /// modal sign-in window: then it returns once the window has closed and, unless the component was
  /// freed or Current answers false (a newer sign-in has started), stops Listener, since a sign-in
  /// that has not ended by then was abandoned.
  static void ShowConsent(TCloudWinLayer<Base>& Component, TCloudListener* Listener,
                          const std::string& Url, bool ExternalBrowser,
                          const std::function<bool()>& Current);
  /// ShowSignInPage (core/signin/CloudSignInPage.h); ShowConsent is the page without handlers.
  static void ShowPage(TCloudWinLayer<Base>& Component, const TSignInPage& Page);
  /// With the window shown: closes it and runs Finish in a main-thread step of its own, so
  /// that the outcome events come after the window's modal loop has ended. Otherwise runs
  /// Finish at once.
  static void CloseThenFinish(TCloudWinLayer<Base>& Component, std::function<void()> Finish);
};

}  // namespace internal
}  // namespace nephora
