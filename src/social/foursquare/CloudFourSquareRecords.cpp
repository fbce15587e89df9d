#include "social/foursquare/CloudFourSquareRecords.h"

#include <string_view>

#include "core/CloudBase.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"

namespace nephora::foursquare {

namespace {

// The member Name of O when present and not JSON null.
const TJSONValue* FsqMember(const TJSONObject* O, std::string_view Name) {
  const TJSONValue* value = O != nullptr ? O->GetValue(Name) : nullptr;
  return value != nullptr && !value->Null() ? value : nullptr;
}

const TJSONObject* FsqObject(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONObject*>(FsqMember(O, Name));
}

const TJSONArray* FsqArray(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONArray*>(FsqMember(O, Name));
}

// Calls Read for every object element of Array (nullptr: none).
template <class F>
void FsqEach(const TJSONArray* Array, F&& Read) {
  for (int i = 0; Array != nullptr && i < Array->Count(); ++i)
    if (const auto* item = dynamic_cast<const TJSONObject*>(Array->Items(i))) Read(item);
}

void FsqText(const TJSONObject* O, std::string_view Name, std::string& Into) {
  if (const TJSONValue* value = FsqMember(O, Name)) Into = value->Value();
}

// A count: its text as a decimal integer; null or any other text leaves Into as it was.
void FsqInt(const TJSONObject* O, std::string_view Name, std::int32_t& Into) {
  std::int32_t number = 0;
  if (const TJSONValue* value = FsqMember(O, Name); value && TryStrToInt(value->Value(), number))
    Into = number;
}

// A JSON number, whatever the process's decimal separator; another kind leaves Into.
void FsqFloat(const TJSONObject* O, std::string_view Name, double& Into) {
  if (const auto* number = dynamic_cast<const TJSONNumber*>(FsqMember(O, Name)))
    Into = number->AsDouble();
}

// "createdAt": Unix seconds as a UTC date-time; text that is no integer leaves Into.
void FsqTime(const TJSONObject* O, std::string_view Name, TDateTime& Into) {
  std::int64_t seconds = 0;
  TDateTime time = 0;
  if (const TJSONValue* value = FsqMember(O, Name);
      value && TryStrToInt64(value->Value(), seconds) && TryUnixToDateTime(seconds, time))
    Into = time;
}

// A flag read by text: true exactly for the text "true".
void FsqFlagText(const TJSONObject* O, std::string_view Name, bool& Into) {
  if (const TJSONValue* value = O != nullptr ? O->GetValue(Name) : nullptr)
    Into = value->Value() == "true";
}

// A flag read by kind: true exactly for the literal true.
bool FsqIsTrue(const TJSONValue* Value) {
  return dynamic_cast<const TJSONTrue*>(Value) != nullptr;
}

const char* FsqSizeText(TFourSquareSize Size) {
  switch (Size) {
    case fs36px:
      return "36";
    case fs100px:
      return "100";
    case fs300px:
      return "300";
    case fs500px:
      return "500";
    case fsOriginal:
      break;
  }
  return "";
}

// A photo's or tip picture's address: the prefix and the size part when there is a prefix,
// then the suffix; no suffix empties the address.
void FsqPicture(const TJSONObject* Picture, TFourSquareSize Width, TFourSquareSize Height,
                std::string& Into) {
  if (const TJSONValue* prefix = FsqMember(Picture, "prefix")) {
    Into = prefix->Value() + (Width == fsOriginal || Height == fsOriginal
                                  ? std::string("original")
                                  : std::string(FsqSizeText(Width)) + "x" + FsqSizeText(Height));
  }
  if (const TJSONValue* suffix = FsqMember(Picture, "suffix"))
    Into += suffix->Value();
  else
    Into.clear();
}

TFourSquareSpecial FsqSpecialType(const std::string& Text) {
  static constexpr std::pair<std::string_view, TFourSquareSpecial> kTypes[] = {
      {"mayor", fpMayor},     {"count", fpCount},     {"frequency", fpFrequency},
      {"regular", fpRegular}, {"friends", fpFriends}, {"swarm", fpSwarm},
      {"flash", fpFlash}};
  for (const auto& [text, type] : kTypes)
    if (Text == text) return type;
  return fpOther;
}

}  // namespace

// --- Places and users ----------------------------------------------------------------------

void TFourSquareCoordinates::FromJSON(const TJSONObject* jo) {
  FsqFloat(jo, "lat", Latitude);
  FsqFloat(jo, "lng", Longitude);
}

TFourSquareBounds::TFourSquareBounds()
    : FNorthEast(std::make_unique<TFourSquareCoordinates>()),
      FSouthWest(std::make_unique<TFourSquareCoordinates>()) {}
TFourSquareBounds::~TFourSquareBounds() = default;

void TFourSquareBounds::FromJSON(const TJSONObject* jo) {
  if (const TJSONObject* ne = FsqObject(jo, "ne")) FNorthEast->FromJSON(ne);
  if (const TJSONObject* sw = FsqObject(jo, "sw")) FSouthWest->FromJSON(sw);
}

TFourSquareLocation::TFourSquareLocation()
    : FCenter(std::make_unique<TFourSquareCoordinates>()),
      FBounds(std::make_unique<TFourSquareBounds>()) {}
TFourSquareLocation::~TFourSquareLocation() = default;

void TFourSquareLocation::FromJSON(const TJSONObject* jo) {
  const TJSONObject* feature = FsqObject(jo, "feature");
  if (feature == nullptr) return;
  FsqText(feature, "name", FSummary);
  FsqText(feature, "cc", FCountryCode);
  if (const TJSONObject* geometry = FsqObject(feature, "geometry")) {
    if (const TJSONObject* center = FsqObject(geometry, "center")) FCenter->FromJSON(center);
    if (const TJSONObject* bounds = FsqObject(geometry, "bounds")) FBounds->FromJSON(bounds);
  }
}

TFourSquareUserProfile::TFourSquareUserProfile()
    : FCheckIns(std::make_unique<TFourSquareCheckIns>(this)) {}
TFourSquareUserProfile::~TFourSquareUserProfile() = default;

void TFourSquareUserProfile::FromJSON(const TJSONObject* jo) {
  FsqText(jo, "id", ID);
  FsqText(jo, "firstName", FirstName);
  FsqText(jo, "lastName", LastName);
  if (const TJSONObject* photo = FsqObject(jo, "photo")) {
    std::string prefix, suffix;
    FsqText(photo, "prefix", prefix);
    FsqText(photo, "suffix", suffix);
    ImageURL = prefix + "100x100" + suffix;
  }
  if (const TJSONObject* friends = FsqObject(jo, "friends")) FsqInt(friends, "count", FriendsCount);
  if (const TJSONObject* checkins = FsqObject(jo, "checkins"))
    FsqInt(checkins, "count", CheckInsCount);
  FsqText(jo, "homeCity", HomeCity);
  if (const TJSONValue* gender = FsqMember(jo, "gender")) {
    const std::string text = gender->Value();
    Gender = text == "female" ? fgFemale : text == "male" ? fgMale : fgUndefined;
  }
  if (const TJSONObject* contact = FsqObject(jo, "contact")) {
    FsqText(contact, "email", Email);
    FsqText(contact, "phone", PhoneNumber);
    FsqText(contact, "facebook", FacebookID);
    FsqText(contact, "twitter", TwitterID);
  }
  FsqText(jo, "bio", Bio);
}

// --- Opening hours -------------------------------------------------------------------------

void TFourSquareTimeFrameOpen::FromJSON(const TJSONObject* jo) {
  FsqText(jo, "renderedTime", Time);
}

void TFourSquareTimeFrameOpen::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareTimeFrameOpen*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  Time = src->Time;
}

TFourSquareTimeFrame::TFourSquareTimeFrame()
    : FOpen(std::make_unique<TFourSquareTimeFrameOpens>(this)) {}
TFourSquareTimeFrame::~TFourSquareTimeFrame() = default;

void TFourSquareTimeFrame::SetOpen(const TFourSquareTimeFrameOpens* Value) {
  FOpen->Assign(Value);
}

void TFourSquareTimeFrame::FromJSON(const TJSONObject* jo) {
  if (const TJSONValue* today = FsqMember(jo, "includesToday")) IncludesToday = FsqIsTrue(today);
  FsqText(jo, "days", Days);
  FOpen->Clear();
  FsqEach(FsqArray(jo, "open"), [&](const TJSONObject* item) { FOpen->Add()->FromJSON(item); });
}

void TFourSquareTimeFrame::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareTimeFrame*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  if (src == this) return;
  IncludesToday = src->IncludesToday;
  Days = src->Days;
  FOpen->Assign(src->Open());
}

TFourSquareHours::TFourSquareHours() : FTimeFrames(std::make_unique<TFourSquareTimeFrames>(this)) {}
TFourSquareHours::~TFourSquareHours() = default;

void TFourSquareHours::SetTimeFrames(const TFourSquareTimeFrames* Value) {
  FTimeFrames->Assign(Value);
}

// --- Specials, check-ins, photos, tips ----------------------------------------------------

std::string TFourSquareSpecialItem::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

void TFourSquareSpecialItem::FromJSON(const TJSONObject* jo) {
  FsqText(jo, "id", ID);
  FsqText(jo, "title", Title);
  if (const TJSONValue* type = FsqMember(jo, "type")) SpecialType = FsqSpecialType(type->Value());
  FsqText(jo, "message", Summary);
  FsqText(jo, "description", Description);
  FsqText(jo, "finePrint", FinePrint);
}

void TFourSquareSpecialItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareSpecialItem*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Title = src->Title;
  Summary = src->Summary;
  Description = src->Description;
  FinePrint = src->FinePrint;
  SpecialType = src->SpecialType;
}

TFourSquareCheckIn::TFourSquareCheckIn() : FVenue(std::make_unique<TFourSquareVenue>()) {}
TFourSquareCheckIn::~TFourSquareCheckIn() = default;

std::string TFourSquareCheckIn::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

void TFourSquareCheckIn::FromJSON(const TJSONObject* jo) {
  FsqText(jo, "id", ID);
  FsqTime(jo, "createdAt", Created);
  FsqText(jo, "shout", Comment);
  if (const TJSONObject* venue = FsqObject(jo, "venue")) FVenue->FromJSON(venue);
}

void TFourSquareCheckIn::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareCheckIn*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Created = src->Created;
  Comment = src->Comment;
  FVenue->Assign(src->Venue());
}

std::string TFourSquarePhoto::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

void TFourSquarePhoto::FromJSON(const TJSONObject* jo, TFourSquareSize Width,
                                TFourSquareSize Height) {
  FsqText(jo, "id", ID);
  FsqTime(jo, "createdAt", Created);
  FsqPicture(jo, Width, Height, ImageURL);
}

void TFourSquarePhoto::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquarePhoto*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Created = src->Created;
  ImageURL = src->ImageURL;
}

TFourSquareTip::TFourSquareTip() : FUser(std::make_unique<TFourSquareUserProfile>()) {}
TFourSquareTip::~TFourSquareTip() = default;

std::string TFourSquareTip::GetDisplayName() const {
  return Summary.empty() ? "Item " + IntToStr(Index()) : Summary;
}

void TFourSquareTip::FromJSON(const TJSONObject* jo, TFourSquareSize Width,
                              TFourSquareSize Height) {
  FsqText(jo, "id", ID);
  FsqText(jo, "text", Summary);
  FsqTime(jo, "createdAt", Created);
  if (const TJSONObject* photo = FsqObject(jo, "photo")) FsqPicture(photo, Width, Height, ImageURL);
  if (const TJSONObject* user = FsqObject(jo, "user")) FUser->FromJSON(user);
  if (const TJSONObject* likes = FsqObject(jo, "likes")) FsqInt(likes, "count", LikesCount);
  FsqFlagText(jo, "like", Liked);
}

void TFourSquareTip::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareTip*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Summary = src->Summary;
  Created = src->Created;
  ImageURL = src->ImageURL;
  LikesCount = src->LikesCount;
  Liked = src->Liked;
}

// --- Categories ------------------------------------------------------------------------------

TFourSquareCategoryItem::TFourSquareCategoryItem() = default;
TFourSquareCategoryItem::~TFourSquareCategoryItem() = default;

std::string TFourSquareCategoryItem::GetDisplayName() const {
  return Summary.empty() ? "Item " + IntToStr(Index()) : Summary;
}

TPersistent* TFourSquareCategoryItem::GetOwner() const {
  return dynamic_cast<TFourSquareCategories*>(Collection());
}

void TFourSquareCategoryItem::FromJSON(const TJSONObject* jo) {
  FsqText(jo, "id", ID);
  FsqText(jo, "name", Summary);
  FsqText(jo, "pluralName", PluralName);
  FsqText(jo, "shortName", ShortName);
  if (const TJSONObject* icon = FsqObject(jo, "icon")) {
    if (const TJSONValue* prefix = FsqMember(icon, "prefix")) IconURL = prefix->Value() + "bg_32";
    if (const TJSONValue* suffix = FsqMember(icon, "suffix")) IconURL += suffix->Value();
  }
  FsqFlagText(jo, "primary", Primary);
  const TJSONArray* categories = FsqArray(jo, "categories");
  if (categories == nullptr || categories->Count() == 0) return;
  const auto* mine = dynamic_cast<const TFourSquareCategories*>(Collection());
  FSubCategories =
      std::make_unique<TFourSquareCategories>(mine != nullptr ? mine->Owner() : nullptr);
  FsqEach(categories, [&](const TJSONObject* item) { FSubCategories->Add()->FromJSON(item); });
}

void TFourSquareCategoryItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareCategoryItem*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Summary = src->Summary;
  PluralName = src->PluralName;
  ShortName = src->ShortName;
  IconURL = src->IconURL;
  Primary = src->Primary;
}

// --- Venues ----------------------------------------------------------------------------------

TFourSquareVenue::TFourSquareVenue()
    : FCategories(std::make_unique<TFourSquareVenueCategories>(this)),
      FTips(std::make_unique<TFourSquareTips>(this)),
      FPhotos(std::make_unique<TFourSquarePhotos>(this)),
      FHours(std::make_unique<TFourSquareHours>()),
      FSpecials(std::make_unique<TFourSquareSpecials>(this)) {}
TFourSquareVenue::~TFourSquareVenue() = default;

std::string TFourSquareVenue::GetDisplayName() const {
  return Summary.empty() ? "Item " + IntToStr(Index()) : Summary;
}

void TFourSquareVenue::FromJSON(const TJSONObject* jo) {
  FPhotos->Clear();
  FCategories->Clear();
  FSpecials->Clear();
  FHours->TimeFrames()->Clear();
  FsqText(jo, "id", ID);
  FsqText(jo, "name", Summary);
  if (const TJSONObject* location = FsqObject(jo, "location")) {
    FsqText(location, "address", Address);
    FsqText(location, "crossStreet", CrossStreet);
    FsqText(location, "postalCode", PostalCode);
    FsqText(location, "city", City);
    FsqText(location, "state", State);
    FsqText(location, "country", Country);
    FsqText(location, "countrycode", CountryCode);
    FsqFloat(location, "lat", Latitude);
    FsqFloat(location, "lng", Longitude);
  }
  if (const TJSONObject* contact = FsqObject(jo, "contact")) FsqText(contact, "phone", Phone);
  FsqText(jo, "canonicalUrl", URL);
  FsqEach(FsqArray(jo, "categories"),
          [&](const TJSONObject* item) { FCategories->Add()->FromJSON(item); });
  FsqText(jo, "url", Website);
  if (const TJSONObject* stats = FsqObject(jo, "stats")) {
    FsqInt(stats, "checkinsCount", CheckInsCount);
    FsqInt(stats, "usersCount", UsersCount);
    FsqInt(stats, "tipCount", TipCount);
  }
  if (const TJSONObject* hereNow = FsqObject(jo, "hereNow")) FsqInt(hereNow, "count", HereNowCount);
  if (const TJSONObject* photos = FsqObject(jo, "photos")) {
    const TJSONArray* groups = FsqArray(photos, "groups");
    if (groups != nullptr && groups->Count() > 0) {
      // Only the first group's photos are read (the venue's own).
      const auto* first = dynamic_cast<const TJSONObject*>(groups->Items(0));
      FsqEach(FsqArray(first, "items"),
              [&](const TJSONObject* item) { FPhotos->Add()->FromJSON(item, fs100px, fs100px); });
    }
  }
  if (const TJSONObject* hours = FsqObject(jo, "hours")) {
    FsqText(hours, "status", FHours->Status);
    if (const TJSONValue* isOpen = hours->GetValue("isOpen"))
      FHours->IsOpen = FsqIsTrue(isOpen)                                    ? fiOpen
                       : dynamic_cast<const TJSONFalse*>(isOpen) != nullptr ? fiClosed
                                                                            : fiUnknown;
    FsqEach(FsqArray(hours, "timeframes"),
            [&](const TJSONObject* item) { FHours->TimeFrames()->Add()->FromJSON(item); });
  }
  FsqFloat(jo, "rating", Rating);
  if (const TJSONObject* specials = FsqObject(jo, "specials"))
    FsqEach(FsqArray(specials, "items"),
            [&](const TJSONObject* item) { FSpecials->Add()->FromJSON(item); });
}

void TFourSquareVenue::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareVenue*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Summary = src->Summary;
  TipCount = src->TipCount;
  Latitude = src->Latitude;
  CheckInsCount = src->CheckInsCount;
  PostalCode = src->PostalCode;
  State = src->State;
  Phone = src->Phone;
  Longitude = src->Longitude;
  Country = src->Country;
  Website = src->Website;
  City = src->City;
  Address = src->Address;
  CrossStreet = src->CrossStreet;
  URL = src->URL;
  CountryCode = src->CountryCode;
  UsersCount = src->UsersCount;
  HereNowCount = src->HereNowCount;
}

}  // namespace nephora::foursquare
