/*
 * Implements the Twitter client's shared request frame. Each operation fills a TSignedCall,
 * SignedRequest encodes it into a request, and Rpc builds a client that signs it with the app key
 * and secret and the access token pair. SendSigned, CallSigned, CallForID and UploadSigned then
 * send it and apply the reply rule. Rpc reads the tokens anew for each request, so tokens stored
 * by the sign-in take effect from the next call. GetAccountInfo, GetAuthToken and GetAppRateLimit
 * are built on this frame.
 */
#include "social/twitter/CloudCustomTwitter.h"

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth1SignIn.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::twitter {

namespace {

constexpr const char* kTwitterDevURL = "https://developer.twitter.com";

}  // namespace

// A 2xx reply that parses as a JSON array fails here because it is no object. Listings whose
// replies are arrays therefore pass IsTwitterArrayError instead.
bool IsTwitterError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("errors") != nullptr;
}

// An object reply fails this rule even without an "errors" member.
bool IsTwitterArrayError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Array() == nullptr;
}

TWexCustomTwitter::TWexCustomTwitter(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      APIBase(std::string(kTwitterAPIHost) + "/1.1/"),
      SearchList(std::make_unique<TStatusList>()),
      FProfile(std::make_unique<TTwitterProfile>(false)),
      FFollowerList(std::make_unique<TProfileList>()),
      FFriendList(std::make_unique<TProfileList>()),
      FStatusList(std::make_unique<TStatusList>()),
      FMentionList(std::make_unique<TStatusList>()),
      FAppRateLimit(std::make_unique<TTwitterAppRateLimit>()),
      FConfiguration(std::make_unique<TTwitterConfiguration>(false)),
      FDirectMessages(std::make_unique<TDirectMessageList>()) {}

TWexCustomTwitter::~TWexCustomTwitter() = default;

// Fills the service defaults on App() once the base's own setup has run. The callback is the
// loopback address on port 80.
void TWexCustomTwitter::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  App()->DevURL = kTwitterDevURL;
  App()->Service = "Twitter";
  App()->SetCallBackURL("http://127.0.0.1");
  App()->CallBackPort = 80;
}

// Packs the version from four byte values through MakeWord and MakeLong. To change the version,
// change these four arguments.
std::uint32_t TWexCustomTwitter::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(5, 1));
}

void TWexCustomTwitter::SetProfile(const TTwitterProfile* Value) {
  FProfile->Assign(Value);
}

// Builds a new client for every call with the error rule given. It signs with the current key,
// secret and access tokens.
TRpcClient TWexCustomTwitter::Rpc(TRpcErrorRule IsError) {
  TRpcClient client(*this, IsError);
  client.OAuth1({App()->Key(), App()->Secret(), FToken_Access, FToken_Access_Secret});
  return client;
}

TRpcRequest TWexCustomTwitter::SignedRequest(const TSignedCall& Call) {
  TRpcRequest request;
  request.Verb = Call.Verb;
  request.Url = Call.Url;
  // The query is encoded once and appended after '?'. Rpc signs the request later; this static
  // method signs nothing.
  if (!Call.Query.empty()) request.Url += '?' + OAuth1FormText(Call.Query);
  // A non-empty Form takes precedence: Body and ContentType are then ignored, and the content type
  // is form-urlencoded.
  if (!Call.Form.empty()) {
    request.Body = OAuth1FormText(Call.Form);
    AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  } else {
    request.Body = Call.Body;
    if (!Call.ContentType.empty()) AddHeader(request.Headers, "Content-Type", Call.ContentType);
  }
  return request;
}

TRpcReply TWexCustomTwitter::SendSigned(const TSignedCall& Call) {
  return Rpc().Send(SignedRequest(Call));
}

// Passes the caller's error rule to SendListingItem, so a refused page raises instead of being
// returned.
TRpcReply TWexCustomTwitter::SendListingPage(const TSignedCall& Call, TRpcErrorRule IsError) {
  return SendListingItem(Rpc(IsError), SignedRequest(Call));
}

// Empty when CallSigned rejected the reply; otherwise the text under Key, read by GetJSONText.
std::string TWexCustomTwitter::CallForID(const TSignedCall& Call, std::string_view Key) {
  const std::unique_ptr<TJSONObject> reply = CallSigned(Call);
  return reply ? GetJSONText(reply.get(), Key) : std::string();
}

std::string TWexCustomTwitter::UploadSigned(const std::string& Url, const std::string& FileName,
                                            const TMultipartForm& Form, std::string_view Key) {
  TRpcUpload upload;
  upload.Url = Url;
  upload.Command = hcPostMultiPart;
  upload.FileName = FileName;
  upload.Form = Form;
  // The file goes as a multipart POST through the upload routine. A reply that fails
  // IsTwitterError yields an empty string rather than an exception.
  const TRpcReply reply = Rpc().Upload(std::move(upload));
  return IsTwitterError(reply) ? std::string() : GetJSONText(reply.Object(), Key);
}

std::unique_ptr<TJSONObject> TWexCustomTwitter::CallSigned(const TSignedCall& Call) {
  TRpcReply reply = SendSigned(Call);
  if (IsTwitterError(reply)) return nullptr;
  // Takes the parsed object out of the reply so that the caller owns it after reply goes out of
  // scope.
  return reply.TakeObject();
}

bool TWexCustomTwitter::TestTokens() {
  return GetAccountInfo();
}

bool TWexCustomTwitter::GetAccountInfo() {
  TSignedCall call;
  call.Url = APIBase + "account/verify_credentials.json";
  const std::unique_ptr<TJSONObject> user = CallSigned(call);
  if (!user) return false;
  // FromJSON runs only after an accepted reply. A user without a screen name is still read into
  // Profile, but the answer is then false.
  FProfile->FromJSON(user.get());
  return !FProfile->ScreenName.empty();
}

void TWexCustomTwitter::GetAuthToken() {
  // Exchanges the held request token pair at the API host's OAuth path. AcceptOAuth1Tokens stores
  // the tokens and fires the events.
  AcceptOAuth1Tokens(OAuth1TokenLeg(*this, std::string(kTwitterAPIHost) + "/oauth/access_token",
                                    FToken_Auth, FToken_Auth_Secret));
}

void TWexCustomTwitter::GetAppRateLimit() {
  TSignedCall call;
  call.Url = APIBase + "application/rate_limit_status.json";
  call.Query = {{"resources", "users,search,statuses"}};
  const std::unique_ptr<TJSONObject> reply = CallSigned(call);
  if (!reply) return;
  const auto* resources = dynamic_cast<const TJSONObject*>(reply->GetValue("resources"));
  if (resources == nullptr) return;
  TTwitterAppRateLimit& r = *FAppRateLimit;
  // Each row maps one resource group and resource path to the pair of fields it fills. Only the
  // groups named in the "resources" query can appear in the reply.
  const struct {
    const char* group;
    const char* resource;
    std::int32_t* limit;
    std::int32_t* remaining;
  } table[] = {
      {"users", "/users/profile_banner", &r.UserProfileBannerLimit, &r.UserProfileBannerRemaining},
      {"users", "/users/lookup", &r.UserProfileLookupLimit, &r.UserProfileLookupRemaining},
      {"users", "/users/search", &r.UserProfileSearchLimit, &r.UserProfileSearchRemaining},
      {"statuses", "/statuses/lookup", &r.StatusesLookupLimit, &r.StatusesLookupRemaining},
      {"statuses", "/statuses/home_timeline", &r.StatusesHomeTimeLineLimit,
       &r.StatusesHomeTimeLineRemaining},
      {"statuses", "/statuses/user_timeline", &r.StatusesUserTimeLineLimit,
       &r.StatusesUserTimeLineRemaining},
      {"statuses", "/statuses/retweets/:id", &r.StatusesRetweetsLimit,
       &r.StatusesRetweetsRemaining},
      {"statuses", "/statuses/show/:id", &r.StatusesShowLimit, &r.StatusesShowRemaining},
      {"search", "/search/tweets", &r.UserSearchLimit, &r.UserSearchRemaining},
  };
  for (const auto& row : table) {
    const auto* group = dynamic_cast<const TJSONObject*>(resources->GetValue(row.group));
    const auto* resource = group != nullptr
                               ? dynamic_cast<const TJSONObject*>(group->GetValue(row.resource))
                               : nullptr;
    // A missing group, or a missing resource within it, skips the row, so its two values keep what
    // they held before.
    if (resource == nullptr) continue;
    *row.limit = GetJSONInt(resource, "limit");
    *row.remaining = GetJSONInt(resource, "remaining");
  }
}

}  // namespace nephora::twitter
