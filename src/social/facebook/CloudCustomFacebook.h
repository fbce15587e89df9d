#pragma once
// The Facebook service over the Graph API: its records (CloudFacebookRecords.h) and the logic
// component without the sign-in, with the request frame every Graph operation shares.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/signin/CloudBaseWin.h"
#include "social/facebook/CloudFacebookRecords.h"

namespace nephora {
class TJSONObject;
struct TRpcReply;
class TRpcClient;
}  // namespace nephora

namespace nephora::facebook {

/// The service's error rule, used by every Graph request: a reply is an error unless its
/// status is 2xx and it is a JSON object without an "error" member.
bool IsFacebookError(const TRpcReply& Reply);

/// The size of a profile picture GetProfilePicture asks for.
enum TFaceBookProfilePicture { ppSquare, ppSmall, ppNormal, ppLarge };

/// The Facebook logic component. Owns the signed-in user's Profile, the friend, page and
/// group lists its operations fill, and the profile whose albums Albums shows. Every Graph
/// request carries its token in an "Authorization: Bearer" header, never in its address.
/// Runs on the caller's thread.
class TWexCustomFacebook : public TCloudBaseWin {
 public:
  explicit TWexCustomFacebook(TComponent* AOwner);
  ~TWexCustomFacebook() override;
  std::string ClassName() const override { return "TWexCustomFacebook"; }

  /// The Graph API root: scheme and host, no trailing "/".
  std::string APIBase;
  TFacebookProfile* Profile() const noexcept { return FProfile.get(); }
  TFacebookProfileList* FriendList() const noexcept { return FFriendList.get(); }
  TFacebookPageList* PageList() const noexcept { return FPageList.get(); }
  /// The friend total of the latest friend listing.
  std::int32_t FriendsCount = 0;
  TFacebookGroupList* GroupList() const noexcept { return FGroupList.get(); }

  /// The core's access token.
  const std::string& AccessToken() const noexcept { return FToken_Access; }
  void SetAccessToken(std::string_view Value) { FToken_Access = Value; }
  /// The album list of the album profile (the one GetAlbums(ID) fills).
  TFacebookAlbumList* Albums() const noexcept;
  /// Takes Value over as that list and frees the list it replaces; nullptr changes nothing.
  void SetAlbums(std::unique_ptr<TFacebookAlbumList> Value);

  /// True when "/me" answers an object without "error".
  bool TestTokens() override;

  // --- Feeds, comments, likes and posts (CloudFacebookOps.cpp) -------------------------
  // A record argument may be nullptr: nothing is sent and the result is 0, false or empty.

  /// Reads Count items (all the service gives when 0) of the record's feed into its Feed:
  /// cleared first when Offset is 0, appended to otherwise. Since (local time, when > 0) is
  /// sent as the Unix seconds of its instant. Answers the number of items received (0: the
  /// feed has no more). A page refused (an error status, no JSON object, an "error"), cut
  /// short or without a "data" array raises (EListingError, or the transport error), as does
  /// an item that is no object (EConvertError), and leaves the feed unchanged.
  int GetFeed(TFacebookProfile* Profile, std::int32_t Count, std::int32_t Offset, TDateTime Since);
  /// The same for a page or a group, asking for Count + Offset items from Offset.
  int GetFeed(TFacebookPage* Page, std::int32_t Count, std::int32_t Offset, TDateTime Since);
  int GetFeed(TFacebookGroup* Group, std::int32_t Count, std::int32_t Offset, TDateTime Since);
  // The listings that answer a Boolean (comments, likes, groups, pages, albums, pictures)
  // refill their collection whole or not at all: false, the collection unchanged, when the
  // reply was refused (an error status, no JSON object, an "error"), cut short, held no
  // "data" array or an element that is no object; the failure is then in LastError and
  // LastErrorText.

  /// Refills FeedItem's Comments.
  bool GetComments(TFacebookFeedItem* FeedItem);
  /// Refills the record's Likes (objects for a user, profiles for a feed item or comment).
  bool GetLikes(TFacebookProfile* Profile);
  bool GetLikes(TFacebookFeedItem* FeedItem);
  bool GetLikes(TFacebookComment* Comment);
  /// Sets Page's Likes from its "page_fans" insight, read with the page's own token: the
  /// last value of the last element that has one. Raises EConvertError for a value that is
  /// not a decimal integer.
  bool GetLikes(TFacebookPage* Page);
  /// Posts to the user's feed (with Page, to the page's, by its token); fields that are
  /// empty are left out. The new post's id; empty without an access token (nothing is
  /// sent) or when the reply has none.
  std::string Post(const std::string& Msg, const std::string& Link, const std::string& Image);
  std::string Post(const std::string& Msg, const std::string& Link, const std::string& Image,
                   TFacebookPage* Page);
  /// Posts to Group's feed, or the user's without a group.
  std::string PostGroup(const std::string& Msg, const std::string& Link, TFacebookGroup* Group);

  // --- Profile, friends, pages and groups (CloudFacebookOps.cpp) ------------------------

  /// Fills Profile with the signed-in user ("me").
  void GetUserInfo();
  /// Reads the profile ID into Profile; false, Profile unchanged, for an error reply.
  bool GetProfileInfo(const std::string& ID, TFacebookProfile* Profile);
  /// The address of ID's picture in the size asked for; sent without a token.
  std::string GetProfilePicture(const std::string& ID, TFaceBookProfilePicture ASize);
  /// Refills FriendList with the friends of UserID ("me" when empty) and sets FriendsCount
  /// from the reply's "summary", whole or not at all: a reply that is refused, cut short,
  /// does not begin with "{", holds no "data" array or a friend that is no object, or whose
  /// "summary" has no decimal "total_count", changes neither; the failure is then in
  /// LastError and LastErrorText.
  void GetFriends(const std::string& UserID);
  /// Refill GroupList and PageList for Profile's ID. Raise "No profile ID set. Call
  /// GetUserInfo first" before any request when Profile has no ID.
  bool GetGroups();
  bool GetPages();

  // --- Albums, pictures and photo upload (CloudFacebookOps.cpp) ---------------------------

  /// Refills Profile's Albums with its user's albums ("me" without an ID).
  bool GetAlbums(TFacebookProfile* Profile);
  /// The same into the component's Albums for the user ID ("me" when empty).
  bool GetAlbums(const std::string& ID);
  /// Refills Album's Pictures with at most 100 pictures, from one request; elements that are
  /// no object are passed over.
  bool GetPictures(TFacebookAlbum* Album);
  /// The source address of a picture; empty without ImageID (nothing sent) or "source".
  std::string GetImageURL(const std::string& ImageID);
  /// Uploads the local file FileName with the message Msg to the user's photos, to Album
  /// when given, with Page's token when given; the new photo's id, empty when the reply
  /// has none. The file name sent is FileName's last path component ("/" or "\"), with
  /// '"', CR and LF written as %22, %0D and %0A.
  std::string PostImage(const std::string& Msg, const std::string& FileName);
  std::string PostImage(const std::string& Msg, const std::string& FileName, TFacebookAlbum* Album);
  std::string PostImage(const std::string& Msg, const std::string& FileName, TFacebookAlbum* Album,
                        TFacebookPage* Page);
  /// Ends the browser-side login (the web host's logout page); the tokens and
  /// App.CallBackURL stay as they are.
  void Logout() override;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// Exchanges the code in FToken_Auth (when there is one) for the access token by a GET
  /// on the Graph host, then fires DoReceivedAccessToken, or DoAccessDenied without a
  /// token. Raises the HTTP client's exception when the request fails.
  void GetAuthToken();

  /// The Graph request layer: the service's error rule, APIBase for paths and Token (when
  /// not empty) as the bearer token; a page's operations use the page's token.
  TRpcClient Rpc(const std::string& Token);
  /// A Graph form POST of Fields (name and value, each value URL-encoded; empty values left
  /// out) after "access_token=" and Token; the reply's "id", empty when it has none.
  std::string GraphPostForm(const std::string& Path, const std::string& Token,
                            std::initializer_list<std::pair<const char*, std::string>> Fields);

  /// The profile whose Albums the Albums property shows.
  TFacebookProfile* AlbumProfile() const noexcept { return FAlbumProfile.get(); }

 private:
  /// Sends the GET of a listing's page Query with Token and answers the reply when the error
  /// rule accepts it; raises as for a refused page otherwise (SendListingItem).
  TRpcReply ListingPage(const std::string& Token, const std::string& Query);
  /// Refills Into from the "data" of the listing Query names, sent with the access token, as
  /// the Boolean listings say; What names the list in a conversion error.
  template <class List>
  bool RefillFromData(List& Into, const std::string& Query, std::string_view What);
  /// Reads the feed Query names into Feed (refilled when Offset is 0, appended to
  /// otherwise); the number of items received. Raises as GetFeed says, Feed unchanged.
  int ReadFeed(TFeed& Feed, const std::string& Query, std::int32_t Offset);

  std::unique_ptr<TFacebookProfile> FAlbumProfile;
  std::unique_ptr<TFacebookProfile> FProfile;
  std::unique_ptr<TFacebookProfileList> FFriendList;
  std::unique_ptr<TFacebookPageList> FPageList;
  std::unique_ptr<TFacebookGroupList> FGroupList;
};

}  // namespace nephora::facebook
