#include "social/instagram/CloudCustomInstagram.h"

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::instagram {

namespace {

constexpr const char* kInstagramDevURL = "https://www.instagram.com/developer/";

// "&name=" and the encoded value, when the value is not empty.
std::string InstaQueryPiece(const char* Name, const std::string& Value) {
  return Value.empty() ? std::string() : std::string("&") + Name + "=" + URLEncode(Value);
}

// The count, max and min pieces of the media listings.
std::string MediaPaging(std::int32_t Count, const std::string& MaxID, const std::string& MinID) {
  std::string query;
  if (Count > 0) query += "&count=" + IntToStr(Count);
  return query + InstaQueryPiece("max_id", MaxID) + InstaQueryPiece("min_id", MinID);
}

// The reply's "data" as an array (the rule has made sure it is there); EInvalidCast for
// another kind.
const TJSONArray& DataArray(const TJSONObject& Reply) {
  return Reply.GetValue("data")->As<TJSONArray>();
}

const TJSONObject& Element(const TJSONArray& Array, int Index) {
  return Array.Items(Index)->As<TJSONObject>();
}

}  // namespace

bool IsInstagramError(const TRpcReply& Reply) {
  return GetJSONMember(Reply.Object(), "data") == nullptr;
}

TWexCustomInstagram::TWexCustomInstagram(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FUsers(std::make_unique<TInstagramUsers>(this)),
      FPhotos(std::make_unique<TInstagramPhotos>(this)),
      FProfile(std::make_unique<TInstagramUser>()),
      FTags(std::make_unique<TInstagramTags>(this)) {}

TWexCustomInstagram::~TWexCustomInstagram() = default;

void TWexCustomInstagram::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  Scopes()->Clear();
  for (const char* scope :
       {"likes", "comments", "relationships", "basic", "public_content", "follower_list"})
    Scopes()->Add(scope);
  App()->Service = "Instagram";
  App()->DevURL = kInstagramDevURL;
}

std::uint32_t TWexCustomInstagram::GetVersionNr() const {
  return MakeLong(MakeWord(1, 3), MakeWord(0, 1));
}

TRpcClient TWexCustomInstagram::Rpc(bool Bearer) {
  TRpcClient client(*this, IsInstagramError);
  client.Base("https://" + APIHost);
  if (Bearer) client.Bearer(FToken_Access);
  return client;
}

std::string TWexCustomInstagram::ApiPath(const std::string& Path, const std::string& Query) const {
  return "/v1/" + Path + "?access_token=" + URLEncode(FToken_Access) + Query;
}

// --- Reads ---------------------------------------------------------------------------------

bool TWexCustomInstagram::ReadMedia(const std::string& Url, std::string& NextTagID) {
  const TRpcReply reply = SendListingItem(Rpc(), TRpcRequest("GET", Url));
  TListingRefill refill(*FPhotos);
  const TJSONArray& data = DataArray(*reply.Object());
  for (int i = 0; i < data.Count(); ++i) {
    const TJSONObject& item = Element(data, i);  // before the record: a wrong kind adds none
    FPhotos->Add()->FromJSON(&item);
  }
  std::string tag;
  bool more = false;
  const TJSONValue* pagination = reply.Object()->GetValue("pagination");
  if (pagination != nullptr && !pagination->Null()) {
    const auto& page = pagination->As<TJSONObject>();
    if (const TJSONValue* next = page.GetValue("next_max_tag_id"); next && !next->Null())
      tag = next->Value();
    const TJSONValue* next = page.GetValue("next_max_id");
    more = next != nullptr && !next->Null();
  }
  refill.Commit();
  NextTagID = tag;
  return more;
}

bool TWexCustomInstagram::GetFeed(std::int32_t Count, const std::string& MaxID,
                                  const std::string& MinID) {
  std::string tag;
  return ReadMedia(ApiPath("users/self/feed", MediaPaging(Count, MaxID, MinID)), tag);
}

bool TWexCustomInstagram::GetMediaByUser(const std::string& UserID, std::int32_t Count,
                                         const std::string& MaxID, const std::string& MinID) {
  const std::string user = UserID.empty() ? "self" : URLEncode(UserID);
  std::string tag;
  return ReadMedia(ApiPath("users/" + user + "/media/recent/", MediaPaging(Count, MaxID, MinID)),
                   tag);
}

bool TWexCustomInstagram::GetMediaByLocation(double Latitude, double Longitude) {
  // The coordinates come first in this query, the token last.
  const std::string url = "/v1/media/search/?lat=" + FloatToStr(Latitude) +
                          "&lng=" + FloatToStr(Longitude) +
                          "&access_token=" + URLEncode(FToken_Access);
  std::string tag;
  return ReadMedia(url, tag);
}

std::string TWexCustomInstagram::GetMediaByTag(const std::string& HashTag,
                                               const std::string& MaxTagID,
                                               const std::string& MinTagID) {
  if (HashTag.empty()) return std::string();
  std::string next;
  ReadMedia(
      ApiPath("tags/" + URLEncode(HashTag) + "/media/recent/",
              InstaQueryPiece("max_tag_id", MaxTagID) + InstaQueryPiece("min_tag_id", MinTagID)),
      next);
  return next;
}

void TWexCustomInstagram::ReadUsers(const std::string& Url) {
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("GET", Url);
  if (!reply) return;
  const TJSONArray& data = DataArray(*reply);
  for (int i = 0; i < data.Count(); ++i) {
    const TJSONObject& item = Element(data, i);
    FUsers->Add()->User()->FromJSON(&item);
  }
}

void TWexCustomInstagram::GetFollowing(const std::string& UserID) {
  FUsers->Clear();
  if (!UserID.empty())
    throw Exception("The UserID parameter is no longer supported by the service.");
  ReadUsers(ApiPath("users/self/follows/"));
}

void TWexCustomInstagram::GetFollowers(const std::string& UserID) {
  FUsers->Clear();
  if (!UserID.empty())
    throw Exception("The UserID parameter is no longer supported by the service.");
  ReadUsers(ApiPath("users/self/followed-by/"));
}

void TWexCustomInstagram::SearchUsers(const std::string& Keyword) {
  if (Keyword.empty()) return;
  FUsers->Clear();
  ReadUsers("/v1/users/search?q=" + URLEncode(Keyword) +
            "&access_token=" + URLEncode(FToken_Access));
}

void TWexCustomInstagram::SearchTags(const std::string& Keyword) {
  if (Keyword.empty()) return;
  FTags->Clear();
  const std::unique_ptr<TJSONObject> reply =
      Rpc().Call("GET", "/v1/tags/search?q=" + URLEncode(Keyword) +
                            "&access_token=" + URLEncode(FToken_Access));
  if (!reply) return;
  const TJSONArray& data = DataArray(*reply);
  for (int i = 0; i < data.Count(); ++i) {
    const TJSONObject& item = Element(data, i);
    FTags->Add()->FromJSON(&item);
  }
}

void TWexCustomInstagram::GetProfile(const std::string& UserID, TInstagramUser* User) {
  const std::string user = UserID.empty() ? "self" : URLEncode(UserID);
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("GET", ApiPath("users/" + user + "/"));
  if (reply && User != nullptr) User->FromJSON(&reply->GetValue("data")->As<TJSONObject>());
}

bool TWexCustomInstagram::TestTokens() {
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("GET", ApiPath("users/self/"));
  return reply && dynamic_cast<const TJSONObject*>(reply->GetValue("data")) != nullptr;
}

void TWexCustomInstagram::GetLikes(TInstagramPhoto* Photo) {
  if (Photo == nullptr) return;
  const TRpcReply reply = SendListingItem(
      Rpc(), TRpcRequest("GET", ApiPath("media/" + URLEncode(Photo->ID) + "/likes/")));
  TListingRefill refill(*Photo->Likes());
  const TJSONArray& data = DataArray(*reply.Object());
  for (int i = 0; i < data.Count(); ++i) {
    const TJSONObject& item = Element(data, i);
    Photo->Likes()->Add()->User()->FromJSON(&item);
  }
  refill.Commit();
}

void TWexCustomInstagram::GetComments(TInstagramPhoto* Photo) {
  if (Photo == nullptr) return;
  const TRpcReply reply = SendListingItem(
      Rpc(), TRpcRequest("GET", ApiPath("media/" + URLEncode(Photo->ID) + "/comments/")));
  TListingRefill refill(*Photo->Comments());
  const TJSONArray& data = DataArray(*reply.Object());
  for (int i = 0; i < data.Count(); ++i) {
    const TJSONObject& item = Element(data, i);
    Photo->Comments()->Add()->FromJSON(&item);
  }
  refill.Commit();
}

// --- Writes --------------------------------------------------------------------------------

std::string TWexCustomInstagram::WriteReply(const std::string& Verb, const std::string& Path,
                                            const std::string& Body, bool FormBody) {
  TRpcRequest request(Verb, Path);
  request.Body = Body;
  if (FormBody) AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  const TRpcReply reply = Rpc(true).Send(std::move(request));
  // A POST's reply is kept only for the statuses the core's POST reads.
  const bool kept = Verb != "POST" || reply.Status == 200 || reply.Status == 201 ||
                    (reply.Status >= 400 && reply.Status <= 403);
  return kept ? reply.Text : std::string();
}

std::string TWexCustomInstagram::RelationshipStatus(const std::string& UserID,
                                                    const std::string& Action) {
  if (FToken_Access.empty() || UserID.empty() || Action.empty()) return std::string();
  return WriteReply("POST", ApiPath("users/" + URLEncode(UserID) + "/relationship/"),
                    "action=" + URLEncode(Action), false);
}

std::string TWexCustomInstagram::Follow(const std::string& ID) {
  return RelationshipStatus(ID, "follow");
}

std::string TWexCustomInstagram::UnFollow(const std::string& ID) {
  return RelationshipStatus(ID, "unfollow");
}

std::string TWexCustomInstagram::Like(const std::string& ID) {
  if (FToken_Access.empty() || ID.empty()) return std::string();
  return WriteReply("POST", ApiPath("media/" + URLEncode(ID) + "/likes/"), std::string(), false);
}

std::string TWexCustomInstagram::UnLike(const std::string& ID) {
  if (FToken_Access.empty() || ID.empty()) return std::string();
  return WriteReply("DELETE", ApiPath("media/" + URLEncode(ID) + "/likes/"), std::string(), false);
}

std::string TWexCustomInstagram::PostComment(const std::string& ID, const std::string& Text) {
  if (FToken_Access.empty() || ID.empty() || Text.empty()) return std::string();
  return WriteReply("POST", ApiPath("media/" + URLEncode(ID) + "/comments/"),
                    "text=" + HTTPEncode(Text), true);
}

std::string TWexCustomInstagram::DeleteComment(const std::string& MediaID,
                                               const std::string& CommentID) {
  if (FToken_Access.empty() || MediaID.empty() || CommentID.empty()) return std::string();
  return WriteReply("DELETE",
                    ApiPath("media/" + URLEncode(MediaID) + "/comments/" + URLEncode(CommentID)),
                    std::string(), false);
}

bool TWexCustomInstagram::DownloadPhoto(const std::string& ATargetFile,
                                        const std::string& APhotoURL) {
  return DownloadSucceeded(HttpsGetFile(APhotoURL, TCoreCloudHeaders(), ATargetFile, 0));
}

}  // namespace nephora::instagram
