#pragma once
// The Google Photos client over the Photos Library API: the library's albums (every page),
// creating an album, uploading a photo into an album (a raw upload that yields an upload
// token, then a batch create), uploading the files of a folder, the media items of the
// library or of an album (every page), and downloads to files and folders. Signs in through
// the Google account base.

#include <cstdint>
#include <memory>
#include <string>

#include "core/accounts/CloudGoogleWin.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::googlephotos {

class TGooglePhotosAlbum;
class TWexCustomGooglePhotos;

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsGooglePhotosError(const TRpcReply& Reply);

/// One media item of the library.
class TGooglePhotosPhoto : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGooglePhotosPhoto"; }

  std::string ID;
  /// Never filled by an operation; free for the application.
  std::string AlbumID;
  /// The name the service keeps for the file; a download makes a local name of it.
  std::string FileName;
  std::string Summary;
  TDateTime Created = 0;
  /// The base address of the item's bytes ("=d" appended downloads the original).
  std::string ImageURL;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  std::string MimeType;

  /// Reads a media item: the texts (empty when absent) and, when "mediaMetadata" is an
  /// object, Created, Width and Height from it (a width or height that is not a number
  /// raises EConvertError).
  void FromJSON(const TJSONObject* O);
  /// Copies everything but AlbumID from another TGooglePhotosPhoto; other sources are ignored.
  void Assign(const TPersistent* Source) override;
  /// Summary, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;
};

/// Photos: an album's (the album owns the collection) or the component's search results
/// (no owner).
class TGooglePhotosPhotos : public TCollectionOf<TGooglePhotosPhoto> {
 public:
  explicit TGooglePhotosPhotos(TGooglePhotosAlbum* AOwner = nullptr);
  std::string ClassName() const override { return "TGooglePhotosPhotos"; }
};

/// One album. Owns its Photos.
class TGooglePhotosAlbum : public TCollectionItem {
 public:
  TGooglePhotosAlbum();
  ~TGooglePhotosAlbum() override;
  std::string ClassName() const override { return "TGooglePhotosAlbum"; }

  std::string ID;
  std::string Title;
  TGooglePhotosPhotos* Photos() const noexcept { return FPhotos.get(); }
  /// Copies Value's photos into the album's own collection.
  void SetPhotos(const TGooglePhotosPhotos* Value);
  /// The cover photo's base address.
  std::string ImageURL;
  /// "mediaItemsCount" when it came as a JSON number; 0 otherwise.
  int ItemsCount = 0;
  std::string URL;

  void FromJSON(const TJSONObject* O);
  /// Copies everything, the photos as copies, from another TGooglePhotosAlbum; other
  /// sources are ignored.
  void Assign(const TPersistent* Source) override;
  /// "Item " and the index.
  std::string GetDisplayName() const;
  /// Refills Photos with the album's media items (the component's SearchPhotos, whose
  /// SearchResults then hold the same photos); a search that raises leaves Photos as it was.
  /// Raises EInvalidCast when the album is not in a component's Albums.
  void GetPhotos();

 private:
  std::unique_ptr<TGooglePhotosPhotos> FPhotos;
};

/// The albums of the component, which owns the collection.
class TGooglePhotosAlbums : public TCollectionOf<TGooglePhotosAlbum> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGooglePhotosAlbums"; }
};

/// Sender, the local file name, whether to go on (true on entry).
using TOnBeforeAddPhotoEvent = TEvent<TObject*, const std::string&, bool&>;
/// Sender, the local file name, the new photo (nullptr when none was made).
using TOnAfterAddPhotoEvent = TEvent<TObject*, const std::string&, TGooglePhotosPhoto*>;
/// Sender, the photo, the local file name (may be changed), whether to go on.
using TOnBeforeDownloadPhotoEvent = TEvent<TObject*, TGooglePhotosPhoto*, std::string&, bool&>;
/// Sender, the photo, the photo's FileName.
using TOnAfterDownloadPhotoEvent = TEvent<TObject*, TGooglePhotosPhoto*, const std::string&>;

/// The Google Photos client. Owns Albums and SearchResults and every record in them; the
/// caller frees none. Every request carries the access token as a bearer token. Main
/// thread only; the events fire on it.
class TWexCustomGooglePhotos : public TCloudGoogleWin {
 public:
  explicit TWexCustomGooglePhotos(TComponent* AOwner);
  ~TWexCustomGooglePhotos() override;
  std::string ClassName() const override { return "TWexCustomGooglePhotos"; }

  TGooglePhotosAlbums* Albums() const noexcept { return FAlbums.get(); }
  /// Copies Value's albums (and their photos) into Albums.
  void SetAlbums(const TGooglePhotosAlbums* Value);
  TGooglePhotosPhotos* SearchResults() const noexcept { return FSearchResults.get(); }

  TOnBeforeAddPhotoEvent OnBeforeAddPhoto;
  TOnAfterAddPhotoEvent OnAfterAddPhoto;
  TOnBeforeDownloadPhotoEvent OnBeforeDownloadPhoto;
  TOnAfterDownloadPhotoEvent OnAfterDownloadPhoto;

  /// True when the album listing answers a 2xx JSON object.
  bool TestTokens() override;
  /// The seconds the access token has left; 0 when the service answers none.
  std::int32_t AccessTokenLifeTime();

  /// Refills Albums with every page of the library's albums; true when the listing ended
  /// whole and a page had an "albums" array. False for a library without albums
  /// (Albums then empty), and false when a page was refused (an error status, no JSON object,
  /// an "error" member), cut short, or held "albums" that is no array or an album that is no
  /// object, or a page token repeated: the failure is then in LastError and LastErrorText,
  /// and Albums holds what it held before. A page without "albums" is an empty one (the
  /// service leaves an empty array out); one that names a next page is followed.
  bool GetAlbums();
  /// Creates Album on the service with its Title and fills it from the reply; an error
  /// reply leaves it as it was.
  void CreateAlbum(TGooglePhotosAlbum* Album);
  /// The first album of Albums whose Title equals AlbumTitle exactly; nullptr when none.
  TGooglePhotosAlbum* FindAlbumByTitle(const std::string& AlbumTitle) const;
  /// Uploads every file of Folder's folder part, the text up to its last "/" or "\" (so
  /// "/pics" uploads the files of "/", and "/pics/" those of "/pics"), hidden files
  /// included, sub-folders not, in name order, into the album titled Title (found in
  /// Albums, or created). nullptr, and no album made, when the folder holds no file.
  TGooglePhotosAlbum* AddFolderToAlbum(const std::string& Folder, const std::string& Title);
  /// Uploads the file FileName into Album with Summary as its description and adds the new
  /// photo to Album's Photos. nullptr for a nil Album (no event), a refusal of
  /// OnBeforeAddPhoto (no further event), or a failed upload (OnAfterAddPhoto with nullptr).
  TGooglePhotosPhoto* UploadPhoto(TGooglePhotosAlbum* Album, const std::string& FileName,
                                  const std::string& Summary);
  /// Refills SearchResults with every media item of the album AlbumID (of the whole library
  /// when empty) and returns it. A page refused (an error status, no JSON object, an "error"
  /// member), cut short, or holding "mediaItems" that is no array or an item that is no
  /// object, and a page token that repeats, raise (EListingError, EConvertError, or the
  /// transport error) and leave SearchResults as it was. A page without "mediaItems" is an
  /// empty one; one that names a next page is followed.
  TGooglePhotosPhotos* SearchPhotos(const std::string& AlbumID);
  /// Downloads Photo's original to TargetFile, or, when empty, to its FileName made a
  /// plain name (ServiceFileName) in the current folder; a photo without a name is not
  /// downloaded. OnBeforeDownloadPhoto may rename or refuse. The target is replaced only by
  /// a whole 2xx reply; OnAfterDownloadPhoto fires only then. True when it was written.
  bool DownloadPhoto(const std::string& TargetFile, TGooglePhotosPhoto* Photo);
  /// Downloads every photo of Photos into Folder (made with its parents when missing),
  /// each under its own name made plain; a name already given in this call gets "(n)"
  /// before its extension, n the photo's index or the next free number. Answers the number
  /// of photos written.
  int DownloadToFolder(const std::string& Folder, TGooglePhotosPhotos* Photos);
  int DownloadToFolder(const std::string& Folder, TGooglePhotosAlbum* Album);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  virtual bool DoBeforeAddPhoto(const std::string& FileName);
  virtual void DoAfterAddPhoto(const std::string& FileName, TGooglePhotosPhoto* Photo);
  virtual bool DoBeforeDownloadPhoto(TGooglePhotosPhoto* Photo, std::string& FileName);
  virtual void DoAfterDownloadPhoto(TGooglePhotosPhoto* Photo, const std::string& FileName);

 private:
  TRpcClient Rpc();

  std::string FAPIBase;
  std::unique_ptr<TGooglePhotosAlbums> FAlbums;
  std::unique_ptr<TGooglePhotosPhotos> FSearchResults;
};

}  // namespace nephora::googlephotos
