// Class registrations and published properties of the Twitter client and its records.

#include "platform/objects/Rtti.h"
#include "social/twitter/CloudTwitter.h"

namespace nephora::twitter {
namespace {

// Each constant is built during static initialization, so linking this file performs the
// registration; the values are never read. The enum names follow the order of TTwitterStatuses,
// whose values GetStatusesInt uses as indexes into its table of paths.
[[maybe_unused]] const TTypeInfo* const TwitterStatusesType =
    RegisterEnum<TTwitterStatuses>("TTwitterStatuses", {"twHome", "twMentions", "twUser"});

// The status, coordinate, direct message and rate limit records are registered with TPersistent as
// base and publish no properties here.
[[maybe_unused]] const TClass* const TwitterStatusClass =
    RegisterClass<TTWitterStatus, TPersistent>("TTWitterStatus");
[[maybe_unused]] const TClass* const TwitterCoordinateClass =
    RegisterClass<TTWitterCoordinate, TPersistent>("TTWitterCoordinate");
[[maybe_unused]] const TClass* const TwitterDirectMessageClass =
    RegisterClass<TTWitterDirectMessage, TPersistent>("TTWitterDirectMessage");
[[maybe_unused]] const TClass* const TwitterAppRateLimitClass =
    RegisterClass<TTwitterAppRateLimit, TPersistent>("TTwitterAppRateLimit");

// The profile publishes its fields under their own names; the TypeName call right after CreatedAt
// gives that date field the type name TDateTime.
[[maybe_unused]] const TClass* const TwitterProfileClass =
    RegisterClass<TTwitterProfile, TPersistent>("TTwitterProfile")
        .Property("CreatedAt", &TTwitterProfile::CreatedAt)
        .TypeName("TDateTime")
        .Property("ScreenName", &TTwitterProfile::ScreenName)
        .Property("Description", &TTwitterProfile::Description)
        .Property("ID", &TTwitterProfile::ID)
        .Property("Location", &TTwitterProfile::Location)
        .Property("Name", &TTwitterProfile::Name)
        .Property("ImageURL", &TTwitterProfile::ImageURL)
        .Property("StatusCount", &TTwitterProfile::StatusCount)
        .Property("FollowersCount", &TTwitterProfile::FollowersCount)
        .Property("FriendsCount", &TTwitterProfile::FriendsCount)
        .Property("FavoritesCount", &TTwitterProfile::FavoritesCount)
        .Property("ListedCount", &TTwitterProfile::ListedCount)
        .Property("IsProtected", &TTwitterProfile::IsProtected)
        .Property("GeoEnabled", &TTwitterProfile::GeoEnabled)
        .Property("TimeZone", &TTwitterProfile::TimeZone)
        .Property("URL", &TTwitterProfile::URL)
        .Property("Status", &TTwitterProfile::Status);

// Each length defaults to -1. GetTweetLength reads -1 as "not yet fetched" and answers it by
// calling GetConfiguration.
[[maybe_unused]] const TClass* const TwitterConfigurationClass =
    RegisterClass<TTwitterConfiguration, TPersistent>("TTwitterConfiguration")
        .Property("MediaLength", &TTwitterConfiguration::MediaLength)
        .Default(-1)
        .Property("DMMaxLength", &TTwitterConfiguration::DMMaxLength)
        .Default(-1)
        .Property("ShortURLLengthHTTP", &TTwitterConfiguration::ShortURLLengthHTTP)
        .Default(-1)
        .Property("ShortURLLengthHTTPS", &TTwitterConfiguration::ShortURLLengthHTTPS)
        .Default(-1);

// The items are registered on TCollectionItem and the three lists on TCollection, pairing profile,
// status and direct message.
[[maybe_unused]] const TClass* const ProfileItemClass =
    RegisterClass<TProfileItem, TCollectionItem>("TProfileItem");
[[maybe_unused]] const TClass* const StatusItemClass =
    RegisterClass<TStatusItem, TCollectionItem>("TStatusItem");
[[maybe_unused]] const TClass* const DirectMessageItemClass =
    RegisterClass<TDirectMessageItem, TCollectionItem>("TDirectMessageItem");
[[maybe_unused]] const TClass* const ProfileListClass =
    RegisterClass<TProfileList, TCollection>("TProfileList");
[[maybe_unused]] const TClass* const StatusListClass =
    RegisterClass<TStatusList, TCollection>("TStatusList");
[[maybe_unused]] const TClass* const DirectMessageListClass =
    RegisterClass<TDirectMessageList, TCollection>("TDirectMessageList");

// TWexCustomTwitter sits on TCloudBaseWin and carries the client logic.
[[maybe_unused]] const TClass* const WexCustomTwitterClass =
    RegisterClass<TWexCustomTwitter, TCloudBaseWin>("TWexCustomTwitter");

// TWexTwitter adds only the published ExternalBrowser flag, whose default is false.
[[maybe_unused]] const TClass* const WexTwitterClass =
    RegisterClass<TWexTwitter, TWexCustomTwitter>("TWexTwitter")
        .Property("ExternalBrowser", &TWexTwitter::ExternalBrowser)
        .Default(false);

}  // namespace
}  // namespace nephora::twitter
