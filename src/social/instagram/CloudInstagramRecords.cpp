#include "social/instagram/CloudInstagramRecords.h"

#include "core/CloudBase.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"
#include "social/instagram/CloudCustomInstagram.h"

namespace nephora::instagram {

namespace {

// The member Name of O; nullptr when it is absent or JSON null (the service writes null for
// what a media item lacks, "caption" say).
const TJSONValue* InstaMember(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* value = TCloudBase::GetJSONValue(O, Name);
  return value != nullptr && !value->Null() ? value : nullptr;
}

// The member Name read as an object; nullptr when absent or null. Raises EInvalidCast for
// another kind.
const TJSONObject* InstaObject(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* value = InstaMember(O, Name);
  return value != nullptr ? &value->As<TJSONObject>() : nullptr;
}

void InstaText(const TJSONObject* O, std::string_view Name, std::string& Into) {
  if (const TJSONValue* value = InstaMember(O, Name)) Into = value->Value();
}

// A count or size: its text as a strict integer; anything else leaves Into as it was.
void InstaInt(const TJSONObject* O, std::string_view Name, std::int32_t& Into) {
  std::int32_t number = 0;
  if (const TJSONValue* value = InstaMember(O, Name); value && TryStrToInt(value->Value(), number))
    Into = number;
}

// "created_time": Unix seconds as a UTC date-time; text that is empty or not an integer
// leaves Into as it was.
void InstaTime(const TJSONObject* O, std::string_view Name, TDateTime& Into) {
  std::int64_t seconds = 0;
  TDateTime time = 0;
  if (const TJSONValue* value = InstaMember(O, Name);
      value && TryStrToInt64(value->Value(), seconds) && TryUnixToDateTime(seconds, time))
    Into = time;
}

// A coordinate, with "." as the decimal separator whatever the process's format settings;
// text that is no number raises EConvertError.
void InstaCoordinate(const TJSONObject* O, std::string_view Name, double& Into) {
  if (const TJSONValue* value = InstaMember(O, Name))
    Into = StrToFloat(value->Value(), InvariantFormatSettings());
}

void InstaImage(const TJSONObject* Images, std::string_view Name, TInstagramImage& Into) {
  const TJSONObject* image = InstaObject(Images, Name);
  if (image == nullptr) return;
  InstaText(image, "url", Into.URL);
  InstaInt(image, "height", Into.Height);
  InstaInt(image, "width", Into.Width);
}

void CopyImage(const TInstagramImage& From, TInstagramImage& To) {
  To.URL = From.URL;
  To.Width = From.Width;
  To.Height = From.Height;
}

}  // namespace

// --- TInstagramUser ------------------------------------------------------------------------

void TInstagramUser::FromJSON(const TJSONObject* jo) {
  InstaText(jo, "id", ID);
  InstaText(jo, "username", UserName);
  InstaText(jo, "full_name", FullName);
  InstaText(jo, "profile_picture", ProfilePicture);
  InstaText(jo, "bio", Bio);
  InstaText(jo, "website", Website);
  if (const TJSONObject* counts = InstaObject(jo, "counts")) {
    InstaInt(counts, "media", Photos);
    InstaInt(counts, "follows", Following);
    InstaInt(counts, "followed_by", Followers);
  }
}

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

std::string TInstagramPhoto::GetDisplayName() const {
  return Caption.empty() ? "Item " + IntToStr(Index()) : Caption;
}

TWexCustomInstagram* TInstagramPhoto::Client() const {
  const auto* photos = dynamic_cast<const TInstagramPhotos*>(Collection());
  return photos != nullptr ? dynamic_cast<TWexCustomInstagram*>(photos->Owner()) : nullptr;
}

void TInstagramPhoto::FromJSON(const TJSONObject* jo) {
  InstaText(jo, "id", ID);
  if (const TJSONObject* location = InstaObject(jo, "location")) {
    InstaCoordinate(location, "latitude", FLocation->Latitude);
    InstaCoordinate(location, "longitude", FLocation->Longitude);
    InstaText(location, "id", FLocation->ID);
    InstaText(location, "name", FLocation->Summary);
  }
  InstaText(jo, "filter", Filter);
  if (const TJSONObject* caption = InstaObject(jo, "caption")) {
    InstaText(caption, "text", Caption);
    if (const TJSONObject* from = InstaObject(caption, "from")) FFrom->FromJSON(from);
  }
  if (const TJSONValue* link = InstaMember(jo, "link"); link && !link->Value().empty())
    Link = link->Value();
  InstaTime(jo, "created_time", CreatedTime);
  if (const TJSONValue* liked = InstaMember(jo, "user_has_liked"))
    UserLikes = dynamic_cast<const TJSONTrue*>(liked) != nullptr;
  if (const TJSONObject* images = InstaObject(jo, "images")) {
    InstaImage(images, "thumbnail", *FImages->Thumbnail());
    InstaImage(images, "low_resolution", *FImages->LowRes());
    InstaImage(images, "standard_resolution", *FImages->StandardRes());
  }
  // One line per tag, the element's own value: a tag holding a comma or a blank stays whole.
  if (const TJSONValue* tags = InstaMember(jo, "tags")) {
    const auto& list = tags->As<TJSONArray>();
    FTags->Clear();
    for (int i = 0; i < list.Count(); ++i) FTags->Add(list.Items(i)->Value());
  }
  TWexCustomInstagram* client = Client();
  if (const TJSONObject* comments = InstaObject(jo, "comments")) {
    InstaInt(comments, "count", CommentsCount);
    if (client != nullptr) client->GetComments(this);
  }
  if (const TJSONObject* likes = InstaObject(jo, "likes")) {
    InstaInt(likes, "count", LikesCount);
    if (client != nullptr) client->GetLikes(this);
  }
}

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
  InstaText(jo, "id", ID);
  InstaText(jo, "text", Text);
  InstaTime(jo, "created_time", CreatedTime);
  if (const TJSONObject* from = InstaObject(jo, "from")) FFrom->FromJSON(from);
}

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

void TInstagramTag::FromJSON(const TJSONObject* jo) {
  InstaInt(jo, "media_count", MediaCount);
  InstaText(jo, "name", Summary);
}

void TInstagramTag::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TInstagramTag*>(Source);
  if (src == nullptr || src == this) return;
  Summary = src->Summary;
  MediaCount = src->MediaCount;
}

}  // namespace nephora::instagram
