// Class registrations and published properties of the YouTube records and client.

#include "platform/objects/Rtti.h"
#include "social/youtube/CloudCustomYouTube.h"

namespace nephora::youtube {
namespace {

// Registers the rating enumeration under the name TYouTubeRating, with its value names in the
// enumeration's own order, which the list must keep. The variable is held only so that the
// registration runs during static initialisation.
[[maybe_unused]] const TTypeInfo* const YouTubeRatingType = RegisterEnum<TYouTubeRating>(
    "TYouTubeRating", {"yrDislike", "yrLike", "yrNone", "yrUnspecified"});

// Registers the video record with each of its fields as a published property, then the video
// collection with none of its own, then the client with its two events. PublishDate is published
// under the type name TDateTime. The array only makes these registrations run at static
// initialisation.
[[maybe_unused]] const TClass* const YouTubeClasses[] = {
    RegisterClass<TYouTubeVideo, TCollectionItem>("CloudCustomYouTube.TYouTubeVideo")
        .Property("ID", &TYouTubeVideo::ID)
        .Property("CategoryID", &TYouTubeVideo::CategoryID)
        .Property("Title", &TYouTubeVideo::Title)
        .Property("Description", &TYouTubeVideo::Description)
        .Property("PublishDate", &TYouTubeVideo::PublishDate)
        .TypeName("TDateTime")
        .Property("ChannelID", &TYouTubeVideo::ChannelID)
        .Property("ChannelTitle", &TYouTubeVideo::ChannelTitle)
        .Property("ImageURL", &TYouTubeVideo::ImageURL)
        .Property("Link", &TYouTubeVideo::Link)
        .Property("Rating", &TYouTubeVideo::Rating),
    RegisterClass<TYouTubeVideos, TCollection>("CloudCustomYouTube.TYouTubeVideos"),
    RegisterClass<TWexCustomYouTube, TCloudGoogleWin>("CloudCustomYouTube.TWexCustomYouTube")
        .Property("OnBeforeAddVideo", &TWexCustomYouTube::OnBeforeAddVideo)
        .Property("OnAfterAddVideo", &TWexCustomYouTube::OnAfterAddVideo),
};

}  // namespace
}  // namespace nephora::youtube
