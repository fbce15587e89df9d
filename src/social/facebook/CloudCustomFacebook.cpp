/*
 * Implements the Graph API plumbing of the Facebook component. The constructor sets APIBase and
 * creates the owned profile and list records. AfterConstruction replaces the default sign-in
 * scopes and tags the settings object. Every request goes through Rpc, which applies
 * IsFacebookError and an optional bearer token; GraphPostForm builds on it for form posts and
 * TestTokens for checking a token. GetAuthToken exchanges the authorization code for tokens and
 * always ends in AcceptTokens, and Logout also calls the web host's logout page.
 */
#include "social/facebook/CloudCustomFacebook.h"

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"

namespace nephora::facebook {

namespace {

// Serves both as the API root host and as the token exchange host; kWebHost is used only by
// Logout.
constexpr const char* kGraphHost = "graph.facebook.com";
constexpr const char* kWebHost = "www.facebook.com";
constexpr const char* kDevURL = "https://developers.facebook.com/apps";
constexpr const char* kTokenResource = "/oauth/access_token";

}  // namespace

// Three checks, in order: a non-success status, then no JSON object, then an "error" member. For
// example, a 200 reply whose body is {"error":{...}} is still an error.
bool IsFacebookError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

// Every owned record is created here, so Profile(), FriendList(), PageList(), GroupList() and
// Albums() have an object to answer from construction on.
TWexCustomFacebook::TWexCustomFacebook(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      APIBase(std::string("https://") + kGraphHost),
      FAlbumProfile(std::make_unique<TFacebookProfile>()),
      FProfile(std::make_unique<TFacebookProfile>()),
      FFriendList(std::make_unique<TFacebookProfileList>()),
      FPageList(std::make_unique<TFacebookPageList>()),
      FGroupList(std::make_unique<TFacebookGroupList>()) {}

TWexCustomFacebook::~TWexCustomFacebook() = default;

void TWexCustomFacebook::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // Drops whatever scopes the base added, leaving exactly these eleven.
  Scopes()->Clear();
  for (const char* scope : {"manage_pages", "user_friends", "user_posts", "user_photos",
                            "user_hometown", "user_location", "user_likes", "user_birthday",
                            "user_gender", "user_link", "read_insights"})
    Scopes()->Add(scope);
  App()->Service = "Facebook";
  App()->DevURL = kDevURL;
}

std::uint32_t TWexCustomFacebook::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(4, 1));
}

// Albums live on FAlbumProfile, so GetAlbums(ID) fills this list without touching Profile().
TFacebookAlbumList* TWexCustomFacebook::Albums() const noexcept {
  return FAlbumProfile->Albums();
}

void TWexCustomFacebook::SetAlbums(std::unique_ptr<TFacebookAlbumList> Value) {
  FAlbumProfile->SetAlbums(std::move(Value));
}

// With an empty Token no Authorization header is set; GetProfilePicture depends on this to send
// its request without a token.
TRpcClient TWexCustomFacebook::Rpc(const std::string& Token) {
  TRpcClient client(*this, IsFacebookError);
  client.Base(APIBase);
  if (!Token.empty()) client.Bearer(Token);
  return client;
}

std::string TWexCustomFacebook::GraphPostForm(
    const std::string& Path, const std::string& Token,
    std::initializer_list<std::pair<const char*, std::string>> Fields) {
  // The token is sent in the body as well as in the bearer header. Token "T" with fields
  // {"message","hi"} and {"link",""} gives "access_token=T&message=hi", because the empty link is
  // left out.
  std::string body = "access_token=" + URLEncode(Token);
  for (const auto& [name, value] : Fields)
    if (!value.empty()) body += std::string("&") + name + "=" + URLEncode(value);
  return GetJSONText(Rpc(Token)
                         .Header("Content-Type", "application/x-www-form-urlencoded")
                         .Call("POST", Path, std::move(body))
                         .get(),
                     "id");
}

bool TWexCustomFacebook::TestTokens() {
  // Call's result is tested against nullptr, so any reply rejected by IsFacebookError makes this
  // false.
  return Rpc(FToken_Access).Call("GET", "/me") != nullptr;
}

void TWexCustomFacebook::GetAuthToken() {
  TOAuth2Tokens tokens;
  // Without a code no request is made, and AcceptTokens still gets the empty tokens, which the
  // header says leads to DoAccessDenied.
  if (!FToken_Auth.empty())
    tokens = RequestOAuth2TokensByGet(*this, {kGraphHost, kTokenResource},
                                      {{"client_id", App()->Key()},
                                       {"redirect_uri", App()->CallBackURL()},
                                       {"client_secret", App()->Secret()},
                                       {"code", FToken_Auth}});
  AcceptTokens(tokens);
}

void TWexCustomFacebook::Logout() {
  // The base logout runs first. The browser session is then ended with a GET whose "next" is the
  // URL-encoded web home page.
  TCloudBaseWin::Logout();
  const std::string home = std::string("https://") + kWebHost + "/";
  HttpsGet(home + "logout.php?next=" + URLEncode(home) +
           "&access_token=" + URLEncode(FToken_Access));
}

}  // namespace nephora::facebook
