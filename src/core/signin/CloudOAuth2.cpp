/*
 * Gets OAuth 2.0 tokens for the cloud components and runs their browser sign-ins. Token requests
 * go through a private copy of the requesting component's settings, so an exchange can run off the
 * main thread, and every reply is decoded into TOAuth2Tokens. The loopback sign-in passes each
 * redirect from the listener's handler through Deliver and CloseThenFinish to Finish on the main
 * thread. The window sign-in decides in the browser's navigation handlers and then goes through
 * Conclude to Finish. In both, a generation counter bumped by each Start makes Finish drop an
 * outcome of an earlier sign-in, and the exchanges share one process-wide deadline.
 */
#include "core/signin/CloudOAuth2.h"

#include <atomic>

#include "core/base/CloudEvents.h"
#include "core/signin/CloudBaseWin.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudSignInSteps_p.h"
#include "platform/markup/Json.h"
#include "platform/net/Http.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"

namespace nephora {

namespace {

// Exchange deadline in milliseconds, 30000 (30 s) by default; atomic so it can be set and read
// from any thread, and read afresh by each new limit.
std::atomic<std::int64_t> GExchangeDeadlineMs{30000};

// Pairs stay in Form order and only values are URL-encoded; names go as they stand. An empty form
// gives an empty body.
std::string FormBody(const TOAuth2Form& Form) {
  std::string body;
  for (const auto& [name, value] : Form) {
    if (!body.empty()) body += '&';
    body += name + '=' + URLEncode(value);
  }
  return body;
}

// The limit runs from now for the current deadline; Cancel is the listener's abandon flag, or
// nullptr for an exchange on the main thread.
THttpCallLimit ExchangeLimit(const std::atomic<bool>* Cancel) {
  return THttpCallLimit(std::chrono::steady_clock::now() + OAuth2ExchangeDeadline(), Cancel);
}

}  // namespace

TOAuth2Tokens DecodeOAuth2TokenReply(std::string_view Reply) {
  // The UTF-8 byte order mark is dropped so that it does not spoil the parse.
  if (Reply.substr(0, 3) == "\xEF\xBB\xBF") Reply.remove_prefix(3);
  std::unique_ptr<TJSONValue> value = ParseJSONValue(Reply);
  // On a failed parse, the text as CleanUpJSON returns it is tried once more before giving up.
  if (!value) value = ParseJSONValue(TCloudBase::CleanUpJSON(Reply));
  TOAuth2Tokens tokens;
  // Neither text parsed: the tokens keep their default-constructed fields.
  if (!value) return tokens;
  const auto* object = dynamic_cast<const TJSONObject*>(value.get());
  // Valid JSON that is not an object, such as an array, is marked rsOtherJSON and no field is
  // read.
  if (object == nullptr) {
    tokens.Reply = TOAuth2Tokens::rsOtherJSON;
    return tokens;
  }
  tokens.Reply = TOAuth2Tokens::rsObject;
  tokens.Access = GetJSONText(object, "access_token");
  tokens.Refresh = GetJSONText(object, "refresh_token");
  tokens.Error = GetJSONText(object, "error");
  tokens.ErrorDescription = GetJSONText(object, "error_description");
  return tokens;
}

// ---------------------------------------------------------------------------------------------
// Token requests

/// The component that sends token requests: a copy of the requesting component's settings,
/// so that it can run on a thread of its own.
class TOAuth2TokenClient::TRequester : public TCloudBase {
 public:
  // ClassName answers the class name of the component it was copied from.
  TRequester(TComponent* AOwner, std::string AClassName)
      : TCloudBase(AOwner), FClassName(std::move(AClassName)) {}
  std::string ClassName() const override { return FClassName; }

  // Content-Type goes first, then the Extra headers in order. The body comes back whatever the
  // status; Decoded reads LastRequestError afterwards to judge it.
  std::string Post(const TOAuth2Endpoint& Endpoint, const std::string& Body,
                   const TOAuth2Form& Extra = {}) {
    // Held for the whole call, so neither request nor reply body reaches the log.
    TWithholdLogBodies withhold(*this);  // the replies carry the tokens
    TCoreCloudHeaders headers;
    AddHeader(headers, "Content-Type", "application/x-www-form-urlencoded");
    for (const auto& [name, value] : Extra) AddHeader(headers, name, value);
    std::string response;
    HttpsPost(Endpoint.Host, Endpoint.Resource, headers, Body, response);
    return response;
  }

  // The scheme follows UseSSL, and Query follows a "?" even when it is empty.
  std::string Get(const TOAuth2Endpoint& Endpoint, const std::string& Query) {
    TWithholdLogBodies withhold(*this);
    return HttpsGet(std::string(UseSSL ? "https://" : "http://") + Endpoint.Host +
                    Endpoint.Resource + '?' + Query);
  }

 private:
  std::string FClassName;
};

// Only settings are copied, so the requester never reaches back into From and can run on another
// thread.
TOAuth2TokenClient::TOAuth2TokenClient(const TCloudBase& From)
    : FRequester(MakeComponent<TRequester>(From.ClassName())) {
  FRequester->Agent = From.Agent;
  FRequester->UseSSL = From.UseSSL;
  FRequester->Logging = From.Logging;
  FRequester->LogLevel = From.LogLevel;
  FRequester->LogFileName = From.LogFileName;
  FRequester->DoProcessMessages = false;  // it may run off the main thread
  FRequester->App()->Assign(From.App());  // its log masks the application's secrets too
}

TOAuth2TokenClient::~TOAuth2TokenClient() = default;

// All three request forms decode through Decoded, which also records whether the request went
// through.
TOAuth2Tokens TOAuth2TokenClient::Request(const TOAuth2Endpoint& Endpoint,
                                          const TOAuth2Form& Form) const {
  return Decoded(FRequester->Post(Endpoint, FormBody(Form)));
}

TOAuth2Tokens TOAuth2TokenClient::Request(const TOAuth2Endpoint& Endpoint, const TOAuth2Form& Form,
                                          const TOAuth2Form& Headers) const {
  return Decoded(FRequester->Post(Endpoint, FormBody(Form), Headers));
}

TOAuth2Tokens TOAuth2TokenClient::RequestByGet(const TOAuth2Endpoint& Endpoint,
                                               const TOAuth2Form& Form) const {
  return Decoded(FRequester->Get(Endpoint, FormBody(Form)));
}

// Whole is true only when the requester's last request reported no error.
TOAuth2Tokens TOAuth2TokenClient::Decoded(std::string_view Reply) const {
  TOAuth2Tokens tokens = DecodeOAuth2TokenReply(Reply);
  tokens.Whole = FRequester->LastRequestError() == 0;
  return tokens;
}

// Each free function builds a fresh client, so every call copies the component's settings anew.
TOAuth2Tokens RequestOAuth2Tokens(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
                                  const TOAuth2Form& Form) {
  return TOAuth2TokenClient(Component).Request(Endpoint, Form);
}

TOAuth2Tokens RequestOAuth2Tokens(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
                                  const TOAuth2Form& Form, const TOAuth2Form& Headers) {
  return TOAuth2TokenClient(Component).Request(Endpoint, Form, Headers);
}

// User and password are joined by ":" and base64-encoded; User "a" and Password "b" give "Basic
// YTpi".
std::string BasicAuthorization(std::string_view User, std::string_view Password) {
  std::string pair(User);
  pair += ':';
  pair += Password;
  return "Basic " + Base64Encode(pair);
}

TOAuth2Tokens RequestOAuth2TokensByGet(const TCloudBase& Component, const TOAuth2Endpoint& Endpoint,
                                       const TOAuth2Form& Form) {
  return TOAuth2TokenClient(Component).RequestByGet(Endpoint, Form);
}

// Takes effect for limits made afterwards; a limit already in place keeps its own end.
void SetOAuth2ExchangeDeadline(std::chrono::milliseconds Deadline) {
  GExchangeDeadlineMs.store(Deadline.count());
}

std::chrono::milliseconds OAuth2ExchangeDeadline() {
  return std::chrono::milliseconds(GExchangeDeadlineMs.load());
}

// ---------------------------------------------------------------------------------------------
// Loopback sign-in

/// How a redirect with the right state ended, handed to the main thread by value.
template <class Base>
struct TOAuth2LoopbackSignIn<Base>::TOutcome {
  std::string Code;        // empty: denied at the redirect
  bool Exchanged = false;  // on the listener's thread; Tokens is its reply
  TOAuth2Tokens Tokens;
};

/// What the listener's thread needs for an exchange: copies made on the main thread.
struct TListenerExchange {
  // OnListener tells whether the handler itself runs the exchange; the other fields are filled
  // only then.
  bool OnListener = false;
  bool AccessTokenOnly = false;
  std::shared_ptr<const TOAuth2TokenClient> Client;
  TOAuth2Endpoint Endpoint;
  TOAuth2Form Form;
};

template <class Base>
TOAuth2LoopbackSignIn<Base>::TOAuth2LoopbackSignIn(TCloudWinLayer<Base>& Component)
    : FComponent(Component) {}

template <class Base>
TOAuth2LoopbackSignIn<Base>::~TOAuth2LoopbackSignIn() {
  // First of all: no listener thread may run or queue anything for the component.
  FListener.reset();
}

template <class Base>
void TOAuth2LoopbackSignIn<Base>::Start(const TOAuth2LoopbackSetup& Setup) {
  TCloudWinLayer<Base>& component = FComponent;
  // Refused before anything changes: the consent on screen stays valid.
  if (component.SignInWindowShown()) throw EInvalidOperation("A sign-in window is already shown");
  if (Setup.Prepare) Setup.Prepare();
  // A new state for each sign-in, handed to the service before ConsentURL is read so the consent
  // address can carry it.
  const std::string state = NewSignInState();
  if (Setup.State != nullptr) *Setup.State = state;
  const std::string url = Setup.ConsentURL();
  // Outcomes bound to an older generation are dropped in Finish.
  const std::uint64_t generation = ++FGeneration;

  // The main-thread exchange; it runs only when the handler did not exchange.
  FExchange = Setup.Exchange;
  // Shared, so the handler's copy stays alive on the listener's thread however long the sign-in
  // lasts.
  auto exchange = std::make_shared<TListenerExchange>();
  exchange->OnListener = Setup.ExchangeOn == etListenerThread;
  if (exchange->OnListener) {
    // The client copies the component's settings here on the main thread, so the listener's thread
    // never touches the component.
    exchange->Client = std::make_shared<const TOAuth2TokenClient>(component);
    exchange->Endpoint = Setup.TokenEndpoint;
    exchange->Form = Setup.ExchangeForm;
    exchange->AccessTokenOnly = Setup.AccessTokenOnly;
  }

  TCloudListener::TSettings settings;
  settings.Port = component.App()->CallBackPort;
  settings.CallBackURL = component.App()->CallBackURL();
  settings.State = state;
  settings.RedirectParams = {"code", "state", "error"};
  settings.AnswerPage = Setup.ExternalBrowser || Setup.AnswerEveryBrowser;
  // Builds a step for the main thread tied to this sign-in's generation and carrying one outcome.
  auto deliver = [this, generation](std::shared_ptr<const TOutcome> Result) {
    return [this, generation, Result] { Deliver(generation, Result); };
  };
  // An empty outcome: a denial, since Finish treats an empty code as denied.
  settings.DenyStep = deliver(std::make_shared<TOutcome>());
  // Runs on the listener's thread for each redirect whose state matches.
  settings.Handler = [deliver, exchange](const TStrings& Params,
                                         const std::atomic<bool>& Abandoned) {
    auto result = std::make_shared<TOutcome>();
    const std::string code = Params.Values("code");
    // "error" or a missing code shows the failure page and ends as denied.
    if (Params.IndexOfName("error") >= 0 || code.empty())
      return TCloudListener::TDecision{srFailure, deliver(result)};
    result->Code = code;
    if (!exchange->OnListener) return TCloudListener::TDecision{srSuccess, deliver(result)};
    // Every "code" field of a copy of the form gets the code; a form without one is sent
    // unchanged.
    TOAuth2Form form = exchange->Form;
    for (auto& field : form)
      if (field.first == "code") field.second = code;
    // Set before the request, so a failed request still counts as exchanged and Finish accepts its
    // empty tokens as a denial.
    result->Exchanged = true;
    try {
      const THttpCallLimit limit = ExchangeLimit(&Abandoned);
      result->Tokens = exchange->Client->Request(exchange->Endpoint, form);
      // AccessTokenOnly drops any refresh token the service sent.
      if (exchange->AccessTokenOnly) result->Tokens.Refresh.clear();
    } catch (...) {
      // A failed exchange ends the sign-in as denied.
    }
    // The page shown follows Granted, and the outcome goes to the main thread either way.
    return TCloudListener::TDecision{result->Tokens.Granted() ? srSuccess : srFailure,
                                     deliver(result)};
  };

  const std::string host = LowerCase(RemovePortNumber(ExtractServer(settings.CallBackURL)));
  if (!Setup.LoopbackCallBackOnly || host == "localhost" || host == "127.0.0.1") {
    StartListener(FListener, &component, std::move(settings));
  } else {
    StopListener(FListener);
  }

  // The predicate tells the consent steps whether this sign-in is still the current one.
  internal::TSignInSteps<Base>::ShowConsent(
      component, FListener.get(), url, Setup.ExternalBrowser,
      [this, generation] { return generation == FGeneration; });
}

template <class Base>
void TOAuth2LoopbackSignIn<Base>::Deliver(std::uint64_t Generation,
                                          const std::shared_ptr<const TOutcome>& Outcome) {
  // The listener has stopped. The events come after the window has closed: its modal loop
  // ends once this step returns, and the finishing step runs after that.
  internal::TSignInSteps<Base>::CloseThenFinish(
      FComponent, [this, Generation, Outcome] { Finish(Generation, Outcome); });
}

template <class Base>
void TOAuth2LoopbackSignIn<Base>::Finish(std::uint64_t Generation,
                                         const std::shared_ptr<const TOutcome>& Outcome) {
  if (Generation != FGeneration) return;  // a newer sign-in has started
  TCloudWinLayer<Base>& component = FComponent;
  // The code is kept as the auth token, and is empty on a denial.
  component.FToken_Auth = Outcome->Code;
  // Denied, already exchanged on the listener, or with no exchange to run: the outcome's tokens
  // decide at once.
  if (Outcome->Code.empty() || Outcome->Exchanged || !FExchange) {
    component.AcceptTokens(Outcome->Tokens);  // fires the events: nothing may follow
    return;
  }
  // If the count changes, the tokens were accepted and the exception came from an event handler,
  // so it is passed on.
  const std::uint64_t accepted = component.FTokensAccepted;
  TFreedWatch watch(component);
  try {
    const THttpCallLimit limit = ExchangeLimit(nullptr);
    FExchange();
  } catch (...) {
    // The component was freed during the exchange: nothing may touch it.
    if (watch.Freed()) return;
    if (component.FTokensAccepted != accepted) throw;  // raised by an event handler
    component.AcceptTokens(TOAuth2Tokens());           // a failed exchange ends it as denied
  }
}

// The two bases used by the window components.
template class TOAuth2LoopbackSignIn<TCloudBase>;
template class TOAuth2LoopbackSignIn<TCloudStorage>;

// ---------------------------------------------------------------------------------------------
// Redirect matcher

namespace {

using TParams = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&&b" into ("a","1") and ("b",""); empty pieces are skipped. "+" becomes a blank
// before URLDecode, so an encoded "%2B" stays a plus.
TParams SplitParams(std::string_view Text) {
  TParams params;
  while (!Text.empty()) {
    const std::size_t amp = Text.find('&');
    std::string_view piece = Text.substr(0, amp);
    Text = amp == std::string_view::npos ? std::string_view() : Text.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    std::string name(piece.substr(0, eq));
    std::string value(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
    for (std::string* s : {&name, &value})
      for (char& ch : *s)
        if (ch == '+') ch = ' ';
    params.emplace_back(URLDecode(name), URLDecode(value));
  }
  return params;
}

// Query and Fragment view into the address given to SplitAddress and must not outlive it.
struct TAddress {
  std::string Scheme, Host, Path;
  int Port = 0;
  std::string_view Query, Fragment;
};

// Only ASCII letters change; other bytes are kept.
std::string LowerAscii(std::string_view Text) {
  std::string out(Text);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

/// Splits an absolute http(s) address; false for anything else.
bool SplitAddress(std::string_view Url, TAddress& Out) {
  const std::size_t colon = Url.find("://");
  if (colon == std::string_view::npos) return false;
  Out.Scheme = LowerAscii(Url.substr(0, colon));
  if (Out.Scheme != "http" && Out.Scheme != "https") return false;
  std::string_view rest = Url.substr(colon + 3);
  // The fragment is cut first, so a "?" inside it stays part of the fragment.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    Out.Fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    Out.Query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  // A missing path becomes "/"; the path keeps its case.
  Out.Path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (authority.find('@') != std::string_view::npos) return false;  // no user info
  // The scheme's default port stands unless the authority names one.
  Out.Port = Out.Scheme == "https" ? 443 : 80;
  const std::size_t portColon = authority.rfind(':');
  // The last colon counts as a port separator only when no "]" follows it: "[::1]" has no port,
  // while "[::1]:8080" gives 8080.
  if (portColon != std::string_view::npos &&
      authority.find(']', portColon) == std::string_view::npos) {
    const std::string_view digits = authority.substr(portColon + 1);
    // At most five digits, so the value cannot overflow an int.
    if (digits.empty() || digits.size() > 5) return false;
    int port = 0;
    for (const char ch : digits) {
      if (ch < '0' || ch > '9') return false;
      port = port * 10 + (ch - '0');
    }
    Out.Port = port;
    authority = authority.substr(0, portColon);
  }
  if (authority.empty()) return false;
  Out.Host = LowerAscii(authority);
  return true;
}

// The first pair of that name wins.
const std::string* Find(const TParams& Params, std::string_view Name) {
  for (const auto& [name, value] : Params)
    if (name == Name) return &value;
  return nullptr;
}

}  // namespace

// The query comes before the fragment; a name in neither gives an empty string.
std::string TOAuth2Redirect::Value(std::string_view Name) const {
  if (const std::string* v = Find(FQuery, Name)) return *v;
  if (const std::string* v = Find(FFragment, Name)) return *v;
  return std::string();
}

bool TOAuth2Redirect::Has(std::string_view Name) const {
  return Find(FQuery, Name) != nullptr || Find(FFragment, Name) != nullptr;
}

std::optional<TOAuth2Redirect> MatchOAuth2Redirect(std::string_view Url,
                                                   std::string_view RedirectURL) {
  TAddress got, expected;
  if (!SplitAddress(Url, got) || !SplitAddress(RedirectURL, expected)) return std::nullopt;
  if (got.Scheme != expected.Scheme || got.Host != expected.Host || got.Port != expected.Port ||
      got.Path != expected.Path)
    return std::nullopt;
  TOAuth2Redirect redirect;
  redirect.FQuery = SplitParams(got.Query);
  redirect.FFragment = SplitParams(got.Fragment);
  return redirect;
}

// ---------------------------------------------------------------------------------------------
// Sign-in caught in the browser control's navigations

/// How a sign-in ended, decided in a navigation handler.
template <class Base>
struct TOAuth2WindowSignIn<Base>::TOutcome {
  // Set for a refusal, a foreign state, or an empty code or token.
  bool Denied = false;
  std::string Code;       // to exchange
  std::string AuthToken;  // the implicit grant's authentication token
  bool Implicit = false;  // Tokens came in the redirect
  TOAuth2Tokens Tokens;
};

// The passive listener's server is made by the listener itself, not given to the component's
// owner.
template <class Base>
TOAuth2WindowSignIn<Base>::TOAuth2WindowSignIn(TCloudWinLayer<Base>& Component)
    : FComponent(Component), FListener(Component, TOAuth2PassiveListener::soListener) {}

template <class Base>
TOAuth2WindowSignIn<Base>::~TOAuth2WindowSignIn() {
  FListener.Stop();
  // The application's browser outlives the component: it must not call into a freed one.
  if (TWebBrowser* browser = FComponent.AuthBrowser()) {
    // A handler is cleared only while it is still the one this sign-in set, so handlers the
    // application installed later stay.
    if (FSetup.OnBeforeNavigate && browser->OnBeforeNavigate2 == FSetup.OnBeforeNavigate)
      browser->OnBeforeNavigate2 = nullptr;
    if (FSetup.OnNavigateComplete && browser->OnNavigateComplete2 == FSetup.OnNavigateComplete)
      browser->OnNavigateComplete2 = nullptr;
  }
}

template <class Base>
void TOAuth2WindowSignIn<Base>::Start(const TOAuth2WindowSetup& Setup) {
  TCloudWinLayer<Base>& component = FComponent;
  // Refused before anything changes: the consent on screen stays valid.
  if (component.SignInWindowShown()) throw EInvalidOperation("A sign-in window is already shown");
  // Cleared before Prepare, so navigations until the consent page is shown decide nothing.
  FActive = false;
  if (Setup.Prepare) Setup.Prepare();
  // Listens only for a loopback callback, on IPv6 too when the host is "localhost"; any other host
  // stops an earlier listener.
  if (Setup.LoopbackListener) {
    const std::string callback = component.App()->CallBackURL();
    const std::string host = LowerCase(RemovePortNumber(ExtractServer(callback)));
    if (host == "localhost" || host == "127.0.0.1")
      FListener.Start(component.App()->CallBackPort, host == "localhost");
    else
      FListener.Stop();
  }
  FSetup = Setup;
  FRestarted = false;
  // Each pass shows the consent page once; a restart from the modal window comes back round with a
  // new state.
  for (;;) {
    FRestartPending = false;
    FState = NewSignInState();
    if (Setup.State != nullptr) *Setup.State = FState;
    const std::string url = Setup.ConsentURL();
    const std::uint64_t generation = ++FGeneration;
    FActive = true;
    // No consent page and EmptyConsentDenies: ends as denied at once.
    if (url.empty() && Setup.EmptyConsentDenies) {
      DecideToken(std::string());  // no page to show: denied, and nothing may follow
      return;
    }

    // With the application's browser, Start returns right away and the navigation handlers decide.
    if (TWebBrowser* browser = component.AuthBrowser()) {
      browser->OnBeforeNavigate2 = Setup.OnBeforeNavigate;
      browser->OnNavigateComplete2 = Setup.OnNavigateComplete;
      browser->Navigate(url);
      return;
    }
    TFreedWatch watch(component);
    try {
      // Returns once the modal window has closed; the outcome may already be decided by then.
      component.CreateOAuthForm(url, Setup.OnBeforeNavigate, Setup.OnNavigateComplete);
    } catch (...) {
      // An exception while showing the window ends this sign-in, if it is still current, before
      // passing on.
      if (!watch.Freed() && generation == FGeneration) Abandon();
      throw;
    }
    // A freed component or a newer sign-in: nothing more to do here.
    if (watch.Freed() || generation != FGeneration) return;
    // The window has closed: a sign-in that has not ended by now was abandoned by the user,
    // unless it closed to start over.
    if (!FRestartPending || !FActive) {
      Abandon();
      return;
    }
  }
}

// Runs End at most once per sign-in, since FActive is cleared first.
template <class Base>
void TOAuth2WindowSignIn<Base>::Abandon() {
  if (!FActive) return;
  FActive = false;
  End();
}

// Stops the passive listener and tells the service through Ended.
template <class Base>
void TOAuth2WindowSignIn<Base>::End() {
  FListener.Stop();
  if (FSetup.Ended) FSetup.Ended();
}

template <class Base>
void TOAuth2WindowSignIn<Base>::BeforeNavigate(const std::string& URL) {
  if (!FActive) return;
  // A service that reads its token from the address decides only that way; nullopt waits, and an
  // empty token denies.
  if (FSetup.TokenInAddress) {
    if (const std::optional<std::string> token = FSetup.TokenInAddress(URL)) DecideToken(*token);
    return;
  }
  if (!FSetup.ImplicitTokens) return;
  const std::optional<TOAuth2Redirect> redirect = MatchOAuth2Redirect(URL, FSetup.RedirectURL);
  if (redirect && (redirect->Has("access_token") || redirect->Has("authentication_token")))
    Decide(*redirect, true);
}

// Checked in order: denial pages (exact, ignoring case), restart pages, then the redirect address.
template <class Base>
void TOAuth2WindowSignIn<Base>::NavigateComplete(const std::string& URL) {
  if (!FActive) return;
  for (const std::string& denial : FSetup.DenialURLs)
    if (SameText(URL, denial)) {
      Decide(TOAuth2Redirect(), false);  // no state: denied
      return;
    }
  for (const std::string& page : FSetup.RestartURLs)
    if (MatchOAuth2Redirect(URL, page)) {
      // Only one restart per Start, since FRestarted is reset in Start.
      if (!FRestarted) Restart();
      return;
    }
  const std::optional<TOAuth2Redirect> redirect = MatchOAuth2Redirect(URL, FSetup.RedirectURL);
  if (!redirect) return;
  const bool implicit = FSetup.ImplicitTokens &&
                        (redirect->Has("access_token") || redirect->Has("authentication_token"));
  // The redirect page on its own (no answer in it yet) decides nothing.
  if (implicit || redirect->Has("code") || redirect->Has("error") || redirect->Has("state"))
    Decide(*redirect, implicit);
}

template <class Base>
void TOAuth2WindowSignIn<Base>::Restart() {
  FRestarted = true;
  TCloudWinLayer<Base>& component = FComponent;
  // Inside a modal window the restart closes it, and Start's loop shows a new one.
  if (component.SignInWindowShown()) {
    // Start shows a new window once this one's modal loop has ended.
    FRestartPending = true;
    component.CloseOAuthForm();
    return;
  }
  TWebBrowser* browser = component.AuthBrowser();
  if (browser == nullptr) return;  // nowhere to show the page again: the sign-in waits
  // A new state and generation, so an answer from the earlier page no longer counts.
  FState = NewSignInState();
  if (FSetup.State != nullptr) *FSetup.State = FState;
  ++FGeneration;
  browser->Navigate(FSetup.ConsentURL());
}

template <class Base>
void TOAuth2WindowSignIn<Base>::Decide(const TOAuth2Redirect& Redirect, bool Implicit) {
  // Compares this sign-in's state with the redirect's "state"; a missing state counts as foreign.
  const bool foreign = !SameSignInState(FState, Redirect.Value("state"));
  // An arrival without this sign-in's state is no answer to it, an "error" included.
  if (foreign && FSetup.IgnoreForeignState) return;
  auto outcome = std::make_shared<TOutcome>();
  // A foreign state, when not ignored, or an "error" ends the sign-in as denied.
  if (foreign || Redirect.Has("error")) {
    outcome->Denied = true;
  } else if (Implicit) {
    outcome->Implicit = true;
    outcome->AuthToken = Redirect.Value("authentication_token");
    outcome->Tokens.Reply = TOAuth2Tokens::rsObject;
    outcome->Tokens.Access = Redirect.Value("access_token");
  } else {
    outcome->Code = Redirect.Value("code");
    // A redirect without a code is a denial.
    outcome->Denied = outcome->Code.empty();
  }
  Conclude(outcome);
}

// A token found in the address is taken as the access token; an empty one denies.
template <class Base>
void TOAuth2WindowSignIn<Base>::DecideToken(const std::string& Token) {
  auto outcome = std::make_shared<TOutcome>();
  outcome->Denied = Token.empty();
  outcome->Implicit = true;
  outcome->Tokens.Reply = TOAuth2Tokens::rsObject;
  outcome->Tokens.Access = Token;
  Conclude(outcome);
}

template <class Base>
void TOAuth2WindowSignIn<Base>::Conclude(const std::shared_ptr<TOutcome>& Outcome) {
  // Kept const from here on, as the queued step shares it.
  const std::shared_ptr<const TOutcome> outcome = Outcome;
  FActive = false;  // one outcome per sign-in
  End();
  // Read after End, and the queued step is bound to this value.
  const std::uint64_t generation = FGeneration;
  // The events come after the window has closed: its modal loop ends once the navigation
  // handler returns, and the finishing step runs after that.
  TCloudWinLayer<Base>& component = FComponent;
  // A shown modal window is closed and Finish is queued to run after its loop ends; otherwise
  // Finish runs now.
  if (component.SignInWindowShown()) {
    component.CloseOAuthForm();
    TThread::Queue(&component, [this, generation, outcome] { Finish(generation, outcome); });
  } else {
    Finish(generation, outcome);
  }
}

template <class Base>
void TOAuth2WindowSignIn<Base>::Finish(std::uint64_t Generation,
                                       const std::shared_ptr<const TOutcome>& Outcome) {
  if (Generation != FGeneration) return;  // a newer sign-in has started
  TCloudWinLayer<Base>& component = FComponent;
  if (Outcome->Denied) {
    component.FToken_Auth.clear();
    component.AcceptTokens(TOAuth2Tokens());  // fires the events: nothing may follow
    return;
  }
  if (Outcome->Implicit) {
    component.FToken_Auth = Outcome->AuthToken;
    component.AcceptTokens(Outcome->Tokens);
    return;
  }
  // The code is kept as the auth token and placed in each "code" field of a copy of the exchange
  // form.
  component.FToken_Auth = Outcome->Code;
  TOAuth2Form form = FSetup.ExchangeForm;
  for (auto& field : form)
    if (field.first == "code") field.second = Outcome->Code;
  TOAuth2Tokens tokens;
  bool failed = false;
  try {
    const THttpCallLimit limit = ExchangeLimit(nullptr);
    // GET or POST as the service states; only the POST sends ExchangeHeaders.
    tokens = FSetup.ExchangeByGet ? RequestOAuth2TokensByGet(component, FSetup.TokenEndpoint, form)
                                  : RequestOAuth2Tokens(component, FSetup.TokenEndpoint, form,
                                                        FSetup.ExchangeHeaders);
  } catch (...) {
    failed = true;  // a failed exchange ends the sign-in as denied
  }
  // A reply that arrived in full but is not JSON ends the sign-in with no event when
  // UnreadableReplyEndsQuietly is set; only the access token is cleared.
  if (!failed && tokens.Whole && FSetup.UnreadableReplyEndsQuietly &&
      tokens.Reply == TOAuth2Tokens::rsNotJSON) {
    component.FToken_Access.clear();
    return;
  }
  // AfterExchange finds the new tokens already in the component's fields, before AcceptTokens
  // fires the events.
  if (tokens.Granted() && FSetup.AfterExchange) {
    component.FToken_Access = tokens.Access;
    component.FToken_Refresh = tokens.Refresh;
    try {
      FSetup.AfterExchange();
    } catch (...) {
      // The tokens stand; what the service does with them is its own concern.
    }
  }
  component.AcceptTokens(tokens);  // fires the events: nothing may follow
}

template class TOAuth2WindowSignIn<TCloudBase>;
template class TOAuth2WindowSignIn<TCloudStorage>;

// ---------------------------------------------------------------------------------------------
// The passive listener beside a navigation sign-in

namespace {

// The passive listener's port, 8888 by default; atomic, as it may be read from any thread.
std::atomic<int> GPassiveListenerPort{8888};

}  // namespace

int internal::PassiveListenerPort() noexcept {
  return GPassiveListenerPort.load();
}

void internal::SetPassiveListenerPort(int Port) noexcept {
  GPassiveListenerPort.store(Port);
}

std::string FixedLoopbackRedirect() {
  return "http://127.0.0.1:" + IntToStr(internal::PassiveListenerPort());
}

/// Learns of the server's end through free-notification, so that a server its owner freed
/// is never touched; holds the server itself when the component has no owner.
class TOAuth2PassiveListener::TWatch : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TOAuth2PassiveListener"; }

  // Null before the first Start, or once an owner has freed the server it was given.
  TIdHTTPServer* Server = nullptr;
  std::unique_ptr<TIdHTTPServer> Held;  // the server of a component without an owner

 protected:
  // Only a server given to an owner is forgotten here; a held server lives as long as the watch.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent == Server && !Held) Server = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

TOAuth2PassiveListener::TOAuth2PassiveListener(TComponent& Component, TServerOwner Owner)
    : FComponent(Component), FOwner(Owner) {}

TOAuth2PassiveListener::~TOAuth2PassiveListener() {
  Stop();  // the owner's server outlives this component; the held one goes with the watch
}

TIdHTTPServer* TOAuth2PassiveListener::Server() const noexcept {
  return FWatch ? FWatch->Server : nullptr;
}

void TOAuth2PassiveListener::Start() {
  Start(internal::PassiveListenerPort());
}

void TOAuth2PassiveListener::Start(int Port, bool ListenIPv6) {
  // The watch and its server are made once and reused by every later Start.
  if (!FWatch) FWatch = MakeComponent<TWatch>();
  TIdHTTPServer* server = FWatch->Server;
  if (server == nullptr) {
    // Only soComponentOwner gives the server to the component's owner; otherwise, or with no
    // owner, the watch holds it.
    TComponent* owner = FOwner == soComponentOwner ? FComponent.Owner() : nullptr;
    if (owner != nullptr) {
      server = CreateComponent<TIdHTTPServer>(owner);
      // So the watch learns when the owner frees the server, and never touches it afterwards.
      FWatch->FreeNotification(server);
    } else {
      FWatch->Held = MakeComponent<TIdHTTPServer>();
      server = FWatch->Held.get();
    }
    FWatch->Server = server;
  }
  // Deactivated first, so a changed port or IPv6 setting takes effect when it is activated again.
  server->SetActive(false);
  server->DefaultPort = Port;
  server->ListenIPv6 = ListenIPv6;
  server->SetActive(true);
}

// The server stays in place for a later Start; only its listening ends.
void TOAuth2PassiveListener::Stop() {
  if (TIdHTTPServer* server = Server()) server->SetActive(false);
}

}  // namespace nephora
