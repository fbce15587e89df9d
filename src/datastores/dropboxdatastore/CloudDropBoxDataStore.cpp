/*
 * Builds the Dropbox Datastore sign-in. GetAuthURL forms the authorize address for the token flow
 * with the current state. DoAuth refuses the system browser, then hands StartWindowSignIn a window
 * setup that reads implicit tokens or exchanges a code.
 */
#include "datastores/dropboxdatastore/CloudDropBoxDataStore.h"

#include "core/convert/CloudEncoders.h"
#include "platform/objects/Exceptions.h"

namespace nephora::dropboxdatastore {

std::string TWexDropBoxDataStore::GetAuthURL() const {
  return AuthorizeURL + "?client_id=" + URLEncode(App()->Key()) +
         "&response_type=token&redirect_uri=" + URLEncode(App()->CallBackURL()) +
         "&state=" + URLEncode(FAuthState);
}

void TWexDropBoxDataStore::DoAuth() {
  // The token would come back in the fragment of the redirect, which a listener never sees.
  if (ExternalBrowser)
    throw Exception(
        "The Dropbox Datastore sign-in cannot complete in the system browser: use the sign-in "
        "window or AuthBrowser");
  TOAuth2WindowSetup setup;
  // Prepare names the base class's DoAuth explicitly, so it does not call this override again.
  setup.Prepare = [this] { TWexCustomDropBoxDataStore::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.RedirectURL = App()->CallBackURL();
  setup.TokenEndpoint = {TokenHost, "/1/oauth2/token"};
  setup.ExchangeForm = {{"code", ""},
                        {"grant_type", "authorization_code"},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"redirect_uri", App()->CallBackURL()}};
  // This lets an access_token in the redirect's fragment sign in directly, without the code
  // exchange.
  setup.ImplicitTokens = true;
  setup.DenialURLs = {"about:blank"};
  StartWindowSignIn(setup);
}

}  // namespace nephora::dropboxdatastore
