/*
 * Drives the YouTube data API from a component built on TCloudGoogleWin: AfterConstruction adds
 * the YouTube scopes, and each request goes through Rpc with KeyParam's app key appended. The
 * user's own videos are read into FVideos one page at a time with search requests. TakeVideoPage
 * checks each page's kind and pageInfo, parses its items with TYouTubeVideo::FromJSON and returns
 * the next token, which ReadVideoPage stores in FVideos->FNextPage, writing "nil" after the last
 * page. GetNextVideos and GetAllVideos depend on that stored token, while details, rating, update,
 * delete and upload work on one video at a time.
 */
#include "social/youtube/CloudCustomYouTube.h"

#include <utility>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::youtube {

namespace {

constexpr const char* kYouTubeDevURL = "https://developers.google.com/youtube/";
// The short-link host's root, on plain HTTP as the service hands out its links.
constexpr const char* kYouTubeShortLink = "http://youtu.be/";
// The stored page token after the last page.
constexpr const char* kYouTubeLastPage = "nil";
// The "kind" of a page of the video list (a search's reply).
constexpr const char* kYouTubeSearchKind = "youtube#searchListResponse";
// The page size GetAllVideos asks for on each request.
constexpr int kYouTubeAllPageSize = 50;

// The array is indexed by the rating's value, both in GetRating's loop and in SetRating, so its
// order must follow TYouTubeRating from yrDislike to yrUnspecified.
constexpr const char* kYouTubeRatingTexts[] = {"dislike", "like", "none", "unspecified"};

// The text of the pair Name of O, when O holds one.
bool YouTubeMember(const TJSONObject* O, std::string_view Name, std::string& Out) {
  // O must not be null. A missing pair leaves Out untouched, which is how FromJSON keeps the
  // fields a reply leaves out.
  if (O->GetValue(Name) == nullptr) return false;
  Out = GetJSONText(O, Name);
  return true;
}

}  // namespace

// YouTube replies are judged by the Google error test.
bool IsYouTubeError(const TRpcReply& Reply) {
  return IsGoogleError(Reply);
}

// --- Videos ----------------------------------------------------------------------------------

void TYouTubeVideo::FromJSON(const TJSONObject* Object) {
  if (Object == nullptr) return;
  if (const TJSONValue* id = Object->GetValue("id")) {
    // A search result carries its identifier as an object with "videoId".
    if (const auto* ref = dynamic_cast<const TJSONObject*>(id))
      YouTubeMember(ref, "videoId", ID);
    else
      ID = GetJSONText(Object, "id");
    Link = kYouTubeShortLink + ID;
  }
  // Without a snippet, only the ID and link are set.
  const TJSONObject* snippet = GetJSONObjectMember(Object, "snippet");
  if (snippet == nullptr) return;
  std::string text;
  std::int32_t category = 0;
  // An odd category or date keeps the value held rather than ending a listing half-filled.
  if (YouTubeMember(snippet, "categoryId", text) && TryStrToInt(text, category))
    CategoryID = category;
  YouTubeMember(snippet, "title", Title);
  YouTubeMember(snippet, "description", Description);
  if (YouTubeMember(snippet, "publishedAt", text)) {
    try {
      PublishDate = IsoToDateTime(text);
    } catch (const EConvertError&) {
    }
  }
  YouTubeMember(snippet, "channelId", ChannelID);
  YouTubeMember(snippet, "channelTitle", ChannelTitle);
  const TJSONObject* thumbnail =
      GetJSONObjectMember(GetJSONObjectMember(snippet, "thumbnails"), "default");
  // ImageURL takes the default thumbnail's url when the thumbnails carry one.
  if (thumbnail != nullptr) YouTubeMember(thumbnail, "url", ImageURL);
}

void TYouTubeVideo::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TYouTubeVideo*>(Source);
  // Only another TYouTubeVideo is taken, and only its ID is copied.
  if (src == nullptr || src == this) return;
  ID = src->ID;
}

std::string TYouTubeVideo::GetDisplayName() const {
  // For example, the video at index 3 shows as "Item 3".
  return "Item " + IntToStr(Index());
}

// --- The component ----------------------------------------------------------------------------

TWexCustomYouTube::TWexCustomYouTube(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(std::string("https://") + kGoogleAPIHost + "/"),
      FVideos(std::make_unique<TYouTubeVideos>(this)) {}

TWexCustomYouTube::~TWexCustomYouTube() = default;

void TWexCustomYouTube::AfterConstruction() {
  // The base setup runs first. Then the three YouTube scopes under the Google host's auth path are
  // added, and the service name and developer URL are set.
  TCloudGoogleWin::AfterConstruction();
  const std::string scopes = std::string("https://") + kGoogleAPIHost + "/auth/";
  Scopes()->Add(scopes + "youtube.upload");
  Scopes()->Add(scopes + "youtube");
  Scopes()->Add(scopes + "youtubepartner");
  App()->Service = "Google YouTube";
  App()->DevURL = kYouTubeDevURL;
}

std::uint32_t TWexCustomYouTube::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));
}

void TWexCustomYouTube::SetVideos(const TYouTubeVideos* Value) {
  FVideos->Assign(Value);
}

TRpcClient TWexCustomYouTube::Rpc(bool JsonType) {
  return GoogleRpc(IsYouTubeError, FAPIBase, JsonType);
}

std::string TWexCustomYouTube::KeyParam() const {
  // The text begins with "&", so it always follows a query that is already started; the key is
  // URL-encoded.
  return "&key=" + URLEncode(App()->Key());
}

bool TWexCustomYouTube::DoBeforeAddVideo(const std::string& FileName) {
  // The handler can set allow to false to stop UploadVideo before any request is made.
  bool allow = true;
  OnBeforeAddVideo(this, FileName, allow);
  return allow;
}

void TWexCustomYouTube::DoAfterAddVideo(const std::string& FileName, TYouTubeVideo* Video) {
  OnAfterAddVideo(this, FileName, Video);
}

bool TWexCustomYouTube::TestTokens() {
  // Sends a search of the user's own videos; the tokens count as good when the reply is not an
  // error.
  const TRpcClient rpc = Rpc();
  return !rpc.IsError(rpc.Send(
      "GET", "youtube/v3/search?part=snippet&forMine=true&type=video&alt=json" + KeyParam()));
}

// For example, MaxResults 10 with token "T" asks for
// search?...&maxResults=10&pageToken=T&alt=json&key=...; an empty token asks for the first page.
TRpcRequest TWexCustomYouTube::VideoPageRequest(int MaxResults, const std::string& Token) const {
  std::string url =
      "youtube/v3/search?part=snippet&forMine=true&type=video&maxResults=" + IntToStr(MaxResults);
  if (!Token.empty()) url += "&pageToken=" + URLEncode(Token);
  return TRpcRequest("GET", url + "&alt=json" + KeyParam());
}

std::string TWexCustomYouTube::TakeVideoPage(const TRpcReply& Page) {
  // Every page of the list names its kind and carries "pageInfo" and "items": a page
  // without them is not the list, whatever its status.
  const TJSONArray* items = ListingItems(Page, "items");
  if (GetJSONText(Page.Object(), "kind") != kYouTubeSearchKind ||
      GetJSONObjectMember(Page.Object(), "pageInfo") == nullptr)
    RaiseNotAListing(Page);
  // ListingObjects checks every item before the first video is added, so a bad item adds none.
  for (const TJSONObject* item : ListingObjects(*this, items, "YouTube video list"))
    FVideos->Add()->FromJSON(item);
  // Returns the next page's token. ReadVideoPage turns an empty token into "nil".
  return GetJSONText(Page.Object(), "nextPageToken");
}

void TWexCustomYouTube::ReadVideoPage(int MaxResults, TListingFill Fill, TPagePosition From) {
  // The position is kept in FVideos->FNextPage: an empty Next means nothing has been read yet, and
  // "nil" means past the last page.
  ReadPageWhole(*this, *FVideos, Fill, FVideos->FNextPage, std::move(From),
                [&](const std::string& Token) {
                  const std::string next =
                      TakeVideoPage(SendListingItem(Rpc(), VideoPageRequest(MaxResults, Token)));
                  return next.empty() ? std::string(kYouTubeLastPage) : next;
                });
}

int TWexCustomYouTube::GetFirstVideos(int MaxResults) {
  // The list is replaced, not appended to, starting from the first page.
  ReadVideoPage(MaxResults, lfRefill, TPagePosition());
  return FVideos->Count();
}

int TWexCustomYouTube::GetNextVideos(int MaxResults) {
  // at refers to FNextPage, but ReadVideoPage takes its From by value, so reading may move
  // FNextPage freely.
  const TPagePosition& at = FVideos->FNextPage;
  // Without a token the next page is the first one, which replaces what is held rather than
  // appending it a second time.
  if (at.Next.empty()) return GetFirstVideos(MaxResults);
  // At "nil" nothing is asked, and the held count is returned.
  if (at.Next != kYouTubeLastPage) ReadVideoPage(MaxResults, lfAppend, at);
  return FVideos->Count();
}

int TWexCustomYouTube::GetAllVideos() {
  // Pages of 50 are read one after another into FVideos. Here TakeVideoPage's raw token goes to
  // PageThrough without being mapped to "nil".
  FillWhole(*this, *FVideos, [&] {
    PageThrough(
        Rpc(), [&](const std::string& next) { return VideoPageRequest(kYouTubeAllPageSize, next); },
        [&](const TRpcReply& page) { return TakeVideoPage(page); });
  });
  // Marks the listing as past its last page, so a following GetNextVideos asks for nothing.
  FVideos->FNextPage = TPagePosition{kYouTubeLastPage, TPageTrail()};
  return FVideos->Count();
}

void TWexCustomYouTube::GetDetails(TYouTubeVideo* AVideo) {
  if (AVideo == nullptr) return;
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send("GET", "youtube/v3/videos?id=" + URLEncode(AVideo->ID) +
                                              "&part=snippet&alt=json" + KeyParam());
  // An error reply leaves the video as it was; otherwise each item is read over it with FromJSON.
  if (rpc.IsError(reply)) return;
  if (const TJSONArray* items = GetJSONArrayMember(reply.Object(), "items"))
    for (int i = 0; i < items->Count(); ++i)
      AVideo->FromJSON(dynamic_cast<const TJSONObject*>(items->Items(i)));
}

TYouTubeRating TWexCustomYouTube::GetRating(TYouTubeVideo* AVideo) {
  // A null video gives yrUnspecified, and an error reply gives the rating already held.
  if (AVideo == nullptr) return yrUnspecified;
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send(
      "GET", "youtube/v3/videos/getRating?id=" + URLEncode(AVideo->ID) + "&alt=json" + KeyParam());
  if (rpc.IsError(reply)) return AVideo->Rating;
  const TJSONArray* items = GetJSONArrayMember(reply.Object(), "items");
  for (int i = 0; items != nullptr && i < items->Count(); ++i) {
    const auto* item = dynamic_cast<const TJSONObject*>(items->Items(i));
    std::string id, rating;
    // Only items naming this video count. A rating text not in kYouTubeRatingTexts leaves Rating
    // as it was.
    if (item == nullptr || !YouTubeMember(item, "videoId", id) || id != AVideo->ID) continue;
    YouTubeMember(item, "rating", rating);
    for (int r = yrDislike; r <= yrUnspecified; ++r)
      if (rating == kYouTubeRatingTexts[r]) AVideo->Rating = static_cast<TYouTubeRating>(r);
  }
  return AVideo->Rating;
}

void TWexCustomYouTube::SetRating(TYouTubeVideo* AVideo, TYouTubeRating ARating) {
  if (AVideo == nullptr) return;
  // The rating is stored on the video before the request, and the reply is not checked.
  // yrUnspecified is kept locally and never sent.
  AVideo->Rating = ARating;
  if (ARating == yrUnspecified) return;
  Rpc().Send("POST", "youtube/v3/videos/rate?id=" + URLEncode(AVideo->ID) +
                         "&rating=" + kYouTubeRatingTexts[ARating] + KeyParam());
}

void TWexCustomYouTube::UpdateVideo(TYouTubeVideo* AVideo) {
  if (AVideo == nullptr) return;
  // A CategoryID of 0 is treated as unknown. GetDetails fills it in but also overwrites Title and
  // Description from the service, hence the move out and back.
  if (AVideo->CategoryID == 0) {
    // The service needs the category with the snippet: read it, keeping the caller's texts.
    std::string title = std::move(AVideo->Title);
    std::string description = std::move(AVideo->Description);
    GetDetails(AVideo);
    AVideo->Title = std::move(title);
    AVideo->Description = std::move(description);
  }
  // If the category still cannot be had, nothing is sent.
  if (AVideo->CategoryID == 0) return;
  // The body carries kind, id and a snippet with title, description and the category as decimal
  // text. A CRLF is appended when it is sent.
  const std::string body = TJSONBody()
                               .Add("kind", "youtube#video")
                               .Add("id", AVideo->ID)
                               .Add("snippet", TJSONBody()
                                                   .Add("title", AVideo->Title)
                                                   .Add("description", AVideo->Description)
                                                   .Add("categoryId", IntToStr(AVideo->CategoryID)))
                               .Text();
  Rpc().Send(
      "PUT",
      "youtube/v3/videos?id=" + URLEncode(AVideo->ID) + "&part=snippet&alt=json" + KeyParam(),
      body + "\r\n");
}

bool TWexCustomYouTube::DeleteVideo(const std::string& AVideoID) {
  // An empty ID is refused without a request. Otherwise the result is whether the reply reports
  // success.
  if (AVideoID.empty()) return false;
  return Rpc()
      .Send("DELETE", "youtube/v3/videos?id=" + URLEncode(AVideoID) + "&alt=json" + KeyParam())
      .Success();
}

bool TWexCustomYouTube::DeleteVideo(TYouTubeVideo* AVideo) {
  if (AVideo == nullptr) return false;
  // A video the service still has keeps its record.
  if (!DeleteVideo(AVideo->ID)) return false;
  // After a true result the video object is freed, so the caller must drop every pointer to it.
  delete AVideo;
  return true;
}

TYouTubeVideo* TWexCustomYouTube::UploadVideo(const std::string& AFileName,
                                              const std::string& ATitle,
                                              const std::string& ADescription) {
  // If the handler refuses, nullptr is returned before any request, and OnAfterAddVideo is not
  // called.
  if (!DoBeforeAddVideo(AFileName)) return nullptr;
  TJSONBody snippet;
  // An empty title or description is left out of the snippet.
  if (!ATitle.empty()) snippet.Add("title", ATitle);
  if (!ADescription.empty()) snippet.Add("description", ADescription);
  TRpcUpload upload;
  upload.Url = "upload/youtube/v3/videos?part=snippet&alt=json" + KeyParam();
  upload.Command = hcPostMultiPartRelated;
  upload.FileName = AFileName;
  // The body is multipart/related: a preamble, the JSON metadata part, then the file's part under
  // the given header.
  upload.Form.Preamble("Media multipart posting\r\n")
      .Part("Content-Type: application/json\r\n",
            TJSONBody().Add("kind", "youtube#video").Add("snippet", snippet).Text())
      .FileHeader("Content-Type: video/*, application/octet-stream\r\n\r\n");
  const TRpcClient rpc = Rpc(false);
  const TRpcReply reply = rpc.Upload(std::move(upload));
  TYouTubeVideo* video = nullptr;
  // Only a successful upload adds a video to FVideos, filled from the reply. OnAfterAddVideo runs
  // either way and gets null on failure.
  if (!rpc.IsError(reply)) {
    video = FVideos->Add();
    video->FromJSON(reply.Object());
  }
  DoAfterAddVideo(AFileName, video);
  return video;
}

}  // namespace nephora::youtube
