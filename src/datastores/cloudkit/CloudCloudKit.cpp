#include "datastores/cloudkit/CloudCloudKit.h"

#include "core/CloudJSON.h"
#include "core/CloudRpc.h"

namespace nephora::cloudkit {

std::optional<std::string> CloudKitSessionToken(std::string_view URL) {
  constexpr std::string_view kName = "ckSession=";
  const std::size_t at = URL.find(kName);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + kName.size();
  // Only the parameter's own value: what follows it (other parameters, a fragment) is not
  // part of the token.
  const std::size_t end = URL.find_first_of("&#", from);
  return std::string(URL.substr(from, end == std::string_view::npos ? end : end - from));
}

std::string TWexCloudKit::GetSignInURL() {
  TRpcReply reply = Rpc().Send("GET", OperationURL("users/current", false));
  return GetJSONText(reply.CutObject(), "redirectURL");
}

void TWexCloudKit::DoAuth() {
  TOAuth2WindowSpec spec;
  spec.Prepare = [this] { TWexCustomCloudKit::DoAuth(); };
  spec.ConsentURL = [this] {
    const std::string url = GetSignInURL();
    if (!url.empty()) SetIEEmulation();
    return url;
  };
  spec.EmptyConsentDenies = true;
  spec.TokenInAddress = [](const std::string& URL) { return CloudKitSessionToken(URL); };
  StartWindowSignIn(spec);
}

}  // namespace nephora::cloudkit
