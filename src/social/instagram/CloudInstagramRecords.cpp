/*
 * Fills the Instagram records from the service's JSON and copies them from one record to another.
 * FromJSON sets a field only when its member is present, so an absent member leaves the earlier
 * value in place. Nested objects are read through InstaObject, which raises EInvalidCast when a
 * member has the wrong kind. A photo that sits in a client's Photos collection asks that client
 * for its comments and likes, so reading it costs two more requests. Assign ignores a source of
 * another type, or the record itself, and copies only selected fields.
 */
#include "social/instagram/CloudInstagramRecords.h"

#include "core/base/CloudJSON.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "social/instagram/CloudCustomInstagram.h"

namespace nephora::instagram {

namespace {

// The member Name read as an object; nullptr when absent or null (GetJSONMember). Raises
// EInvalidCast for another kind.
const TJSONObject* InstaObject(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* value = GetJSONMember(O, Name);
  return value != nullptr ? &value->As<TJSONObject>() : nullptr;
}

// A coordinate, with "." as the decimal separator whatever the process's format settings;
// text that is no number raises EConvertError.
void InstaCoordinate(const TJSONObject* O, std::string_view Name, double& Into) {
  // An absent member leaves Into unchanged. Text such as "51.5" reads as 51.5 even where the
  // process uses a comma as its decimal separator.
  if (const TJSONValue* value = GetJSONMember(O, Name))
    Into = StrToFloat(value->Value(), InvariantFormatSettings());
}

// An image missing from Images leaves Into unchanged, so a photo without a "low_resolution" entry
// keeps the LowRes it held before.
void InstaImage(const TJSONObject* Images, std::string_view Name, TInstagramImage& Into) {
  const TJSONObject* image = InstaObject(Images, Name);
  if (image == nullptr) return;
  ReadJSONText(image, "url", Into.URL);
  ReadJSONInt(image, "height", Into.Height);
  ReadJSONInt(image, "width", Into.Width);
}

void CopyImage(const TInstagramImage& From, TInstagramImage& To) {
  To.URL = From.URL;
  To.Width = From.Width;
  To.Height = From.Height;
}

}  // namespace

// --- TInstagramUser ------------------------------------------------------------------------

void TInstagramUser::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "username", UserName);
  ReadJSONText(jo, "full_name", FullName);
  ReadJSONText(jo, "profile_picture", ProfilePicture);
  ReadJSONText(jo, "bio", Bio);
  ReadJSONText(jo, "website", Website);
  // "follows" goes to Following and "followed_by" to Followers. Without a "counts" object, all
  // three counts keep their old values.
  if (const TJSONObject* counts = InstaObject(jo, "counts")) {
    ReadJSONInt(counts, "media", Photos);
    ReadJSONInt(counts, "follows", Following);
    ReadJSONInt(counts, "followed_by", Followers);
  }
}

// Only the six text fields are copied; Photos, Followers and Following keep the values they had.
void TInstagramUser::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TInstagramUser*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  UserName = src->UserName;
  FullName = src->FullName;
  ProfilePicture = src->ProfilePicture;
  Bio = src->Bio;
  Website = src->Website;
}

TInstagramUserItem::TInstagramUserItem() : FUser(std::make_unique<TInstagramUser>()) {}
TInstagramUserItem::~TInstagramUserItem() = default;

// The item owns its user, so the value is copied into it. Assign ignores nullptr and any non-user
// source.
void TInstagramUserItem::SetUser(const TInstagramUser* Value) {
  FUser->Assign(Value);
}

TInstagramImages::TInstagramImages()
    : FThumbnail(std::make_unique<TInstagramImage>()),
      FStandardRes(std::make_unique<TInstagramImage>()),
      FLowRes(std::make_unique<TInstagramImage>()) {}
TInstagramImages::~TInstagramImages() = default;

// --- TInstagramPhoto -----------------------------------------------------------------------

TInstagramPhoto::TInstagramPhoto()
    : FLocation(std::make_unique<TInstagramLocation>()),
      FTags(std::make_unique<TStringList>()),
      FComments(std::make_unique<TInstagramComments>(this)),
      FLikes(std::make_unique<TInstagramUsers>()),
      FImages(std::make_unique<TInstagramImages>()),
      FFrom(std::make_unique<TInstagramUser>()) {}

TInstagramPhoto::~TInstagramPhoto() = default;

// The four values are copied into the photo's own location object. A nullptr, or the photo's own
// location, changes nothing.
void TInstagramPhoto::SetLocation(const TInstagramLocation* Value) {
  if (Value == nullptr || Value == FLocation.get()) return;
  FLocation->ID = Value->ID;
  FLocation->Summary = Value->Summary;
  FLocation->Latitude = Value->Latitude;
  FLocation->Longitude = Value->Longitude;
}

void TInstagramPhoto::SetTags(const TStrings* Value) {
  if (Value != nullptr) FTags->Assign(Value);
}

void TInstagramPhoto::SetFrom(const TInstagramUser* Value) {
  FFrom->Assign(Value);
}

// An empty caption gives "Item " followed by Index().
std::string TInstagramPhoto::GetDisplayName() const {
  return Caption.empty() ? "Item " + IntToStr(Index()) : Caption;
}

// This is the owner of the collection only when the collection is a TInstagramPhotos owned by a
// TWexCustomInstagram. In every other case it is nullptr, so a photo standing alone never sends
// requests.
TWexCustomInstagram* TInstagramPhoto::Client() const {
  const auto* photos = dynamic_cast<const TInstagramPhotos*>(Collection());
  return photos != nullptr ? dynamic_cast<TWexCustomInstagram*>(photos->Owner()) : nullptr;
}

void TInstagramPhoto::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  if (const TJSONObject* location = InstaObject(jo, "location")) {
    InstaCoordinate(location, "latitude", FLocation->Latitude);
    InstaCoordinate(location, "longitude", FLocation->Longitude);
    ReadJSONText(location, "id", FLocation->ID);
    ReadJSONText(location, "name", FLocation->Summary);
  }
  ReadJSONText(jo, "filter", Filter);
  if (const TJSONObject* caption = InstaObject(jo, "caption")) {
    ReadJSONText(caption, "text", Caption);
    if (const TJSONObject* from = InstaObject(caption, "from")) FFrom->FromJSON(from);
  }
  // Link is replaced only by non-empty text; an empty or absent "link" keeps the old address.
  if (const TJSONValue* link = GetJSONMember(jo, "link"); link && !link->Value().empty())
    Link = link->Value();
  ReadJSONUnixTime(jo, "created_time", CreatedTime);
  // UserLikes becomes true only for a JSON true; false, null or the string "true" all give false.
  if (const TJSONValue* liked = GetJSONMember(jo, "user_has_liked"))
    UserLikes = dynamic_cast<const TJSONTrue*>(liked) != nullptr;
  if (const TJSONObject* images = InstaObject(jo, "images")) {
    InstaImage(images, "thumbnail", *FImages->Thumbnail());
    InstaImage(images, "low_resolution", *FImages->LowRes());
    InstaImage(images, "standard_resolution", *FImages->StandardRes());
  }
  // One line per tag, the element's own value: a tag holding a comma or a blank stays whole.
  if (const TJSONValue* tags = GetJSONMember(jo, "tags")) {
    // The cast comes before Clear, so a "tags" member that is no array raises and leaves the
    // earlier tags in place.
    const auto& list = tags->As<TJSONArray>();
    FTags->Clear();
    for (int i = 0; i < list.Count(); ++i) FTags->Add(list.Items(i)->Value());
  }
  // The client is looked up once. Each list request is made only when its object is present, and
  // only after its count has been read.
  TWexCustomInstagram* client = Client();
  if (const TJSONObject* comments = InstaObject(jo, "comments")) {
    ReadJSONInt(comments, "count", CommentsCount);
    // An error from GetComments passes out of FromJSON and fails the read of this photo, leaving
    // LikesCount and the likes unread.
    if (client != nullptr) client->GetComments(this);
  }
  if (const TJSONObject* likes = InstaObject(jo, "likes")) {
    ReadJSONInt(likes, "count", LikesCount);
    if (client != nullptr) client->GetLikes(this);
  }
}

// Tags, From, the counts, UserLikes, Comments and Likes are left as they were; only the fields
// below are copied.
void TInstagramPhoto::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TInstagramPhoto*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  CreatedTime = src->CreatedTime;
  Link = src->Link;
  Caption = src->Caption;
  Filter = src->Filter;
  SetLocation(src->Location());
  CopyImage(*src->FImages->Thumbnail(), *FImages->Thumbnail());
  CopyImage(*src->FImages->StandardRes(), *FImages->StandardRes());
  CopyImage(*src->FImages->LowRes(), *FImages->LowRes());
}

// --- TInstagramComment and TInstagramTag -----------------------------------------------------

TInstagramComment::TInstagramComment() : FFrom(std::make_unique<TInstagramUser>()) {}
TInstagramComment::~TInstagramComment() = default;

void TInstagramComment::SetFrom(const TInstagramUser* Value) {
  FFrom->Assign(Value);
}

std::string TInstagramComment::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

void TInstagramComment::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "text", Text);
  ReadJSONUnixTime(jo, "created_time", CreatedTime);
  if (const TJSONObject* from = InstaObject(jo, "from")) FFrom->FromJSON(from);
}

// Unlike the photo's Assign, this one also copies the author, through the user's own Assign.
void TInstagramComment::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TInstagramComment*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  CreatedTime = src->CreatedTime;
  Text = src->Text;
  FFrom->Assign(src->From());
}

std::string TInstagramTag::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

// Only "media_count" and "name" are read; other members of a tag are ignored.
void TInstagramTag::FromJSON(const TJSONObject* jo) {
  ReadJSONInt(jo, "media_count", MediaCount);
  ReadJSONText(jo, "name", Summary);
}

void TInstagramTag::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TInstagramTag*>(Source);
  if (src == nullptr || src == this) return;
  Summary = src->Summary;
  MediaCount = src->MediaCount;
}

}  // namespace nephora::instagram
