#pragma once
// The OAuth 1.0a three-legged sign-in kit that services share: the token legs signed in the
// query, and the loopback sign-in over TCloudListener (request token, consent page, the
// callback checked against the request token, the access-token leg on the main thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nephora {

class TCloudBase;
class TCloudListener;
template <class Base>
class TCloudWinLayer;

/// One token leg of an OAuth 1.0a sign-in: a GET of Url signed in the query (RFC 5849,
/// HMAC-SHA1) with App.Key and App.Secret, Token and TokenSecret (both empty for the
/// request-token leg), and the verifier while the component holds one. RequestParams is
/// left holding what was sent, the signature unencoded: every value is percent-encoded
/// exactly once in the query. Answers the reply body whatever the status; raises the
/// request routine's exception when the request fails. The reply carries tokens, so no
/// body of this request reaches the log. A Callback that is not empty
/// goes along, signed, as "oauth_callback" (a request-token leg that names its callback).
std::string OAuth1TokenLeg(TCloudBase& Component, const std::string& Url, const std::string& Token,
                           const std::string& TokenSecret,
                           const std::string& Callback = std::string());

/// The value of the pair Name in a form-encoded token reply ("a=1&b=2", pairs in any order),
/// decoded ("+" a blank, percent escapes); nullopt when no pair has that exact name.
std::optional<std::string> OAuth1FormValue(std::string_view Reply, std::string_view Name);

/// What a service states for its OAuth 1.0a loopback sign-in.
struct TOAuth1LoopbackSetup {
  /// Runs first, once the sign-in is allowed to start: the service's inherited DoAuth (key
  /// check, tokens cleared).
  std::function<void()> Prepare;
  /// The request-token leg's address (OAuth1TokenLeg without token).
  std::string RequestTokenURL;
  /// Send App.CallBackURL as "oauth_callback" in the request-token leg.
  bool SendCallback = false;
  /// Send as "oauth_callback" App.CallBackURL with a fresh "state" added to its query, and
  /// act on a callback only when it carries that state and, to sign in, an "oauth_token"
  /// equal to the request token (another token, or none, gets the failure page and the
  /// sign-in keeps waiting; "error" or a denial parameter with the state ends it as denied).
  /// For services that take the callback address in the request-token leg and return its
  /// query unchanged.
  bool CallbackState = false;
  /// A request-token reply without both the token and its secret ends the sign-in as
  /// denied before anything is opened (OnAccessDenied fires before Start returns).
  bool DenyWithoutRequestToken = false;
  /// Answer the browser with the success or failure page whichever way the consent page
  /// is shown, not only the system browser.
  bool AnswerEveryBrowser = false;
  /// The consent page's address, read once the request token of this sign-in is in place.
  std::function<std::string()> AuthorizeURL;
  /// Show the consent page in the system browser when no AuthBrowser is set, and answer the
  /// browser with the success or failure page.
  bool ExternalBrowser = false;
  /// Callback parameters by which the service reports a refusal, carrying the request token
  /// as their value; "error" (with "oauth_token") is always one.
  std::vector<std::string> DenialParams{"denied"};
  /// The access-token leg, run on the main thread once the window has closed, with the
  /// verifier in place: the service's exchange (Twitter's GetAuthToken), which raises when
  /// the request fails and hands the reply to AcceptOAuth1Tokens.
  std::function<void()> Exchange;
};

/// The OAuth 1.0a loopback sign-in of a window component (TCloudBaseWin or
/// TCloudStorageWin), owned by the component as a member and kept between sign-ins. Main
/// thread only.
///
/// Start refuses while the sign-in window is shown (changing nothing), runs Prepare, gets
/// the request token and its secret (into the auth token fields; empty when the reply lacks
/// them, and the consent page is still shown, where the service tells its error; a leg that
/// passes the exchange deadline or whose reply is cut short ends the sign-in as denied at
/// once, OnAccessDenied firing before Start returns), starts
/// the listener on App.CallBackPort and shows the consent page as the OAuth 2.0 kit does
/// (AuthBrowser, the system browser, or the modal window, in which case Start returns once
/// the window has closed). The request token is the callback's state: only a callback whose
/// "oauth_token" (or denial parameter) equals it is acted on; any other gets the failure
/// page and changes nothing. With a verifier it signs in; with "error" or a denial parameter
/// it ends as denied; without either it changes nothing. The outcome comes on the main
/// thread: the listener stops, the window closes, then, in a step of its own, the verifier
/// is stored and Exchange runs (OnReceivedAccessToken, OnConnected), or OnAccessDenied
/// fires. An exchange that raises (or passes the exchange deadline, SetOAuth2ExchangeDeadline)
/// ends as denied. Nothing touches the component after those events. The destructor stops
/// the listener.
template <class Base>
class TOAuth1LoopbackSignIn {
 public:
  explicit TOAuth1LoopbackSignIn(TCloudWinLayer<Base>& Component);
  ~TOAuth1LoopbackSignIn();
  TOAuth1LoopbackSignIn(const TOAuth1LoopbackSignIn&) = delete;
  TOAuth1LoopbackSignIn& operator=(const TOAuth1LoopbackSignIn&) = delete;

  /// Starts a sign-in. Raises EInvalidOperation "A sign-in window is already shown" while
  /// the window is shown, what Prepare and the request-token leg raise, and
  /// EIdCouldNotBindSocket when the callback port cannot be bound.
  void Start(const TOAuth1LoopbackSetup& Setup);
  /// The listener; nullptr before the first sign-in that got as far as starting it.
  TCloudListener* Listener() const noexcept { return FListener.get(); }

 private:
  void Deliver(std::uint64_t Generation, const std::string& Verifier);
  void Finish(std::uint64_t Generation, const std::string& Verifier);

  TCloudWinLayer<Base>& FComponent;
  std::unique_ptr<TCloudListener> FListener;
  std::uint64_t FGeneration = 0;
  std::function<void()> FExchange;
};

}  // namespace nephora
