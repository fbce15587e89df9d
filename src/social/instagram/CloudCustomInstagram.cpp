/*
 * Implements the Instagram v1 client. Reads fill the component's collections from the reply's
 * "data": FUsers, FPhotos and FTags, or a photo's own Likes and Comments. Writes follow, like and
 * comment by POST or DELETE and answer the raw reply text. Every path carries the access token in
 * its query, and writes also send it as a bearer header. Each read sends one request and names the
 * page it wants through the paging pieces given by the caller.
 */
#include "social/instagram/CloudCustomInstagram.h"

#include <vector>

#include "core/base/CloudJSON.h"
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
  // Empty when Value is empty; otherwise for example ("max_id", "abc") gives "&max_id=abc". The
  // leading "&" means the piece must follow a query that already has its "?".
  return Value.empty() ? std::string() : std::string("&") + Name + "=" + URLEncode(Value);
}

// The count, max and min pieces of the media listings.
std::string MediaPaging(std::int32_t Count, const std::string& MaxID, const std::string& MinID) {
  // A Count of 0 or less is left out, so Count 20, MaxID "x" and MinID "" give
  // "&count=20&max_id=x".
  std::string query;
  if (Count > 0) query += "&count=" + IntToStr(Count);
  return query + InstaQueryPiece("max_id", MaxID) + InstaQueryPiece("min_id", MinID);
}

}  // namespace

bool IsInstagramError(const TRpcReply& Reply) {
  // Any JSON type of "data" passes, since listings answer an array and single reads an object; a
  // reply that is no JSON object fails.
  return GetJSONMember(Reply.Object(), "data") == nullptr;
}

// The three collections are owned by the component (this as their owner); FProfile has no owner.
TWexCustomInstagram::TWexCustomInstagram(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FUsers(std::make_unique<TInstagramUsers>(this)),
      FPhotos(std::make_unique<TInstagramPhotos>(this)),
      FProfile(std::make_unique<TInstagramUser>()),
      FTags(std::make_unique<TInstagramTags>(this)) {}

TWexCustomInstagram::~TWexCustomInstagram() = default;

void TWexCustomInstagram::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // Cleared first so the base's scopes are replaced by these six, not added to.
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

// Reads call this without the bearer header and rely on the access_token in the query that ApiPath
// builds; the base is the bare host, so paths start with "/v1/".
TRpcClient TWexCustomInstagram::Rpc(bool Bearer) {
  TRpcClient client(*this, IsInstagramError);
  client.Base("https://" + APIHost);
  if (Bearer) client.Bearer(FToken_Access);
  return client;
}

// For example Path "users/self/" and Query "&count=5" give "/v1/users/self/?access_token=" plus
// the encoded token plus "&count=5". Query must be empty or begin with "&".
std::string TWexCustomInstagram::ApiPath(const std::string& Path, const std::string& Query) const {
  return "/v1/" + Path + "?access_token=" + URLEncode(FToken_Access) + Query;
}

// --- Reads ---------------------------------------------------------------------------------

void TWexCustomInstagram::ReadList(TCollection& Items, const std::string& Url,
                                   std::string_view What,
                                   const std::function<void(const TJSONObject*)>& Add) {
  // Sends a single request and follows no further page. Each object of "data" that ListingObjects
  // accepts goes to Add, and What names the list in its messages.
  FillWhole(*this, Items, [&] {
    const TRpcReply page = SendListingItem(Rpc(), TRpcRequest("GET", Url));
    for (const TJSONObject* item : ListingObjects(*this, ListingItems(page, "data"), What))
      Add(item);
  });
}

// Answers whether the reply's pagination named a "next_max_id". NextTagID gets its
// "next_max_tag_id" text, or empty.
bool TWexCustomInstagram::ReadMedia(const std::string& Url, std::string& NextTagID) {
  std::string tag;
  bool more = false;
  FillWhole(*this, *FPhotos, [&] {
    const TRpcReply page = SendListingItem(Rpc(), TRpcRequest("GET", Url));
    const std::vector<const TJSONObject*> items =
        ListingObjects(*this, ListingItems(page, "data"), "Instagram media list");
    // Read before the items, whose reading sends requests of its own.
    if (const TJSONValue* pagination = GetJSONMember(page.Object(), "pagination")) {
      const auto& paging = pagination->As<TJSONObject>();
      // Value() gives the member's text, so a tag ID is kept as text even if the reply gives it as
      // a number.
      if (const TJSONValue* next = GetJSONMember(&paging, "next_max_tag_id")) tag = next->Value();
      more = GetJSONMember(&paging, "next_max_id") != nullptr;
    }
    for (const TJSONObject* item : items) FPhotos->Add()->FromJSON(item);
  });
  // Assigned only after FillWhole returns, so an exception leaves the caller's NextTagID as it
  // was.
  NextTagID = tag;
  return more;
}

bool TWexCustomInstagram::GetFeed(std::int32_t Count, const std::string& MaxID,
                                  const std::string& MinID) {
  std::string tag;
  // The next tag is read but dropped; only the "more" flag reaches the caller.
  return ReadMedia(ApiPath("users/self/feed", MediaPaging(Count, MaxID, MinID)), tag);
}

bool TWexCustomInstagram::GetMediaByUser(const std::string& UserID, std::int32_t Count,
                                         const std::string& MaxID, const std::string& MinID) {
  // An empty UserID means the signed-in user; other IDs are URL-encoded into the path.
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
  // No paging pieces here, so one call answers only the first page the service returns.
  return ReadMedia(url, tag);
}

std::string TWexCustomInstagram::GetMediaByTag(const std::string& HashTag,
                                               const std::string& MaxTagID,
                                               const std::string& MinTagID) {
  // An empty tag sends nothing, leaves FPhotos as it was and answers empty text.
  if (HashTag.empty()) return std::string();
  std::string next;
  ReadMedia(
      ApiPath("tags/" + URLEncode(HashTag) + "/media/recent/",
              InstaQueryPiece("max_tag_id", MaxTagID) + InstaQueryPiece("min_tag_id", MinTagID)),
      next);
  // Empty when the reply named no next tag.
  return next;
}

void TWexCustomInstagram::ReadUsers(const std::string& Url) {
  // Each item is read into the User of a new entry in FUsers.
  ReadList(*FUsers, Url, "Instagram user list",
           [this](const TJSONObject* Item) { FUsers->Add()->User()->FromJSON(Item); });
}

void TWexCustomInstagram::GetFollowing(const std::string& UserID) {
  if (!UserID.empty()) {
    // Emptied before the throw, so the caller never sees the previous listing as if it were the
    // answer.
    FUsers->Clear();
    throw Exception("The UserID parameter is no longer supported by the service.");
  }
  ReadUsers(ApiPath("users/self/follows/"));
}

void TWexCustomInstagram::GetFollowers(const std::string& UserID) {
  if (!UserID.empty()) {
    FUsers->Clear();
    throw Exception("The UserID parameter is no longer supported by the service.");
  }
  ReadUsers(ApiPath("users/self/followed-by/"));
}

void TWexCustomInstagram::SearchUsers(const std::string& Keyword) {
  // Unlike GetFollowing, an empty keyword leaves FUsers as it was and sends nothing.
  if (Keyword.empty()) return;
  ReadUsers("/v1/users/search?q=" + URLEncode(Keyword) +
            "&access_token=" + URLEncode(FToken_Access));
}

void TWexCustomInstagram::SearchTags(const std::string& Keyword) {
  if (Keyword.empty()) return;
  ReadList(*FTags,
           "/v1/tags/search?q=" + URLEncode(Keyword) + "&access_token=" + URLEncode(FToken_Access),
           "Instagram tag list", [this](const TJSONObject* Item) { FTags->Add()->FromJSON(Item); });
}

void TWexCustomInstagram::GetProfile(const std::string& UserID, TInstagramUser* User) {
  const std::string user = UserID.empty() ? "self" : URLEncode(UserID);
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("GET", ApiPath("users/" + user + "/"));
  // With no reply nothing is changed. A nullptr User still costs the request, but its result is
  // dropped.
  if (reply && User != nullptr) User->FromJSON(&reply->GetValue("data")->As<TJSONObject>());
}

bool TWexCustomInstagram::TestTokens() {
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("GET", ApiPath("users/self/"));
  // True only when a reply came and its "data" is an object.
  return reply && dynamic_cast<const TJSONObject*>(reply->GetValue("data")) != nullptr;
}

void TWexCustomInstagram::GetLikes(TInstagramPhoto* Photo) {
  if (Photo == nullptr) return;
  // The likers go into the photo's own Likes collection, not FUsers.
  TInstagramUsers* likes = Photo->Likes();
  ReadList(*likes, ApiPath("media/" + URLEncode(Photo->ID) + "/likes/"), "Instagram like list",
           [likes](const TJSONObject* Item) { likes->Add()->User()->FromJSON(Item); });
}

void TWexCustomInstagram::GetComments(TInstagramPhoto* Photo) {
  if (Photo == nullptr) return;
  TInstagramComments* comments = Photo->Comments();
  ReadList(*comments, ApiPath("media/" + URLEncode(Photo->ID) + "/comments/"),
           "Instagram comment list",
           [comments](const TJSONObject* Item) { comments->Add()->FromJSON(Item); });
}

// --- Writes --------------------------------------------------------------------------------

std::string TWexCustomInstagram::WriteReply(const std::string& Verb, const std::string& Path,
                                            const std::string& Body, bool FormBody) {
  TRpcRequest request(Verb, Path);
  request.Body = Body;
  // Only form bodies get a Content-Type set here. RelationshipStatus sends its "action=" body with
  // FormBody false.
  if (FormBody) AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  // Writes send the bearer header in addition to the token in ApiPath's query.
  const TRpcReply reply = Rpc(true).Send(std::move(request));
  // A POST's reply is kept only for the statuses the core's POST reads.
  const bool kept = Verb != "POST" || reply.Status == 200 || reply.Status == 201 ||
                    (reply.Status >= 400 && reply.Status <= 403);
  // For example a POST answered 404 or 500 gives empty text, while a DELETE keeps its reply text
  // whatever the status.
  return kept ? reply.Text : std::string();
}

std::string TWexCustomInstagram::RelationshipStatus(const std::string& UserID,
                                                    const std::string& Action) {
  // With no token, user or action nothing is sent and the answer is empty.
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
  // The comment goes as the form body "text=" plus the HTTP-encoded text.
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
  // The URL is fetched as given, with no access token or bearer added; DownloadSucceeded turns the
  // transfer's result into the answer.
  return DownloadSucceeded(HttpsGetFile(APhotoURL, TCoreCloudHeaders(), ATargetFile, 0));
}

}  // namespace nephora::instagram
