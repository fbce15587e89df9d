// Class registrations and published properties of the Facebook records and logic component.

#include "platform/objects/Rtti.h"
#include "social/facebook/CloudCustomFacebook.h"

namespace nephora::facebook {
namespace {

// The names carry no values, so they match the enumerators by position and must keep the enum's
// order.
[[maybe_unused]] const TTypeInfo* const FaceBookGenderType =
    RegisterEnum<TFaceBookGender>("TFaceBookGender", {"fbMale", "fbFemale", "fbUnknown"});
// Privacy values of a group, matched by position in the same way.
[[maybe_unused]] const TTypeInfo* const FacebookGroupPrivacyType =
    RegisterEnum<TFacebookGroupPrivacy>("TFacebookGroupPrivacy",
                                        {"gpClosed", "gpOpen", "gpSecret"});

// The base record publishes only ID and Name.
[[maybe_unused]] const TClass* const FacebookObjectClass =
    RegisterClass<TFacebookObject, TPersistent>("TFacebookObject")
        .Property("ID", &TFacebookObject::ID)
        .Property("Name", &TFacebookObject::Name);

// Registered under TPersistent rather than TFacebookObject, so it publishes its own ID. Each
// TypeName call applies to the property just before it, here marking UpdatedTime as a TDateTime.
// Likes, Feed and Albums are published as nested collections.
[[maybe_unused]] const TClass* const FacebookProfileClass =
    RegisterClass<TFacebookProfile, TPersistent>("TFacebookProfile")
        .Property("FullName", &TFacebookProfile::FullName)
        .Property("LastName", &TFacebookProfile::LastName)
        .Property("Gender", &TFacebookProfile::Gender)
        .Property("FirstName", &TFacebookProfile::FirstName)
        .Property("Link", &TFacebookProfile::Link)
        .Property("ID", &TFacebookProfile::ID)
        .Property("Email", &TFacebookProfile::Email)
        .Property("BirthDay", &TFacebookProfile::BirthDay)
        .Property("Verified", &TFacebookProfile::Verified)
        .Property("Locale", &TFacebookProfile::Locale)
        .Property("TimeZone", &TFacebookProfile::TimeZone)
        .Property("UpdatedTime", &TFacebookProfile::UpdatedTime)
        .TypeName("TDateTime")
        .Property("UserName", &TFacebookProfile::UserName)
        .Property("MiddleName", &TFacebookProfile::MiddleName)
        .Property("ImageURL", &TFacebookProfile::ImageURL)
        .Property("Location", &TFacebookProfile::Location)
        .Property("RelationShip", &TFacebookProfile::RelationShip)
        .Property("SignificantOther", &TFacebookProfile::SignificantOther)
        .Property("Website", &TFacebookProfile::Website)
        .Property("HomeTown", &TFacebookProfile::HomeTown)
        .Property("Likes", &TFacebookProfile::Likes)
        .Property("Feed", &TFacebookProfile::Feed)
        .Property("Albums", &TFacebookProfile::Albums);

// A feed item publishes no properties of its own here.
[[maybe_unused]] const TClass* const FacebookFeedItemClass =
    RegisterClass<TFacebookFeedItem, TPersistent>("TFacebookFeedItem");

// Both time stamps are marked TDateTime by the TypeName call that follows each one. Pictures
// publishes the album's picture list.
[[maybe_unused]] const TClass* const FacebookAlbumClass =
    RegisterClass<TFacebookAlbum, TPersistent>("TFacebookAlbum")
        .Property("Title", &TFacebookAlbum::Title)
        .Property("ID", &TFacebookAlbum::ID)
        .Property("CreatedTime", &TFacebookAlbum::CreatedTime)
        .TypeName("TDateTime")
        .Property("Link", &TFacebookAlbum::Link)
        .Property("From", &TFacebookAlbum::From)
        .Property("UpdatedTime", &TFacebookAlbum::UpdatedTime)
        .TypeName("TDateTime")
        .Property("CoverPhotoID", &TFacebookAlbum::CoverPhotoID)
        .Property("Description", &TFacebookAlbum::Description)
        .Property("Pictures", &TFacebookAlbum::Pictures);

// CreatedTime and UpdatedTime are marked TDateTime; the other values are published with their own
// types.
[[maybe_unused]] const TClass* const FacebookPictureClass =
    RegisterClass<TFacebookPicture, TPersistent>("TFacebookPicture")
        .Property("Caption", &TFacebookPicture::Caption)
        .Property("ID", &TFacebookPicture::ID)
        .Property("CreatedTime", &TFacebookPicture::CreatedTime)
        .TypeName("TDateTime")
        .Property("ImageURL", &TFacebookPicture::ImageURL)
        .Property("Link", &TFacebookPicture::Link)
        .Property("From", &TFacebookPicture::From)
        .Property("UpdatedTime", &TFacebookPicture::UpdatedTime)
        .TypeName("TDateTime");

// CreatedTime is the only property marked TDateTime. Likes and UserLikes are published next to
// each other, after the comment's User and Text.
[[maybe_unused]] const TClass* const FacebookCommentClass =
    RegisterClass<TFacebookComment, TPersistent>("TFacebookComment")
        .Property("ID", &TFacebookComment::ID)
        .Property("CreatedTime", &TFacebookComment::CreatedTime)
        .TypeName("TDateTime")
        .Property("User", &TFacebookComment::User)
        .Property("Text", &TFacebookComment::Text)
        .Property("Likes", &TFacebookComment::Likes)
        .Property("UserLikes", &TFacebookComment::UserLikes);

// Secret() applies to AccessToken, the property just before it: the page's own token, which page
// operations send instead of the user's.
[[maybe_unused]] const TClass* const FacebookPageClass =
    RegisterClass<TFacebookPage, TPersistent>("TFacebookPage")
        .Property("ID", &TFacebookPage::ID)
        .Property("AccessToken", &TFacebookPage::AccessToken)
        .Secret()
        .Property("Summary", &TFacebookPage::Summary)
        .Property("Category", &TFacebookPage::Category)
        .Property("Permissions", &TFacebookPage::Permissions)
        .Property("Likes", &TFacebookPage::Likes)
        .Property("Feed", &TFacebookPage::Feed);

// Privacy uses the TFacebookGroupPrivacy names registered above.
[[maybe_unused]] const TClass* const FacebookGroupClass =
    RegisterClass<TFacebookGroup, TPersistent>("TFacebookGroup")
        .Property("ID", &TFacebookGroup::ID)
        .Property("Summary", &TFacebookGroup::Summary)
        .Property("Privacy", &TFacebookGroup::Privacy)
        .Property("Feed", &TFacebookGroup::Feed);

// Eight collection item classes come first, then their eight TCollection lists in the same order.
// None of them publishes properties here, and the array only keeps the results.
[[maybe_unused]] const TClass* const FacebookItemClasses[] = {
    RegisterClass<TFacebookProfileItem, TCollectionItem>("TFacebookProfileItem"),
    RegisterClass<TFeedItem, TCollectionItem>("TFeedItem"),
    RegisterClass<TFacebookObjectItem, TCollectionItem>("TFacebookObjectItem"),
    RegisterClass<TFacebookAlbumItem, TCollectionItem>("TFacebookAlbumItem"),
    RegisterClass<TFacebookPictureItem, TCollectionItem>("TFacebookPictureItem"),
    RegisterClass<TFacebookCommentItem, TCollectionItem>("TFacebookCommentItem"),
    RegisterClass<TFacebookPageItem, TCollectionItem>("TFacebookPageItem"),
    RegisterClass<TFacebookGroupItem, TCollectionItem>("TFacebookGroupItem"),
    RegisterClass<TFacebookProfileList, TCollection>("TFacebookProfileList"),
    RegisterClass<TFeed, TCollection>("TFeed"),
    RegisterClass<TFacebookObjectList, TCollection>("TFacebookObjectList"),
    RegisterClass<TFacebookAlbumList, TCollection>("TFacebookAlbumList"),
    RegisterClass<TFacebookPictureList, TCollection>("TFacebookPictureList"),
    RegisterClass<TFacebookCommentList, TCollection>("TFacebookCommentList"),
    RegisterClass<TFacebookPageList, TCollection>("TFacebookPageList"),
    RegisterClass<TFacebookGroupList, TCollection>("TFacebookGroupList"),
};

// The logic component is registered under TCloudBaseWin and publishes no properties of its own
// here.
[[maybe_unused]] const TClass* const WexCustomFacebookClass =
    RegisterClass<TWexCustomFacebook, TCloudBaseWin>("TWexCustomFacebook");

}  // namespace
}  // namespace nephora::facebook
