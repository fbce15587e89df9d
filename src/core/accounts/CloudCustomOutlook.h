#pragma once
// The Outlook account base: the OAuth 2.0 (version 2.0 endpoints) consent page of the
// identity host, the token test and refresh, the logout, the user profile and the market
// parameter. The sign-in itself is added by TCloudOutlookWin (CloudOutlookWin.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/signin/CloudBaseWin.h"

namespace nephora {

class TRpcClient;
struct TRpcReply;
struct TRpcRequest;

namespace outlook {

/// The error rule of the Outlook REST services: a reply is an error when its status is not
/// 2xx or it is a JSON object with an "error" member. A deletion's 204 without a body is a
/// success.
bool IsOutlookError(const TRpcReply& Reply);
/// The "value" array of a reply the rule accepts; nullptr for an error or another reply.
/// Owned by the reply.
const TJSONArray* OutlookValues(const TRpcReply& Reply);
/// "$top=" and "$skip=" of a page the caller chooses: PageSize when above 0, else 100; the
/// skip PageIndex times PageSize (the argument, not the 100) when PageIndex is 0 or more,
/// else 0.
std::string OutlookPageQuery(int PageSize, int PageIndex);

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
  /// The scope Name of the REST API: its origin, "/" and Name.
  std::string OutlookScope(std::string_view Name) const;
  /// The REST API's request layer: addresses relative to APIBase, the access token as
  /// bearer, with JsonBody "Content-Type: application/json", IsOutlookError as the rule.
  TRpcClient OutlookRpc(bool JsonBody = false);
  /// DELETE of Path (relative to APIBase); true when the rule accepts the reply, so a 204
  /// without a body confirms the deletion.
  bool OutlookDelete(const std::string& Path, bool JsonBody = false);
  /// Reads the listing at Path (relative to APIBase) page by page, handing each page's
  /// "value" array to TakePage, and follows "@odata.nextLink" on the API's origin only.
  /// A page refused, cut short or without "value", and a link elsewhere or one that repeats,
  /// raise (PageThrough): the caller fills its collection under a TListingRefill. Answers
  /// the number of pages read.
  int ReadOutlookPages(const std::string& Path,
                       const std::function<void(const TJSONArray& Values)>& TakePage);
  /// Reads the one page Request names (a page the caller chose by "$top" and "$skip"),
  /// handing its "value" array to TakePage. A page refused, cut short or without "value"
  /// raises as in ReadOutlookPages, so that it never reads as an empty page.
  void ReadOutlookPage(TRpcRequest Request,
                       const std::function<void(const TJSONArray& Values)>& TakePage);
  /// The state of the sign-in under way.
  std::string FAuthState;

 private:
  std::unique_ptr<TJSONObject> Me();
  std::unique_ptr<outlook::TOutlookProfile> FProfile;
};

}  // namespace nephora
