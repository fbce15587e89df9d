#include "core/CloudGoogleWin.h"

#include "platform/Browser.h"
#include "platform/Json.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

namespace nephora {

namespace {

/// Posts the code exchange on the listener's thread: a component of its own, made on the
/// main thread from copies of the signing-in component's settings, so that nothing of that
/// component is touched off the main thread.
class TGoogleCodeExchange : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TCloudGoogleWin"; }

  /// The token reply; its bodies are kept out of the log.
  std::string Post(const std::string& Body) {
    TWithholdLogBodies withhold(*this);
    TCoreCloudHeaders headers;
    AddHeader(headers, "Content-Type", "application/x-www-form-urlencoded");
    std::string response;
    HttpsPost(kGoogleAccountsHost, "/o/oauth2/token", headers, Body, response);
    return response;
  }
};

}  // namespace

TCloudGoogleWin::TCloudGoogleWin(TComponent* AOwner) : TCloudCustomGoogle(AOwner) {}

TCloudGoogleWin::~TCloudGoogleWin() {
  // First of all: no listener thread may run or queue anything for this component.
  FListener.reset();
}

std::string TCloudGoogleWin::AuthorizationURL() const {
  return std::string("https://") + kGoogleAccountsHost + "/o/oauth2/auth" +
         "?scope=" + ScopeParamText("+", true) + "&state=" + FState +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) + "&response_type=code" +
         "&client_id=" + URLEncode(App()->Key()) + "&approval_prompt=force" +
         "&access_type=offline" + GetLocaleParam();
}

void TCloudGoogleWin::DoAuth() {
  TCloudCustomGoogle::DoAuth();
  SetIEEmulation();
  FState = NewSignInState();
  const std::string url = AuthorizationURL();

  // Copies for the listener's thread.
  std::shared_ptr<TGoogleCodeExchange> exchange(MakeComponent<TGoogleCodeExchange>().release());
  exchange->Agent = Agent;
  exchange->UseSSL = UseSSL;
  exchange->Logging = Logging;
  exchange->LogLevel = LogLevel;
  exchange->LogFileName = LogFileName;
  const std::string key = App()->Key(), secret = App()->Secret(), callback = App()->CallBackURL(),
                    state = FState;

  // Delivery on the main thread. With the sign-in window, the window closes first (its
  // modal loop ends after this step) and the events follow in a step of their own.
  auto deliver = [this](bool Success, std::string Code, std::string Access, std::string Refresh) {
    if (Success) {
      FToken_Auth = std::move(Code);
      FToken_Access = std::move(Access);
      FToken_Refresh = std::move(Refresh);
    }
    auto fire = [this, Success] {
      if (Success)
        DoReceivedAccessToken();
      else
        DoAccessDenied();
    };
    if (Browser() != nullptr) {
      CloseOAuthForm();
      TThread::Queue(this, fire);
    } else {
      fire();
    }
  };

  TCloudListener::TSettings settings;
  settings.Port = App()->CallBackPort;
  settings.CallBackURL = callback;
  settings.RedirectParams = {"code", "state", "error"};
  settings.AnswerPage = ExternalBrowser;
  settings.DenyStep = [deliver] { deliver(false, {}, {}, {}); };
  settings.Handler = [=](const TStrings& Params) {
    TCloudListener::TDecision failure{srFailure, [deliver] { deliver(false, {}, {}, {}); }};
    const std::string code = Params.Values("code");
    if (Params.IndexOfName("error") >= 0 || Params.IndexOfName("state") < 0 || code.empty() ||
        !SameSignInState(state, Params.Values("state")))
      return failure;
    std::string access, refresh;
    try {
      const std::string reply =
          exchange->Post("code=" + URLEncode(code) + "&client_id=" + URLEncode(key) +
                         "&client_secret=" + URLEncode(secret) +
                         "&redirect_uri=" + URLEncode(callback) + "&grant_type=authorization_code");
      std::unique_ptr<TJSONValue> value = ParseJSONValue(TCloudBase::CleanUpJSON(reply));
      if (const auto* o = dynamic_cast<const TJSONObject*>(value.get())) {
        access = GetJSONProp(o, "access_token");
        refresh = GetJSONProp(o, "refresh_token");
      }
    } catch (...) {
      return failure;  // a failed exchange ends the sign-in as denied
    }
    if (access.empty()) return failure;
    return TCloudListener::TDecision{
        srSuccess, [deliver, code, access, refresh] { deliver(true, code, access, refresh); }};
  };

  if (!FListener) FListener = std::make_unique<TCloudListener>(this);
  FListener->Start(std::move(settings));

  if (AuthBrowser() != nullptr) {
    AuthBrowser()->Navigate(url);
  } else if (ExternalBrowser) {
    if (!OpenInSystemBrowser(url)) {
      FListener->Stop();
      DoAccessDenied();
    }
  } else {
    CreateOAuthForm(url, nullptr, nullptr);
  }
}

void TCloudGoogleWin::Logout() {
  TCloudCustomGoogle::Logout();
  HttpsGet(std::string("https://") + kGoogleAccountsHost + "/logout");
}

}  // namespace nephora
