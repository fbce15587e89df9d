#pragma once
// The loopback sign-in listener that components share: a small HTTP server on the callback
// port that catches the redirect at the end of an OAuth sign-in, answers the browser and
// hands the outcome to the main thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nephora {

class TComponent;
class TIdHTTPServer;
class TStrings;

/// Texts of the answer page.
inline constexpr const char* sExternalBrowserAuthorizationOK =
    "Application successfully authorized. You can close this browser window";
inline constexpr const char* sExternalBrowserAuthorizationFailed = "Authorization failed";

/// "<BODY><HTML>", the success or failure text, "</HTML></BODY>".
std::string SignInAnswerPage(bool Success);

/// A fresh, unguessable state value for one sign-in (128 random bits, 32 hex characters).
std::string NewSignInState();
/// Compares a returned state with the one sent, in time independent of where they differ.
/// An empty expected state never matches.
bool SameSignInState(std::string_view Expected, std::string_view Received);

/// How a redirect ended the sign-in. srRefuse: not this sign-in's redirect after all (a
/// check beside the state failed): the failure page, and the sign-in keeps waiting.
enum TSignInResult { srIgnore, srSuccess, srFailure, srRefuse };

/// The loopback listener of one component, kept between sign-ins.
///
/// Start binds App.CallBackPort on 127.0.0.1 (and ::1 when the callback host is
/// "localhost"). A GET to the callback path that carries one of the redirect parameters is
/// acted on only when its "state" is the one sent with the sign-in; any other such request
/// (no state, another state) gets the failure page and changes nothing, so no local process
/// or web page can end the sign-in. The first redirect with the right state is decided by
/// the service's handler on the listener's thread; later ones get the failure page. The
/// handler works only on copies it captured; its Deliver step is queued to the main thread,
/// tagged with the component, and runs only while the sign-in it belongs to is still the
/// current one; it first stops the listener, then delivers. Stop abandons a handler still
/// running (its Abandoned flag is set, see THttpCallLimit) and drops its outcome, so that
/// stopping never waits on a network exchange. Main thread only, except what the handler
/// does.
class TCloudListener {
 public:
  /// The handler's decision and the main-thread step that delivers it (holding results by
  /// value). srIgnore leaves the sign-in waiting.
  struct TDecision {
    TSignInResult Result = srIgnore;
    std::function<void()> Deliver;
  };
  /// Params: the redirect's decoded query parameters. Abandoned becomes true when the
  /// sign-in is stopped while the handler runs.
  using TRedirectHandler =
      std::function<TDecision(const TStrings& Params, const std::atomic<bool>& Abandoned)>;

  struct TSettings {
    int Port = 0;
    std::string CallBackURL;
    /// The state sent with this sign-in; a redirect must carry it back.
    std::string State;
    /// Names of the parameters that may carry the state back; empty: "state". A redirect is
    /// acted on when one of them holds it (OAuth 1.0a: the request token comes back as
    /// "oauth_token", or as the service's denial parameter).
    std::vector<std::string> StateParams;
    /// Further parameters that carry a value of this sign-in back (name, value): a request
    /// that holds one of them with its value is acted on as well (a payment approval's
    /// cancel return, which brings the approval token instead of the payment identifier).
    std::vector<std::pair<std::string, std::string>> StatePairs;
    /// Names whose presence makes a request a redirect ("code", "state", "error").
    std::vector<std::string> RedirectParams;
    /// Answer the browser with the success or failure page.
    bool AnswerPage = true;
    TRedirectHandler Handler;
    /// Queued instead when the handler raises.
    std::function<void()> DenyStep;
  };

  /// Queued steps are tagged with Component (removed when it is destroyed).
  explicit TCloudListener(const TComponent* Component);
  /// Stops the server, waiting for a handler still running.
  ~TCloudListener();
  TCloudListener(const TCloudListener&) = delete;
  TCloudListener& operator=(const TCloudListener&) = delete;

  /// Stops the server when it runs (abandoning a sign-in still waiting) and starts it for a
  /// new sign-in. Raises EIdCouldNotBindSocket when the port cannot be bound.
  void Start(TSettings Settings);
  /// Stops the server and abandons the current sign-in.
  void Stop();
  bool Active() const;
  /// The server; nullptr until the first Start.
  TIdHTTPServer* Server() const noexcept { return FServer.get(); }

 private:
  struct Session;
  const TComponent* FComponent;
  std::unique_ptr<TIdHTTPServer> FServer;
  std::shared_ptr<Session> FSession;
};

/// The listener a sign-in keeps in Slot: made on first use (its queued steps tagged with
/// Component), then started with Settings for a new sign-in (see TCloudListener::Start).
void StartListener(std::unique_ptr<TCloudListener>& Slot, const TComponent* Component,
                   TCloudListener::TSettings Settings);
/// Stops the listener kept in Slot, when one was made.
void StopListener(const std::unique_ptr<TCloudListener>& Slot);

}  // namespace nephora
