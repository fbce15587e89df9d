#pragma once
// The Google account base: Google's OAuth 2.0 endpoints, default scopes, token test and
// refresh, the user profile and the language parameter of the consent page.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signin/CloudBaseWin.h"

namespace nephora {

enum TGoogleGender { ggMale, ggFemale, ggNone };

/// The signed-in user's Google profile, filled by TCloudCustomGoogle::GetUserInfo.
class TGoogleProfile : public TPersistent {
 public:
  std::string ClassName() const override { return "TGoogleProfile"; }

  std::string ID;
  std::string FullName;
  std::string FirstName;
  std::string LastName;
  std::string Email;
  bool Verified = false;
  std::string Link;
  std::string ImageURL;
  TGoogleGender Gender = ggNone;
  std::string Locale;

  /// Reads a user-info object; "verified_email" is left alone when absent.
  void FromJSON(const TJSONObject* jo);
};

/// Host names of Google's accounts and API services.
inline constexpr const char* kGoogleAccountsHost = "accounts.google.com";
inline constexpr const char* kGoogleAPIHost = "www.googleapis.com";
/// The resource of Google's token endpoint on the accounts host.
inline constexpr const char* kGoogleTokenResource = "/o/oauth2/token";

/// "&hl=" and the consent page's language code of Locale; empty for lcDefault.
std::string GoogleLocaleParam(TCloudLocale Locale);

struct TRpcReply;
struct TRpcRequest;
class TRpcClient;

/// Google's rule for its API replies: an error unless a 2xx JSON object without "error".
bool IsGoogleError(const TRpcReply& Reply);

/// The request (GET) of the page of the Google API listing at Url that Next names: Url itself
/// for the first page (Next empty), else Url with "pageToken=" and Next (encoded) added to
/// its query. Next is the "nextPageToken" of the page before.
TRpcRequest GooglePageRequest(const std::string& Url, const std::string& Next);
/// The items of Page, a page of a Google API listing whose every page names its kind (Kind:
/// "calendar#events", say). A page that names another kind or none is not the listing
/// (RaiseNotAListing), nor is one whose Member holds anything but an array; Member left out
/// is a page without items, as these APIs leave an empty array out. Every element is checked
/// before any is read (ListingObjects; What names the items in the error).
std::vector<const TJSONObject*> GoogleListingObjects(const TRpcReply& Page, std::string_view Kind,
                                                     std::string_view What,
                                                     std::string_view Member = "items");

/// The seconds AccessToken has left, by Google's token information on APIHost (its
/// "expires_in"); 0 when the service answers none. Every Google service asks it so; the
/// token travels in a form body, never in an address.
std::int32_t GoogleAccessTokenLifeTime(TCloudBase& Component, std::string_view APIHost,
                                       const std::string& AccessToken);

/// A sign-in window component with Google's account operations. Owns its Profile.
/// Main thread only.
class TCloudCustomGoogle : public TCloudBaseWin {
 public:
  explicit TCloudCustomGoogle(TComponent* AOwner);
  ~TCloudCustomGoogle() override;
  std::string ClassName() const override { return "TCloudCustomGoogle"; }

  TGoogleProfile* Profile() const noexcept { return FProfile.get(); }

  /// Probes the access token (sent as a bearer token) with the calendar settings; true when
  /// an object with a "kind" came back.
  bool TestTokens() override;
  /// Exchanges the refresh token; true when a new access token came back. Nothing is saved.
  bool RefreshAccess() override;
  /// Fills Profile from the user-info service; leaves it alone on an error reply.
  void GetUserInfo();
  /// "&hl=" and the language code of Locale; empty for lcDefault.
  std::string GetLocaleParam() const;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// The request client of a Google service: its error rule, the access token as a bearer
  /// token and Base for addresses without a scheme; with JsonType every request says
  /// "Content-Type: application/json".
  TRpcClient GoogleRpc(bool (*IsError)(const TRpcReply&), std::string Base = {},
                       bool JsonType = false);

 private:
  std::unique_ptr<TGoogleProfile> FProfile;
};

}  // namespace nephora
