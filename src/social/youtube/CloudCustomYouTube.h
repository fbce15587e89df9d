#pragma once
// The YouTube client over the YouTube Data API version 3: the signed-in user's own videos
// page by page, a video's details, the user's rating of a video, changing a video's title and
// description, deleting a video and uploading a video file. Signs in through the Google
// account base; every request carries the access token as a bearer token and the
// application key as "key".

#include <cstdint>
#include <memory>
#include <string>

#include "core/accounts/CloudGoogleWin.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/values/DateUtils.h"

namespace nephora::youtube {

/// The user's rating of a video; the service's texts "dislike", "like", "none" and
/// "unspecified", in this order.
enum TYouTubeRating { yrDislike, yrLike, yrNone, yrUnspecified };

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsYouTubeError(const TRpcReply& Reply);

/// One video. Rating starts as yrDislike, the enumeration's first value, until a rating is
/// read or set.
class TYouTubeVideo : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TYouTubeVideo"; }

  std::string ID;
  std::int32_t CategoryID = 0;
  std::string Title;
  std::string Description;
  TDateTime PublishDate = 0;
  std::string ChannelID;
  std::string ChannelTitle;
  /// The default thumbnail's address.
  std::string ImageURL;
  /// The video's short link on plain HTTP, rebuilt from ID whenever a read brings an "id".
  std::string Link;
  TYouTubeRating Rating = yrDislike;

  /// Reads a video or search-result object: only the members it holds change the record
  /// ("id" as a text or as an object with "videoId"; the "snippet" members). A "categoryId"
  /// that is not an integer and a "publishedAt" that is no date leave their property as it
  /// was, so that one odd record does not end a listing.
  void FromJSON(const TJSONObject* Object);
  /// Copies ID only from another TYouTubeVideo; other sources are ignored.
  void Assign(const TPersistent* Source) override;
  /// "Item " and the record's index.
  std::string GetDisplayName() const;
};

/// The videos a component read or uploaded; owned by the component, which keeps the paging
/// state of its video list here.
class TYouTubeVideos : public TCollectionOf<TYouTubeVideo> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TYouTubeVideos"; }

 private:
  friend class TWexCustomYouTube;
  // Where the video list stands: Next is empty before the first page, the service's
  // "nextPageToken" after a page that had one, "nil" after the last page; Trail holds the
  // tokens followed since the first page.
  TPagePosition FNextPage;
};

/// Before an upload: the component, the file, and whether the upload may go on (true on
/// entry).
using TOnBeforeAddVideoEvent = TEvent<TObject*, const std::string&, bool&>;
/// After an upload: the component, the file, and the new video (nullptr when the service
/// did not answer with one).
using TOnAfterAddVideoEvent = TEvent<TObject*, const std::string&, TYouTubeVideo*>;

/// The YouTube client. Owns Videos and every record in it; the caller frees none. Main
/// thread only; the events fire on the calling thread.
class TWexCustomYouTube : public TCloudGoogleWin {
 public:
  explicit TWexCustomYouTube(TComponent* AOwner);
  ~TWexCustomYouTube() override;
  std::string ClassName() const override { return "TWexCustomYouTube"; }

  TYouTubeVideos* Videos() const noexcept { return FVideos.get(); }
  /// Copies Value's videos (each copy carries only its ID) into Videos.
  void SetVideos(const TYouTubeVideos* Value);

  TOnBeforeAddVideoEvent OnBeforeAddVideo;
  TOnAfterAddVideoEvent OnAfterAddVideo;

  /// True when a search of the user's own videos is answered by the service (a 2xx JSON
  /// object without "error").
  bool TestTokens() override;

  // The video list: a page refused (an error status, no JSON object, an "error" member), cut
  // short or that is not the list's page (its "kind", "pageInfo" or "items" array missing, an
  // item that is no object) raises (EListingError, EConvertError, or the transport error)
  // and leaves Videos and the stored page token as they were, so that the same page can be
  // asked again.

  /// Refills Videos with the first page of the user's videos; the number of videos held.
  int GetFirstVideos(int MaxResults);
  /// Appends the next page; nothing is sent after the last page, and before any page it
  /// reads the first one as GetFirstVideos does. The number of videos held.
  int GetNextVideos(int MaxResults);
  /// Refills Videos with every page of 50, to the last; a page token that repeats raises
  /// too. The number of videos held.
  int GetAllVideos();
  /// Refreshes AVideo (may be nullptr) from the service's details of its ID.
  void GetDetails(TYouTubeVideo* AVideo);
  /// Reads the user's rating of AVideo into it; yrUnspecified for nullptr.
  TYouTubeRating GetRating(TYouTubeVideo* AVideo);
  /// Sets AVideo's Rating and sends it; yrUnspecified is only stored.
  void SetRating(TYouTubeVideo* AVideo, TYouTubeRating ARating);
  /// Sends AVideo's title and description (with its category, read first when 0); nothing
  /// is sent when the category stays unknown.
  void UpdateVideo(TYouTubeVideo* AVideo);
  /// Deletes the video AVideoID; true when the service confirmed (2xx).
  bool DeleteVideo(const std::string& AVideoID);
  /// Deletes AVideo's video; only when the service confirmed is the record freed (the
  /// pointer then dangles) and true returned.
  bool DeleteVideo(TYouTubeVideo* AVideo);
  /// Uploads the file with its title and description (each sent only when not empty). The
  /// new video, appended to Videos, or nullptr when OnBeforeAddVideo refused (no further
  /// event) or the service answered no video.
  TYouTubeVideo* UploadVideo(const std::string& AFileName, const std::string& ATitle,
                             const std::string& ADescription);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// Fires OnBeforeAddVideo; true when no handler is assigned.
  virtual bool DoBeforeAddVideo(const std::string& FileName);
  /// Fires OnAfterAddVideo.
  virtual void DoAfterAddVideo(const std::string& FileName, TYouTubeVideo* Video);

 private:
  TRpcClient Rpc(bool JsonType = true);
  /// "&key=" and the application key, encoded.
  std::string KeyParam() const;
  /// The request of the video list's page that Token names (empty: the first).
  TRpcRequest VideoPageRequest(int MaxResults, const std::string& Token) const;
  /// Appends the videos of Page, a page the service accepted, and answers its next token
  /// (empty for the last page). A page that is not the list's raises.
  std::string TakeVideoPage(const TRpcReply& Page);
  /// Reads the page that From names (its Next: empty for the first) into Videos, refilled
  /// (Fill lfRefill) or appended to, whole or not at all; the stored position moves on only
  /// when it came whole.
  void ReadVideoPage(int MaxResults, TListingFill Fill, TPagePosition From);

  std::string FAPIBase;
  std::unique_ptr<TYouTubeVideos> FVideos;
};

}  // namespace nephora::youtube
