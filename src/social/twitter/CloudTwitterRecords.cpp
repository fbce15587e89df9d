/*
 * Reads Twitter reply objects into profile, status, configuration and direct-message records, and
 * keeps the collections that hold them. Small readers turn members into texts, numbers, flags,
 * dates and nested objects, with a missing or unreadable date giving 0; direct-message numbers go
 * through a strict conversion instead. A profile made without Reference owns a status whose user
 * is a reference profile, so nesting stops at one level. Assign copies field by field between
 * records of one type, and each list casts the base collection's items to the item type its
 * CreateItem makes.
 */
#include "social/twitter/CloudTwitterRecords.h"

#include "core/base/CloudBase.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora::twitter {

namespace {

std::string TwText(const TJSONObject* jo, std::string_view Key) {
  return GetJSONText(jo, Key);
}

std::uint64_t TwInt64(const TJSONObject* jo, std::string_view Key) {
  return StrToInt64T(TwText(jo, Key));
}

std::int32_t TwInt(const TJSONObject* jo, std::string_view Key) {
  return StrToIntT(TwText(jo, Key));
}

// True only for a JSON true value; false, a string "true" or a missing member all give false.
bool TwTrue(const TJSONObject* jo, std::string_view Key) {
  return dynamic_cast<const TJSONTrue*>(jo->GetValue(Key)) != nullptr;
}

/// The service's date ("Wed Aug 27 13:08:45 +0000 2008"); 0 when absent or unreadable, as
/// the readers raise nothing for a missing or mistyped value.
TDateTime TwDate(const TJSONObject* jo, std::string_view Key) {
  const std::string text = TwText(jo, Key);
  // An empty text skips the conversion, so a missing date gives 0 without an exception.
  if (text.empty()) return 0;
  try {
    return LongDateStrToDateTime(text);
  } catch (const EConvertError&) {
    return 0;
  }
}

/// The member Key as an object: nullptr when absent; raises EInvalidCast for anything else.
const TJSONObject* TwObject(const TJSONObject* jo, std::string_view Key) {
  return As<const TJSONObject>(static_cast<const TJSONValue*>(jo->GetValue(Key)));
}

/// The "media" array of the object Key: nullptr when either is absent; raises EInvalidCast
/// when the object is not one or "media" is not an array.
const TJSONArray* TwMedia(const TJSONObject* jo, std::string_view Key) {
  const TJSONObject* holder = TwObject(jo, Key);
  // An absent holder object answers nullptr before "media" is looked up, so a status without
  // "entities" reads no media.
  if (holder == nullptr) return nullptr;
  return As<const TJSONArray>(static_cast<const TJSONValue*>(holder->GetValue("media")));
}

/// Strict 64-bit number of a direct message (EConvertError when it is none).
std::int64_t TwStrictInt64(const std::string& Text) {
  // Called only after its caller has checked the text is not empty, so only a non-empty value that
  // is not a number raises.
  return StrToInt64(Text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTwitterProfile

TTwitterProfile::TTwitterProfile(bool Reference) {
  // Only a non-reference profile gets a status; a reference one leaves FStatus null, and FromJSON
  // and Assign check it before use.
  if (!Reference) FStatus = std::make_unique<TTWitterStatus>();
}

TTwitterProfile::~TTwitterProfile() = default;

void TTwitterProfile::FromJSON(const TJSONObject* jo) {
  // A null object leaves every field as it was.
  if (jo == nullptr) return;
  // Every field is overwritten from jo, except FavoritesCount, which is not read here and keeps
  // its value.
  ID = TwInt64(jo, "id_str");
  ScreenName = TwText(jo, "screen_name");
  Name = TwText(jo, "name");
  Location = TwText(jo, "location");
  Description = TwText(jo, "description");
  ImageURL = TwText(jo, "profile_image_url");
  ListedCount = TwInt(jo, "listed_count");
  FollowersCount = TwInt(jo, "followers_count");
  FriendsCount = TwInt(jo, "friends_count");
  StatusCount = TwInt(jo, "statuses_count");
  URL = TwText(jo, "url");
  GeoEnabled = TwTrue(jo, "geo_enabled");
  IsProtected = TwTrue(jo, "protected");
  TimeZone = TwText(jo, "time_zone");
  CreatedAt = TwDate(jo, "created_at");
  // The status is read only when the member is an object and this profile owns a status; for a
  // reference profile it is skipped.
  if (const TJSONObject* status = TwObject(jo, "status"); status != nullptr && FStatus)
    FStatus->FromJSON(status);
}

void TTwitterProfile::Assign(const TPersistent* Source) {
  // A source of another type, or null, leaves this unchanged; copying onto itself is skipped as
  // well.
  const auto* src = dynamic_cast<const TTwitterProfile*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  ScreenName = src->ScreenName;
  FollowersCount = src->FollowersCount;
  ListedCount = src->ListedCount;
  Name = src->Name;
  Location = src->Location;
  FriendsCount = src->FriendsCount;
  ImageURL = src->ImageURL;
  FavoritesCount = src->FavoritesCount;
  StatusCount = src->StatusCount;
  URL = src->URL;
  Description = src->Description;
  CreatedAt = src->CreatedAt;
  GeoEnabled = src->GeoEnabled;
  IsProtected = src->IsProtected;
  TimeZone = src->TimeZone;
  // The status is copied only when both own one, so a reference profile neither gives nor receives
  // a status.
  if (FStatus && src->FStatus) FStatus->Assign(src->FStatus.get());
}

// ---------------------------------------------------------------------------------------------
// TTWitterStatus

TTWitterStatus::TTWitterStatus()
    : FUser(std::make_unique<TTwitterProfile>(true)),
      FGeoCoordinate(std::make_unique<TTWitterCoordinate>()),
      FMediaURLs(std::make_unique<TStringList>()) {}

TTWitterStatus::~TTWitterStatus() = default;

// A null Value, or one of another type, leaves User as it was, since Assign ignores it.
void TTWitterStatus::SetUser(const TTwitterProfile* Value) {
  FUser->Assign(Value);
}

void TTWitterStatus::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  // The text is taken from "full_text" only.
  Text = TwText(jo, "full_text");
  Favorited = TwTrue(jo, "favorited");
  ID = TwInt64(jo, "id_str");
  Source = TwText(jo, "source");
  InReplyToID = TwInt64(jo, "in_reply_to_user_id_str");
  InReplyToScreenName = TwText(jo, "in_reply_to_screen_name");
  FRetweets = TCloudBase::GetJSONInt(jo, "retweet_count");
  FFavorites = TCloudBase::GetJSONInt(jo, "favorite_count");

  const TJSONValue* geo = jo->GetValue("geo");
  // A missing "geo" resets the point to 0,0; a geo value that is not a Point, or has no two-item
  // "coordinates" array with a numeric first item, leaves the previous coordinates untouched.
  if (geo == nullptr) {
    FGeoCoordinate->Latitude = 0;
    FGeoCoordinate->Longitude = 0;
  } else if (const auto* point = dynamic_cast<const TJSONObject*>(geo);
             point != nullptr && TwText(point, "type") == "Point") {
    const auto* pair = dynamic_cast<const TJSONArray*>(point->GetValue("coordinates"));
    if (pair != nullptr && pair->Count() == 2) {
      // The pair is read as latitude then longitude: [51.5, -0.1] gives Latitude 51.5 and
      // Longitude -0.1.
      const auto* lat = dynamic_cast<const TJSONNumber*>(pair->Items(0));
      const auto* lon = dynamic_cast<const TJSONNumber*>(pair->Items(1));
      if (lat != nullptr) {
        FGeoCoordinate->Latitude = lat->AsDouble();
        // A numeric latitude with a non-number longitude stores the longitude as 0.
        FGeoCoordinate->Longitude = lon != nullptr ? lon->AsDouble() : 0;
      }
    }
  }

  InReplyToStatusID = TwInt64(jo, "in_reply_to_status_id_str");
  CreatedAt = TwDate(jo, "created_at");
  // Each media object with a "media_url" overwrites MediaURL, so with two media the second one's
  // address remains.
  if (const TJSONArray* media = TwMedia(jo, "entities")) {
    for (int i = 0; i < media->Count(); ++i)
      if (const auto* m = dynamic_cast<const TJSONObject*>(media->Items(i));
          m != nullptr && m->GetValue("media_url") != nullptr)
        MediaURL = TwText(m, "media_url");
  }
  // Every media object with a "media_url" is added in order, so three photos give three lines.
  if (const TJSONArray* media = TwMedia(jo, "extended_entities")) {
    for (int i = 0; i < media->Count(); ++i)
      if (const auto* m = dynamic_cast<const TJSONObject*>(media->Items(i));
          m != nullptr && m->GetValue("media_url") != nullptr)
        FMediaURLs->Add(TwText(m, "media_url"));
  }
  // The author is read into the reference profile, which has no status, so a "status" inside the
  // user is not read.
  if (const TJSONObject* user = TwObject(jo, "user")) FUser->FromJSON(user);
}

void TTWitterStatus::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTWitterStatus*>(Source);
  if (src == nullptr || src == this) return;
  Text = src->Text;
  Favorited = src->Favorited;
  CreatedAt = src->CreatedAt;
  ID = src->ID;
  InReplyToID = src->InReplyToID;
  this->Source = src->Source;
  InReplyToScreenName = src->InReplyToScreenName;
  InReplyToStatusID = src->InReplyToStatusID;
  MediaURL = src->MediaURL;
  // The lines are copied into this status's own list rather than sharing the source's list object.
  FMediaURLs->Assign(src->FMediaURLs.get());
}

// ---------------------------------------------------------------------------------------------
// TTwitterConfiguration

TTwitterConfiguration::TTwitterConfiguration(bool /*Reference*/) {}

void TTwitterConfiguration::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  // After any read none of the limits stays at -1, since each is overwritten and absent members
  // read as 0.
  FMediaLength = TCloudBase::GetJSONInt(jo, "characters_reserved_per_media");
  FDMMaxLength = TCloudBase::GetJSONInt(jo, "dm_text_character_limit");
  FShortURLLengthHTTP = TCloudBase::GetJSONInt(jo, "short_url_length");
  FShortURLLengthHTTPS = TCloudBase::GetJSONInt(jo, "short_url_length_https");
}

void TTwitterConfiguration::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTwitterConfiguration*>(Source);
  if (src == nullptr) return;
  FMediaLength = src->FMediaLength;
  FDMMaxLength = src->FDMMaxLength;
  FShortURLLengthHTTPS = src->FShortURLLengthHTTPS;
  FShortURLLengthHTTP = src->FShortURLLengthHTTP;
}

// ---------------------------------------------------------------------------------------------
// TTWitterDirectMessage

TTWitterDirectMessage::TTWitterDirectMessage() : FSender(std::make_unique<TTwitterProfile>(true)) {}

TTWitterDirectMessage::~TTWitterDirectMessage() = default;

void TTWitterDirectMessage::SetSender(const TTwitterProfile* Value) {
  FSender->Assign(Value);
}

void TTWitterDirectMessage::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  // The event ID stays text, unlike the numeric IDs of statuses and profiles.
  ID = TwText(jo, "id");
  // The stamp is a count of milliseconds in text, converted with MSecToTime; an absent stamp
  // leaves CreatedAt as it was, a non-number raises EConvertError.
  if (const std::string stamp = TwText(jo, "created_timestamp"); !stamp.empty())
    CreatedAt = MSecToTime(TwStrictInt64(stamp));
  const TJSONObject* create = TwObject(jo, "message_create");
  // Without "message_create" the sender and text keep their earlier values.
  if (create == nullptr) return;
  if (const std::string sender = TwText(create, "sender_id"); !sender.empty())
    FSender->ID = static_cast<std::uint64_t>(TwStrictInt64(sender));
  if (const TJSONObject* data = TwObject(create, "message_data")) Text = TwText(data, "text");
}

void TTWitterDirectMessage::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTWitterDirectMessage*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  Text = src->Text;
  // The sender is copied through its own Assign, so each message keeps a profile object of its
  // own.
  FSender->Assign(src->FSender.get());
  CreatedAt = src->CreatedAt;
}

// ---------------------------------------------------------------------------------------------
// Items

TProfileItem::TProfileItem() : FProfile(std::make_unique<TTwitterProfile>(false)) {}
TProfileItem::~TProfileItem() = default;
void TProfileItem::SetProfile(const TTwitterProfile* Value) {
  FProfile->Assign(Value);
}
// Copying a whole item does nothing; profiles are copied with SetProfile or
// TProfileList::SetItems.
void TProfileItem::Assign(const TPersistent* /*Source*/) {}

TStatusItem::TStatusItem() : FStatus(std::make_unique<TTWitterStatus>()) {}
TStatusItem::~TStatusItem() = default;
void TStatusItem::SetStatus(const TTWitterStatus* Value) {
  FStatus->Assign(Value);
}

TDirectMessageItem::TDirectMessageItem()
    : FDirectMessage(std::make_unique<TTWitterDirectMessage>()) {}
TDirectMessageItem::~TDirectMessageItem() = default;
void TDirectMessageItem::SetDirectMessage(const TTWitterDirectMessage* Value) {
  FDirectMessage->Assign(Value);
}
void TDirectMessageItem::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TDirectMessageItem*>(Source))
    FDirectMessage->Assign(src->FDirectMessage.get());
}

// ---------------------------------------------------------------------------------------------
// Lists

TTwitterProfile* TProfileList::Add() {
  // CreateItem makes each new item a TProfileItem, which the static_cast relies on.
  return static_cast<TProfileItem*>(TCollection::Add())->Profile();
}
TTwitterProfile* TProfileList::Items(int Index) const {
  return static_cast<TProfileItem*>(TCollection::Items(Index))->Profile();
}
void TProfileList::SetItems(int Index, const TTwitterProfile* Value) {
  // Goes through Assign, so the stored profile is overwritten in place and keeps its own status
  // object.
  Items(Index)->Assign(Value);
}
TTwitterProfile* TProfileList::Find(std::int64_t ID) const {
  // IDs are stored unsigned, so a negative ID can match nothing and the scan is skipped.
  if (ID < 0) return nullptr;
  // A linear scan over the list; when IDs repeat the first match wins.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ID == static_cast<std::uint64_t>(ID)) return Items(i);
  return nullptr;
}
TTwitterProfile* TProfileList::Find(const std::string& ID) const {
  // A value above INT64_MAX would turn negative in the signed overload, so it answers nullptr
  // here.
  const std::uint64_t id = StrToInt64T(ID);
  if (id > static_cast<std::uint64_t>(INT64_MAX)) return nullptr;
  return Find(static_cast<std::int64_t>(id));
}
std::unique_ptr<TCollectionItem> TProfileList::CreateItem() const {
  return std::make_unique<TProfileItem>();
}

TTWitterStatus* TStatusList::Add() {
  return static_cast<TStatusItem*>(TCollection::Add())->Status();
}
TTWitterStatus* TStatusList::Items(int Index) const {
  // As with profiles, the cast holds because CreateItem makes each new item a TStatusItem.
  return static_cast<TStatusItem*>(TCollection::Items(Index))->Status();
}
void TStatusList::SetItems(int Index, const TTWitterStatus* Value) {
  // Copies through TTWitterStatus::Assign, so the stored status keeps its own user, counts and
  // coordinates.
  Items(Index)->Assign(Value);
}
std::unique_ptr<TCollectionItem> TStatusList::CreateItem() const {
  return std::make_unique<TStatusItem>();
}

TTWitterDirectMessage* TDirectMessageList::Add() {
  return static_cast<TDirectMessageItem*>(TCollection::Add())->DirectMessage();
}
TDirectMessageItem* TDirectMessageList::Items(int Index) const {
  // Unlike the other lists this answers the item itself, not its record.
  return static_cast<TDirectMessageItem*>(TCollection::Items(Index));
}
void TDirectMessageList::SetItems(int Index, const TDirectMessageItem* Value) {
  // A null Value leaves the item unchanged; otherwise only the message is copied, through its
  // Assign.
  if (Value != nullptr) Items(Index)->DirectMessage()->Assign(Value->DirectMessage());
}
std::unique_ptr<TCollectionItem> TDirectMessageList::CreateItem() const {
  return std::make_unique<TDirectMessageItem>();
}

}  // namespace nephora::twitter
