#pragma once
// The Twitter REST 1.1 client without its sign-in: the lists it fills, the header-signed
// request frame every operation goes through, the access-token leg, the token test and the
// rate-limit table. The records are in CloudTwitterRecords.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "social/twitter/CloudTwitterRecords.h"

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

/// The service's one error rule: not 2xx, not a JSON object, or an "errors" member.
bool IsTwitterError(const TRpcReply& Reply);
/// The rule of the replies that are a JSON array (timelines, user lookups): not 2xx, or not
/// an array (the service's error object).
bool IsTwitterArrayError(const TRpcReply& Reply);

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

  // --- Timelines, search and tweets (CloudTwitterTweets.cpp) --------------------------------
  // IDs of -1 are not sent. Without a signed-in user (Profile.ScreenName) the timelines and
  // the search send nothing and answer -1 or nullptr. Writes answer the reply's "id_str",
  // empty on failure.

  /// Appends a page of the home timeline (of the user timeline with UserID > 0 or a
  /// UserName) to Statuses; the number of statuses in the list. -1 on failure: no user, or
  /// a page refused (no JSON array), cut short or holding an element that is no status
  /// object, whose failure is then in LastError and LastErrorText; the list stays as it was.
  std::int32_t GetStatuses(std::int32_t Count, std::int64_t SinceID, std::int64_t MaxID,
                           std::int64_t UserID, const std::string& UserName);
  /// Appends a page of the mentions to Mentions; as GetStatuses.
  std::int32_t GetMentions(std::int32_t Count, std::int64_t SinceID, std::int64_t MaxID);
  /// A timeline page of Kind appended to List. Count outside 0..100 reads 100; with MaxID
  /// one more is asked and the first (the status MaxID names) dropped.
  std::int32_t GetStatusesInt(TStatusList* List, TTwitterStatuses Kind, std::int32_t Count,
                              std::int64_t SinceID, std::int64_t MaxID, std::int64_t UserID,
                              const std::string& UserName);
  /// The search results from StartIndexOverride (when 0 or more) on, refilling the list
  /// (owned by the component). A page refused, cut short or without a "statuses" array
  /// raises (EListingError, or the transport error), as does an element that is no status
  /// object (EConvertError), and leaves the list as it was.
  TStatusList* Search(const std::string& Query, std::int32_t Count, std::int64_t SinceID,
                      std::int64_t MaxID, std::int32_t StartIndexOverride);
  std::string Tweet(const std::string& Msg);
  /// Raises Exception for more than 4 media IDs or a message longer than 280 characters.
  std::string TweetWithMedia(const std::string& Msg, const TStringList* MediaIds);
  /// Posts the message with the local file FileName (multipart, the parts unsigned).
  std::string TweetWithMedia(const std::string& Msg, const std::string& FileName);
  std::string Retweet(std::int64_t ID);
  std::string DeleteTweet(std::int64_t ID);
  /// Reads the service's limits into Configuration.
  bool GetConfiguration();
  /// The length the service counts for Msg: addresses at their shortened lengths, line
  /// breaks not counted, UTF-16 code units; -1 when the configuration cannot be fetched.
  std::int32_t GetTweetLength(const std::string& Msg, bool IncludeImage);

  // --- Users, friends and followers (CloudTwitterUsers.cpp) ---------------------------------
  // Friends and followers share one cursor (NextCursor).

  /// The first page of friend IDs into Friends (refilled); the list's count. -1 on failure:
  /// no user, or a page refused, cut short, without an "ids" array, with an element that is
  /// no whole number from 0 up (a text, a fraction, a number below zero, an object, null), or
  /// naming a cursor followed before, whose failure is then in LastError and LastErrorText;
  /// the list and the cursor stay as they were, so that the page can be asked for again. An
  /// ID 0 adds no profile.
  std::int32_t GetFriends();
  /// The next page appended; fails as GetFriends, and the next call then asks for the same
  /// page again. Past the last page (HasNextFriends false) nothing is sent and the answer is
  /// the list's count.
  std::int32_t GetNextFriends();
  bool HasNextFriends() const;
  std::int32_t GetFollowers();
  std::int32_t GetNextFollowers();
  bool HasNextFollowers() const;
  /// Reads the user with that ID into Profile; true when it got a screen name.
  bool GetProfileInfo(std::int64_t ID, TTwitterProfile* Profile);
  bool GetProfileInfo(const std::string& ID, TTwitterProfile* Profile);
  bool GetProfileInfo(TTwitterProfile* Profile);
  /// Fills the profiles of ProfileList by their IDs, 40 to a request; true when every
  /// request got an array reply, or a 404 (none of its users exists any more). False when a
  /// request was refused or cut short: the failure is then in LastError and LastErrorText,
  /// and no profile was filled.
  bool GetProfileListInfo(TProfileList* ProfileList);
  std::string BlockUser(const std::string& ScreenName);
  std::string BlockUser(std::int64_t ID);
  std::string UnBlockUser(const std::string& ScreenName);
  std::string UnBlockUser(std::int64_t ID);
  std::string MuteUser(const std::string& ScreenName);
  std::string MuteUser(std::int64_t ID);
  std::string UnMuteUser(const std::string& ScreenName);
  std::string UnMuteUser(std::int64_t ID);
  std::string BlockUserInt(const std::string& ScreenName, std::int64_t ID);
  std::string UnBlockUserInt(const std::string& ScreenName, std::int64_t ID);
  std::string MuteUserInt(const std::string& ScreenName, std::int64_t ID);
  std::string UnMuteUserInt(const std::string& ScreenName, std::int64_t ID);
  /// POST to Path for the user named (or, without a name, with ID >= 0); nothing is sent
  /// for neither.
  std::string UserActionInt(const std::string& Path, const std::string& ScreenName,
                            std::int64_t ID);
  void JSONToProfile(const TJSONObject* jo, TTwitterProfile* Profile);

  // --- Direct messages and media (CloudTwitterMessages.cpp) ---------------------------------

  /// The first page of 20 message events into DirectMessages (refilled); true when the page
  /// came whole, also when its "events" are empty while it names a next page. False when the
  /// page was refused, cut short, had no "events" array or an event that is no object, or
  /// named a cursor followed before: the failure is then in LastError and LastErrorText, and
  /// the messages and the cursor stay as they were, so that the page can be asked for again.
  bool GetDirectMessages();
  /// The next page appended; false without a cursor (past the last page: nothing sent), else
  /// as above: after a page that failed, the next call asks for the same page again.
  bool GetNextDirectMessages();
  bool HasNextDirectMessages() const;
  std::string DirectMessage(const std::string& Msg, const std::string& ScreenName);
  /// To the user ID (nothing sent for an ID of 0 or less); CR LF in Msg becomes a blank.
  std::string DirectMessage(const std::string& Msg, std::int64_t ID);
  std::string DirectMessageWithMedia(const std::string& Msg, std::int64_t ID,
                                     const std::string& MediaID);
  /// Uploads the local file; the reply's "media_id_string".
  std::string UploadMedia(const std::string& FileName);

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
    /// Sent form-encoded as the body in this order; signed.
    TTwitterParams Form;
    /// Or a body of its own (multipart, JSON) with its Content-Type; not signed.
    std::string Body;
    std::string ContentType;
  };
  /// The service's request layer: its error rule (IsError instead for replies of another
  /// shape), every request signed with the access token in the header.
  TRpcClient Rpc(TRpcErrorRule IsError = IsTwitterError);
  /// The request of Call: the query and form parameters encoded once (signed by Rpc).
  static TRpcRequest SignedRequest(const TSignedCall& Call);
  /// Sends Call through Rpc; the reply whatever its status.
  TRpcReply SendSigned(const TSignedCall& Call);
  /// Sends Call, a page of a listing, and answers the reply when the rule IsError accepts
  /// it; raises as for a refused page otherwise (SendListingItem).
  TRpcReply SendListingPage(const TSignedCall& Call, TRpcErrorRule IsError = IsTwitterError);
  /// The reply's "id_str" when the error rule accepts it; empty otherwise.
  std::string CallForID(const TSignedCall& Call, std::string_view Key = "id_str");
  /// Uploads a local file as the part after the form's text parts, signed as a POST to Url
  /// without parameters; the reply's Key text when the error rule accepts the reply.
  std::string UploadSigned(const std::string& Url, const std::string& FileName,
                           const TMultipartForm& Form, std::string_view Key);
  /// The reply object of Call; nullptr when the reply is not a JSON object, has an
  /// "errors" member or a status other than 2xx (the service's one error rule).
  std::unique_ptr<TJSONObject> CallSigned(const TSignedCall& Call);

  /// The API host's address with "/1.1/"; operation paths are appended to it.
  std::string APIBase;
  /// Where the direct-message paging stands: Next is the cursor of the next page (empty when
  /// there is none), Trail the cursors followed since the first page (one that repeats ends
  /// the paging).
  TPagePosition DMPosition;
  /// Where the friends and followers paging stands (one cursor for both): Next is the last
  /// page's "next_cursor_str" ("0": no next page; empty before the first page), Trail the
  /// cursors followed since the first page.
  TPagePosition IDPosition;
  std::unique_ptr<TStatusList> SearchList;
  /// The "previous_cursor_str" of the last friends or followers page.
  std::string PrevCursor;

 private:
  /// A page of friend or follower IDs into List (refilled by the first page, appended to by
  /// the next), whole or not at all (ReadPageWhole).
  std::int32_t ReadIDPage(const char* Path, TProfileList& List, bool First);
  /// A page of direct-message events into DirectMessages (refilled by the first page,
  /// appended to by the next), whole or not at all (ReadPageWhole).
  bool ReadDirectMessages(bool First);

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

}  // namespace nephora::twitter
