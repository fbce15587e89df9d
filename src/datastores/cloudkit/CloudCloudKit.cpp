#include "datastores/cloudkit/CloudCloudKit.h"

#include <algorithm>

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"

namespace nephora::cloudkit {

std::optional<std::string> CloudKitSessionToken(std::string_view URL, std::string_view ReturnURL) {
  // Only the sign-in's own return address hands a session over: any other page could name
  // one of its choosing.
  if (!MatchOAuth2Redirect(URL, ReturnURL)) return std::nullopt;
  const std::size_t query = URL.find_first_of("?#");
  if (query == std::string_view::npos) return std::nullopt;
  constexpr std::string_view kName = "ckSession=";
  // The parameter itself, in the query or the fragment, not a name that ends in it; its value
  // as it stands, without what follows it (other parameters, a fragment).
  for (std::size_t from = query + 1; from <= URL.size();) {
    const std::size_t end = std::min(URL.find_first_of("&#", from), URL.size());
    const std::string_view pair = URL.substr(from, end - from);
    if (pair.substr(0, kName.size()) == kName) return std::string(pair.substr(kName.size()));
    from = end + 1;
  }
  return std::nullopt;
}

std::string TWexCloudKit::GetSignInURL() {
  TRpcReply reply = Rpc().Send("GET", OperationURL("users/current", false));
  return GetJSONText(reply.CutObject(), "redirectURL");
}

void TWexCloudKit::DoAuth() {
  TOAuth2WindowSetup setup;
  setup.Prepare = [this] { TWexCustomCloudKit::DoAuth(); };
  setup.ConsentURL = [this] {
    const std::string url = GetSignInURL();
    if (!url.empty()) SetIEEmulation();
    return url;
  };
  setup.EmptyConsentDenies = true;
  setup.TokenInAddress = [returnURL = App()->CallBackURL()](const std::string& URL) {
    return CloudKitSessionToken(URL, returnURL);
  };
  StartWindowSignIn(setup);
}

}  // namespace nephora::cloudkit
