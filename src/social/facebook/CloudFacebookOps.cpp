// The Graph operations of TWexCustomFacebook: feeds, comments, likes and posts; profiles,
// friends, pages and groups; albums, pictures and the photo upload.

#include <limits>
#include <memory>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "social/facebook/CloudCustomFacebook.h"

namespace nephora::facebook {

namespace {

// The fields asked of a user's feed; they differ from kFeedFields, used for pages and groups, only
// in leaving out likes.
constexpr const char* kUserFeedFields =
    "message,id,picture,link,name,caption,description,created_time,updated_time,story,"
    "object_id,comments,to,from";
constexpr const char* kFeedFields =
    "message,id,picture,link,name,caption,description,created_time,updated_time,story,"
    "object_id,likes,comments,to,from";
// The profile fields GetProfileInfo asks for, sent as one comma-separated list.
constexpr const char* kProfileFields =
    "email,name,first_name,last_name,middle_name,link,id,gender,birthday,website,"
    "relationship_status,timezone,locale,verified,updated_time,location,hometown,"
    "significant_other";
// One request lists at most this many pictures of an album.
constexpr int kMaxPictures = 100;

// "/" and the object's identifier, encoded.
std::string ObjectPath(std::string_view ID) {
  // Every Graph path here starts this way: an ID of "me" gives "/me", and "123" gives "/123", with
  // the ID passed through URLEncode before it is joined.
  return "/" + URLEncode(ID);
}

// The "data" member of O as an array; nullptr when the member is absent or of another JSON type,
// which the dynamic_cast yields.
const TJSONArray* DataArray(const TJSONObject* O) {
  return dynamic_cast<const TJSONArray*>(TCloudBase::GetJSONValue(O, "data"));
}

// Adds one record per element of the listing page's "data" array to Into, read by the
// record's FromJSON, and answers how many. Every element is checked first: one that is no
// object fails the listing (EConvertError naming What), or with ObjectsOnly is passed over.
// At most Max records.
template <class List>
int AddRecords(List& Into, const TRpcReply& Page, std::string_view What, bool ObjectsOnly = false,
               int Max = std::numeric_limits<int>::max()) {
  const TJSONArray* data = ListingItems(Page, "data");
  int added = 0;
  const auto add = [&](const TJSONObject* Element) {
    // Past Max the remaining elements are passed over: Max 100 with 120 elements adds 100 records
    // and returns 100.
    if (added == Max) return;
    Into.Add()->FromJSON(Element);
    ++added;
  };
  // With ObjectsOnly, only the object elements are walked and the others are skipped; otherwise
  // ListingObjects checks the whole page first, given Page.Masker() and What for its error.
  if (ObjectsOnly)
    for (const TJSONObject* element : EachJSONObject(data)) add(element);
  else
    for (const TJSONObject* element : ListingObjects(Page.Masker(), data, What)) add(element);
  return added;
}

// The part header of the photo in an upload. The file name is written as a quoted string in
// which '"', CR and LF cannot stand: they are percent-escaped, as browsers send form file
// names.
std::string PhotoPartHeader(const std::string& FileName) {
  // Example: the name a"b followed by LF and .jpg becomes a%22b%0A.jpg; every other byte passes
  // through here, and SanitizeUTF8 then processes the whole name.
  std::string name;
  for (const char c : FileName) {
    if (c == '"')
      name += "%22";
    else if (c == '\r')
      name += "%0D";
    else if (c == '\n')
      name += "%0A";
    else
      name += c;
  }
  return "Content-Disposition: form-data; name=\"source\"; filename=\"" + SanitizeUTF8(name) +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

}  // namespace

// --- Feeds, comments, likes and posts ------------------------------------------------------

namespace {

// The feed request of an object: fields, limit, since and offset as the caller asks.
std::string FeedQuery(const std::string& ID, const char* Fields, std::int32_t Limit,
                      std::int32_t Offset, TDateTime Since) {
  // Example: ID "5", Limit 10, Offset 20 and Since 0 give /5/feed?fields=...&limit=10&offset=20; a
  // zero or negative Limit, Offset or Since leaves its parameter out.
  std::string query = ObjectPath(ID) + "/feed?fields=" + Fields;
  if (Limit > 0) query += "&limit=" + IntToStr(Limit);
  // The service reads a Unix time; the local date-time is sent as its UTC instant.
  if (Since > 0) query += "&since=" + DateTimeToMSec(Since);
  if (Offset > 0) query += "&offset=" + IntToStr(Offset);
  return query;
}

}  // namespace

// Sends a GET of Query under Token through SendListingItem and returns the reply for AddRecords or
// the caller to read.
TRpcReply TWexCustomFacebook::ListingPage(const std::string& Token, const std::string& Query) {
  return SendListingItem(Rpc(Token), TRpcRequest("GET", Query));
}

template <class List>
bool TWexCustomFacebook::RefillFromData(List& Into, const std::string& Query,
                                        std::string_view What) {
  // FilledWhole runs the fill on Into and its answer is returned; the count from AddRecords is
  // dropped here.
  return FilledWhole(Into, [&] { AddRecords(Into, ListingPage(FToken_Access, Query), What); });
}

int TWexCustomFacebook::ReadFeed(TFeed& Feed, const std::string& Query, std::int32_t Offset) {
  int added = 0;
  // Offset 0 replaces the feed's items (lfRefill); any other offset appends this page's records
  // (lfAppend) to those already held. The answer is how many records this one page added.
  FillWhole(
      *this, Feed,
      [&] { added = AddRecords(Feed, ListingPage(FToken_Access, Query), "Facebook feed"); },
      Offset == 0 ? lfRefill : lfAppend);
  return added;
}

int TWexCustomFacebook::GetFeed(TFacebookProfile* Profile, std::int32_t Count, std::int32_t Offset,
                                TDateTime Since) {
  // A null profile reads nothing and answers 0; the user feed passes Count straight through as the
  // limit, unlike the page and group forms.
  if (Profile == nullptr) return 0;
  return ReadFeed(*Profile->Feed(), FeedQuery(Profile->ID, kUserFeedFields, Count, Offset, Since),
                  Offset);
}

int TWexCustomFacebook::GetFeed(TFacebookPage* Page, std::int32_t Count, std::int32_t Offset,
                                TDateTime Since) {
  if (Page == nullptr) return 0;
  // Here the limit covers the skipped items too: Count 10 at Offset 20 asks limit=30&offset=20,
  // and Count 0 sends no limit at all.
  return ReadFeed(*Page->Feed(),
                  FeedQuery(Page->ID(), kFeedFields, Count > 0 ? Count + Offset : 0, Offset, Since),
                  Offset);
}

int TWexCustomFacebook::GetFeed(TFacebookGroup* Group, std::int32_t Count, std::int32_t Offset,
                                TDateTime Since) {
  if (Group == nullptr) return 0;
  // The same query shape as the page feed, built from the group's ID.
  return ReadFeed(
      *Group->Feed(),
      FeedQuery(Group->ID(), kFeedFields, Count > 0 ? Count + Offset : 0, Offset, Since), Offset);
}

// Each GetComments and GetLikes call refills its target list through RefillFromData; a null
// argument returns false without a request.
bool TWexCustomFacebook::GetComments(TFacebookFeedItem* FeedItem) {
  if (FeedItem == nullptr) return false;
  return RefillFromData(
      *FeedItem->Comments(),
      ObjectPath(FeedItem->ID) + "/comments?fields=id,message,created_time,user_likes,from",
      "Facebook comment list");
}

// The three listing forms of GetLikes share the path <ID>/likes with id and name; the page form
// below reads insights instead.
bool TWexCustomFacebook::GetLikes(TFacebookProfile* Profile) {
  if (Profile == nullptr) return false;
  return RefillFromData(*Profile->Likes(), ObjectPath(Profile->ID) + "/likes?fields=id,name",
                        "Facebook like list");
}

bool TWexCustomFacebook::GetLikes(TFacebookFeedItem* FeedItem) {
  if (FeedItem == nullptr) return false;
  return RefillFromData(*FeedItem->Likes(), ObjectPath(FeedItem->ID) + "/likes?fields=id,name",
                        "Facebook like list");
}

bool TWexCustomFacebook::GetLikes(TFacebookComment* Comment) {
  if (Comment == nullptr) return false;
  return RefillFromData(*Comment->Likes(), ObjectPath(Comment->ID) + "/likes?fields=id,name",
                        "Facebook like list");
}

bool TWexCustomFacebook::GetLikes(TFacebookPage* Page) {
  if (Page == nullptr) return false;
  // Page likes come from the page's insights, sent under the page's own token rather than the
  // user's.
  const auto reply =
      Rpc(Page->AccessToken()).Call("GET", ObjectPath(Page->ID()) + "/insights/page_fans");
  const TJSONArray* data = DataArray(reply.get());
  // Without a "data" array the answer is false and the page's Likes keeps its value.
  if (data == nullptr) return false;
  // Each metric's last "values" entry is read; with several metrics, the last non-empty value
  // wins. Metrics with no values are skipped, and true is returned even when nothing was set.
  for (int i = 0; i < GetArraySize(data); ++i) {
    const auto* element = dynamic_cast<const TJSONObject*>(GetArrayItem(data, i));
    const auto* values = dynamic_cast<const TJSONArray*>(GetJSONValue(element, "values"));
    const int count = GetArraySize(values);
    if (count == 0) continue;
    const auto* last = dynamic_cast<const TJSONObject*>(GetArrayItem(values, count - 1));
    const std::string value = GetJSONPropCheck(last, "value");
    if (!value.empty()) Page->FLikes = StrToInt(value);
  }
  return true;
}

std::string TWexCustomFacebook::Post(const std::string& Msg, const std::string& Link,
                                     const std::string& Image) {
  return Post(Msg, Link, Image, nullptr);
}

std::string TWexCustomFacebook::Post(const std::string& Msg, const std::string& Link,
                                     const std::string& Image, TFacebookPage* Page) {
  // With no user token there is no request and the answer is empty, even when a page with its own
  // token is given.
  if (FToken_Access.empty()) return std::string();
  // With a page's token, "me" is the page.
  return GraphPostForm("/me/feed", Page != nullptr ? Page->AccessToken() : FToken_Access,
                       {{"message", Msg}, {"link", Link}, {"picture", Image}});
}

std::string TWexCustomFacebook::PostGroup(const std::string& Msg, const std::string& Link,
                                          TFacebookGroup* Group) {
  if (FToken_Access.empty()) return std::string();
  // A null group posts to the user's own feed; the user token is sent either way.
  const std::string path = Group != nullptr ? ObjectPath(Group->ID()) + "/feed" : "/me/feed";
  return GraphPostForm(path, FToken_Access, {{"message", Msg}, {"link", Link}});
}

// --- Profile, friends, pages and groups ----------------------------------------------------

void TWexCustomFacebook::GetUserInfo() {
  // Reads into the component's Profile(); the answer of GetProfileInfo is dropped.
  GetProfileInfo("me", Profile());
}

bool TWexCustomFacebook::GetProfileInfo(const std::string& ID, TFacebookProfile* Profile) {
  if (Profile == nullptr) return false;
  const auto reply = Rpc(FToken_Access).Call("GET", ObjectPath(ID) + "?fields=" + kProfileFields);
  // A falsy reply answers false and leaves Profile untouched.
  if (!reply) return false;
  Profile->FromJSON(reply.get());
  return true;
}

std::string TWexCustomFacebook::GetProfilePicture(const std::string& ID,
                                                  TFaceBookProfilePicture ASize) {
  // ASize indexes this table, so the order of its entries pairs each size with the type text sent.
  static constexpr const char* kTypes[] = {"square", "small", "normal", "large"};
  // The picture query goes out with an empty token; with redirect=false the reply is a JSON object
  // whose data.url is returned.
  const auto reply =
      Rpc(std::string())
          .Call("GET",
                ObjectPath(ID) + "/picture?redirect=false&type=" + kTypes[static_cast<int>(ASize)]);
  return GetJSONText(dynamic_cast<const TJSONObject*>(GetJSONValue(reply.get(), "data")), "url");
}

void TWexCustomFacebook::GetFriends(const std::string& UserID) {
  // An empty UserID reads the signed-in user's friends as "me".
  const std::string user = UserID.empty() ? std::string("me") : UserID;
  // total starts at the current count, so a reply without a summary keeps it; it is stored only
  // when FilledWhole reports the list was filled whole.
  std::int32_t total = FriendsCount;
  const bool whole = FilledWhole(*FFriendList, [&] {
    const TRpcReply page = ListingPage(FToken_Access, ObjectPath(user) + "/friends?fields=id,name");
    // A reply whose text is empty or does not open with '{' is raised as not a listing before any
    // element is read.
    if (page.Text.empty() || page.Text.front() != '{') RaiseNotAListing(page);
    for (const TJSONObject* element :
         ListingObjects(*this, ListingItems(page, "data"), "Facebook friend list")) {
      TFacebookProfile* friendProfile = FFriendList->Add();
      friendProfile->FullName = GetJSONText(element, "name");
      friendProfile->ID = GetJSONText(element, "id");
    }
    // FriendsCount takes summary.total_count from the reply, not the number of records added to
    // FFriendList.
    if (const auto* summary =
            dynamic_cast<const TJSONObject*>(GetJSONValue(page.Object(), "summary")))
      total = StrToInt(GetJSONText(summary, "total_count"));
  });
  if (whole) FriendsCount = total;
}

bool TWexCustomFacebook::GetGroups() {
  // Groups and pages are listed for Profile()->ID, so GetUserInfo must have filled it first;
  // otherwise this raises before any request is made.
  if (Profile()->ID.empty()) throw Exception("No profile ID set. Call GetUserInfo first");
  return RefillFromData(*FGroupList, ObjectPath(Profile()->ID) + "/groups", "Facebook group list");
}

bool TWexCustomFacebook::GetPages() {
  if (Profile()->ID.empty()) throw Exception("No profile ID set. Call GetUserInfo first");
  return RefillFromData(*FPageList, ObjectPath(Profile()->ID) + "/accounts", "Facebook page list");
}

// --- Albums, pictures and photo upload -----------------------------------------------------

bool TWexCustomFacebook::GetAlbums(TFacebookProfile* Profile) {
  if (Profile == nullptr) return false;
  // A profile without an ID lists the signed-in user's albums under "me".
  const std::string user = Profile->ID.empty() ? std::string("me") : Profile->ID;
  return RefillFromData(*Profile->Albums(),
                        ObjectPath(user) +
                            "/albums?fields=id,name,cover_photo,link,description,created_time,"
                            "updated_time",
                        "Facebook album list");
}

bool TWexCustomFacebook::GetAlbums(const std::string& ID) {
  // Overwrites the ID of the shared AlbumProfile, so its albums from an earlier call are replaced;
  // an empty ID reads "me".
  AlbumProfile()->ID = ID;
  return GetAlbums(AlbumProfile());
}

bool TWexCustomFacebook::GetPictures(TFacebookAlbum* Album) {
  if (Album == nullptr) return false;
  TFacebookPictureList& pictures = *Album->Pictures();
  const std::string query =
      ObjectPath(Album->ID) +
      "/photos?fields=id,name,link,source,created_time&limit=" + IntToStr(kMaxPictures);
  // The limit and Max are both kMaxPictures: one request, at most 100 pictures, with non-object
  // elements skipped rather than failing the list.
  return FilledWhole(pictures, [&] {
    AddRecords(pictures, ListingPage(FToken_Access, query), "Facebook picture list", true,
               kMaxPictures);
  });
}

std::string TWexCustomFacebook::GetImageURL(const std::string& ImageID) {
  // An empty ImageID returns an empty string without a request.
  if (ImageID.empty()) return std::string();
  const auto reply = Rpc(FToken_Access).Call("GET", ObjectPath(ImageID) + "?fields=id,source");
  return GetJSONText(reply.get(), "source");
}

std::string TWexCustomFacebook::PostImage(const std::string& Msg, const std::string& FileName) {
  return PostImage(Msg, FileName, nullptr, nullptr);
}

std::string TWexCustomFacebook::PostImage(const std::string& Msg, const std::string& FileName,
                                          TFacebookAlbum* Album) {
  return PostImage(Msg, FileName, Album, nullptr);
}

std::string TWexCustomFacebook::PostImage(const std::string& Msg, const std::string& FileName,
                                          TFacebookAlbum* Album, TFacebookPage* Page) {
  // Without an album the photo goes to "me"; with Page it is sent under the page's token instead
  // of the user's.
  const std::string target = Album != nullptr ? Album->ID : std::string("me");
  // Either delimiter separates the folder from the name.
  const std::size_t cut = FileName.find_last_of("/\\");
  // Example: "C:\pics\a.jpg" gives the name "a.jpg" and the FileName "C:\pics/a.jpg"; only the
  // last delimiter becomes "/".
  const std::string name = cut == std::string::npos ? FileName : FileName.substr(cut + 1);
  TRpcUpload upload;
  upload.Url = ObjectPath(target) + "/photos";
  upload.Command = hcPostMultiPart;
  upload.FileName = cut == std::string::npos ? name : FileName.substr(0, cut) + "/" + name;
  // The message is sent encoded by QuarnUTF8Encode, and the photo part header carries only the
  // bare file name.
  upload.Form.Field("message", QuarnUTF8Encode(Msg)).FileHeader(PhotoPartHeader(name));
  const TRpcReply reply =
      Rpc(Page != nullptr ? Page->AccessToken() : FToken_Access).Upload(std::move(upload));
  // A Facebook error reply gives an empty string; otherwise the answer is the new photo's "id".
  return IsFacebookError(reply) ? std::string() : GetJSONText(reply.Object(), "id");
}

}  // namespace nephora::facebook
