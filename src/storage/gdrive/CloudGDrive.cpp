#include "storage/gdrive/CloudGDrive.h"

#include <iterator>

namespace nephora::gdrive {

TWexGDrive::TWexGDrive(TComponent* AOwner) : TWexCustomGDrive(AOwner) {}

TWexGDrive::~TWexGDrive() = default;

std::string TWexGDrive::GetLocaleParam() const {
  static constexpr const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                                          "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  const int i = static_cast<int>(Locale);
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&hl=") + codes[i];
}

std::string TWexGDrive::AuthorizationURL() const {
  return "https://" + AccountsHost + "/o/oauth2/auth?scope=" + ScopeParamText("+", true) +
         "&state=" + FAuthState + "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&client_id=" + URLEncode(App()->Key()) +
         "&approval_prompt=force&access_type=offline" + GetLocaleParam();
}

void TWexGDrive::DoAuth() {
  TOAuth2LoopbackSpec spec;
  spec.Prepare = [this] {
    TWexCustomGDrive::DoAuth();
    SetIEEmulation();
  };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return AuthorizationURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.LoopbackCallBackOnly = true;
  spec.ExchangeOn = etListenerThread;
  spec.TokenEndpoint = {AccountsHost, "/o/oauth2/token"};
  spec.ExchangeForm = {{"code", ""},
                       {"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"redirect_uri", App()->CallBackURL()},
                       {"grant_type", "authorization_code"}};
  FSignIn.Start(spec);
}

}  // namespace nephora::gdrive
