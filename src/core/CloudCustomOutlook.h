#pragma once
// The Outlook account base: the OAuth 2.0 (version 2.0 endpoints) consent page of the
// identity host, the token test and refresh, the logout, the user profile and the market
// parameter. The sign-in itself is added by TCloudOutlookWin (CloudOutlookWin.h).

#include <cstdint>
#include <memory>
#include <string>

#include "core/CloudBaseWin.h"

namespace nephora {

namespace outlook {

/// Declared for the Outlook services; no property of the base uses it.
enum TGender { geNotSpecified, geFemale, geMale };

/// The signed-in user's Outlook profile, filled by TCloudCustomOutlook::GetUserInfo.
class TOutlookProfile : public TPersistent {
 public:
  std::string ClassName() const override { return "TOutlookProfile"; }

  std::string DisplayName;
  std::string Email;
  std::string ID;

  /// Reads a "me" object: "Id" only where the object names it, "EmailAddress",
  /// "DisplayName".
  void FromJSON(const TJSONObject* jo);
};

}  // namespace outlook

/// A sign-in window component with the Outlook account's operations; the Outlook services
/// derive from TCloudOutlookWin. Owns its Profile. Main thread only.
///
/// The host names are settings: IdentityHost serves the consent page and the token
/// endpoint, AccountHost the logout page; APIBase is the REST API's base address. The
/// redirect address is App.CallBackURL, by default the identity host's page for native
/// clients.
class TCloudCustomOutlook : public TCloudBaseWin {
 public:
  explicit TCloudCustomOutlook(TComponent* AOwner);
  ~TCloudCustomOutlook() override;
  std::string ClassName() const override { return "TCloudCustomOutlook"; }

  std::string IdentityHost = "login.microsoftonline.com";
  std::string AccountHost = "login.live.com";
  std::string APIBase = "https://outlook.office.com/api/v2.0/";

  outlook::TOutlookProfile* Profile() const noexcept { return FProfile.get(); }

  /// True when "me" (the access token as a bearer token) answers an object with "Id" and
  /// "EmailAddress"; false for anything else.
  bool TestTokens() override;
  /// Exchanges the refresh token; true when a new access token came back. The refresh
  /// token is kept and nothing is saved.
  bool RefreshAccess() override;
  /// Ends the account's session (a GET of the account host's logout page); tokens stay.
  void Logout() override;
  /// The consent page's address; the state of the sign-in under way follows the redirect
  /// address, and the market parameter comes last.
  virtual std::string GetAuthURL();
  /// Fills Profile from "me"; a reply that is not an object leaves it alone.
  void GetUserInfo();
  /// "&mkt=" and the language code of Locale; empty for lcDefault.
  std::string GetLocaleParam() const;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// The state of the sign-in under way.
  std::string FAuthState;

 private:
  std::unique_ptr<TJSONObject> Me();
  std::unique_ptr<outlook::TOutlookProfile> FProfile;
};

}  // namespace nephora
