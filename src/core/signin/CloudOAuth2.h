#pragma once
// The OAuth 2.0 sign-in kit that services share: the token-endpoint request (code exchange
// and refresh), the loopback sign-in starter over TCloudListener, the redirect matcher of
// window-based sign-ins and the sign-in caught in the browser control's navigation events.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Browser.h"

namespace nephora {

class TCloudBase;
class TCloudStorage;
class TCloudListener;
class TComponent;
class TIdHTTPServer;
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
  /// A refusal's "error" and "error_description" (RFC 6749, 5.2); empty when absent.
  std::string Error;
  std::string ErrorDescription;
  /// The reply was read to its end; false when it was cut short or never came (a deadline,
  /// a lost connection), which a token request does not raise for.
  bool Whole = true;

  /// An access token came back; anything else is a denial.
  bool Granted() const noexcept { return !Access.empty(); }
};

/// The token reply decoded: byte-order mark dropped, parsed as JSON (text around the object
/// ignored), "access_token", "refresh_token", "error" and "error_description" read.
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
  /// The same request with more header lines (name, value), such as the client's
  /// "Authorization: Basic" of a provider that authenticates clients so.
  TOAuth2Tokens Request(const TOAuth2Endpoint& Endpoint, const TOAuth2Form& Form,
                        const TOAuth2Form& Headers) const;
  /// The same request as a GET with the form as the address's query (each value
  /// URL-encoded), for providers whose token endpoint is documented so; the address reaches
  /// the log with its credential parameters masked, the reply not at all.
  TOAuth2Tokens RequestByGet(const TOAuth2Endpoint& Endpoint, const TOAuth2Form& Form) const;

 private:
  class TRequester;
  /// The reply decoded, Whole from the request's outcome.
  TOAuth2Tokens Decoded(std::string_view Reply) const;
  std::unique_ptr<TRequester> FRequester;
};

/// A token request on the caller's thread with Component's settings.
TOAuth2Tokens RequestOAuth2Tokens(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
                                  const TOAuth2Form& Form);
/// A token request with more header lines (TOAuth2TokenClient::Request) on the caller's thread.
TOAuth2Tokens RequestOAuth2Tokens(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
                                  const TOAuth2Form& Form, const TOAuth2Form& Headers);
/// The value of an "Authorization" header of HTTP Basic authentication (RFC 7617): "Basic "
/// and the base64 of the UTF-8 text User ":" Password.
std::string BasicAuthorization(std::string_view User, std::string_view Password);
/// A token request by GET (TOAuth2TokenClient::RequestByGet) on the caller's thread.
TOAuth2Tokens RequestOAuth2TokensByGet(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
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
struct TOAuth2LoopbackSetup {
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
  /// Answer the browser with the success or failure page whichever way the consent page
  /// was shown (for a service whose page asks the user to close the browser window).
  bool AnswerEveryBrowser = false;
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
  /// etListenerThread: keep the access token alone, for a service without refresh (a
  /// "refresh_token" of the reply is dropped, so none is stored).
  bool AccessTokenOnly = false;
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
  void Start(const TOAuth2LoopbackSetup& Setup);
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
  /// The query's parameters (name, value) in order, URL-decoded as Value decodes them; a
  /// parameter without "=" has an empty value.
  const std::vector<std::pair<std::string, std::string>>& Query() const noexcept { return FQuery; }

 private:
  friend std::optional<TOAuth2Redirect> MatchOAuth2Redirect(std::string_view, std::string_view);
  std::vector<std::pair<std::string, std::string>> FQuery, FFragment;
};

/// The redirect's parameters when Url is the address RedirectURL: scheme and host equal in
/// any letter case, port equal (the scheme's default when none is written), path equal
/// (an empty path reads as "/"); std::nullopt for any other address.
std::optional<TOAuth2Redirect> MatchOAuth2Redirect(std::string_view Url,
                                                   std::string_view RedirectURL);

/// What a service states for a sign-in whose redirect is caught in the navigation events of
/// a browser control (AuthBrowser or the sign-in window's), not by a loopback listener.
struct TOAuth2WindowSetup {
  /// Runs first, once the sign-in is allowed to start: the service's inherited DoAuth (key
  /// check, tokens cleared) and whatever else precedes the consent page.
  std::function<void()> Prepare;
  /// Receives the fresh state of this sign-in before ConsentURL is called.
  std::string* State = nullptr;
  /// The consent page's address, with the state in it.
  std::function<std::string()> ConsentURL;
  /// The address the provider redirects to. Only navigations to it (scheme, host, port and
  /// path equal) are looked at; an empty or unusable address recognises nothing.
  std::string RedirectURL;
  /// The token endpoint and the code exchange's form, whose field named "code" receives the
  /// authorization code.
  TOAuth2Endpoint TokenEndpoint;
  TOAuth2Form ExchangeForm;
  /// More header lines of the exchange (name, value); none by default.
  TOAuth2Form ExchangeHeaders;
  /// Also take tokens handed over in the redirect itself (the implicit grant): a redirect
  /// carrying "access_token" or "authentication_token", seen in before-navigate.
  bool ImplicitTokens = false;
  /// Ignore a redirect whose state is not this sign-in's (or that has none), also one that
  /// carries "error": the sign-in keeps waiting instead of ending as denied.
  bool IgnoreForeignState = false;
  /// For a callback address on "localhost" or "127.0.0.1": a listener on App.CallBackPort
  /// answers the browser's request to it while the sign-in waits, so that the browser shows
  /// no error page. It acts on nothing (the redirect is read from the navigation), stops when
  /// the sign-in ends and is kept for the next sign-in; with another callback address a
  /// listener left from an earlier sign-in is stopped.
  bool LoopbackListener = false;
  /// Runs once when the sign-in has ended, decided by a redirect (before the window closes
  /// and the events fire) or abandoned with the window; a service stops what it started
  /// for the sign-in here. It must not free the component.
  std::function<void()> Ended;
  /// Exchange the code by a GET with the form as the address's query (each value
  /// URL-encoded; the address is logged masked) instead of a form POST, for a provider that
  /// documents its token endpoint so. ExchangeHeaders are not sent then.
  bool ExchangeByGet = false;
  /// An exchange reply that is empty or no JSON (a status whose body the POST does not read
  /// included) ends the sign-in without an outcome event: the code stays in FToken_Auth and
  /// the access token is emptied. A request that fails or is cut short (TOAuth2Tokens::Whole)
  /// still ends it as denied.
  bool UnreadableReplyEndsQuietly = false;
  /// Addresses (compared in any letter case) whose navigation-complete ends the sign-in as
  /// denied, for a consent page that falls back to them ("about:blank", say).
  std::vector<std::string> DenialURLs;
  /// Addresses of pages (scheme, host, port and path equal, as for RedirectURL) on which the
  /// provider may leave the browser instead of the consent page, its own sign-in page say.
  /// The first navigation-complete to one of them starts the sign-in over, once per Start:
  /// a fresh state, and the consent page shown again in AuthBrowser, or in a new sign-in
  /// window once the shown one has closed (Start then returns when the new one has closed).
  /// Later arrivals there leave the page to the user.
  std::vector<std::string> RestartURLs;
  /// Runs when the code exchange has granted an access token, with both tokens stored and
  /// before the outcome events (a service that discovers its endpoints with the new token);
  /// what it raises is ignored.
  std::function<void()> AfterExchange;
  /// For a service whose sign-in page hands the access token over in an address of the
  /// service's own choosing, with no state and no code exchange: called in before-navigate
  /// with every address while the sign-in waits. std::nullopt decides nothing; a text ends
  /// the sign-in, signed in with that text as the access token, or denied when it is empty.
  /// Leave RedirectURL empty then (no navigation is matched against it).
  std::function<std::optional<std::string>(const std::string& URL)> TokenInAddress;
  /// An empty consent address ends the sign-in as denied before anything is shown, for a
  /// service that asks its own API for the sign-in page and may be given none.
  bool EmptyConsentDenies = false;
  /// The component's navigation handlers, put on AuthBrowser (replacing the application's,
  /// and left there) or on the sign-in window's browser control. They pass the address to
  /// BeforeNavigate and NavigateComplete of the sign-in.
  TWebBrowserBeforeNavigate2 OnBeforeNavigate;
  TWebBrowserNavigateComplete2 OnNavigateComplete;
};

namespace internal {
/// The port of the fixed loopback redirect of the sign-ins with a passive listener: 8888.
/// Tests replace it with a free port. Any thread.
int PassiveListenerPort() noexcept;
void SetPassiveListenerPort(int Port) noexcept;
}  // namespace internal

/// "http://127.0.0.1:" and the passive listener's port (8888): the fixed redirect address of
/// the sign-ins that start a TOAuth2PassiveListener beside the browser control.
std::string FixedLoopbackRedirect();

/// A loopback HTTP server without request handler, started beside a sign-in whose redirect is
/// read from the browser control's navigations, only so that the browser's request to a
/// loopback redirect address is answered (an empty page) and its navigation completes. It
/// reads nothing and decides nothing.
///
/// The server (a TIdHTTPServer) is made by the first Start and kept for later sign-ins. With
/// soComponentOwner it is made with the component's owner as its owner, which frees it (a
/// component without an owner has it held here); through free-notification a server its
/// owner has freed is forgotten (the next Start makes another) and never touched again. With
/// soListener it is held here. The destructor stops a server still there. A service starts it
/// in its TOAuth2WindowSetup::Prepare and stops it in Ended (TOAuth2PassiveSignIn does both,
/// as TOAuth2WindowSetup::LoopbackListener does). Main thread only.
class TOAuth2PassiveListener {
 public:
  /// Who frees the server.
  enum TServerOwner { soComponentOwner, soListener };
  explicit TOAuth2PassiveListener(TComponent& Component, TServerOwner Owner = soComponentOwner);
  ~TOAuth2PassiveListener();
  TOAuth2PassiveListener(const TOAuth2PassiveListener&) = delete;
  TOAuth2PassiveListener& operator=(const TOAuth2PassiveListener&) = delete;

  /// Start on internal::PassiveListenerPort().
  void Start();
  /// Makes the server when there is none, deactivates it, sets its DefaultPort to Port (and
  /// with ListenIPv6 listens on ::1 besides 127.0.0.1) and activates it. Raises
  /// EIdCouldNotBindSocket when the port cannot be bound (the server then stays inactive).
  void Start(int Port, bool ListenIPv6 = false);
  /// Deactivates the server when there is one.
  void Stop();
  /// The server; nullptr before the first Start and once its owner has freed it.
  TIdHTTPServer* Server() const noexcept;

 private:
  class TWatch;
  TComponent& FComponent;
  TServerOwner FOwner;
  std::unique_ptr<TWatch> FWatch;  // made by the first Start
};

/// The sign-in of a window component whose redirect is caught in a browser control's
/// navigation events, owned by the component as a member. Main thread only.
///
/// Start refuses while the sign-in window is shown (changing nothing), runs Prepare, makes a
/// fresh state and shows the consent page: in AuthBrowser with the handlers of the
/// TOAuth2WindowSetup set on it, else in the modal sign-in window, in which case Start returns once
/// the window has closed. A navigation to RedirectURL that carries "state", "code", "error" or,
/// with ImplicitTokens, a token decides the sign-in, once: another state or "error" denies it (no
/// token request), an implicit token is taken as it stands, a code is exchanged at the token
/// endpoint. The outcome closes the window first; then, in a main-thread step of its own
/// when a window was shown, the code (or authentication token) goes to FToken_Auth, the
/// exchange runs, and OnReceivedAccessToken and OnConnected fire (tokens saved), or
/// OnAccessDenied does. A failed exchange (transport error, non-JSON, no access token) is a
/// denial, never an exception out of a navigation handler. Nothing touches the component
/// after those events. A window the user closes abandons the sign-in (no event). The
/// destructor takes its handlers off AuthBrowser while they are still there.
template <class Base>
class TOAuth2WindowSignIn {
 public:
  explicit TOAuth2WindowSignIn(TCloudWinLayer<Base>& Component);
  ~TOAuth2WindowSignIn();
  TOAuth2WindowSignIn(const TOAuth2WindowSignIn&) = delete;
  TOAuth2WindowSignIn& operator=(const TOAuth2WindowSignIn&) = delete;

  /// Starts a sign-in. Raises EInvalidOperation "A sign-in window is already shown" while
  /// the window is shown, and what Prepare raises.
  void Start(const TOAuth2WindowSetup& Setup);
  /// Before-navigate to URL: takes implicit tokens (with ImplicitTokens set).
  void BeforeNavigate(const std::string& URL);
  /// Navigate-complete to URL: takes a code, a denial or a foreign state.
  void NavigateComplete(const std::string& URL);
  /// A sign-in was started and has not ended yet.
  bool Active() const noexcept { return FActive; }
  /// The server of LoopbackListener; nullptr before the first sign-in that started it.
  TIdHTTPServer* ListenerServer() const noexcept { return FListener.Server(); }

 private:
  struct TOutcome;
  void Decide(const TOAuth2Redirect& Redirect, bool Implicit);
  /// Ends the sign-in with the access token of TokenInAddress (denied when it is empty).
  void DecideToken(const std::string& Token);
  /// Ends the sign-in with Outcome: the window closes, then Finish runs.
  void Conclude(const std::shared_ptr<TOutcome>& Outcome);
  /// Shows the consent page again with a fresh state (RestartURLs).
  void Restart();
  void Abandon();
  /// Stops the listener, then runs FSetup.Ended.
  void End();
  void Finish(std::uint64_t Generation, const std::shared_ptr<const TOutcome>& Outcome);

  TCloudWinLayer<Base>& FComponent;
  TOAuth2WindowSetup FSetup;
  std::string FState;
  std::uint64_t FGeneration = 0;
  bool FActive = false;
  bool FRestarted = false;       // this Start's one restart is used
  bool FRestartPending = false;  // the window closed to be shown again
  TOAuth2PassiveListener FListener;
};

/// The browser control's two navigation handlers of a window component that signs in with
/// TOAuth2WindowSignIn, put between a service's logic class (Custom: a TCloudBaseWin or
/// TCloudStorageWin descendant) and its component: the handlers feed the sign-in FSignIn,
/// and StartWindowSignIn starts it with them.
template <class Custom>
class TOAuth2NavigationSignIn : public Custom {
  using TLayerBase =
      std::conditional_t<std::is_base_of_v<TCloudStorage, Custom>, TCloudStorage, TCloudBase>;

 public:
  using Custom::Custom;

  /// The before-navigate handler: takes tokens handed over in the redirect.
  void BeforeNavigate2(TObject* /*ASender*/, TObject* /*pDisp*/, const std::string& URL,
                       int /*Flags*/, const std::string& /*TargetFrameName*/,
                       const std::string& /*PostData*/, const std::string& /*Headers*/,
                       bool& /*Cancel*/) {
    FSignIn.BeforeNavigate(URL);
  }
  /// The navigate-complete handler: takes and exchanges the code.
  void NavigateComplete2(TObject* /*ASender*/, TObject* /*pDisp*/, const std::string& URL) {
    FSignIn.NavigateComplete(URL);
  }

 protected:
  /// Starts a sign-in of Setup with this component's two handlers.
  void StartWindowSignIn(TOAuth2WindowSetup Setup) {
    Setup.OnBeforeNavigate =
        TWebBrowserBeforeNavigate2(this, &TOAuth2NavigationSignIn::BeforeNavigate2);
    Setup.OnNavigateComplete =
        TWebBrowserNavigateComplete2(this, &TOAuth2NavigationSignIn::NavigateComplete2);
    FSignIn.Start(Setup);
  }

  TOAuth2WindowSignIn<TLayerBase> FSignIn{*this};
};

/// TOAuth2NavigationSignIn with a TOAuth2PassiveListener on the fixed port beside the browser
/// control, for a service whose redirect is a loopback address that the browser must reach.
/// The server belongs to the component's owner (TOAuth2PassiveListener::soComponentOwner).
template <class Custom>
class TOAuth2PassiveSignIn : public TOAuth2NavigationSignIn<Custom> {
 public:
  using TOAuth2NavigationSignIn<Custom>::TOAuth2NavigationSignIn;

  /// The listener; nullptr before the first sign-in and once its owner freed it.
  TIdHTTPServer* HttpServer() const noexcept { return FListener.Server(); }

 protected:
  /// StartWindowSignIn with the listener started before Setup.Prepare (a port that cannot
  /// be bound raises EIdCouldNotBindSocket before anything is shown) and stopped before
  /// Setup.Ended, so that it runs only while the sign-in waits.
  void StartPassiveSignIn(TOAuth2WindowSetup Setup) {
    Setup.Prepare = [this, prepare = std::move(Setup.Prepare)] {
      FListener.Start();
      if (prepare) prepare();
    };
    Setup.Ended = [this, ended = std::move(Setup.Ended)] {
      FListener.Stop();
      if (ended) ended();
    };
    this->StartWindowSignIn(std::move(Setup));
  }

  TOAuth2PassiveListener FListener{*this};
};

}  // namespace nephora
