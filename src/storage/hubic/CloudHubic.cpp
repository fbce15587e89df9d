#include "storage/hubic/CloudHubic.h"

#include "core/CloudEncoders.h"
#include "platform/HttpServer.h"
#include "platform/SysUtils.h"

namespace nephora::hubic {
namespace {

constexpr const char* kHubicScope =
    "usage.r,account.r,getAllLinks.r,credentials.r,sponsorCode.r,activate.w,sponsored.r,"
    "links.drw";

}  // namespace

TWexHubic::TWexHubic(TComponent* AOwner) : TOAuth2NavigationSignIn<TWexCustomHubic>(AOwner) {}

TWexHubic::~TWexHubic() {
  StopCallBackServer();
}

std::string TWexHubic::GetAuthURL() const {
  return std::string("https://") + kHubicApiHost +
         "/oauth/auth/?client_id=" + URLEncode(App()->Key()) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&scope=" + URLEncode(kHubicScope) + "&state=" + URLEncode(FAuthState);
}

void TWexHubic::StartCallBackServer() {
  const std::string host = LowerCase(RemovePortNumber(ExtractServer(App()->CallBackURL())));
  if (host != "localhost" && host != "127.0.0.1") return;
  if (!FHttpServer) FHttpServer = std::make_unique<TIdHTTPServer>(nullptr);
  FHttpServer->SetActive(false);
  FHttpServer->DefaultPort = App()->CallBackPort;
  FHttpServer->ListenIPv6 = host == "localhost";
  FHttpServer->SetActive(true);
}

void TWexHubic::StopCallBackServer() noexcept {
  if (FHttpServer) FHttpServer->SetActive(false);
}

void TWexHubic::DoAuth() {
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] {
    TWexCustomHubic::DoAuth();
    StartCallBackServer();
    SetIEEmulation();
  };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.RedirectURL = App()->CallBackURL();
  spec.TokenEndpoint = {kHubicApiHost, "/oauth/token"};
  spec.ExchangeForm = {
      {"code", ""}, {"redirect_uri", App()->CallBackURL()}, {"grant_type", "authorization_code"}};
  spec.ExchangeHeaders = {{"Authorization", BasicAuthorization(App()->Key(), App()->Secret())}};
  spec.Ended = [this] { StopCallBackServer(); };
  StartWindowSignIn(spec);
}

}  // namespace nephora::hubic
