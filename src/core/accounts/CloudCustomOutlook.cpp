/*
 * Runs the Outlook account's OAuth 2.0 operations against IdentityHost, with the access token as a
 * bearer header on every REST call. Me reads the "me" object, and both TestTokens and GetUserInfo
 * use it. OutlookRpc is the one request layer, under IsOutlookError, for deletes and listings.
 * ReadOutlookPages follows "@odata.nextLink" through PageThrough, ReadOutlookPage reads one page
 * chosen by OutlookPageQuery, and both hand every checked "value" item to Read.
 */
#include "core/accounts/CloudCustomOutlook.h"

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace outlook {

bool IsOutlookError(const TRpcReply& Reply) {
  // A missing JSON body is not an error, so a DELETE's empty 204 passes.
  return !Reply.Success() ||
         (Reply.Object() != nullptr && Reply.Object()->GetValue("error") != nullptr);
}

namespace {

// Hands each item of a listing page the rule accepted to Read: the page's "value" array,
// every element checked before any is read; a page without it is not the listing.
void ReadOutlookItems(const TRpcReply& Page,
                      const std::function<void(const TJSONObject& Item)>& Read) {
  // "value" is passed without laNoItems, so a page missing it raises instead of reading as empty.
  for (const TJSONObject* item :
       ListingObjects(Page.Masker(), ListingItems(Page, "value"), "Outlook listing"))
    Read(*item);
}

}  // namespace

std::string OutlookPageQuery(int PageSize, int PageIndex) {
  const std::string top = PageSize > 0 ? IntToStr(PageSize) : "100";
  // Example: PageSize 25 and PageIndex 3 give "$top=25&$skip=75"; PageSize 0 and PageIndex 3 give
  // "$top=100&$skip=0". The 64-bit cast keeps the product from overflowing int.
  const std::string skip =
      PageIndex >= 0 ? IntToStr(static_cast<std::int64_t>(PageIndex) * PageSize) : "0";
  return "$top=" + top + "&$skip=" + skip;
}

void TOutlookProfile::FromJSON(const TJSONObject* jo) {
  // Only Id waits for its key; Email and DisplayName are assigned from GetJSONText whether or not
  // the keys are present.
  ID = GetJSONPropCheck(jo, "Id");
  Email = GetJSONText(jo, "EmailAddress");
  DisplayName = GetJSONText(jo, "DisplayName");
}

}  // namespace outlook

TCloudCustomOutlook::TCloudCustomOutlook(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FProfile(std::make_unique<outlook::TOutlookProfile>()) {}

TCloudCustomOutlook::~TCloudCustomOutlook() {
  FProfile.reset();
}

void TCloudCustomOutlook::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // The page for native clients: the code stays in the address, which the browser control
  // reads, and no web server receives it.
  App()->SetCallBackURL("https://" + IdentityHost + "/common/oauth2/nativeclient");
}

std::uint32_t TCloudCustomOutlook::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));
}

std::string TCloudCustomOutlook::GetAuthURL() {
  // Scopes are joined by spaces, and the redirect is App's callback, which AfterConstruction sets.
  std::string url = "https://" + IdentityHost +
                    "/common/oauth2/v2.0/authorize?client_id=" + URLEncode(App()->Key()) +
                    "&response_type=code" + "&scope=" + URLEncode(ScopeParamText(" ", false)) +
                    "&redirect_uri=" + URLEncode(App()->CallBackURL());
  if (!FAuthState.empty()) url += "&state=" + URLEncode(FAuthState);
  // The market parameter comes last, after the fixed offline-access and forced-approval
  // parameters.
  return url + "&access_type=offline&approval_prompt=force" + GetLocaleParam();
}

std::unique_ptr<TJSONObject> TCloudCustomOutlook::Me() {
  TCoreCloudHeaders headers;
  AddHeader(headers, "Authorization", "Bearer " + FToken_Access);
  const std::string reply = HttpsGet(APIBase + "me", headers);
  std::string_view text = reply;
  // The BOM is stripped, and SanitizeUTF8 runs rather than FixupJSON; a reply that is not an
  // object gives nullptr and never raises.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::unique_ptr<TJSONValue> value = ParseJSONValue(SanitizeUTF8(text));
  if (dynamic_cast<TJSONObject*>(value.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

bool TCloudCustomOutlook::TestTokens() {
  const std::unique_ptr<TJSONObject> me = Me();
  return me != nullptr && !GetJSONText(me.get(), "Id").empty() &&
         !GetJSONText(me.get(), "EmailAddress").empty();
}

bool TCloudCustomOutlook::RefreshAccess() {
  if (FToken_Refresh.empty()) return false;
  const TOAuth2Tokens reply =
      RequestOAuth2Tokens(*this, {IdentityHost, "/common/oauth2/v2.0/token"},
                          {{"client_id", App()->Key()},
                           {"client_secret", App()->Secret()},
                           {"code", FToken_Auth},
                           {"redirect_uri", App()->CallBackURL()},
                           {"grant_type", "refresh_token"},
                           {"refresh_token", FToken_Refresh}});
  if (!reply.Granted()) return false;
  FToken_Access = reply.Access;
  return true;
}

void TCloudCustomOutlook::Logout() {
  TCloudBaseWin::Logout();
  // The logout page is on AccountHost, not IdentityHost.
  HttpsGet("https://" + AccountHost + "/oauth20_logout.srf");
}

std::string TCloudCustomOutlook::OutlookScope(std::string_view Name) const {
  const std::size_t scheme = APIBase.find("://");
  const std::string prefix =
      scheme == std::string::npos ? std::string("https://") : APIBase.substr(0, scheme + 3);
  return prefix + ExtractServer(APIBase) + "/" + std::string(Name);
}

TRpcClient TCloudCustomOutlook::OutlookRpc(bool JsonBody) {
  TRpcClient client(*this, outlook::IsOutlookError);
  client.Base(APIBase).Bearer(FToken_Access);
  if (JsonBody) client.Header("Content-Type", "application/json");
  return client;
}

bool TCloudCustomOutlook::OutlookDelete(const std::string& Path, bool JsonBody) {
  return !outlook::IsOutlookError(OutlookRpc(JsonBody).Send("DELETE", Path));
}

int TCloudCustomOutlook::ReadOutlookPages(
    const std::string& Path, const std::function<void(const TJSONObject& Item)>& Read) {
  const TRpcClient rpc = OutlookRpc();
  // Prepare turns Path into the full first address, which gives PageThrough the API's origin and
  // the first entry of its repeat check.
  const std::string first = rpc.Prepare(TRpcRequest("GET", Path)).Url;
  // The token goes with every next link, so one is followed only on the API's origin.
  return PageThrough(
      rpc, TPageTrail(first),
      [&](const std::string& next) { return TRpcRequest("GET", next.empty() ? first : next); },
      [&](const TRpcReply& page) {
        // A page's items go to Read before its next link is returned, so each page is handed out
        // before the next one is requested.
        outlook::ReadOutlookItems(page, Read);
        // Only a text names a next page (a null would read as the text "null").
        return GetJSONString(page.Object(), "@odata.nextLink");
      });
}

void TCloudCustomOutlook::ReadOutlookPage(
    TRpcRequest Request, const std::function<void(const TJSONObject& Item)>& Read) {
  // Only this one page is read; a next link in the reply is ignored.
  outlook::ReadOutlookItems(SendListingItem(OutlookRpc(), std::move(Request)), Read);
}

void TCloudCustomOutlook::GetUserInfo() {
  if (const std::unique_ptr<TJSONObject> me = Me()) FProfile->FromJSON(me.get());
}

std::string TCloudCustomOutlook::GetLocaleParam() const {
  static constexpr const char* codes[] = {"",   "en", "nl", "de", "fr", "es", "it", "pt",
                                          "el", "da", "ru", "ro", "sv", "fi", "tr", "ja"};
  const int i = static_cast<int>(Locale);
  // Index 0 (lcDefault) and values past the table give an empty string; otherwise "&mkt=" and the
  // table's code.
  if (i <= 0 || i >= static_cast<int>(std::size(codes))) return std::string();
  return std::string("&mkt=") + codes[i];
}

}  // namespace nephora
