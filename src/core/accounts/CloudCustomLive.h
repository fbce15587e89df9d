#pragma once
// The Microsoft Live account base: the OAuth 2.0 endpoints of the Microsoft account, the
// token test and refresh, the logout, the user profile and the locale parameter. The sign-in
// itself is added by TCloudLiveWin (CloudLiveWin.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "platform/values/DateUtils.h"

namespace nephora {

class TRpcClient;
struct TRpcReply;

namespace live {

enum TGender { geNotSpecified, geFemale, geMale };

/// The error rule of the Live REST services: a reply is an error when its status is not 2xx
/// or it is a JSON object with an "error" member. A deletion's 204 without a body is a
/// success.
bool IsLiveError(const TRpcReply& Reply);

/// The signed-in user's Live profile, filled by TCloudCustomLive::GetUserInfo.
class TLiveProfile : public TPersistent {
 public:
  std::string ClassName() const override { return "TLiveProfile"; }

  std::string Email;
  std::string LastName;
  TDateTime Updated = 0;
  std::int32_t BirthDay = 0;
  std::int32_t BirthMonth = 0;
  std::string Link;
  std::string Locale;
  TGender Gender = geNotSpecified;
  std::string ID;
  std::string FullName;
  std::string FirstName;
  std::int32_t BirthYear = 0;

  /// Reads a "me" object: texts only where the object names their key, "updated_time" when
  /// not empty, "gender" in lower case, the birth date parts as numbers (0 when not), and
  /// "emails"."account".
  void FromJSON(const TJSONObject* jo);
};

}  // namespace live

/// A sign-in window component with the Microsoft Live account's operations; the Live
/// services derive from TCloudLiveWin. Owns its Profile. Main thread only.
///
/// The host names are settings: AccountHost serves the consent page, the token endpoint,
/// the logout and the desktop redirect page; OlderAccountHost only names the redirect
/// address of the refresh; APIBase is the REST API's base address.
class TCloudCustomLive : public TCloudBaseWin {
 public:
  explicit TCloudCustomLive(TComponent* AOwner);
  ~TCloudCustomLive() override;
  std::string ClassName() const override { return "TCloudCustomLive"; }

  std::string AccountHost = "login.live.com";
  std::string OlderAccountHost = "oauth.live.com";
  /// The redirect address of this base's sign-ins (used instead of App.CallBackURL).
  std::string CallBackURL = "https://login.live.com/oauth20_desktop.srf";
  std::string APIBase = "https://apis.live.net/v5.0/";

  live::TLiveProfile* Profile() const noexcept { return FProfile.get(); }

  /// True when "me" answers an object with "id" and "name"; false when the reply does not
  /// parse. Raises EInvalidCast for JSON other than an object.
  bool TestTokens() override;
  /// Exchanges the refresh token; true when a new access token came back. The refresh
  /// token is kept and nothing is saved.
  bool RefreshAccess() override;
  /// Ends the account's session (a GET of the logout page); the tokens stay.
  void Logout() override;
  /// The consent page's address; State, when given, follows the redirect address.
  virtual std::string GetAuthURL();
  /// Fills Profile from "me".
  void GetUserInfo();
  /// URL (ending in "?" or "&") followed by "access_token=" and the access token, encoded.
  /// The Live API takes its token in the address; the log masks it. Hides the OAuth 1.0a
  /// TCloudBase::SignURL.
  std::string SignURL(const std::string& URL) const;
  /// "&locale=" and the language code of Locale; empty for lcDefault. For descendants:
  /// none of this base's addresses carries it.
  std::string GetLocaleParam() const;

 protected:
  std::uint32_t GetVersionNr() const override;
  /// The REST API's request layer: addresses relative to APIBase, IsLiveError as the rule.
  /// The access token goes into the address (SignURL).
  TRpcClient LiveRpc();
  /// LiveRpc with the access token as a bearer token, and with JsonBody
  /// "Content-Type: application/json".
  TRpcClient LiveBearerRpc(bool JsonBody = false);
  /// Reads the listing at Url (relative to APIBase, the token in it: SignURL), the one reply
  /// the service gives, handing each item of its "data" array to Read; every element is
  /// checked before any is read (one that is no object raises EConvertError). A reply
  /// refused, cut short or without its "data" array raises (EListingError, the transport
  /// error), so that the caller, filling its collection through FillWhole, keeps what it
  /// held.
  void ReadLiveListing(const std::string& Url,
                       const std::function<void(const TJSONObject& Item)>& Read);
  /// The state of the sign-in under way, put into GetAuthURL after the redirect address.
  std::string FAuthState;

 private:
  std::unique_ptr<live::TLiveProfile> FProfile;
};

}  // namespace nephora
