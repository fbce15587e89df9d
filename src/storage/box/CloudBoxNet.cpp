/*
 * Adds the interactive sign-in and the upload placeholder file to the Box storage logic. DoAuth
 * fills one TOAuth2WindowSetup (consent address from GetAuthURL, the state held in FAuthState, the
 * code exchange at the API host) and hands it to StartWindowSignIn. GetPath and RemovePath give
 * Upload a private temporary file and delete it afterwards.
 */
#include "storage/box/CloudBoxNet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"

namespace nephora::box {

// Out of line: the listener's type is complete only here.
TWexBoxNetDrive::TWexBoxNetDrive(TComponent* AOwner)
    : TOAuth2NavigationSignIn<TWexCustomBoxNetDrive>(AOwner) {}

TWexBoxNetDrive::~TWexBoxNetDrive() = default;

std::string TWexBoxNetDrive::GetAuthURL() const {
  return "https://" + APIHost + "/oauth2/authorize?state=" + URLEncode(FAuthState) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&response_type=code&client_id=" + URLEncode(App()->Key());
}

TIdHTTPServer* TWexBoxNetDrive::HttpServer() const noexcept {
  return FSignIn.ListenerServer();
}

void TWexBoxNetDrive::DoAuth() {
  TOAuth2WindowSetup setup;
  setup.Prepare = [this] { TWexCustomBoxNetDrive::DoAuth(); };
  // The setup points at FAuthState rather than holding a copy, so GetAuthURL, called later through
  // ConsentURL, reads whatever state the field holds when the page opens.
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.RedirectURL = App()->CallBackURL();
  setup.TokenEndpoint = {APIHost, "/oauth2/token"};
  setup.ExchangeForm = {{"code", ""},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"redirect_uri", App()->CallBackURL()},
                        {"grant_type", "authorization_code"}};
  setup.IgnoreForeignState = true;
  setup.LoopbackListener = true;
  StartWindowSignIn(setup);
}

std::string TWexBoxNetDrive::GetPath() {
  // A new file of a unique name with mode 0600: no other file is emptied.
  std::string name;
  try {
    // The descriptor is closed at once; only the name goes on to Upload, which sends the file by
    // that path.
    close(CreatePrivateFile(IncludeTrailingPathDelimiter(GetTempFolder()) + "nephora-box-", name));
  } catch (const EFCreateError& e) {
    // Callers see EInOutError, not the file layer's EFCreateError.
    throw EInOutError(e.Message());
  }
  return name;
}

void TWexBoxNetDrive::RemovePath(const std::string& Path) {
  // An empty path or a file already gone is skipped, so a second call changes nothing.
  if (!Path.empty() && FileExists(Path)) DeleteFile(Path);
}

}  // namespace nephora::box
