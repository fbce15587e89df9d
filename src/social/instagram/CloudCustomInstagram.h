#pragma once
// The Instagram module: the records its client fills (CloudInstagramRecords.h) and the logic
// component without the sign-in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/signin/CloudBaseWin.h"
#include "social/instagram/CloudInstagramRecords.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::instagram {

/// The service's error rule: a reply is an error when it is not a JSON object or has no
/// "data" (the service's error objects carry only "meta").
bool IsInstagramError(const TRpcReply& Reply);

/// The Instagram logic component (REST API version 1). Owns Users, Photos, Tags and Profile,
/// which its operations clear and refill. Every request carries the access token in its
/// query as "access_token", the service's only form for reads (the log masks it); the write
/// operations send it in an "Authorization: Bearer" header as well. Reading a page of N media
/// items costs 1 + 2N requests (each item's comments and likes). Runs on the caller's thread.
class TWexCustomInstagram : public TCloudBaseWin {
 public:
  explicit TWexCustomInstagram(TComponent* AOwner);
  ~TWexCustomInstagram() override;
  std::string ClassName() const override { return "TWexCustomInstagram"; }

  /// The API host (reads, writes and the sign-in's pages and token endpoint).
  std::string APIHost = "api.instagram.com";
  /// The web host (the account's logout page).
  std::string WebHost = "www.instagram.com";

  TInstagramUsers* Users() const noexcept { return FUsers.get(); }
  TInstagramPhotos* Photos() const noexcept { return FPhotos.get(); }
  /// A user record the application may pass to GetProfile.
  TInstagramUser* Profile() const noexcept { return FProfile.get(); }
  TInstagramTags* Tags() const noexcept { return FTags.get(); }

  // --- Reads: each refills its collection from the "data" array of the reply, whole or not
  // at all. Arguments in addresses are percent-encoded. A reply refused (no "data") or cut
  // short raises (EListingError, or the transport error), as does a "data" that is no array
  // (EListingError), an element that is no object (EConvertError) or a "pagination" of
  // another JSON kind (EInvalidCast); the collection then keeps what it held.
  //
  // The media reads (a page of a listing the caller pages by MaxID or MaxTagID) read each
  // photo's comments and likes by requests of their own: one of those that fails fails the
  // page as above.

  /// The signed-in user's feed into Photos: Count items when above 0, before MaxID and
  /// after MinID when given. True when the reply names a next page ("next_max_id").
  bool GetFeed(std::int32_t Count, const std::string& MaxID, const std::string& MinID);
  /// The recent media of UserID ("self" when empty) into Photos; as GetFeed.
  bool GetMediaByUser(const std::string& UserID, std::int32_t Count, const std::string& MaxID,
                      const std::string& MinID);
  /// Media taken around a point into Photos; the coordinates go with "." as the decimal
  /// separator whatever the format settings. True when the reply names a next page.
  bool GetMediaByLocation(double Latitude, double Longitude);
  /// Recent media carrying HashTag into Photos; the id of the next page ("next_max_tag_id",
  /// to pass as MaxTagID), empty when none. An empty HashTag sends nothing and leaves Photos.
  std::string GetMediaByTag(const std::string& HashTag, const std::string& MaxTagID,
                            const std::string& MinTagID);
  /// The users the signed-in user follows into Users. Raises "The UserID parameter is no
  /// longer supported by the service." (after clearing Users) for a non-empty UserID.
  void GetFollowing(const std::string& UserID);
  /// The signed-in user's followers into Users; as GetFollowing.
  void GetFollowers(const std::string& UserID);
  /// Users matching Keyword into Users; an empty keyword sends nothing and leaves Users.
  void SearchUsers(const std::string& Keyword);
  /// Hashtags matching Keyword into Tags; an empty keyword sends nothing and leaves Tags.
  void SearchTags(const std::string& Keyword);
  /// Reads the profile of UserID ("self" when empty) into User (not cleared first); with a
  /// nil User the request is sent and nothing is filled.
  void GetProfile(const std::string& UserID, TInstagramUser* User);
  /// True when the service answers "/v1/users/self/" with a "data" object.
  bool TestTokens() override;

  // --- Writes: each answers the reply's text (a POST's only for the statuses 200, 201 and
  // 400 to 403), and sends nothing and answers empty text without an access token or with
  // an empty argument.

  std::string Follow(const std::string& ID);
  std::string UnFollow(const std::string& ID);
  std::string Like(const std::string& ID);
  std::string UnLike(const std::string& ID);
  /// The comment Text, form-encoded, on the media item ID.
  std::string PostComment(const std::string& ID, const std::string& Text);
  std::string DeleteComment(const std::string& MediaID, const std::string& CommentID);

  /// Downloads APhotoURL (one of a photo's image addresses) into ATargetFile without headers;
  /// true when a whole 2xx reply was written. On failure the file is left as it was.
  bool DownloadPhoto(const std::string& ATargetFile, const std::string& APhotoURL);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// Refill a photo's Likes and Comments from requests of their own; nothing for nullptr.
  /// Reading a photo calls them. They fail as the reads above, leaving the photo's list as
  /// it was.
  void GetLikes(TInstagramPhoto* Photo);
  void GetComments(TInstagramPhoto* Photo);
  /// POSTs the action ("follow", "unfollow") on the relationship with UserID.
  std::string RelationshipStatus(const std::string& UserID, const std::string& Action);

  /// The request layer: the service's error rule, the API host, and with Bearer the
  /// "Authorization" header of the write operations.
  TRpcClient Rpc(bool Bearer = false);
  /// "/v1/" + Path + "?access_token=" + the token, then Query ("&name=value" pieces).
  std::string ApiPath(const std::string& Path, const std::string& Query = std::string()) const;

 private:
  friend class TInstagramPhoto;

  /// Refills Photos with the media of Url. True when the reply names a next page
  /// ("next_max_id"); NextTagID gets the next tag page's id, empty when none. Raises as the
  /// media reads say, Photos and NextTagID then as they were.
  bool ReadMedia(const std::string& Url, std::string& NextTagID);
  /// Refills Items from the "data" array of the reply to Url (one request), as the reads say:
  /// Add reads one element into a new item; What names the list in a conversion error.
  void ReadList(TCollection& Items, const std::string& Url, std::string_view What,
                const std::function<void(const TJSONObject*)>& Add);
  /// Refills Users with the users of Url.
  void ReadUsers(const std::string& Url);
  /// The text a write operation answers.
  std::string WriteReply(const std::string& Verb, const std::string& Path, const std::string& Body,
                         bool FormBody);

  std::unique_ptr<TInstagramUsers> FUsers;
  std::unique_ptr<TInstagramPhotos> FPhotos;
  std::unique_ptr<TInstagramUser> FProfile;
  std::unique_ptr<TInstagramTags> FTags;
};

}  // namespace nephora::instagram
