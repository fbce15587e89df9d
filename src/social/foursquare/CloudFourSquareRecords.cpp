/*
 * Fills the FourSquare record types from the service's JSON. Nested records and collections are
 * filled by calling their own FromJSON. Many fields are written only when their member or parent
 * object is present, so a reply lacking them keeps the earlier values. Venues clear most of their
 * owned lists before reading, and category items build their sub-category lists recursively.
 * Photos and tips build picture addresses from a prefix, a size part and a suffix. Each Assign
 * copies field by field from an item of the same type and passes any other source to
 * TCollectionItem::Assign.
 */
#include "social/foursquare/CloudFourSquareRecords.h"

#include <string_view>

#include "core/base/CloudJSON.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::foursquare {

namespace {

// A flag read by text: true exactly for the text "true".
void FsqFlagText(const TJSONObject* O, std::string_view Name, bool& Into) {
  // A null object or a missing member leaves Into unchanged; any text other than "true", such as
  // "false" or "1", sets false.
  if (const TJSONValue* value = O != nullptr ? O->GetValue(Name) : nullptr)
    Into = value->Value() == "true";
}

// fsOriginal gives empty text, but FsqPicture asks for "original" before this function is ever
// reached with it.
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
  // Example: prefix "p/", fs100px by fs300px and suffix "/a.jpg" give "p/100x300/a.jpg". If either
  // size is fsOriginal, the size part is "original". Without a prefix, the earlier Into is kept
  // and the suffix is appended to it.
  if (const TJSONValue* prefix = GetJSONMember(Picture, "prefix")) {
    Into = prefix->Value() + (Width == fsOriginal || Height == fsOriginal
                                  ? std::string("original")
                                  : std::string(FsqSizeText(Width)) + "x" + FsqSizeText(Height));
  }
  if (const TJSONValue* suffix = GetJSONMember(Picture, "suffix"))
    Into += suffix->Value();
  else
    Into.clear();
}

// An exact, case-sensitive match; any other text, including "Mayor" or empty text, maps to
// fpOther.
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
  ReadJSONNumber(jo, "lat", Latitude);
  ReadJSONNumber(jo, "lng", Longitude);
}

TFourSquareBounds::TFourSquareBounds()
    : FNorthEast(std::make_unique<TFourSquareCoordinates>()),
      FSouthWest(std::make_unique<TFourSquareCoordinates>()) {}
TFourSquareBounds::~TFourSquareBounds() = default;

// Each corner is read only when its object exists, so bounds that carry only "ne" leave the
// south-west corner as it was.
void TFourSquareBounds::FromJSON(const TJSONObject* jo) {
  if (const TJSONObject* ne = GetJSONObjectMember(jo, "ne")) FNorthEast->FromJSON(ne);
  if (const TJSONObject* sw = GetJSONObjectMember(jo, "sw")) FSouthWest->FromJSON(sw);
}

TFourSquareLocation::TFourSquareLocation()
    : FCenter(std::make_unique<TFourSquareCoordinates>()),
      FBounds(std::make_unique<TFourSquareBounds>()) {}
TFourSquareLocation::~TFourSquareLocation() = default;

// Without "feature", no field changes; the center and bounds are read only under "geometry".
void TFourSquareLocation::FromJSON(const TJSONObject* jo) {
  const TJSONObject* feature = GetJSONObjectMember(jo, "feature");
  if (feature == nullptr) return;
  ReadJSONText(feature, "name", FSummary);
  ReadJSONText(feature, "cc", FCountryCode);
  if (const TJSONObject* geometry = GetJSONObjectMember(feature, "geometry")) {
    if (const TJSONObject* center = GetJSONObjectMember(geometry, "center"))
      FCenter->FromJSON(center);
    if (const TJSONObject* bounds = GetJSONObjectMember(geometry, "bounds"))
      FBounds->FromJSON(bounds);
  }
}

// The check-in list is owned by the profile and has the profile as its owner.
TFourSquareUserProfile::TFourSquareUserProfile()
    : FCheckIns(std::make_unique<TFourSquareCheckIns>(this)) {}
TFourSquareUserProfile::~TFourSquareUserProfile() = default;

void TFourSquareUserProfile::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "firstName", FirstName);
  ReadJSONText(jo, "lastName", LastName);
  // The avatar address is always built at 100x100, so prefix "p/" and suffix "/u.jpg" give
  // "p/100x100/u.jpg".
  if (const TJSONObject* photo = GetJSONObjectMember(jo, "photo")) {
    std::string prefix, suffix;
    ReadJSONText(photo, "prefix", prefix);
    ReadJSONText(photo, "suffix", suffix);
    ImageURL = prefix + "100x100" + suffix;
  }
  if (const TJSONObject* friends = GetJSONObjectMember(jo, "friends"))
    ReadJSONInt(friends, "count", FriendsCount);
  if (const TJSONObject* checkins = GetJSONObjectMember(jo, "checkins"))
    ReadJSONInt(checkins, "count", CheckInsCount);
  ReadJSONText(jo, "homeCity", HomeCity);
  // Gender changes only when the member is present; any text other than "female" or "male" sets
  // fgUndefined.
  if (const TJSONValue* gender = GetJSONMember(jo, "gender")) {
    const std::string text = gender->Value();
    Gender = text == "female" ? fgFemale : text == "male" ? fgMale : fgUndefined;
  }
  if (const TJSONObject* contact = GetJSONObjectMember(jo, "contact")) {
    ReadJSONText(contact, "email", Email);
    ReadJSONText(contact, "phone", PhoneNumber);
    ReadJSONText(contact, "facebook", FacebookID);
    ReadJSONText(contact, "twitter", TwitterID);
  }
  ReadJSONText(jo, "bio", Bio);
}

// --- Opening hours -------------------------------------------------------------------------

void TFourSquareTimeFrameOpen::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "renderedTime", Time);
}

// A source of another type goes to TCollectionItem::Assign; otherwise only Time is copied.
void TFourSquareTimeFrameOpen::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareTimeFrameOpen*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  Time = src->Time;
}

TFourSquareTimeFrame::TFourSquareTimeFrame()
    : FOpen(std::make_unique<TFourSquareTimeFrameOpens>(this)) {}
TFourSquareTimeFrame::~TFourSquareTimeFrame() = default;

// Copies the given list into the owned FOpen instead of taking ownership of Value.
void TFourSquareTimeFrame::SetOpen(const TFourSquareTimeFrameOpens* Value) {
  FOpen->Assign(Value);
}

void TFourSquareTimeFrame::FromJSON(const TJSONObject* jo) {
  // IncludesToday changes only when the member exists. The open list, by contrast, is cleared and
  // rebuilt from "open" on every read.
  if (GetJSONMember(jo, "includesToday") != nullptr)
    IncludesToday = GetJSONTrue(jo, "includesToday");
  ReadJSONText(jo, "days", Days);
  FOpen->Clear();
  for (const TJSONObject* item : EachJSONObject(jo, "open")) FOpen->Add()->FromJSON(item);
}

void TFourSquareTimeFrame::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareTimeFrame*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  // Self-assignment returns here, before FOpen would be assigned from itself.
  if (src == this) return;
  IncludesToday = src->IncludesToday;
  Days = src->Days;
  FOpen->Assign(src->Open());
}

TFourSquareHours::TFourSquareHours() : FTimeFrames(std::make_unique<TFourSquareTimeFrames>(this)) {}
TFourSquareHours::~TFourSquareHours() = default;

// Copies into the owned list; the hours keep their own collection.
void TFourSquareHours::SetTimeFrames(const TFourSquareTimeFrames* Value) {
  FTimeFrames->Assign(Value);
}

// --- Specials, check-ins, photos, tips ----------------------------------------------------

std::string TFourSquareSpecialItem::GetDisplayName() const {
  // Named by position, so an item with Index 2 shows "Item 2".
  return "Item " + IntToStr(Index());
}

void TFourSquareSpecialItem::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "title", Title);
  // The type is mapped through FsqSpecialType only when the member is present; otherwise
  // SpecialType keeps its value.
  if (const TJSONValue* type = GetJSONMember(jo, "type"))
    SpecialType = FsqSpecialType(type->Value());
  ReadJSONText(jo, "message", Summary);
  ReadJSONText(jo, "description", Description);
  ReadJSONText(jo, "finePrint", FinePrint);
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

// Each check-in owns its own venue record, which is filled from the "venue" object.
TFourSquareCheckIn::TFourSquareCheckIn() : FVenue(std::make_unique<TFourSquareVenue>()) {}
TFourSquareCheckIn::~TFourSquareCheckIn() = default;

std::string TFourSquareCheckIn::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

void TFourSquareCheckIn::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  ReadJSONUnixTime(jo, "createdAt", Created);
  ReadJSONText(jo, "shout", Comment);
  if (const TJSONObject* venue = GetJSONObjectMember(jo, "venue")) FVenue->FromJSON(venue);
}

void TFourSquareCheckIn::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareCheckIn*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Created = src->Created;
  Comment = src->Comment;
  // The venue is copied through TFourSquareVenue::Assign into this check-in's own venue record.
  FVenue->Assign(src->Venue());
}

std::string TFourSquarePhoto::GetDisplayName() const {
  return "Item " + IntToStr(Index());
}

void TFourSquarePhoto::FromJSON(const TJSONObject* jo, TFourSquareSize Width,
                                TFourSquareSize Height) {
  ReadJSONText(jo, "id", ID);
  ReadJSONUnixTime(jo, "createdAt", Created);
  // Unlike a tip, a photo's picture parts are read from the photo object itself.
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
  // Shows the tip's text, falling back to its position when the text is empty.
  return Summary.empty() ? "Item " + IntToStr(Index()) : Summary;
}

void TFourSquareTip::FromJSON(const TJSONObject* jo, TFourSquareSize Width,
                              TFourSquareSize Height) {
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "text", Summary);
  ReadJSONUnixTime(jo, "createdAt", Created);
  // The picture is built only when a "photo" object exists; otherwise ImageURL keeps its earlier
  // value.
  if (const TJSONObject* photo = GetJSONObjectMember(jo, "photo"))
    FsqPicture(photo, Width, Height, ImageURL);
  if (const TJSONObject* user = GetJSONObjectMember(jo, "user")) FUser->FromJSON(user);
  if (const TJSONObject* likes = GetJSONObjectMember(jo, "likes"))
    ReadJSONInt(likes, "count", LikesCount);
  FsqFlagText(jo, "like", Liked);
}

void TFourSquareTip::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareTip*>(Source);
  // Copies the tip's own fields; the owned User record is left as it was.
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
  // The owner is the containing collection only when that collection is a TFourSquareCategories;
  // in any other collection, this gives null.
  return dynamic_cast<TFourSquareCategories*>(Collection());
}

void TFourSquareCategoryItem::FromJSON(const TJSONObject* jo) {
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "name", Summary);
  ReadJSONText(jo, "pluralName", PluralName);
  ReadJSONText(jo, "shortName", ShortName);
  // Icons use the bg_32 form, so prefix "p/" and suffix ".png" give "p/bg_32.png". Without a
  // prefix, the suffix is appended to the previous IconURL.
  if (const TJSONObject* icon = GetJSONObjectMember(jo, "icon")) {
    if (const TJSONValue* prefix = GetJSONMember(icon, "prefix"))
      IconURL = prefix->Value() + "bg_32";
    if (const TJSONValue* suffix = GetJSONMember(icon, "suffix")) IconURL += suffix->Value();
  }
  FsqFlagText(jo, "primary", Primary);
  const TJSONArray* categories = GetJSONArrayMember(jo, "categories");
  // A leaf category, with no "categories" array or an empty one, returns before FSubCategories is
  // touched, so an earlier sub-list stays.
  if (categories == nullptr || categories->Count() == 0) return;
  const auto* mine = dynamic_cast<const TFourSquareCategories*>(Collection());
  // Each read replaces any earlier sub-list. The new list takes the owner of the containing
  // category list, or none outside a TFourSquareCategories. Each child reads itself the same way,
  // which builds the tree recursively.
  FSubCategories =
      std::make_unique<TFourSquareCategories>(mine != nullptr ? mine->Owner() : nullptr);
  for (const TJSONObject* item : EachJSONObject(categories)) FSubCategories->Add()->FromJSON(item);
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
  // Photos, categories, specials and time frames are cleared first, so a second read does not add
  // to the old lists; tips are not cleared here.
  FPhotos->Clear();
  FCategories->Clear();
  FSpecials->Clear();
  FHours->TimeFrames()->Clear();
  ReadJSONText(jo, "id", ID);
  ReadJSONText(jo, "name", Summary);
  if (const TJSONObject* location = GetJSONObjectMember(jo, "location")) {
    ReadJSONText(location, "address", Address);
    ReadJSONText(location, "crossStreet", CrossStreet);
    ReadJSONText(location, "postalCode", PostalCode);
    ReadJSONText(location, "city", City);
    ReadJSONText(location, "state", State);
    ReadJSONText(location, "country", Country);
    ReadJSONText(location, "countrycode", CountryCode);
    ReadJSONNumber(location, "lat", Latitude);
    ReadJSONNumber(location, "lng", Longitude);
  }
  if (const TJSONObject* contact = GetJSONObjectMember(jo, "contact"))
    ReadJSONText(contact, "phone", Phone);
  ReadJSONText(jo, "canonicalUrl", URL);
  for (const TJSONObject* item : EachJSONObject(jo, "categories"))
    FCategories->Add()->FromJSON(item);
  ReadJSONText(jo, "url", Website);
  if (const TJSONObject* stats = GetJSONObjectMember(jo, "stats")) {
    ReadJSONInt(stats, "checkinsCount", CheckInsCount);
    ReadJSONInt(stats, "usersCount", UsersCount);
    ReadJSONInt(stats, "tipCount", TipCount);
  }
  if (const TJSONObject* hereNow = GetJSONObjectMember(jo, "hereNow"))
    ReadJSONInt(hereNow, "count", HereNowCount);
  if (const TJSONObject* photos = GetJSONObjectMember(jo, "photos")) {
    const TJSONArray* groups = GetJSONArrayMember(photos, "groups");
    if (groups != nullptr && groups->Count() > 0) {
      // Only the first group's photos are read (the venue's own).
      const auto* first = dynamic_cast<const TJSONObject*>(groups->Items(0));
      for (const TJSONObject* item : EachJSONObject(first, "items"))
        FPhotos->Add()->FromJSON(item, fs100px, fs100px);
    }
  }
  if (const TJSONObject* hours = GetJSONObjectMember(jo, "hours")) {
    ReadJSONText(hours, "status", FHours->Status);
    // IsOpen is fiOpen for JSON true, fiClosed for JSON false, and fiUnknown for any other value
    // such as text or null; it changes only when "isOpen" is present.
    if (const TJSONValue* isOpen = hours->GetValue("isOpen"))
      FHours->IsOpen = dynamic_cast<const TJSONTrue*>(isOpen) != nullptr    ? fiOpen
                       : dynamic_cast<const TJSONFalse*>(isOpen) != nullptr ? fiClosed
                                                                            : fiUnknown;
    for (const TJSONObject* item : EachJSONObject(hours, "timeframes"))
      FHours->TimeFrames()->Add()->FromJSON(item);
  }
  ReadJSONNumber(jo, "rating", Rating);
  // Specials are read from the "items" array of the "specials" object.
  if (const TJSONObject* specials = GetJSONObjectMember(jo, "specials"))
    for (const TJSONObject* item : EachJSONObject(specials, "items"))
      FSpecials->Add()->FromJSON(item);
}

void TFourSquareVenue::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFourSquareVenue*>(Source);
  // Copies the identity, address, coordinate and count fields. Rating, Categories, Tips, Photos,
  // Hours and Specials are not copied.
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
