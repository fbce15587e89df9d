/*
 * Implements the Hubic account side: the account API client with its error rule, the lazy fetch of
 * the Swift address and token, token refresh with HTTP Basic client authentication, and public
 * links for items. AfterConstruction sets the API base, the callback, and the OpenStack container
 * and share folder, and clears the cached Swift values. GetEndPoint fills those values on first
 * use, and TestTokens reuses it. RefreshAccess clears them, so the next GetEndPoint asks again
 * with the new token. THubicItem::GetShare reaches the private RequestLink through its storage as
 * a friend.
 */
#include "storage/hubic/CloudCustomHubic.h"

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"

namespace nephora::hubic {
namespace {

constexpr const char* kHubicDevURL = "https://api.hubic.com/";
// The layout the service documents for its link request: two blanks open every pair.
constexpr TJSONLayout kHubicLinkLayout{"{", "}", "  ", ",", ": ", "{}", ", "};

std::string HubicApiBase() {
  return std::string("https://") + kHubicApiHost + "/1.0/";
}

}  // namespace

bool IsHubicError(const TRpcReply& Reply) {
  // A 2xx reply whose body is not a JSON object, such as an array or an empty body, also counts as
  // an error.
  return !Reply.Success() || Reply.Object() == nullptr;
}

// --- THubicItem ---------------------------------------------------------------------------

std::string THubicItem::GetShare() {
  // Null when the item is in no storage or in one that is not Hubic; the share is then empty and
  // nothing is sent.
  auto* storage = dynamic_cast<TWexCustomHubic*>(CloudStorage());
  return storage != nullptr ? storage->RequestLink(*this) : std::string();
}

// --- TWexCustomHubic ----------------------------------------------------------------------

void TWexCustomHubic::AfterConstruction() {
  TWexCustomOpenStack::AfterConstruction();
  FAPIBase = HubicApiBase();
  App()->Service = "Hubic";
  App()->DevURL = kHubicDevURL;
  // The callback URL and CallBackPort must agree: both use port 8888 on the loopback address.
  App()->SetCallBackURL("http://127.0.0.1:8888/");
  App()->CallBackPort = 8888;
  // Empty Swift values make the first GetEndPoint fetch them from the credentials service.
  FOpenStackEndpoint.clear();
  FOpenStackToken.clear();
  FOpenStackContainer = "default";
  FOpenStackShareFolder = ".ovhPub";
}

std::uint32_t TWexCustomHubic::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));  // 1.0.1.0
}

THubicItems* TWexCustomHubic::HubicDrive() const noexcept {
  // nullptr when Drive holds a collection of another type.
  return dynamic_cast<THubicItems*>(Drive());
}

std::unique_ptr<TCloudItems> TWexCustomHubic::CreateCloudItems() {
  return std::make_unique<THubicItems>(this, nullptr);
}

std::unique_ptr<TCloudItems> TWexCustomHubic::CreateCloudItemsFolder(TCloudItem* AFolder) {
  return std::make_unique<THubicItems>(this, AFolder);
}

TRpcClient TWexCustomHubic::Rpc() {
  // A fresh client is built per call, so a header one caller adds, such as RequestLink's
  // Content-Type, does not carry into later requests.
  TRpcClient client(*this, IsHubicError);
  client.Base(FAPIBase).Bearer(FToken_Access).Header("Accept", "application/json");
  return client;
}

bool TWexCustomHubic::GetEndPoint() {
  // Without an access token nothing is sent and the cached Swift values stay as they are.
  if (FToken_Access.empty()) return false;
  // If either value is missing, both are fetched again; only a reply object updates them, so a
  // failed call leaves the result false.
  if (FOpenStackEndpoint.empty() || FOpenStackToken.empty()) {
    if (const auto jo = Rpc().Call("GET", "account/credentials")) {
      FOpenStackEndpoint = GetJSONText(jo.get(), "endpoint");
      FOpenStackToken = GetJSONText(jo.get(), "token");
    }
  }
  return !FOpenStackEndpoint.empty() && !FOpenStackToken.empty();
}

bool TWexCustomHubic::TestTokens() {
  return GetEndPoint();
}

bool TWexCustomHubic::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  // The Swift address and token are cleared with the access token, so they are fetched again under
  // the new token.
  FToken_Access.clear();
  FOpenStackEndpoint.clear();
  FOpenStackToken.clear();
  try {
    const TOAuth2Tokens tokens =
        RequestOAuth2Tokens(*this, {kHubicApiHost, "/oauth/token"},
                            {{"refresh_token", FToken_Refresh}, {"grant_type", "refresh_token"}},
                            {{"Authorization", BasicAuthorization(App()->Key(), App()->Secret())}});
    // Only the access token is taken from the reply; FToken_Refresh stays unchanged.
    FToken_Access = tokens.Access;
  } catch (const Exception&) {
    // A failed request is a failed refresh: Connect goes on to a new sign-in.
  }
  // True only when the reply carried a non-empty access token.
  return !FToken_Access.empty();
}

std::string TWexCustomHubic::RequestLink(const THubicItem& Item) {
  // The item's ID serves as its path in the container, e.g. ID "docs/a.txt" gives "/docs/a.txt"
  // for both comment and uri.
  const std::string path = "/" + Item.ID;
  const std::string body = TJSONBody()
                               .Add("comment", path)
                               .Add("container", FOpenStackContainer)
                               .Add("mode", "ro")
                               .Add("ttl", "30")
                               .Add("type", Item.ItemType == ciFolder ? "dir" : "file")
                               .Add("uri", path)
                               .Text(kHubicLinkLayout);
  // Rpc already sends the Accept header and bearer token; only the body's content type is added
  // here.
  const auto jo = Rpc()
                      .Header("Content-Type", "application/json;charset=utf-8")
                      .Call("POST", "account/links", body);
  // A failed or non-object reply gives an empty link.
  return jo != nullptr ? GetJSONText(jo.get(), "indirectUrl") : std::string();
}

}  // namespace nephora::hubic
