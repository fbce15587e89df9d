// Class registrations and published properties of the FourSquare records and logic component.

#include "platform/objects/Rtti.h"
#include "social/foursquare/CloudCustomFourSquare.h"

namespace nephora::foursquare {
namespace {

// The array only holds the results, so that every registration runs during static initialization;
// [[maybe_unused]] allows the variable to go unread. These lists are the names the type registry
// gives each enum's values, so each list must stay in step with its enum.
[[maybe_unused]] const TTypeInfo* const FourSquareEnums[] = {
    RegisterEnum<TFourSquareGender>("TFourSquareGender", {"fgMale", "fgFemale", "fgUndefined"}),
    RegisterEnum<TFourSquareIsOpen>("TFourSquareIsOpen", {"fiOpen", "fiClosed", "fiUnknown"}),
    RegisterEnum<TFourSquareSize>("TFourSquareSize",
                                  {"fsOriginal", "fs36px", "fs100px", "fs300px", "fs500px"}),
    RegisterEnum<TFourSquareSort>("TFourSquareSort", {"ftRecent", "ftPopular", "ftFriends"}),
    RegisterEnum<TFourSquareSpecial>("TFourSquareSpecial",
                                     {"fpMayor", "fpCount", "fpFrequency", "fpRegular", "fpFriends",
                                      "fpSwarm", "fpFlash", "fpOther"}),
};

// The user profile is registered with TPersistent as its base, and each field is published under
// its own name. CheckIns is published through its accessor, so the collection the profile owns
// appears as a property.
[[maybe_unused]] const TClass* const FourSquareUserProfileClass =
    RegisterClass<TFourSquareUserProfile, TPersistent>("TFourSquareUserProfile")
        .Property("ID", &TFourSquareUserProfile::ID)
        .Property("FirstName", &TFourSquareUserProfile::FirstName)
        .Property("LastName", &TFourSquareUserProfile::LastName)
        .Property("ImageURL", &TFourSquareUserProfile::ImageURL)
        .Property("FriendsCount", &TFourSquareUserProfile::FriendsCount)
        .Property("CheckInsCount", &TFourSquareUserProfile::CheckInsCount)
        .Property("HomeCity", &TFourSquareUserProfile::HomeCity)
        .Property("Gender", &TFourSquareUserProfile::Gender)
        .Property("Email", &TFourSquareUserProfile::Email)
        .Property("PhoneNumber", &TFourSquareUserProfile::PhoneNumber)
        .Property("FacebookID", &TFourSquareUserProfile::FacebookID)
        .Property("TwitterID", &TFourSquareUserProfile::TwitterID)
        .Property("Bio", &TFourSquareUserProfile::Bio)
        .Property("CheckIns", &TFourSquareUserProfile::CheckIns);

// The venue is registered with TCollectionItem as its base. Beside its text and number fields, its
// Categories, Tips, Photos, Hours and Specials collections are published through accessors, and
// Rating is published as a field.
[[maybe_unused]] const TClass* const FourSquareVenueClass =
    RegisterClass<TFourSquareVenue, TCollectionItem>("TFourSquareVenue")
        .Property("ID", &TFourSquareVenue::ID)
        .Property("Summary", &TFourSquareVenue::Summary)
        .Property("Address", &TFourSquareVenue::Address)
        .Property("CrossStreet", &TFourSquareVenue::CrossStreet)
        .Property("PostalCode", &TFourSquareVenue::PostalCode)
        .Property("City", &TFourSquareVenue::City)
        .Property("State", &TFourSquareVenue::State)
        .Property("Country", &TFourSquareVenue::Country)
        .Property("CountryCode", &TFourSquareVenue::CountryCode)
        .Property("Latitude", &TFourSquareVenue::Latitude)
        .Property("Longitude", &TFourSquareVenue::Longitude)
        .Property("Phone", &TFourSquareVenue::Phone)
        .Property("URL", &TFourSquareVenue::URL)
        .Property("Categories", &TFourSquareVenue::Categories)
        .Property("Website", &TFourSquareVenue::Website)
        .Property("CheckInsCount", &TFourSquareVenue::CheckInsCount)
        .Property("UsersCount", &TFourSquareVenue::UsersCount)
        .Property("TipCount", &TFourSquareVenue::TipCount)
        .Property("HereNowCount", &TFourSquareVenue::HereNowCount)
        .Property("Tips", &TFourSquareVenue::Tips)
        .Property("Photos", &TFourSquareVenue::Photos)
        .Property("Hours", &TFourSquareVenue::Hours)
        .Property("Rating", &TFourSquareVenue::Rating)
        .Property("Specials", &TFourSquareVenue::Specials);

// These classes are registered without published properties, so they can be found by name. Items
// take TCollectionItem as their base, lists take TCollection, and the coordinates, bounds,
// location and hours take TPersistent.
[[maybe_unused]] const TClass* const FourSquareOtherClasses[] = {
    RegisterClass<TFourSquareCoordinates, TPersistent>("TFourSquareCoordinates"),
    RegisterClass<TFourSquareBounds, TPersistent>("TFourSquareBounds"),
    RegisterClass<TFourSquareLocation, TPersistent>("TFourSquareLocation"),
    RegisterClass<TFourSquareHours, TPersistent>("TFourSquareHours"),
    RegisterClass<TFourSquareTimeFrameOpen, TCollectionItem>("TFourSquareTimeFrameOpen"),
    RegisterClass<TFourSquareTimeFrame, TCollectionItem>("TFourSquareTimeFrame"),
    RegisterClass<TFourSquareSpecialItem, TCollectionItem>("TFourSquareSpecialItem"),
    RegisterClass<TFourSquareCheckIn, TCollectionItem>("TFourSquareCheckIn"),
    RegisterClass<TFourSquarePhoto, TCollectionItem>("TFourSquarePhoto"),
    RegisterClass<TFourSquareTip, TCollectionItem>("TFourSquareTip"),
    RegisterClass<TFourSquareCategoryItem, TCollectionItem>("TFourSquareCategoryItem"),
    RegisterClass<TFourSquareVenues, TCollection>("TFourSquareVenues"),
    RegisterClass<TFourSquareCategories, TCollection>("TFourSquareCategories"),
    RegisterClass<TFourSquareVenueCategories, TCollection>("TFourSquareVenueCategories"),
    RegisterClass<TFourSquareTips, TCollection>("TFourSquareTips"),
    RegisterClass<TFourSquarePhotos, TCollection>("TFourSquarePhotos"),
    RegisterClass<TFourSquareSpecials, TCollection>("TFourSquareSpecials"),
    RegisterClass<TFourSquareCheckIns, TCollection>("TFourSquareCheckIns"),
    RegisterClass<TFourSquareTimeFrames, TCollection>("TFourSquareTimeFrames"),
    RegisterClass<TFourSquareTimeFrameOpens, TCollection>("TFourSquareTimeFrameOpens"),
};

// Each Stored(false) applies to the Property call just before it. Location is not published at
// all, so only the venues, profile and categories appear as properties.
[[maybe_unused]] const TClass* const WexCustomFourSquareClass =
    RegisterClass<TWexCustomFourSquare, TCloudBaseWin>("TWexCustomFourSquare")
        // What the service answered: kept out of form files.
        .Property("Venues", &TWexCustomFourSquare::Venues)
        .Stored(false)
        .Property("UserProfile", &TWexCustomFourSquare::UserProfile)
        .Stored(false)
        .Property("Categories", &TWexCustomFourSquare::Categories)
        .Stored(false);

}  // namespace
}  // namespace nephora::foursquare
