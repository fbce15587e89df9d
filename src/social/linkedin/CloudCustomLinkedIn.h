#pragma once
// The LinkedIn module: the records its client fills (CloudLinkedInRecords.h) and the logic
// component without the sign-in, with the request frame every LinkedIn operation shares.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/CloudBaseWin.h"
#include "social/linkedin/CloudLinkedInRecords.h"

namespace nephora {
class TJSONObject;
class TStringList;
struct TRpcReply;
}  // namespace nephora

namespace nephora::linkedin {

/// The service's error rule: a reply is an error when it is not a JSON object or the object
/// has a top-level "errorCode" member (the word inside a profile's text is no error).
bool IsLinkedInError(const TRpcReply& Reply);

/// The LinkedIn logic component (REST API version 1). Owns the profile, company, job and
/// search records its operations fill and return, DefaultProfile (the signed-in member),
/// Connections and the profile field selectors. Every request carries the access token as
/// "oauth2_access_token" in its query (the API's only form; the log masks it) and the header
/// "x-li-format: json". The interactive sign-in belongs to a descendant. Runs on the
/// caller's thread.
class TWexCustomLinkedIn : public TCloudBaseWin {
 public:
  explicit TWexCustomLinkedIn(TComponent* AOwner);
  ~TWexCustomLinkedIn() override;
  std::string ClassName() const override { return "TWexCustomLinkedIn"; }

  /// The API root: scheme and host, no trailing "/".
  std::string APIBase;
  /// OAuth 1.0a verifier, used only by the protected GetAuthToken.
  std::string Verifier;

  TLinkedInProfile* DefaultProfile() const noexcept { return FDefaultProfile.get(); }
  TLinkedInConnections* Connections() const noexcept { return FConnections.get(); }
  /// Copies Value's items into Connections (nullptr changes nothing).
  void SetConnections(const TLinkedInConnections* Value);
  /// The field selectors of profile requests, in the order they are sent.
  TStringList* ProfileFields() const noexcept { return FProfileFields.get(); }

  /// The base's TestTokens, then GetDefaultProfile.
  bool TestTokens() override;

  /// Reads the signed-in member into DefaultProfile. False, DefaultProfile unchanged, for an
  /// empty or unparsable reply or one with a top-level "errorCode".
  bool GetDefaultProfile();
  /// Reads the member ID into the component's profile record and returns that record (owned
  /// by the component) in every case. An error reply is read like a profile, which empties
  /// its text fields. ID is percent-encoded in the address.
  TLinkedInProfile* GetProfile(const std::string& ID);
  /// Refills Connections with the member's first-degree connections. False, Connections
  /// unchanged, for an empty or unparsable reply; true and an empty list without "values".
  bool GetConnections();

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// OAuth 1.0a access-token exchange of FToken_Auth and Verifier, kept for descendants:
  /// a signed POST to "/uas/oauth/accessToken"; a reply with "oauth_token" sets the access
  /// token and its secret and fires DoReceivedAccessToken, any other changes nothing.
  void GetAuthToken();

  /// Maps a profile reply onto Profile. Raises EInvalidCast for a number member of another
  /// JSON kind and EConvertError for an impossible date; what was read before stays.
  void ParseJSONProfile(TLinkedInProfile* Profile, const TJSONObject* JSON);

  /// The 42 selectors joined by ",".
  std::string SelectorText() const;
  /// A GET of APIBase + "/v1/" + PathAndQuery with the access token appended to the query
  /// and the "x-li-format" header.
  TRpcReply ApiGet(const std::string& PathAndQuery);

 private:
  std::unique_ptr<TCompanyResults> FCompanyResults;
  std::unique_ptr<TLinkedInCompany> FCompany;
  std::unique_ptr<TLinkedInProfile> FProfile;
  std::unique_ptr<TLinkedInJob> FJob;
  std::unique_ptr<TPeopleResults> FPeopleResults;
  std::unique_ptr<TJobResults> FJobResults;
  std::unique_ptr<TLinkedInProfile> FDefaultProfile;
  std::unique_ptr<TLinkedInConnections> FConnections;
  std::unique_ptr<TStringList> FProfileFields;
};

}  // namespace nephora::linkedin
