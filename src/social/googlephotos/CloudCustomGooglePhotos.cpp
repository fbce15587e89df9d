/*
 * Implements the Google Photos component: album and photo records read from the service's JSON
 * replies, and a component that lists albums, creates them, uploads files into them, searches
 * media items and downloads pictures to disk. Every request goes through Rpc(), which pairs the
 * Google client with FAPIBase and the error test IsGooglePhotosError. Listings page through
 * replies: each page handler returns that page's nextPageToken, and the request builder puts it
 * into the next request. An album gets its photos from the component's SearchPhotos, which it
 * reaches through the owner of its album collection. Uploads and downloads raise Before and After
 * events around the transfer, and a Before handler can stop it.
 */
#include "social/googlephotos/CloudCustomGooglePhotos.h"

#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/internal/LocalFiles.h"

namespace nephora::googlephotos {

namespace {

// Default for FAPIBase; the request paths below are sent against it through Rpc().
constexpr const char* kPhotosAPIBase = "https://photoslibrary.googleapis.com";
constexpr const char* kPhotosDevURL = "https://console.developers.google.com";
constexpr const char* kAlbumsPath = "/v1/albums";
constexpr const char* kJsonType = "application/json";

std::string PhotosText(const TJSONObject* O, std::string_view Name) {
  return GetJSONText(O, Name);
}

// The items of a listing's page, the array its member Items holds; nullptr for none. The
// service leaves an empty array out (and a next token on the last page), so an empty object
// is an empty last page; but a page that holds members, none of them the listing's, is
// another resource's reply and not the listing's page.
const TJSONArray* PhotosPageItems(const TRpcReply& Page, std::string_view Items) {
  const TJSONArray* items = ListingItems(Page, Items, laNoItems);
  // An object with members but neither the listing's array nor a next token is raised as not a
  // listing. For example, {"nextPageToken":"x"} gives nullptr as an empty page, {} gives nullptr
  // as an empty last page, and {"foo":1} raises.
  if (items == nullptr && GetObjectSize(Page.Object()) > 0 &&
      GetJSONMember(Page.Object(), "nextPageToken") == nullptr)
    RaiseNotAListing(Page);
  return items;
}

// The object parsed from Text cut to its outermost braces; nullptr when that is no object.
std::unique_ptr<TJSONValue> PhotosCutValue(const std::string& Text) {
  return ParseJSONValue(TCloudBase::CleanUpJSON(Text));
}

}  // namespace

// The error test that Rpc() hands to GoogleRpc, so Photos replies are judged like any Google
// reply.
bool IsGooglePhotosError(const TRpcReply& Reply) {
  return IsGoogleError(Reply);
}

// --- Photos ------------------------------------------------------------------------------

void TGooglePhotosPhoto::FromJSON(const TJSONObject* O) {
  ID = PhotosText(O, "id");
  Summary = PhotosText(O, "description");
  ImageURL = PhotosText(O, "baseUrl");
  FileName = PhotosText(O, "filename");
  MimeType = PhotosText(O, "mimeType");
  // Created, Width and Height change only when mediaMetadata is an object. Width and height arrive
  // as strings, so an empty one leaves its property, and "4032" becomes 4032 through StrToInt64.
  if (const TJSONObject* meta = GetJSONObjectMember(O, "mediaMetadata")) {
    Created = IsoToDateTime(PhotosText(meta, "creationTime"));
    const std::string width = PhotosText(meta, "width");
    if (!width.empty()) Width = StrToInt64(width);
    const std::string height = PhotosText(meta, "height");
    if (!height.empty()) Height = StrToInt64(height);
  }
}

void TGooglePhotosPhoto::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGooglePhotosPhoto*>(Source);
  // A source that is not a photo, or the photo itself, leaves every property unchanged and raises
  // nothing.
  if (src == nullptr || src == this) return;
  ID = src->ID;
  FileName = src->FileName;
  Summary = src->Summary;
  Created = src->Created;
  ImageURL = src->ImageURL;
  Width = src->Width;
  Height = src->Height;
  MimeType = src->MimeType;
}

std::string TGooglePhotosPhoto::GetDisplayName() const {
  // Falls back to the position when there is no description, e.g. an item at Index 2 with an empty
  // Summary shows "Item 2".
  return !Summary.empty() ? Summary : "Item " + IntToStr(Index());
}

TGooglePhotosPhotos::TGooglePhotosPhotos(TGooglePhotosAlbum* AOwner) : TCollectionOf(AOwner) {}

// --- Albums ------------------------------------------------------------------------------

TGooglePhotosAlbum::TGooglePhotosAlbum() : FPhotos(std::make_unique<TGooglePhotosPhotos>(this)) {}

TGooglePhotosAlbum::~TGooglePhotosAlbum() = default;

void TGooglePhotosAlbum::SetPhotos(const TGooglePhotosPhotos* Value) {
  // Copies Value's items into the album's own collection, so the album keeps its FPhotos object.
  FPhotos->Assign(Value);
}

void TGooglePhotosAlbum::FromJSON(const TJSONObject* O) {
  ID = PhotosText(O, "id");
  Title = PhotosText(O, "title");
  ImageURL = PhotosText(O, "coverPhotoBaseUrl");
  URL = PhotosText(O, "productUrl");
  // The service writes the count as a string; only a JSON number is read.
  ItemsCount = TCloudBase::GetJSONInt(O, "mediaItemsCount");
}

void TGooglePhotosAlbum::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGooglePhotosAlbum*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  Title = src->Title;
  FPhotos->Assign(src->FPhotos.get());
  ImageURL = src->ImageURL;
  ItemsCount = src->ItemsCount;
  URL = src->URL;
}

std::string TGooglePhotosAlbum::GetDisplayName() const {
  // Unlike a photo, the title is not used; the position alone names the album.
  return "Item " + IntToStr(Index());
}

void TGooglePhotosAlbum::GetPhotos() {
  // The album must sit in the component's album collection for this owner lookup to reach the
  // component.
  TWexCustomGooglePhotos* photos =
      CollectionOwnerAs<TWexCustomGooglePhotos, TGooglePhotosAlbums>(this);
  // SearchPhotos refills the component's shared search results with this album's photos, and their
  // items are then copied into FPhotos.
  FPhotos->Assign(photos->SearchPhotos(ID));
}

// --- The component -----------------------------------------------------------------------

TWexCustomGooglePhotos::TWexCustomGooglePhotos(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(kPhotosAPIBase),
      FAlbums(std::make_unique<TGooglePhotosAlbums>(this)),
      FSearchResults(std::make_unique<TGooglePhotosPhotos>()) {}

TWexCustomGooglePhotos::~TWexCustomGooglePhotos() = default;

void TWexCustomGooglePhotos::AfterConstruction() {
  // Adds the photo library scope to whatever scopes the base setup left, then names the service
  // for the app settings.
  TCloudGoogleWin::AfterConstruction();
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/photoslibrary");
  App()->Service = "Google Photos";
  App()->DevURL = kPhotosDevURL;
}

std::uint32_t TWexCustomGooglePhotos::GetVersionNr() const {
  // MakeWord(1, 0) is 0x0001 in the low word and MakeWord(0, 1) is 0x0100 in the high word, so the
  // result is 0x01000001, or 16777217.
  return MakeLong(MakeWord(1, 0), MakeWord(0, 1));
}

void TWexCustomGooglePhotos::SetAlbums(const TGooglePhotosAlbums* Value) {
  FAlbums->Assign(Value);
}

TRpcClient TWexCustomGooglePhotos::Rpc() {
  // Built anew on each call, on FAPIBase, judging replies with IsGooglePhotosError.
  return GoogleRpc(IsGooglePhotosError, FAPIBase);
}

bool TWexCustomGooglePhotos::DoBeforeAddPhoto(const std::string& FileName) {
  // A handler that leaves allow untouched lets the upload go on.
  bool allow = true;
  OnBeforeAddPhoto(this, FileName, allow);
  return allow;
}

void TWexCustomGooglePhotos::DoAfterAddPhoto(const std::string& FileName,
                                             TGooglePhotosPhoto* Photo) {
  OnAfterAddPhoto(this, FileName, Photo);
}

bool TWexCustomGooglePhotos::DoBeforeDownloadPhoto(TGooglePhotosPhoto* Photo,
                                                   std::string& FileName) {
  // The handler may also change FileName, which is the path the picture is then written to.
  bool allow = true;
  OnBeforeDownloadPhoto(this, Photo, FileName, allow);
  return allow;
}

void TWexCustomGooglePhotos::DoAfterDownloadPhoto(TGooglePhotosPhoto* Photo,
                                                  const std::string& FileName) {
  OnAfterDownloadPhoto(this, Photo, FileName);
}

bool TWexCustomGooglePhotos::TestTokens() {
  const TRpcClient rpc = Rpc().Header("Content-Type", kJsonType);
  // The tokens count as good when the request for the first album page is not an error reply; the
  // page itself is not read.
  return !rpc.IsError(rpc.Send("GET", kAlbumsPath));
}

std::int32_t TWexCustomGooglePhotos::AccessTokenLifeTime() {
  return GoogleAccessTokenLifeTime(*this, kGoogleAPIHost, FToken_Access);
}

bool TWexCustomGooglePhotos::GetAlbums() {
  bool albums = false;
  // The result needs both the listing filled and at least one page holding an albums array, so a
  // library with no albums returns false even when every page was read.
  const bool whole = FilledWhole(*FAlbums, [&] {
    PageThrough(
        Rpc().Header("Content-Type", kJsonType),
        [](const std::string& token) {
          // The first request carries no token; later ones add the previous page's token,
          // URL-encoded, as pageToken.
          return TRpcRequest("GET", token.empty()
                                        ? std::string(kAlbumsPath)
                                        : kAlbumsPath + ("?pageToken=" + URLEncode(token)));
        },
        [&](const TRpcReply& page) {
          // The library without albums answers no "albums" at all.
          const TJSONArray* items = PhotosPageItems(page, "albums");
          albums = albums || items != nullptr;
          for (const TJSONObject* album : ListingObjects(*this, items, "Google Photos album list"))
            FAlbums->Add()->FromJSON(album);
          return PhotosText(page.Object(), "nextPageToken");
        });
  });
  return whole && albums;
}

void TWexCustomGooglePhotos::CreateAlbum(TGooglePhotosAlbum* Album) {
  const TRpcClient rpc = Rpc().Header("Content-Type", "application/json; charset=UTF-8; type=feed");
  const TRpcReply reply = rpc.Send(
      "POST", kAlbumsPath, TJSONBody().Add("album", TJSONBody().Add("title", Album->Title)).Text());
  // A failed request leaves the album as it was, holding only its local title.
  if (!reply.Success()) return;
  const std::unique_ptr<TJSONValue> value = PhotosCutValue(reply.Text);
  // On success the album is re-read from the reply, which brings in its ID; a reply that is not an
  // object leaves it unchanged.
  if (const auto* album = dynamic_cast<const TJSONObject*>(value.get())) Album->FromJSON(album);
}

TGooglePhotosAlbum* TWexCustomGooglePhotos::FindAlbumByTitle(const std::string& AlbumTitle) const {
  // The first album with exactly this title wins, so a later album with the same title is never
  // returned here.
  for (TGooglePhotosAlbum* album : *FAlbums)
    if (album->Title == AlbumTitle) return album;
  return nullptr;
}

TGooglePhotosAlbum* TWexCustomGooglePhotos::AddFolderToAlbum(const std::string& Folder,
                                                             const std::string& Title) {
  const std::vector<std::string> files = internal::FolderUploadFiles(Folder);
  // A folder with no files to upload creates no album.
  if (files.empty()) return nullptr;
  TGooglePhotosAlbum* album = FindAlbumByTitle(Title);
  // An unknown title gets an album added to FAlbums and created on the service. If the creation
  // fails, the album stays in FAlbums without the service's data.
  if (album == nullptr) {
    album = FAlbums->Add();
    album->Title = Title;
    CreateAlbum(album);
  }
  // Each file is sent with an empty description. The results are not checked, so failed files show
  // only through the events.
  for (const std::string& file : files) UploadPhoto(album, file, std::string());
  return album;
}

TGooglePhotosPhoto* TWexCustomGooglePhotos::UploadPhoto(TGooglePhotosAlbum* Album,
                                                        const std::string& FileName,
                                                        const std::string& Summary) {
  // A null album or a refusing Before handler returns nullptr before any request and without the
  // After event.
  if (Album == nullptr || !DoBeforeAddPhoto(FileName)) return nullptr;
  TRpcUpload upload;
  upload.Url = "/v1/uploads";
  upload.Command = hcPost;
  upload.FileName = FileName;
  AddHeader(upload.Headers, "Content-type", "application/octet-stream");
  AddHeader(upload.Headers, "X-Goog-Upload-File-Name", ExtractFileName(FileName));
  AddHeader(upload.Headers, "X-Goog-Upload-Protocol", "raw");
  const TRpcReply raw = Rpc().Upload(std::move(upload));
  // The token is the whole body of an accepted upload; an error page is no token.
  const bool accepted = raw.Success() && LastRequestError() == 0 && !raw.Text.empty();
  // A refused upload still raises the After event, with a null photo.
  if (!accepted) {
    DoAfterAddPhoto(FileName, nullptr);
    return nullptr;
  }
  const TJSONBody item = TJSONBody()
                             .Add("description", Summary)
                             .Add("simpleMediaItem", TJSONBody().Add("uploadToken", raw.Text));
  const TRpcClient rpc = Rpc().Header("Content-Type", "application/json; charset=UTF-8");
  // The upload token goes into a batchCreate together with the album's ID, which adds the new item
  // to that album.
  const TRpcReply reply = rpc.Send("POST", "/v1/mediaItems:batchCreate",
                                   TJSONBody()
                                       .Add("albumId", Album->ID)
                                       .Add("newMediaItems", std::vector<TJSONBody>{item})
                                       .Text());
  const std::unique_ptr<TJSONValue> value = PhotosCutValue(reply.Text);
  // A reply that holds no JSON object returns nullptr without raising the After event.
  if (value == nullptr) return nullptr;
  TGooglePhotosPhoto* photo = nullptr;
  const auto* results =
      GetJSONArrayMember(dynamic_cast<const TJSONObject*>(value.get()), "newMediaItemResults");
  // Each result that holds a mediaItem adds a photo to the album. With several, the last is
  // returned; with none, photo stays null and the After event gets null.
  for (int i = 0; i < GetArraySize(results); ++i) {
    const auto* result = dynamic_cast<const TJSONObject*>(results->Items(i));
    if (const TJSONObject* media = GetJSONObjectMember(result, "mediaItem")) {
      photo = Album->Photos()->Add();
      photo->FromJSON(media);
    }
  }
  DoAfterAddPhoto(FileName, photo);
  return photo;
}

TGooglePhotosPhotos* TWexCustomGooglePhotos::SearchPhotos(const std::string& AlbumID) {
  FillWhole(*this, *FSearchResults, [&] {
    PageThrough(
        Rpc().Header("Content-Type", kJsonType),
        [&](const std::string& token) {
          TJSONBody body;
          // Pages hold up to 100 items. An empty AlbumID leaves out albumId, so the whole library
          // is searched.
          body.Add("pageSize", 100);
          if (!AlbumID.empty()) body.Add("albumId", AlbumID);
          if (!token.empty()) body.Add("pageToken", token);
          TRpcRequest request("POST", "/v1/mediaItems:search");
          request.Body = body.Text();
          return request;
        },
        [&](const TRpcReply& page) {
          for (const TJSONObject* item : ListingObjects(*this, PhotosPageItems(page, "mediaItems"),
                                                        "Google Photos media item list"))
            FSearchResults->Add()->FromJSON(item);
          return PhotosText(page.Object(), "nextPageToken");
        });
  });
  // Every call refills this same collection, so the items behind a returned pointer change with
  // the next search.
  return FSearchResults.get();
}

bool TWexCustomGooglePhotos::DownloadPhoto(const std::string& TargetFile,
                                           TGooglePhotosPhoto* Photo) {
  // An empty TargetFile falls back to a name that ServiceFileName derives from the photo's file
  // name; if that is empty too, nothing is downloaded.
  std::string target = TargetFile.empty() ? internal::ServiceFileName(Photo->FileName) : TargetFile;
  if (target.empty() || !DoBeforeDownloadPhoto(Photo, target)) return false;
  const bool written =
      DownloadSucceeded(HttpsGetFile(Photo->ImageURL + "=d", TCoreCloudHeaders(), target, 0));
  // The file goes to target, which the Before handler may have changed, but the After event
  // receives the photo's FileName, not target.
  if (written) DoAfterDownloadPhoto(Photo, Photo->FileName);
  return written;
}

int TWexCustomGooglePhotos::DownloadToFolder(const std::string& Folder,
                                             TGooglePhotosPhotos* Photos) {
  std::vector<std::string> names;
  // Names are gathered in collection order, so targets[i] belongs to item i.
  for (const TGooglePhotosPhoto* photo : *Photos) names.push_back(photo->FileName);
  const std::vector<std::string> targets = internal::FolderDownloadTargets(Folder, names);
  int written = 0;
  for (int i = 0; i < Photos->Count(); ++i)
    if (!targets[i].empty() && DownloadPhoto(targets[i], Photos->Items(i))) ++written;
  // Counts the files written, not the photos passed in.
  return written;
}

int TWexCustomGooglePhotos::DownloadToFolder(const std::string& Folder, TGooglePhotosAlbum* Album) {
  return DownloadToFolder(Folder, Album->Photos());
}

}  // namespace nephora::googlephotos
