#pragma once
// The FourSquare records (venues with their address, statistics, categories, photos, tips,
// opening hours and specials; the category tree; check-ins; user profiles; the place a venue
// search was resolved to) and their collections. Each record reads itself from one JSON object
// of a reply (FromJSON, the object stays the caller's); a collection owns its items, and a
// record owns the objects behind its object properties.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::foursquare {

enum TFourSquareGender : std::uint8_t { fgMale, fgFemale, fgUndefined };
enum TFourSquareIsOpen : std::uint8_t { fiOpen, fiClosed, fiUnknown };
/// The size asked for in a picture address (width and height each).
enum TFourSquareSize : std::uint8_t { fsOriginal, fs36px, fs100px, fs300px, fs500px };
/// The order of a tip query.
enum TFourSquareSort : std::uint8_t { ftRecent, ftPopular, ftFriends };
enum TFourSquareSpecial : std::uint8_t {
  fpMayor,
  fpCount,
  fpFrequency,
  fpRegular,
  fpFriends,
  fpSwarm,
  fpFlash,
  fpOther
};

// Every reader takes a member only when the object has it: a missing member leaves its
// property as it was (collections that are emptied first say so). A member read as an object
// or array that holds another kind counts as missing. A count or time that is null or not an
// integer, and a coordinate or rating that is not a JSON number, leave their property too.

class TFourSquareCheckIns;
class TFourSquareTimeFrameOpens;
class TFourSquareTimeFrames;
class TFourSquareCategories;
class TFourSquareVenueCategories;
class TFourSquareTips;
class TFourSquarePhotos;
class TFourSquareSpecials;
class TFourSquareVenue;

/// A point ("lat", "lng").
class TFourSquareCoordinates : public TPersistent {
 public:
  std::string ClassName() const override { return "TFourSquareCoordinates"; }
  double Latitude = 0;
  double Longitude = 0;
  void FromJSON(const TJSONObject* jo);
};

/// An area ("ne", "sw"); owns its two corners.
class TFourSquareBounds : public TPersistent {
 public:
  TFourSquareBounds();
  ~TFourSquareBounds() override;
  std::string ClassName() const override { return "TFourSquareBounds"; }
  TFourSquareCoordinates* NorthEast() const noexcept { return FNorthEast.get(); }
  TFourSquareCoordinates* SouthWest() const noexcept { return FSouthWest.get(); }
  void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<TFourSquareCoordinates> FNorthEast, FSouthWest;
};

/// The place a venue search was resolved to (a search's "geocode"); owns Center and Bounds.
class TFourSquareLocation : public TPersistent {
 public:
  TFourSquareLocation();
  ~TFourSquareLocation() override;
  std::string ClassName() const override { return "TFourSquareLocation"; }
  const std::string& Summary() const noexcept { return FSummary; }
  const std::string& CountryCode() const noexcept { return FCountryCode; }
  TFourSquareCoordinates* Center() const noexcept { return FCenter.get(); }
  TFourSquareBounds* Bounds() const noexcept { return FBounds.get(); }
  /// Reads "feature": its "name", "cc" and, in "geometry", "center" and "bounds".
  void FromJSON(const TJSONObject* jo);

 private:
  std::string FSummary, FCountryCode;
  std::unique_ptr<TFourSquareCoordinates> FCenter;
  std::unique_ptr<TFourSquareBounds> FBounds;
};

/// A user of the service; owns CheckIns, which only the client's check-in query fills.
class TFourSquareUserProfile : public TPersistent {
 public:
  TFourSquareUserProfile();
  ~TFourSquareUserProfile() override;
  std::string ClassName() const override { return "TFourSquareUserProfile"; }

  std::string ID;
  std::string FirstName;
  std::string LastName;
  /// The picture at 100x100.
  std::string ImageURL;
  std::int32_t FriendsCount = 0;
  std::int32_t CheckInsCount = 0;
  std::string HomeCity;
  TFourSquareGender Gender = fgMale;
  std::string Email;
  std::string PhoneNumber;
  std::string FacebookID;
  std::string TwitterID;
  std::string Bio;
  TFourSquareCheckIns* CheckIns() const noexcept { return FCheckIns.get(); }

  void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<TFourSquareCheckIns> FCheckIns;
};

/// One opening-time text of a time frame ("renderedTime"). Assign copies Time from another.
class TFourSquareTimeFrameOpen : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFourSquareTimeFrameOpen"; }
  std::string Time;
  void FromJSON(const TJSONObject* jo);
  void Assign(const TPersistent* Source) override;
};

/// A group of days with its opening times; owns Open. Assign copies IncludesToday, Days and
/// the opening times from another time frame.
class TFourSquareTimeFrame : public TCollectionItem {
 public:
  TFourSquareTimeFrame();
  ~TFourSquareTimeFrame() override;
  std::string ClassName() const override { return "TFourSquareTimeFrame"; }

  bool IncludesToday = false;
  std::string Days;
  TFourSquareTimeFrameOpens* Open() const noexcept { return FOpen.get(); }
  /// Copies Value's items into the owned collection.
  void SetOpen(const TFourSquareTimeFrameOpens* Value);

  /// "open" is emptied first.
  void FromJSON(const TJSONObject* jo);
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TFourSquareTimeFrameOpens> FOpen;
};

/// A venue's opening hours; owns TimeFrames. The venue's reader fills it.
class TFourSquareHours : public TPersistent {
 public:
  TFourSquareHours();
  ~TFourSquareHours() override;
  std::string ClassName() const override { return "TFourSquareHours"; }

  std::string Status;
  TFourSquareIsOpen IsOpen = fiUnknown;
  TFourSquareTimeFrames* TimeFrames() const noexcept { return FTimeFrames.get(); }
  /// Copies Value's items into the owned collection.
  void SetTimeFrames(const TFourSquareTimeFrames* Value);

 private:
  std::unique_ptr<TFourSquareTimeFrames> FTimeFrames;
};

/// A venue's special offer.
class TFourSquareSpecialItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFourSquareSpecialItem"; }
  std::string ID;
  std::string Title;
  TFourSquareSpecial SpecialType = fpOther;
  std::string Summary;
  std::string Description;
  std::string FinePrint;

  /// "Item " and the position.
  std::string GetDisplayName() const;
  void FromJSON(const TJSONObject* jo);
  /// From another special: all six properties; other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;
};

/// One check-in of the user; owns Venue (a venue in no collection).
class TFourSquareCheckIn : public TCollectionItem {
 public:
  TFourSquareCheckIn();
  ~TFourSquareCheckIn() override;
  std::string ClassName() const override { return "TFourSquareCheckIn"; }
  std::string ID;
  /// In UTC.
  TDateTime Created = 0;
  std::string Comment;
  TFourSquareVenue* Venue() const noexcept { return FVenue.get(); }

  /// "Item " and the position.
  std::string GetDisplayName() const;
  void FromJSON(const TJSONObject* jo);
  /// From another check-in: ID, Created, Comment and the venue (TFourSquareVenue::Assign);
  /// other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TFourSquareVenue> FVenue;
};

/// A venue photo.
class TFourSquarePhoto : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFourSquarePhoto"; }
  std::string ID;
  /// In UTC.
  TDateTime Created = 0;
  /// The picture's address at the size read with.
  std::string ImageURL;

  /// "Item " and the position.
  std::string GetDisplayName() const;
  /// Reads the photo with its picture address at Width by Height.
  void FromJSON(const TJSONObject* jo, TFourSquareSize Width, TFourSquareSize Height);
  /// From another photo: ID, Created, ImageURL; other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;
};

/// A tip left at a venue; owns User.
class TFourSquareTip : public TCollectionItem {
 public:
  TFourSquareTip();
  ~TFourSquareTip() override;
  std::string ClassName() const override { return "TFourSquareTip"; }
  std::string ID;
  std::string Summary;
  /// In UTC.
  TDateTime Created = 0;
  std::string ImageURL;
  TFourSquareUserProfile* User() const noexcept { return FUser.get(); }
  std::int32_t LikesCount = 0;
  bool Liked = false;

  /// Summary, or "Item " and the position.
  std::string GetDisplayName() const;
  /// Reads the tip with its picture address at Width by Height.
  void FromJSON(const TJSONObject* jo, TFourSquareSize Width, TFourSquareSize Height);
  /// From another tip: all but User; other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TFourSquareUserProfile> FUser;
};

/// A venue category, with the sub-categories the service nests in it (owned; nullptr when it
/// has none).
class TFourSquareCategoryItem : public TCollectionItem {
 public:
  TFourSquareCategoryItem();
  ~TFourSquareCategoryItem() override;
  std::string ClassName() const override { return "TFourSquareCategoryItem"; }
  std::string ID;
  std::string Summary;
  std::string PluralName;
  std::string ShortName;
  /// The icon at "bg_32".
  std::string IconURL;
  bool Primary = false;
  TFourSquareCategories* SubCategories() const noexcept { return FSubCategories.get(); }

  /// Summary, or "Item " and the position.
  std::string GetDisplayName() const;
  /// A "categories" array with elements makes new SubCategories (owned by the component
  /// of this item's TFourSquareCategories, none inside a venue's list), read recursively.
  void FromJSON(const TJSONObject* jo);
  /// From another category: all but SubCategories; other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;
  /// The collection when it is a TFourSquareCategories; nullptr in a venue's list.
  TPersistent* GetOwner() const override;

 private:
  std::unique_ptr<TFourSquareCategories> FSubCategories;
};

/// A venue. Owns Categories, Tips, Photos, Hours and Specials.
class TFourSquareVenue : public TCollectionItem {
 public:
  TFourSquareVenue();
  ~TFourSquareVenue() override;
  std::string ClassName() const override { return "TFourSquareVenue"; }

  std::string ID;
  std::string Summary;
  std::string Address;
  std::string CrossStreet;
  std::string PostalCode;
  std::string City;
  std::string State;
  std::string Country;
  std::string CountryCode;
  double Latitude = 0;
  double Longitude = 0;
  std::string Phone;
  /// The venue's page on the service.
  std::string URL;
  TFourSquareVenueCategories* Categories() const noexcept { return FCategories.get(); }
  /// The venue's own web address.
  std::string Website;
  std::int32_t CheckInsCount = 0;
  std::int32_t UsersCount = 0;
  std::int32_t TipCount = 0;
  std::int32_t HereNowCount = 0;
  /// Filled by the client's tip query, never by FromJSON.
  TFourSquareTips* Tips() const noexcept { return FTips.get(); }
  TFourSquarePhotos* Photos() const noexcept { return FPhotos.get(); }
  TFourSquareHours* Hours() const noexcept { return FHours.get(); }
  double Rating = 0;
  TFourSquareSpecials* Specials() const noexcept { return FSpecials.get(); }

  /// Summary, or "Item " and the position (-1 outside a collection).
  std::string GetDisplayName() const;
  /// Empties Photos, Categories, Specials and the hours' time frames whatever the object
  /// holds; leaves Tips. Photos come from the first group only, at 100x100.
  void FromJSON(const TJSONObject* jo);
  /// From another venue: the texts, coordinates and counts, not Rating, Categories, Tips,
  /// Photos, Hours or Specials; other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TFourSquareVenueCategories> FCategories;
  std::unique_ptr<TFourSquareTips> FTips;
  std::unique_ptr<TFourSquarePhotos> FPhotos;
  std::unique_ptr<TFourSquareHours> FHours;
  std::unique_ptr<TFourSquareSpecials> FSpecials;
};

/// The venues of a client (owner: the client).
class TFourSquareVenues : public TCollectionOf<TFourSquareVenue> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareVenues"; }
};

/// The category tree (owner: the client, or none below a venue's list).
class TFourSquareCategories : public TCollectionOf<TFourSquareCategoryItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareCategories"; }
};

/// A venue's categories (owner: the venue).
class TFourSquareVenueCategories : public TCollectionOf<TFourSquareCategoryItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareVenueCategories"; }
};

class TFourSquareTips : public TCollectionOf<TFourSquareTip> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareTips"; }
};

class TFourSquarePhotos : public TCollectionOf<TFourSquarePhoto> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquarePhotos"; }
};

class TFourSquareSpecials : public TCollectionOf<TFourSquareSpecialItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareSpecials"; }
};

class TFourSquareCheckIns : public TCollectionOf<TFourSquareCheckIn> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareCheckIns"; }
};

class TFourSquareTimeFrames : public TCollectionOf<TFourSquareTimeFrame> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareTimeFrames"; }
};

class TFourSquareTimeFrameOpens : public TCollectionOf<TFourSquareTimeFrameOpen> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TFourSquareTimeFrameOpens"; }
};

}  // namespace nephora::foursquare
