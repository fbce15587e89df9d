// Timelines, search and tweets of TWexCustomTwitter.

#include <algorithm>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/twitter/CloudCustomTwitter.h"

namespace nephora::twitter {

namespace {

// These are the limits: the largest count a timeline or search asks for, the text limit in UTF-16
// units as GetTweetLength counts them, and the most media IDs per tweet.
constexpr std::int32_t kTwitterMaxCount = 100;
constexpr std::int32_t kTwitterMaxLength = 280;
constexpr int kTwitterMaxMediaIds = 4;

// Negative or too large counts become the maximum: -5 and 150 both give 100, while 0 and 40 pass
// unchanged.
std::int32_t TwitterCount(std::int32_t Count) {
  return Count < 0 || Count > kTwitterMaxCount ? kTwitterMaxCount : Count;
}

/// Appends the statuses of Items, a page of What, from Start on to List. Every element is
/// checked before any is added: one that is no object fails the page (EConvertError).
void AppendStatuses(const TSecretMasker& Client, TStatusList& List, const TJSONArray* Items,
                    std::size_t Start, std::string_view What) {
  // Start skips leading elements once the whole page has been checked. Timelines and search pass 1
  // when MaxID is given, which drops the extra status they asked for.
  const std::vector<const TJSONObject*> statuses = ListingObjects(Client, Items, What);
  for (std::size_t i = Start; i < statuses.size(); ++i) List.Add()->FromJSON(statuses[i]);
}

// Counts matches that do not overlap, resuming past each one: "aaaa" holds "aa" twice, not three
// times.
int CountOccurrences(const std::string& Text, std::string_view What) {
  int n = 0;
  for (std::size_t at = Text.find(What); at != std::string::npos;
       at = Text.find(What, at + What.size()))
    ++n;
  return n;
}

// Only ASCII letters, digits and underscore count; bytes of multi-byte UTF-8 characters are never
// word characters.
bool IsTwitterWordChar(char Ch) {
  return (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9') ||
         Ch == '_';
}

bool IsTwitterSpace(char Ch) {
  return Ch == ' ' || Ch == '\t' || Ch == '\n' || Ch == '\v' || Ch == '\f' || Ch == '\r';
}

/// Text without its web addresses: what the expression \b(http|https):\/\/[\S]* matches,
/// in any letter case (ASCII word characters and blanks, as the ECMAScript grammar has them).
std::string WithoutAddresses(const std::string& Text) {
  const std::string lower = LowerCase(Text);
  std::string out;
  out.reserve(Text.size());
  std::size_t i = 0;
  while (i < Text.size()) {
    const bool boundary = IsTwitterWordChar(Text[i]) && (i == 0 || !IsTwitterWordChar(Text[i - 1]));
    std::size_t scheme = 0;
    if (boundary && lower.compare(i, 7, "http://") == 0) scheme = 7;
    if (boundary && lower.compare(i, 8, "https://") == 0) scheme = 8;
    if (scheme == 0) {
      out += Text[i++];
      continue;
    }
    i += scheme;
    while (i < Text.size() && !IsTwitterSpace(Text[i])) ++i;
  }
  return out;
}

}  // namespace

std::int32_t TWexCustomTwitter::GetStatuses(std::int32_t Count, std::int64_t SinceID,
                                            std::int64_t MaxID, std::int64_t UserID,
                                            const std::string& UserName) {
  // Reads the home timeline, which becomes a user's timeline when UserID is above 0 or UserName is
  // given (see GetStatusesInt).
  return GetStatusesInt(FStatusList.get(), twHome, Count, SinceID, MaxID, UserID, UserName);
}

std::int32_t TWexCustomTwitter::GetMentions(std::int32_t Count, std::int64_t SinceID,
                                            std::int64_t MaxID) {
  // Mentions never name a user: an ID of -1 and an empty name add no user parameters.
  return GetStatusesInt(FMentionList.get(), twMentions, Count, SinceID, MaxID, -1, std::string());
}

std::int32_t TWexCustomTwitter::GetStatusesInt(TStatusList* List, TTwitterStatuses Kind,
                                               std::int32_t Count, std::int64_t SinceID,
                                               std::int64_t MaxID, std::int64_t UserID,
                                               const std::string& UserName) {
  // Without a signed-in screen name, or without a list, nothing is asked and -1 is returned.
  if (FProfile->ScreenName.empty() || List == nullptr) return -1;
  Count = TwitterCount(Count);
  if (Kind == twHome && (UserID > 0 || !UserName.empty())) Kind = twUser;
  // The table is indexed by Kind, so its order must match twHome, twMentions, twUser.
  static constexpr const char* paths[] = {"statuses/home_timeline.json",
                                          "statuses/mentions_timeline.json",
                                          "statuses/user_timeline.json"};
  TSignedCall call;
  call.Url = APIBase + paths[Kind];
  // When MaxID is given, one extra status is asked for and the first one dropped (start 1). So
  // Count 20 with a MaxID sends count=21 and still appends up to 20.
  call.Query.emplace_back("count", IntToStr(MaxID >= 0 ? Count + 1 : Count));
  if (MaxID >= 0) call.Query.emplace_back("max_id", IntToStr(MaxID));
  if (SinceID >= 0) call.Query.emplace_back("since_id", IntToStr(SinceID));
  if (UserID >= 0) call.Query.emplace_back("user_id", IntToStr(UserID));
  if (!UserName.empty()) call.Query.emplace_back("screen_name", UserName);
  call.Query.emplace_back("tweet_mode", "extended");
  // The statuses are appended to what List already holds. When FilledWhole reports that the page
  // was not read whole, -1 is returned instead of the count.
  const bool whole = FilledWhole(
      *List,
      [&] {
        AppendStatuses(*this, *List, SendListingPage(call, IsTwitterArrayError).Array(),
                       MaxID >= 0 ? 1 : 0, "Twitter timeline");
      },
      lfAppend);
  return whole ? List->Count() : -1;
}

TStatusList* TWexCustomTwitter::Search(const std::string& Query, std::int32_t Count,
                                       std::int64_t SinceID, std::int64_t MaxID,
                                       std::int32_t StartIndexOverride) {
  // Returns nullptr without a screen name; otherwise it returns SearchList, the list the reply is
  // read into.
  if (FProfile->ScreenName.empty()) return nullptr;
  Count = TwitterCount(Count);
  TSignedCall call;
  call.Url = APIBase + "search/tweets.json";
  call.Query.emplace_back("count", IntToStr(MaxID >= 0 ? Count + 1 : Count));
  if (MaxID >= 0) call.Query.emplace_back("max_id", IntToStr(MaxID));
  call.Query.emplace_back("q", Query);
  call.Query.emplace_back("include_entities", "true");
  if (SinceID >= 0) call.Query.emplace_back("since_id", IntToStr(SinceID));
  // The status reader takes "full_text", which only the extended mode gives.
  call.Query.emplace_back("tweet_mode", "extended");
  // A StartIndexOverride of 0 or more replaces the usual skip; for example, 0 keeps the first
  // status even when MaxID is given.
  const int start = StartIndexOverride >= 0 ? StartIndexOverride : (MaxID >= 0 ? 1 : 0);
  FillWhole(*this, *SearchList, [&] {
    // A search reply wraps its statuses in the "statuses" member rather than being the array
    // itself.
    AppendStatuses(*this, *SearchList, ListingItems(SendListingPage(call), "statuses"),
                   static_cast<std::size_t>(start), "Twitter search");
  });
  return SearchList.get();
}

std::string TWexCustomTwitter::Tweet(const std::string& Msg) {
  // A plain tweet is the media variant with no ID list.
  return TweetWithMedia(Msg, static_cast<const TStringList*>(nullptr));
}

std::string TWexCustomTwitter::TweetWithMedia(const std::string& Msg, const TStringList* MediaIds) {
  // The media IDs are checked before the length, and both before any request: more than four IDs,
  // or a text over 280, raises Exception.
  if (MediaIds != nullptr && MediaIds->Count() > kTwitterMaxMediaIds)
    throw Exception("Error: Tweet message must not have more than 4 media IDs");
  if (GetTweetLength(Msg, false) > kTwitterMaxLength)
    throw Exception("Error: Length of message exceeds Twitter limit of 280 chars");
  TSignedCall call;
  call.Verb = "POST";
  call.Url = APIBase + "statuses/update.json";
  // The body in name order: media_ids, status, trim_user.
  if (MediaIds != nullptr && MediaIds->Count() > 0)
    call.Form.emplace_back("media_ids", MediaIds->DelimitedText());
  call.Form.emplace_back("status", Msg);
  call.Form.emplace_back("trim_user", "true");
  return CallForID(call);
}

std::string TWexCustomTwitter::TweetWithMedia(const std::string& Msg, const std::string& FileName) {
  // Posts the file itself as a multipart form with the status field and a "media[]" part named
  // after the file's base name. It names "id_str" as the reply member sought.
  return UploadSigned(APIBase + "statuses/update_with_media.json", FileName,
                      TMultipartForm()
                          .Field("status", Msg)
                          .FileHeader(FormDataPartHeader("media[]", ExtractFileName(FileName),
                                                         "application/octet-stream")),
                      "id_str");
}

// Retweet and DeleteTweet put the tweet ID into the path and send a signed POST with no form
// fields.
std::string TWexCustomTwitter::Retweet(std::int64_t ID) {
  TSignedCall call;
  call.Verb = "POST";
  call.Url = APIBase + "statuses/retweet/" + IntToStr(ID) + ".json";
  return CallForID(call);
}

std::string TWexCustomTwitter::DeleteTweet(std::int64_t ID) {
  TSignedCall call;
  call.Verb = "POST";
  call.Url = APIBase + "statuses/destroy/" + IntToStr(ID) + ".json";
  return CallForID(call);
}

bool TWexCustomTwitter::GetConfiguration() {
  TSignedCall call;
  call.Url = APIBase + "help/configuration.json";
  // A call that gives no JSON object leaves FConfiguration as it was and reports false.
  const std::unique_ptr<TJSONObject> reply = CallSigned(call);
  if (!reply) return false;
  FConfiguration->FromJSON(reply.get());
  return true;
}

std::int32_t TWexCustomTwitter::GetTweetLength(const std::string& Msg, bool IncludeImage) {
  const TTwitterConfiguration& config = *FConfiguration;
  // The configuration is fetched only while a needed length is still -1, and a failed fetch makes
  // the whole result -1. The media length matters only with IncludeImage.
  if ((config.ShortURLLengthHTTP() == -1 || config.ShortURLLengthHTTPS() == -1 ||
       (IncludeImage && config.MediaLength() == -1)) &&
      !GetConfiguration())
    return -1;
  const std::string lower = LowerCase(Msg);
  // Links are counted in the whole lowered text, before line breaks are removed. Each one is later
  // charged its configured short length instead of its own.
  const int http = CountOccurrences(lower, "http://");
  const int https = CountOccurrences(lower, "https://");
  std::string text = SanitizeUTF8(Msg);
  // CR and LF are removed entirely, so a line break adds nothing to the length.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  text = WithoutAddresses(text);
  std::int32_t length = static_cast<std::int32_t>(UTF8ToUTF16(text).size()) +
                        http * config.ShortURLLengthHTTP() + https * config.ShortURLLengthHTTPS();
  if (IncludeImage) length += config.MediaLength();
  return length;
}

}  // namespace nephora::twitter
