#include "core/signin/CloudOAuth1SignIn.h"

#include "core/base/CloudEvents.h"
#include "core/signin/CloudBaseWin.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "core/signin/CloudSignInSteps_p.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"

namespace nephora {

std::string OAuth1TokenLeg(TCloudBase& Component, const std::string& Url, const std::string& Token,
                           const std::string& TokenSecret, const std::string& Callback) {
  const TCloudApp& app = *Component.App();
  Component.AddOAuthRequestParams(app.Key(), Token);
  if (!Callback.empty()) Component.RequestParams()->Add("oauth_callback=" + Callback);
  const std::string signature = Component.GetSignature(
      Component.GetOAuthSigBase(Url, app.Key(), "GET"), app.Secret(), TokenSecret);
  // Kept unencoded: SignURL encodes every value once.
  Component.RequestParams()->Add("oauth_signature=" + signature);
  TCloudBase::TWithholdLogBodies withhold(Component);  // the reply carries tokens
  return Component.HttpsGet(Component.SignURL(Url));
}

template <class Base>
TOAuth1LoopbackSignIn<Base>::TOAuth1LoopbackSignIn(TCloudWinLayer<Base>& Component)
    : FComponent(Component) {}

template <class Base>
TOAuth1LoopbackSignIn<Base>::~TOAuth1LoopbackSignIn() {
  // First of all: no listener thread may run or queue anything for the component.
  FListener.reset();
}

template <class Base>
void TOAuth1LoopbackSignIn<Base>::Start(const TOAuth1LoopbackSetup& Setup) {
  TCloudWinLayer<Base>& component = FComponent;
  if (component.SignInWindowShown()) throw EInvalidOperation("A sign-in window is already shown");
  if (Setup.Prepare) Setup.Prepare();
  component.FOAuth_Verifier.clear();  // one of an earlier sign-in must not go along
  // The request-token leg is part of the sign-in and has the exchanges' deadline: a stalled
  // or trickling endpoint ends the sign-in as denied instead of holding the caller. So does
  // a reply cut short, whose tokens cannot be trusted; other failures raise as before.
  std::string reply;
  bool failed = false;
  std::string callback;
  std::string state;
  if (Setup.CallbackState) {
    state = NewSignInState();
    callback = component.App()->CallBackURL();
    const std::size_t fragment = callback.find('#');
    if (fragment != std::string::npos) callback.erase(fragment);
    callback += (callback.find('?') == std::string::npos ? "?state=" : "&state=") + state;
  } else if (Setup.SendCallback) {
    callback = component.App()->CallBackURL();
  }
  {
    const THttpCallLimit limit(std::chrono::steady_clock::now() + OAuth2ExchangeDeadline());
    try {
      reply =
          OAuth1TokenLeg(component, Setup.RequestTokenURL, std::string(), std::string(), callback);
      failed = component.LastRequestError() != 0;
    } catch (const Exception&) {
      if (THttpCallLimit::Reached() == 0) throw;
      failed = true;
    }
  }
  if (!failed) {
    const bool granted =
        TCloudBase::ParseTokens(reply, component.FToken_Auth, component.FToken_Auth_Secret);
    failed = !granted && Setup.DenyWithoutRequestToken;
  }
  if (failed) {
    StopListener(FListener);  // an earlier sign-in's, still waiting
    ++FGeneration;
    component.DoAccessDenied();  // may free the component: nothing may follow
    return;
  }
  const std::string url = Setup.AuthorizeURL();
  const std::uint64_t generation = ++FGeneration;
  FExchange = Setup.Exchange;

  TCloudListener::TSettings settings;
  settings.Port = component.App()->CallBackPort;
  settings.CallBackURL = component.App()->CallBackURL();
  settings.RedirectParams = {"oauth_token", "oauth_verifier", "error"};
  if (Setup.CallbackState) {
    // The state sent in the callback address must come back; the request token is checked
    // beside it by the handler.
    settings.State = state;
    settings.StateParams = {"state"};
    settings.RedirectParams.push_back("state");
  } else {
    // The request token is unguessable and new for each sign-in: it serves as the state.
    settings.State = component.FToken_Auth;
    settings.StateParams = {"oauth_token"};
  }
  for (const std::string& name : Setup.DenialParams) {
    if (!Setup.CallbackState) settings.StateParams.push_back(name);
    settings.RedirectParams.push_back(name);
  }
  settings.AnswerPage = Setup.ExternalBrowser || Setup.AnswerEveryBrowser;
  auto deliver = [this, generation](std::string Verifier) {
    return [this, generation, Verifier] { Deliver(generation, Verifier); };
  };
  settings.DenyStep = deliver(std::string());
  settings.Handler = [deliver, denials = Setup.DenialParams, checkToken = Setup.CallbackState,
                      requestToken = component.FToken_Auth](const TStrings& Params,
                                                            const std::atomic<bool>&) {
    bool denied = Params.IndexOfName("error") >= 0;
    for (const std::string& name : denials) denied = denied || Params.IndexOfName(name) >= 0;
    if (denied) return TCloudListener::TDecision{srFailure, deliver(std::string())};
    const std::string verifier = Params.Values("oauth_verifier");
    if (checkToken) {
      // Only the request token of this sign-in is exchanged.
      if (Params.IndexOfName("oauth_token") < 0 ||
          !SameSignInState(requestToken, Params.Values("oauth_token")) || verifier.empty())
        return TCloudListener::TDecision{srRefuse, nullptr};
    }
    if (verifier.empty() || Params.IndexOfName("oauth_token") < 0)
      return TCloudListener::TDecision{};  // neither consent nor refusal: keep waiting
    return TCloudListener::TDecision{srSuccess, deliver(verifier)};
  };

  StartListener(FListener, &component, std::move(settings));

  internal::TSignInSteps<Base>::ShowConsent(
      component, FListener.get(), url, Setup.ExternalBrowser,
      [this, generation] { return generation == FGeneration; });
}

template <class Base>
void TOAuth1LoopbackSignIn<Base>::Deliver(std::uint64_t Generation, const std::string& Verifier) {
  // The listener has stopped; the events follow once the window's modal loop has ended.
  internal::TSignInSteps<Base>::CloseThenFinish(
      FComponent, [this, Generation, Verifier] { Finish(Generation, Verifier); });
}

template <class Base>
void TOAuth1LoopbackSignIn<Base>::Finish(std::uint64_t Generation, const std::string& Verifier) {
  if (Generation != FGeneration) return;  // a newer sign-in has started
  TCloudWinLayer<Base>& component = FComponent;
  if (Verifier.empty() || !FExchange) {
    component.DoAccessDenied();  // may free the component: nothing may follow
    return;
  }
  component.FOAuth_Verifier = Verifier;
  const std::uint64_t accepted = component.FTokensAccepted;
  TFreedWatch watch(component);
  try {
    const THttpCallLimit limit(std::chrono::steady_clock::now() + OAuth2ExchangeDeadline());
    FExchange();
  } catch (...) {
    if (watch.Freed()) return;
    if (component.FTokensAccepted != accepted) throw;  // raised by an event handler
    component.FOAuth_Verifier.clear();
    component.DoAccessDenied();  // a failed exchange ends it as denied
  }
}

template class TOAuth1LoopbackSignIn<TCloudBase>;
template class TOAuth1LoopbackSignIn<TCloudStorage>;

}  // namespace nephora
