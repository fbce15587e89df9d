#include "storage/dropbox/CloudDropBox.h"

#include <iterator>

#include "platform/Browser.h"
#include "platform/StringList.h"

namespace nephora::dropbox {

std::string internal::LanguageSuffix(TDropBoxLanguage Language) {
  static constexpr const char* codes[] = {"",   "en", "de", "fr", "",   "zh", "it",
                                          "ja", "pl", "ru", "pt", "es", "ko"};
  const int i = static_cast<int>(Language);
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&locale=") + codes[i];
}

TWexDropBox::TWexDropBox(TComponent* AOwner) : TWexCustomDropBox(AOwner) {}

TWexDropBox::~TWexDropBox() {
  // First of all: no listener thread may run or queue anything for this component.
  FListener.reset();
}

void TWexDropBox::DoAuth() {
  TWexCustomDropBox::DoAuth();
  FAuthState = NewSignInState();
  const std::string url = GetAuthURL() + internal::LanguageSuffix(Language);
  const std::string state = FAuthState;

  // Main-thread steps. A denial closes the window first; a code is exchanged while the
  // window is still shown, and the window closes after the events.
  auto deny = [this] {
    CloseOAuthForm();
    DoAccessDenied();
  };
  auto complete = [this](const std::string& Code) {
    FToken_Auth = Code;
    try {
      GetAuthToken();
    } catch (...) {
      DoAccessDenied();  // a failed exchange ends the sign-in as denied
    }
    CloseOAuthForm();
  };

  TCloudListener::TSettings settings;
  settings.Port = App()->CallBackPort;
  settings.CallBackURL = App()->CallBackURL();
  settings.RedirectParams = {"code", "state", "error"};
  settings.AnswerPage = ExternalBrowser;
  settings.DenyStep = deny;
  settings.Handler = [=](const TStrings& Params) {
    const std::string code = Params.Values("code");
    if (Params.IndexOfName("error") >= 0 || Params.IndexOfName("state") < 0 || code.empty() ||
        !SameSignInState(state, Params.Values("state")))
      return TCloudListener::TDecision{srFailure, deny};
    return TCloudListener::TDecision{srSuccess, [complete, code] { complete(code); }};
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

}  // namespace nephora::dropbox
