#include "datastores/pryv/CloudPryv.h"

#include <atomic>
#include <optional>
#include <utility>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "core/signin/CloudSignInPage.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/ui/Browser.h"
#include "platform/ui/TreeView.h"

namespace nephora::pryv {

namespace {

// The access request: members one per line; the permission object inside its array on lines
// of its own, indented by two blanks, its members by four.
constexpr TJSONLayout kPryvPermissionLayout{"\r  {\r", "\r  }\r", "    ", ",\r", ": "};
constexpr TJSONLayout kPryvAccessLayout{"{\r", "\r}", "",   ",\r",
                                        ": ",  "{}",  ", ", &kPryvPermissionLayout};

// The callback address with this sign-in's state added to its query.
std::string PryvReturnURL(const std::string& CallBackURL, const std::string& State) {
  std::string url = CallBackURL;
  const std::size_t hash = url.find('#');
  const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
  url = url.substr(0, hash);
  url += url.find('?') == std::string::npos ? "?" : "&";
  return url + "state=" + State + fragment;
}

}  // namespace

TWexPryv::TWexPryv(TComponent* AOwner) : TWexCustomPryv(AOwner) {}

TWexPryv::~TWexPryv() {
  // First of all: no listener thread may run or queue anything for the component.
  FListener.reset();
  // The application's browser outlives the component: it must not call into a freed one.
  if (TWebBrowser* browser = AuthBrowser()) {
    if (browser->OnNavigateComplete2 ==
        TWebBrowserNavigateComplete2(this, &TWexPryv::NavigateComplete2))
      browser->OnNavigateComplete2 = nullptr;
  }
}

std::string TWexPryv::AccessRequestBody(const std::string& AppKey, const std::string& ReturnURL) {
  TJSONBody permission;
  permission.Add("streamId", "*").Add("level", "manage");
  TJSONBody body;
  body.Add("requestingAppId", AppKey)
      .Add("requestedPermissions", std::vector<TJSONBody>{permission})
      .Add("languageCode", "en")
      .Add("returnURL", ReturnURL);
  return body.Text(kPryvAccessLayout);
}

TWexPryv::TReturn TWexPryv::ReadReturn(const TValues& Values) {
  // The bare "pryv" of the callback address, the key, the status, the user name and the
  // token: a return holds these five values besides the state.
  TReturn result;
  int count = 0;
  bool named = false, haveToken = false, haveUser = false;
  for (const auto& [name, value] : Values) {
    if (SameText(name, "state")) continue;
    ++count;
    if (SameText(name, "prYvtoken") && !haveToken) {
      result.Token = value;
      haveToken = named = true;
    } else if (SameText(name, "prYvusername") && !haveUser) {
      result.User = value;
      haveUser = named = true;
    }
  }
  result.Decides = named && count == 5;
  // The user name becomes the host of every later request, the token included.
  result.Granted = result.Decides && !result.Token.empty() && IsPryvHostLabel(result.User);
  return result;
}

void TWexPryv::DoAuth() {
  // Refused before anything changes: the page on screen stays valid.
  if (SignInWindowShown()) throw EInvalidOperation("A sign-in window is already shown");
  const std::string state = NewSignInState();
  const std::string returnURL = PryvReturnURL(App()->CallBackURL(), state);
  TRpcRequest request("POST", "https://" + RegistrationHost + "/access");
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = AccessRequestBody(App()->Key(), returnURL);
  const TRpcReply reply = TRpcClient(*this, IsPryvError).Send(std::move(request));
  std::string page;
  if (!IsPryvError(reply))
    if (const TJSONValue* url = reply.Object()->GetValue("url")) page = url->Value();
  // Only a web page is shown: the address came from outside.
  if (!IsWebAddress(page)) return;

  const std::uint64_t signIn = ++FSignIn;
  FState = state;
  FReturnURL = returnURL;
  FAwaiting = true;
  TSignInPage shown;
  shown.Url = page;
  shown.ExternalBrowser = ExternalBrowser;
  shown.OnNavigateComplete = TWebBrowserNavigateComplete2(this, &TWexPryv::NavigateComplete2);
  shown.Current = [this, signIn] { return signIn == FSignIn && FAwaiting; };
  shown.Abandoned = [this] { FAwaiting = false; };
  if (AuthBrowser() == nullptr && ExternalBrowser) {
    TCloudListener::TSettings settings;
    settings.Port = App()->CallBackPort;
    settings.CallBackURL = returnURL;
    settings.State = state;
    settings.RedirectParams = {"prYvtoken", "prYvusername"};
    settings.AnswerPage = true;
    auto deliver = [this, signIn](TReturn Return) {
      return [this, signIn, Return] { Conclude(signIn, Return); };
    };
    settings.DenyStep = deliver(TReturn());
    // On the listener's thread: reads only the request, hands the values over by copy.
    settings.Handler = [deliver](const TStrings& Params, const std::atomic<bool>&) {
      TValues values;
      for (int i = 0; i < Params.Count(); ++i) {
        const std::string& line = Params.Strings(i);
        const std::size_t eq = line.find('=');
        values.emplace_back(line.substr(0, eq),
                            eq == std::string::npos ? std::string() : line.substr(eq + 1));
      }
      const TReturn read = ReadReturn(values);
      if (!read.Decides) return TCloudListener::TDecision{};
      return TCloudListener::TDecision{read.Granted ? srSuccess : srFailure, deliver(read)};
    };
    StartListener(FListener, this, std::move(settings));
    shown.Listener = FListener.get();
  } else {
    StopListener(FListener);  // an earlier sign-in's
  }
  ShowSignInPage(*this, shown);
}

void TWexPryv::NavigateComplete2(TObject*, TObject*, const std::string& URL) {
  if (!FAwaiting) return;
  const std::optional<TOAuth2Redirect> back = MatchOAuth2Redirect(URL, FReturnURL);
  if (!back || !SameSignInState(FState, back->Value("state"))) return;
  const TReturn read = ReadReturn(back->Query());
  if (read.Decides) Conclude(FSignIn, read);
}

void TWexPryv::Conclude(std::uint64_t SignIn, const TReturn& Return) {
  if (SignIn != FSignIn || !FAwaiting) return;
  FAwaiting = false;
  StopListener(FListener);
  CloseSignInWindowThen(*this, [this, SignIn, Return] {
    if (SignIn != FSignIn) return;  // a newer sign-in has started
    if (Return.Granted) {
      FToken_Access = Return.Token;
      FUserName = Return.User;
      DoReceivedAccessToken();  // fires the events: nothing may follow
    } else {
      FToken_Access.clear();
      DoAccessDenied();
    }
  });
}

void TWexPryv::FillTreeView(TTreeView* ATreeView) {
  if (ATreeView == nullptr) return;
  ATreeView->SetSelected(nullptr);
  ATreeView->Items().Clear();
  AddStreams(*ATreeView, nullptr, Streams());
}

void TWexPryv::AddStreams(TTreeView& ATreeView, TTreeNode* Parent, const TPryvStreams* Items) {
  for (TPryvStreamItem* item : *Items) {
    TTreeNode* node = ATreeView.Items().AddChildObject(Parent, item->Summary, item);
    AddStreams(ATreeView, node, item->SubStreams());
  }
}

}  // namespace nephora::pryv
