#pragma once
// The OAuth 2.0 sign-in kit that services share: the token-endpoint request (code exchange
// and refresh), the loopback sign-in starter over TCloudListener, and the redirect matcher of
// window-based sign-ins.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nephora {

class TCloudBase;
class TCloudListener;
template <class Base>
class TCloudWinLayer;

/// A token endpoint: server ("host" or "host:port") and resource.
struct TOAuth2Endpoint {
  std::string Host;
  std::string Resource;
};

/// The fields of a token request in the order sent; each value is URL-encoded when sent.
using TOAuth2Form = std::vector<std::pair<std::string, std::string>>;

/// What a token endpoint answered.
struct TOAuth2Tokens {
  /// How the reply read: no JSON at all, JSON other than an object, or an object.
  enum TReplyShape { rsNotJSON, rsOtherJSON, rsObject };
  TReplyShape Reply = rsNotJSON;
  std::string Access;
  std::string Refresh;

  /// An access token came back; anything else is a denial.
  bool Granted() const noexcept { return !Access.empty(); }
};

/// The token reply decoded: byte-order mark dropped, parsed as JSON (text around the object
/// ignored), "access_token" and "refresh_token" read.
TOAuth2Tokens DecodeOAuth2TokenReply(std::string_view Reply);

/// Makes token requests with the agent, transport and log settings of a component, copied
/// when the client is made (on the main thread), so that requests may then run on any one
/// thread without touching the component. Each request is a POST of the form with
/// "Content-Type: application/x-www-form-urlencoded", and its bodies never reach the log.
class TOAuth2TokenClient {
 public:
  explicit TOAuth2TokenClient(const TCloudBase& From);
  ~TOAuth2TokenClient();
  TOAuth2TokenClient(const TOAuth2TokenClient&) = delete;
  TOAuth2TokenClient& operator=(const TOAuth2TokenClient&) = delete;

  /// The decoded reply. Raises the request routine's exception when the request fails.
  TOAuth2Tokens Request(const TOAuth2Endpoint& Endpoint, const TOAuth2Form& Form) const;

 private:
  class TRequester;
  std::unique_ptr<TRequester> FRequester;
};

/// A token request on the caller's thread with Component's settings.
TOAuth2Tokens RequestOAuth2Tokens(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
                                  const TOAuth2Form& Form);

/// The total time a sign-in's code exchange may take (30 s unless changed); past it the
/// exchange fails and the sign-in ends as denied. Any thread.
void SetOAuth2ExchangeDeadline(std::chrono::milliseconds Deadline);
std::chrono::milliseconds OAuth2ExchangeDeadline();

/// Where a loopback sign-in exchanges its code: on the listener's thread, before the
/// browser is answered (the answer page tells how the exchange went), or on the main thread
/// once the sign-in window has closed (the answer page tells only whether a code came).
enum TOAuth2ExchangeThread { etListenerThread, etMainThread };

/// What a service states for its loopback sign-in.
struct TOAuth2LoopbackSpec {
  /// Runs first, once the sign-in is allowed to start: the service's inherited DoAuth (key
  /// check, tokens cleared) and whatever else precedes the consent page.
  std::function<void()> Prepare;
  /// Receives the fresh state of this sign-in before ConsentURL is called.
  std::string* State = nullptr;
  /// The consent page's address, with the state in it.
  std::function<std::string()> ConsentURL;
  /// Show the consent page in the system browser when no AuthBrowser is set, and answer the
  /// browser with the success or failure page.
  bool ExternalBrowser = false;
  /// Start the listener only when App.CallBackURL's host is "localhost" or "127.0.0.1"; with
  /// another callback address the application catches the redirect itself (a listener left
  /// from an earlier sign-in is stopped).
  bool LoopbackCallBackOnly = false;
  TOAuth2ExchangeThread ExchangeOn = etMainThread;
  /// etListenerThread: the token endpoint and the exchange's form, whose field named "code"
  /// receives the authorization code; the kit makes the request with copies of the
  /// component's settings.
  TOAuth2Endpoint TokenEndpoint;
  TOAuth2Form ExchangeForm;
  /// etMainThread: the service's exchange of the code held in FToken_Auth, which raises
  /// when the request fails and hands the reply to AcceptTokens (GetAuthToken, say).
  std::function<void()> Exchange;
};

/// The loopback sign-in of a window component (TCloudBaseWin or TCloudStorageWin), owned by
/// the component as a member and kept between sign-ins. Main thread only.
///
/// Start refuses while the sign-in window is shown (changing nothing), runs Prepare, makes a
/// fresh state, starts the listener on App.CallBackPort and shows the consent page: in
/// AuthBrowser, else in the system browser when ExternalBrowser is set (one that cannot
/// open ends the sign-in as denied), else in the modal sign-in window, in which case Start
/// returns once the window has closed. Only the redirect with the state sent is acted on.
/// Its outcome is delivered on the main thread: the listener stops, the sign-in window
/// closes, and then, in a step of its own, the code is exchanged (etMainThread), the code
/// and tokens are stored and OnReceivedAccessToken and OnConnected fire, or OnAccessDenied
/// does. Nothing touches the component after those events, so a handler may free it or
/// start a new sign-in. A window the user closes abandons the sign-in (listener stopped, no
/// event). The destructor stops the listener without waiting on an exchange.
template <class Base>
class TOAuth2LoopbackSignIn {
 public:
  explicit TOAuth2LoopbackSignIn(TCloudWinLayer<Base>& Component);
  ~TOAuth2LoopbackSignIn();
  TOAuth2LoopbackSignIn(const TOAuth2LoopbackSignIn&) = delete;
  TOAuth2LoopbackSignIn& operator=(const TOAuth2LoopbackSignIn&) = delete;

  /// Starts a sign-in. Raises EInvalidOperation "A sign-in window is already shown" while
  /// the window is shown, what Prepare raises, and EIdCouldNotBindSocket when the callback
  /// port cannot be bound.
  void Start(const TOAuth2LoopbackSpec& Spec);
  /// The listener; nullptr before the first sign-in that got as far as starting it.
  TCloudListener* Listener() const noexcept { return FListener.get(); }

 private:
  struct TOutcome;
  void Deliver(std::uint64_t Generation, const std::shared_ptr<const TOutcome>& Outcome);
  void Finish(std::uint64_t Generation, const std::shared_ptr<const TOutcome>& Outcome);

  TCloudWinLayer<Base>& FComponent;
  std::unique_ptr<TCloudListener> FListener;
  std::uint64_t FGeneration = 0;
  std::function<void()> FExchange;
};

/// The parameters of a redirect that a window-based sign-in caught in its browser control.
class TOAuth2Redirect {
 public:
  /// The value of the first parameter Name in the query, else in the fragment, URL-decoded
  /// ("+" read as a blank); empty when absent.
  std::string Value(std::string_view Name) const;
  bool Has(std::string_view Name) const;

 private:
  friend std::optional<TOAuth2Redirect> MatchOAuth2Redirect(std::string_view, std::string_view);
  std::vector<std::pair<std::string, std::string>> FQuery, FFragment;
};

/// The redirect's parameters when Url is the address RedirectURL: scheme and host equal in
/// any letter case, port equal (the scheme's default when none is written), path equal
/// (an empty path reads as "/"); std::nullopt for any other address.
std::optional<TOAuth2Redirect> MatchOAuth2Redirect(std::string_view Url,
                                                   std::string_view RedirectURL);

}  // namespace nephora
