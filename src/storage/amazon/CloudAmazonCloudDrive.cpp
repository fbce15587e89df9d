/*
 * Builds the Amazon consent address and starts the sign-in. Once the sign-in's authorization code
 * comes back, it is exchanged at the token endpoint, and the account's endpoints are then
 * discovered with the new token.
 */
#include "storage/amazon/CloudAmazonCloudDrive.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::amazon {

// FAuthState goes into the address so that the redirect can be matched to this sign-in. The scope
// asks for read and write access to the drive.
std::string TWexAmazonCloudDrive::GetAuthURL() const {
  return "https://" + SignInHost + "/ap/oa?client_id=" + URLEncode(App()->Key()) +
         "&scope=" + URLEncode("clouddrive:read clouddrive:write") +
         "&response_type=code&state=" + URLEncode(FAuthState) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL());
}

void TWexAmazonCloudDrive::DoAuth() {
  TOAuth2WindowSetup setup;
  // The base's DoAuth is run as the setup's Prepare step.
  setup.Prepare = [this] { TWexCustomAmazonCloudDrive::DoAuth(); };
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.RedirectURL = App()->CallBackURL();
  setup.TokenEndpoint = {TokenHost, "/auth/o2/token"};
  setup.ExchangeForm = {{"grant_type", "authorization_code"},
                        {"code", ""},
                        {"client_id", App()->Key()},
                        {"client_secret", App()->Secret()},
                        {"redirect_uri", App()->CallBackURL()}};
  setup.DenialURLs = {"about:blank"};
  // The endpoints are discovered right after the exchange, so later node calls use the new token's
  // account addresses.
  setup.AfterExchange = [this] { GetEndPoint(); };
  StartWindowSignIn(setup);
}

}  // namespace nephora::amazon
