#pragma once
// The Twitter REST 1.1 client without its sign-in: the lists it fills, the header-signed
// request frame every operation goes through, the access-token leg, the token test and the
// rate-limit table. The records are in CloudTwitterRecords.h.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CloudBaseWin.h"
#include "social/twitter/CloudTwitterRecords.h"

namespace nephora {
struct TRpcReply;
}  // namespace nephora

namespace nephora::twitter {

/// The timeline an operation reads.
enum TTwitterStatuses { twHome, twMentions, twUser };

/// The application's rate limits, as GetAppRateLimit last read them (0 until then).
class TTwitterAppRateLimit : public TPersistent {
 public:
  std::string ClassName() const override { return "TTwitterAppRateLimit"; }
  std::int32_t StatusesHomeTimeLineRemaining = 0;
  std::int32_t StatusesLookupRemaining = 0;
  std::int32_t StatusesHomeTimeLineLimit = 0;
  std::int32_t StatusesLookupLimit = 0;
  std::int32_t StatusesUserTimeLineRemaining = 0;
  std::int32_t StatusesUserTimeLineLimit = 0;
  std::int32_t StatusesRetweetsRemaining = 0;
  std::int32_t StatusesRetweetsLimit = 0;
  std::int32_t UserSearchRemaining = 0;
  std::int32_t UserSearchLimit = 0;
  std::int32_t UserProfileBannerRemaining = 0;
  std::int32_t UserProfileBannerLimit = 0;
  std::int32_t UserProfileSearchLimit = 0;
  std::int32_t UserProfileSearchRemaining = 0;
  std::int32_t UserProfileLookupLimit = 0;
  std::int32_t UserProfileLookupRemaining = 0;
  std::int32_t StatusesShowRemaining = 0;
  std::int32_t StatusesShowLimit = 0;
};

/// Name and value pairs of a request, unencoded, in the order given.
using TTwitterParams = std::vector<std::pair<std::string, std::string>>;

/// The Twitter client. Owns its lists, Profile, AppRateLimit and Configuration. Every call
/// runs on the caller's thread and blocks; calls share RequestParams, so one component
/// serves one call at a time. Transport failures raise the request routines' exceptions.
class TWexCustomTwitter : public TCloudBaseWin {
 public:
  explicit TWexCustomTwitter(TComponent* AOwner);
  ~TWexCustomTwitter() override;
  std::string ClassName() const override { return "TWexCustomTwitter"; }

  /// The signed-in user, filled by GetAccountInfo.
  TTwitterProfile* Profile() const noexcept { return FProfile.get(); }
  /// Copies Value into Profile.
  void SetProfile(const TTwitterProfile* Value);
  TProfileList* Followers() const noexcept { return FFollowerList.get(); }
  TProfileList* Friends() const noexcept { return FFriendList.get(); }
  TStatusList* Statuses() const noexcept { return FStatusList.get(); }
  TStatusList* Mentions() const noexcept { return FMentionList.get(); }
  /// Ask the service for its login form even when a user is signed in in the browser.
  bool ForceLogin = false;
  TTwitterAppRateLimit* AppRateLimit() const noexcept { return FAppRateLimit.get(); }
  TTwitterConfiguration* Configuration() const noexcept { return FConfiguration.get(); }
  TDirectMessageList* DirectMessages() const noexcept { return FDirectMessages.get(); }

  /// GetAccountInfo.
  bool TestTokens() override;
  /// Reads the signed-in user into Profile; true when the reply names a screen name. A
  /// failed call leaves Profile as it was.
  bool GetAccountInfo();
  /// The access-token leg of the sign-in, with the request token and the verifier held:
  /// on a reply with both tokens, they are stored, the verifier is cleared and
  /// OnReceivedAccessToken, the token save and OnConnected follow; otherwise
  /// OnAccessDenied fires. Raises the request routine's exception when the request fails.
  void GetAuthToken();
  /// Reads the rate limits of the users, search and statuses resources into AppRateLimit;
  /// a resource missing from the reply leaves its two values as they were.
  void GetAppRateLimit();

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// A request of the header-signed frame.
  struct TSignedCall {
    std::string Verb = "GET";
    /// APIBase and the operation's path, or another full address; without query.
    std::string Url;
    /// Sent in the query in this order; signed.
    TTwitterParams Query;
    /// Sent form-encoded as the body, sorted by name; signed.
    TTwitterParams Form;
    /// Or a body of its own (multipart, JSON) with its Content-Type; not signed.
    std::string Body;
    std::string ContentType;
  };
  /// Signs Call with the access token (OAuth header) and sends it; the reply whatever its
  /// status.
  TRpcReply SendSigned(const TSignedCall& Call);
  /// The reply object of Call; nullptr when the reply is not a JSON object, has an
  /// "errors" member or a status other than 2xx (the service's one error rule).
  std::unique_ptr<TJSONObject> CallSigned(const TSignedCall& Call);

  /// The API host's address with "/1.1/"; operation paths are appended to it.
  std::string APIBase;
  /// Cursor of the next page of direct messages; empty when there is none.
  std::string DMCursor;
  std::unique_ptr<TStatusList> SearchList;
  /// Cursors of the last friends or followers page (one cursor for both).
  std::string PrevCursor;
  std::string NextCursor;

 private:
  std::unique_ptr<TTwitterProfile> FProfile;
  std::unique_ptr<TProfileList> FFollowerList;
  std::unique_ptr<TProfileList> FFriendList;
  std::unique_ptr<TStatusList> FStatusList;
  std::unique_ptr<TStatusList> FMentionList;
  std::unique_ptr<TTwitterAppRateLimit> FAppRateLimit;
  std::unique_ptr<TTwitterConfiguration> FConfiguration;
  std::unique_ptr<TDirectMessageList> FDirectMessages;
};

/// The API host, where the sign-in's OAuth paths live too.
inline constexpr const char* kTwitterAPIHost = "https://api.twitter.com";
/// The media upload host.
inline constexpr const char* kTwitterUploadHost = "https://upload.twitter.com";

/// The service's one error rule: not 2xx, not a JSON object, or an "errors" member.
bool IsTwitterError(const TRpcReply& Reply);

}  // namespace nephora::twitter
