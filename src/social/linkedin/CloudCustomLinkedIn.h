#pragma once
// The LinkedIn module: the records its client fills (CloudLinkedInRecords.h) and the logic
// component without the sign-in, with the request frame every LinkedIn operation shares.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "social/linkedin/CloudLinkedInRecords.h"

namespace nephora {
class TJSONObject;
class TStringList;
}  // namespace nephora

namespace nephora::linkedin {

/// The service's error rule: a reply is an error when it is not a JSON object or the object
/// has a top-level "errorCode" member (the word inside a profile's text is no error).
bool IsLinkedInError(const TRpcReply& Reply);
/// The rule of the list replies (searches, connections): the service's, and an error status
/// too.
bool IsLinkedInListError(const TRpcReply& Reply);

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
  /// Refills Connections with the member's first-degree connections, whole or not at all
  /// (elements that are no object are passed over). False, Connections unchanged, when the
  /// reply was refused (an error status, an "errorCode"), cut short or is not the list (no
  /// JSON object with a number "_total", a "values" that is no array, no "values" while
  /// "_total" is not 0): the failure is then in LastError and LastErrorText.
  bool GetConnections();

  /// Reads company ID into the component's company record and returns that record (owned by
  /// the component; the same on every call). Text fields are overwritten, empty when the
  /// reply lacks them; Locations, Industries and Specialties are replaced only when the
  /// reply lists them (a specialty is the element's JSON text, quotes included). An empty or
  /// unparsable reply leaves the record as it was. ID is percent-encoded in the address.
  TLinkedInCompany* GetCompanyInfo(const std::string& ID);
  /// Reads job posting ID into the component's job record and returns that record. IsActive
  /// is true only for the literal true; without "position" the title, experience level,
  /// location, country and industries stay; PostingDate is never read.
  TLinkedInJob* GetJobInfo(const std::string& ID);

  /// One page of ten people (Page from 0) into the component's people results. The reply's
  /// "_total" goes to ResultCount; its "values" replace the results (a page past the last
  /// hit has none and leaves them). Returns the results (owned by the component). A page
  /// refused (an error status, no JSON object, an "errorCode"), cut short or that is not a
  /// page of hits (SearchPage) raises (EListingError, or the transport error) and leaves the
  /// results and ResultCount as they were.
  TPeopleResults* SearchPeople(const TPeopleSearchParam& SP, std::int32_t& ResultCount,
                               std::int32_t Page);
  /// As SearchPeople, for companies ("companies"); the industry and country filters go as
  /// "facet"s.
  TCompanyResults* SearchCompany(const TCompanySearchParam& SP, std::int32_t& ResultCount,
                                 std::int32_t Page);
  /// As SearchPeople, for job postings ("jobs").
  TJobResults* SearchJob(const TJobSearchParam& SP, std::int32_t& ResultCount, std::int32_t Page);

  /// Posts a share visible to anyone: the member's comment and the content's title,
  /// description (Msg), address and image address, each in a CDATA section (XMLCData: a
  /// "]]>" cannot end it, characters XML 1.0 forbids are dropped). True exactly when the
  /// service answers 201.
  bool Share(const std::string& Title, const std::string& Msg, const std::string& Hyperlink,
             const std::string& ImageLink, const std::string& Comment);
  /// Share with an empty comment.
  bool Share(const std::string& Title, const std::string& Msg, const std::string& Hyperlink,
             const std::string& ImageLink);
  /// Posts a network activity whose HTML body is Msg, in a CDATA section as for Share. True
  /// exactly when the service answers 201.
  bool Activity(const std::string& Msg);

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
  /// APIBase + "/v1/" + PathAndQuery with the access token appended to the query.
  std::string ApiUrl(const std::string& PathAndQuery) const;
  /// The service's request layer for reads: its error rule (or IsError) and
  /// "x-li-format: json".
  TRpcClient Rpc(TRpcErrorRule IsError = IsLinkedInError);
  /// The reply of the search page Query (path and query), page Page (from 0): raises
  /// EListingError when it is refused (an error status, no JSON object, an "errorCode") or is
  /// not a page of hits (no object Hits with a number "_total", a "values" that is no array,
  /// no "values" while "_total" says hits lie at or after the page's first), the transport
  /// error when it is cut short.
  TRpcReply SearchPage(const std::string& Query, std::string_view Hits, std::int32_t Page);
  /// A POST of the XML document Body to APIBase + "/v1/" + Path with the access token in the
  /// query; true exactly for the status 201.
  bool ApiPostXml(const std::string& Path, const std::string& Body);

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
