#include "storage/amazon/CloudAmazonCloudDrive.h"

#include "core/convert/CloudEncoders.h"

namespace nephora::amazon {

std::string TWexAmazonCloudDrive::GetAuthURL() const {
  return "https://" + SignInHost + "/ap/oa?client_id=" + URLEncode(App()->Key()) +
         "&scope=" + URLEncode("clouddrive:read clouddrive:write") +
         "&response_type=code&state=" + URLEncode(FAuthState) +
         "&redirect_uri=" + URLEncode(App()->CallBackURL());
}

void TWexAmazonCloudDrive::DoAuth() {
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] { TWexCustomAmazonCloudDrive::DoAuth(); };
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.RedirectURL = App()->CallBackURL();
  spec.TokenEndpoint = {TokenHost, "/auth/o2/token"};
  spec.ExchangeForm = {{"grant_type", "authorization_code"},
                       {"code", ""},
                       {"client_id", App()->Key()},
                       {"client_secret", App()->Secret()},
                       {"redirect_uri", App()->CallBackURL()}};
  spec.DenialURLs = {"about:blank"};
  spec.AfterExchange = [this] { GetEndPoint(); };
  StartWindowSignIn(spec);
}

}  // namespace nephora::amazon
