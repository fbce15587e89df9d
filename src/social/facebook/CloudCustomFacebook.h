#pragma once
// The Facebook service over the Graph API: its records (CloudFacebookRecords.h) and the logic
// component without the sign-in, with the request frame every Graph operation shares.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/CloudBaseWin.h"
#include "social/facebook/CloudFacebookRecords.h"

namespace nephora {
class TJSONObject;
struct TRpcReply;
struct TRpcRequest;
}  // namespace nephora

namespace nephora::facebook {

/// The service's error rule, used by every Graph request: a reply is an error unless its
/// status is 2xx and it is a JSON object without an "error" member.
bool IsFacebookError(const TRpcReply& Reply);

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

  /// A request of Verb to APIBase + PathAndQuery with Token (when not empty) as its bearer
  /// token.
  TRpcRequest GraphRequest(std::string_view Verb, const std::string& PathAndQuery,
                           const std::string& Token) const;
  /// A Graph GET; its object, nullptr when the reply is an error (IsFacebookError).
  std::unique_ptr<TJSONObject> GraphGet(const std::string& PathAndQuery, const std::string& Token);

  /// The profile whose Albums the Albums property shows.
  TFacebookProfile* AlbumProfile() const noexcept { return FAlbumProfile.get(); }

 private:
  std::unique_ptr<TFacebookProfile> FAlbumProfile;
  std::unique_ptr<TFacebookProfile> FProfile;
  std::unique_ptr<TFacebookProfileList> FFriendList;
  std::unique_ptr<TFacebookPageList> FPageList;
  std::unique_ptr<TFacebookGroupList> FGroupList;
};

}  // namespace nephora::facebook
