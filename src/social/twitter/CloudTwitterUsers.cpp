// Users, friends and followers of TWexCustomTwitter.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "social/twitter/CloudCustomTwitter.h"

namespace nephora::twitter {

namespace {

// The most user IDs that GetProfileListInfo sends in one users/lookup request.
constexpr int kTwitterLookupBatch = 40;
/// The cursor Twitter names after the last page of an ID listing.
constexpr const char* kTwitterLastCursor = "0";

/// An element of an ID page: a JSON number written as a whole number from 0 up that fits the
/// ID (the listing asks for numbers, not for texts). Anything else fails the page with the
/// conversion error naming what was found.
std::uint64_t TwitterPageID(const TSecretMasker& Component, const TJSONValue& Element) {
  // Only a JSON number qualifies, and its text must be plain digits: "1.5", "-3", "1e3" and an
  // empty text all fail.
  if (const auto* number = dynamic_cast<const TJSONNumber*>(&Element)) {
    const std::string text = number->Value();
    std::uint64_t id = 0;
    bool whole = !text.empty();
    for (const char c : text) {
      // Rejects a digit that would overflow. For id 1844674407370955161, the digit '5' gives
      // UINT64_MAX, but '6' exceeds (UINT64_MAX - 6) / 10 and fails.
      if (c < '0' || c > '9' || id > (UINT64_MAX - static_cast<unsigned>(c - '0')) / 10) {
        whole = false;
        break;
      }
      id = id * 10 + static_cast<unsigned>(c - '0');
    }
    if (whole) return id;
  }
  throw EConvertError("Twitter ID page holds an element that is no user ID: " +
                      JSONFound(Component, Element));
}

}  // namespace

std::int32_t TWexCustomTwitter::ReadIDPage(const char* Path, TProfileList& List, bool First) {
  // Without a signed-in screen name nothing is asked and -1 is returned.
  if (FProfile->ScreenName.empty()) return -1;
  // Past the last page there is nothing to ask for.
  if (!First && IDPosition.Next == kTwitterLastCursor) return List.Count();
  // A first read starts from a fresh position and refills the list. A later read continues from
  // IDPosition, the cursor the previous page left, and appends.
  const TPagePosition from = First ? TPagePosition() : IDPosition;
  std::string previous;
  const auto read = [&](const std::string& Cursor) {
    TSignedCall call;
    call.Url = APIBase + Path;
    // The first page always asks for cursor -1, whatever cursor ReadPageWhole hands in.
    call.Query = {{"cursor", First ? std::string("-1") : Cursor},
                  {"screen_name", FProfile->ScreenName}};
    const TRpcReply page = SendListingPage(call);
    const TJSONArray* ids = ListingItems(page, "ids");
    // An ID of 0 is skipped. An element that is not a number throws EConvertError from
    // TwitterPageID, which fails the page.
    for (int i = 0; i < ids->Count(); ++i)
      if (const std::uint64_t id = TwitterPageID(*this, *ids->Items(i)); id != 0)
        List.Add()->ID = id;
    // The previous cursor is kept aside and published to PrevCursor only once the page has been
    // read whole. The next cursor is returned for ReadPageWhole to store.
    previous = GetJSONText(page.Object(), "previous_cursor_str");
    return GetJSONText(page.Object(), "next_cursor_str");
  };
  // A page that fails leaves the list and the cursor as they were: the next call asks for
  // the same page again.
  if (!ListedWhole(
          [&] { ReadPageWhole(*this, List, First ? lfRefill : lfAppend, IDPosition, from, read); }))
    return -1;
  PrevCursor = previous;
  return List.Count();
}

std::int32_t TWexCustomTwitter::GetFriends() {
  // Friends and followers pass their own path and list but share IDPosition, so the Next calls
  // continue whichever listing was read last.
  return ReadIDPage("friends/ids.json", *FFriendList, true);
}
std::int32_t TWexCustomTwitter::GetNextFriends() {
  return ReadIDPage("friends/ids.json", *FFriendList, false);
}
// A cursor of "0" marks the last page. This reads the same IDPosition that the follower listing
// moves.
bool TWexCustomTwitter::HasNextFriends() const {
  return IDPosition.Next != "0";
}
std::int32_t TWexCustomTwitter::GetFollowers() {
  return ReadIDPage("followers/ids.json", *FFollowerList, true);
}
std::int32_t TWexCustomTwitter::GetNextFollowers() {
  return ReadIDPage("followers/ids.json", *FFollowerList, false);
}
bool TWexCustomTwitter::HasNextFollowers() const {
  return IDPosition.Next != "0";
}

// Each object in the reply is read into Profile, so with several the last one wins. Success is
// judged afterwards by Profile's screen name, not by the reply.
bool TWexCustomTwitter::GetProfileInfo(std::int64_t ID, TTwitterProfile* Profile) {
  if (Profile == nullptr) return false;
  TSignedCall call;
  call.Url = APIBase + "users/lookup.json";
  call.Query = {{"user_id", IntToStr(ID)}};
  const TRpcReply reply = SendSigned(call);
  if (const TJSONArray* users = reply.Array())
    for (int i = 0; i < users->Count(); ++i)
      JSONToProfile(dynamic_cast<const TJSONObject*>(users->Items(i)), Profile);
  return !Profile->ScreenName.empty();
}

bool TWexCustomTwitter::GetProfileInfo(const std::string& ID, TTwitterProfile* Profile) {
  return GetProfileInfo(static_cast<std::int64_t>(StrToInt64T(ID)), Profile);
}

bool TWexCustomTwitter::GetProfileInfo(TTwitterProfile* Profile) {
  if (Profile == nullptr) return false;
  // Looks up the profile by its own ID and refills it in place.
  return GetProfileInfo(static_cast<std::int64_t>(Profile->ID), Profile);
}

bool TWexCustomTwitter::GetProfileListInfo(TProfileList* ProfileList) {
  if (ProfileList == nullptr) return false;
  // Every batch is read before any profile is filled, so that a batch refused leaves the
  // list as it was.
  std::vector<TRpcReply> batches;
  // Builds batches of 40: 95 items send indexes 0–39, 40–79 and 80–94 in three requests. Items
  // with ID 0 are left out of the user_id list.
  const bool whole = ListedWhole([&] {
    int next = 0;
    do {
      std::string ids;
      const int end = std::min(next + kTwitterLookupBatch, ProfileList->Count());
      for (; next < end; ++next) {
        const std::uint64_t id = ProfileList->Items(next)->ID;
        if (id == 0) continue;
        if (!ids.empty()) ids += ',';
        ids += std::to_string(id);
      }
      TSignedCall call;
      call.Url = APIBase + "users/lookup.json";
      call.Query = {{"user_id", ids}};
      TRpcReply reply = Rpc(IsTwitterArrayError).Send(SignedRequest(call));
      // The service answers 404 when none of the users asked for exists any more (deleted or
      // suspended): a batch with nothing to fill.
      if (reply.Status == 404) continue;
      // Any other error raises inside ListedWhole. Its false result then returns false before any
      // profile is touched.
      if (IsTwitterArrayError(reply)) RaiseListingRefused(reply);
      batches.push_back(std::move(reply));
    } while (next < ProfileList->Count());
  });
  if (!whole) return false;
  for (const TRpcReply& reply : batches) {
    const TJSONArray* users = reply.Array();
    for (int i = 0; i < users->Count(); ++i) {
      const auto* user = dynamic_cast<const TJSONObject*>(users->Items(i));
      if (user == nullptr) continue;
      // Replies are matched to items by their "id" text through Find, so their order does not
      // matter; elements that are not objects are skipped.
      if (TTwitterProfile* profile = ProfileList->Find(GetJSONText(user, "id")))
        JSONToProfile(user, profile);
    }
  }
  return true;
}

std::string TWexCustomTwitter::BlockUser(const std::string& ScreenName) {
  // The overloads pass -1 or an empty name for whichever part is not given.
  return BlockUserInt(ScreenName, -1);
}
std::string TWexCustomTwitter::BlockUser(std::int64_t ID) {
  return BlockUserInt(std::string(), ID);
}
std::string TWexCustomTwitter::UnBlockUser(const std::string& ScreenName) {
  return UnBlockUserInt(ScreenName, -1);
}
std::string TWexCustomTwitter::UnBlockUser(std::int64_t ID) {
  return UnBlockUserInt(std::string(), ID);
}
std::string TWexCustomTwitter::MuteUser(const std::string& ScreenName) {
  return MuteUserInt(ScreenName, -1);
}
std::string TWexCustomTwitter::MuteUser(std::int64_t ID) {
  return MuteUserInt(std::string(), ID);
}
std::string TWexCustomTwitter::UnMuteUser(const std::string& ScreenName) {
  return UnMuteUserInt(ScreenName, -1);
}
std::string TWexCustomTwitter::UnMuteUser(std::int64_t ID) {
  return UnMuteUserInt(std::string(), ID);
}
std::string TWexCustomTwitter::BlockUserInt(const std::string& ScreenName, std::int64_t ID) {
  return UserActionInt("blocks/create.json", ScreenName, ID);
}
std::string TWexCustomTwitter::UnBlockUserInt(const std::string& ScreenName, std::int64_t ID) {
  return UserActionInt("blocks/destroy.json", ScreenName, ID);
}
std::string TWexCustomTwitter::MuteUserInt(const std::string& ScreenName, std::int64_t ID) {
  return UserActionInt("mutes/users/create.json", ScreenName, ID);
}
std::string TWexCustomTwitter::UnMuteUserInt(const std::string& ScreenName, std::int64_t ID) {
  return UserActionInt("mutes/users/destroy.json", ScreenName, ID);
}

std::string TWexCustomTwitter::UserActionInt(const std::string& Path, const std::string& ScreenName,
                                             std::int64_t ID) {
  // With neither a name nor an ID of 0 or more, no request is made and an empty string is
  // returned. A given name wins over the ID.
  if (ScreenName.empty() && ID < 0) return std::string();
  TSignedCall call;
  call.Verb = "POST";
  call.Url = APIBase + Path;
  if (!ScreenName.empty())
    call.Query = {{"screen_name", ScreenName}};
  else
    call.Query = {{"user_id", IntToStr(ID)}};
  return CallForID(call);
}

void TWexCustomTwitter::JSONToProfile(const TJSONObject* jo, TTwitterProfile* Profile) {
  // The reply object goes to Profile's own FromJSON; a null Profile is ignored.
  if (Profile != nullptr) Profile->FromJSON(jo);
}

}  // namespace nephora::twitter
