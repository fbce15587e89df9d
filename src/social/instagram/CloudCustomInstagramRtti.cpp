// Class registrations and published properties of the Instagram records and logic component.

#include "platform/objects/Rtti.h"
#include "social/instagram/CloudCustomInstagram.h"

namespace nephora::instagram {
namespace {

// Registers the user record under TPersistent with nine published fields, all direct members
// without setters, so a write through the registry lands in the field itself.
[[maybe_unused]] const TClass* const InstagramUserClass =
    RegisterClass<TInstagramUser, TPersistent>("TInstagramUser")
        .Property("ID", &TInstagramUser::ID)
        .Property("UserName", &TInstagramUser::UserName)
        .Property("FullName", &TInstagramUser::FullName)
        .Property("ProfilePicture", &TInstagramUser::ProfilePicture)
        .Property("Bio", &TInstagramUser::Bio)
        .Property("Website", &TInstagramUser::Website)
        .Property("Photos", &TInstagramUser::Photos)
        .Property("Followers", &TInstagramUser::Followers)
        .Property("Following", &TInstagramUser::Following);

// Location, Tags and From are registered with setters, so a write through the registry copies into
// the photo's own objects instead of replacing them. CreatedTime is given the type name TDateTime
// by the call chained after it.
[[maybe_unused]] const TClass* const InstagramPhotoClass =
    RegisterClass<TInstagramPhoto, TCollectionItem>("TInstagramPhoto")
        .Property("ID", &TInstagramPhoto::ID)
        .Property("Caption", &TInstagramPhoto::Caption)
        .Property("Location", &TInstagramPhoto::Location, &TInstagramPhoto::SetLocation)
        .Property("Filter", &TInstagramPhoto::Filter)
        .Property("Tags", &TInstagramPhoto::Tags, &TInstagramPhoto::SetTags)
        .Property("Comments", &TInstagramPhoto::Comments)
        .Property("CommentsCount", &TInstagramPhoto::CommentsCount)
        .Property("Likes", &TInstagramPhoto::Likes)
        .Property("LikesCount", &TInstagramPhoto::LikesCount)
        .Property("UserLikes", &TInstagramPhoto::UserLikes)
        .Property("Link", &TInstagramPhoto::Link)
        .Property("CreatedTime", &TInstagramPhoto::CreatedTime)
        .TypeName("TDateTime")
        .Property("Images", &TInstagramPhoto::Images)
        .Property("From", &TInstagramPhoto::From, &TInstagramPhoto::SetFrom);

// The comment's From is also registered with a setter that copies into the comment's own user, and
// its CreatedTime is named TDateTime like the photo's.
[[maybe_unused]] const TClass* const InstagramCommentClass =
    RegisterClass<TInstagramComment, TCollectionItem>("TInstagramComment")
        .Property("ID", &TInstagramComment::ID)
        .Property("From", &TInstagramComment::From, &TInstagramComment::SetFrom)
        .Property("Text", &TInstagramComment::Text)
        .Property("CreatedTime", &TInstagramComment::CreatedTime)
        .TypeName("TDateTime");

// A tag publishes only its name (Summary) and its media count.
[[maybe_unused]] const TClass* const InstagramTagClass =
    RegisterClass<TInstagramTag, TCollectionItem>("TInstagramTag")
        .Property("Summary", &TInstagramTag::Summary)
        .Property("MediaCount", &TInstagramTag::MediaCount);

// These classes are registered without published properties. The array exists only to hold the
// results at namespace scope, so each registration runs when this file's globals are initialised.
[[maybe_unused]] const TClass* const InstagramOtherClasses[] = {
    RegisterClass<TInstagramUserItem, TCollectionItem>("TInstagramUserItem"),
    RegisterClass<TInstagramLocation, TPersistent>("TInstagramLocation"),
    RegisterClass<TInstagramImage, TPersistent>("TInstagramImage"),
    RegisterClass<TInstagramImages, TPersistent>("TInstagramImages"),
    RegisterClass<TInstagramUsers, TCollection>("TInstagramUsers"),
    RegisterClass<TInstagramPhotos, TCollection>("TInstagramPhotos"),
    RegisterClass<TInstagramComments, TCollection>("TInstagramComments"),
    RegisterClass<TInstagramTags, TCollection>("TInstagramTags"),
};

// The four collections are registered through their getters alone, and each carries Stored(false).
[[maybe_unused]] const TClass* const WexCustomInstagramClass =
    RegisterClass<TWexCustomInstagram, TCloudBaseWin>("TWexCustomInstagram")
        // What the service answered: kept out of form files.
        .Property("Users", &TWexCustomInstagram::Users)
        .Stored(false)
        .Property("Photos", &TWexCustomInstagram::Photos)
        .Stored(false)
        .Property("Profile", &TWexCustomInstagram::Profile)
        .Stored(false)
        .Property("Tags", &TWexCustomInstagram::Tags)
        .Stored(false);

}  // namespace
}  // namespace nephora::instagram
