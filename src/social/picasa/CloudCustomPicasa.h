#pragma once
// The Picasa web-album client over the service's GData interface: a user's albums (every
// page), creating and deleting albums, an album's photos at a chosen size (every page),
// public photo searches page by page, a photo's comments, uploading a photo into an album
// (its Atom entry and the image in one multipart/related request), changing and deleting a
// photo, downloads to files and folders, and uploading the files of a folder. Reads ask for
// the feeds' JSON form; writes send Atom entries. Signs in through the Google account base.

#include <cstdint>
#include <memory>
#include <string>

#include "core/accounts/CloudGoogleWin.h"
#include "social/picasa/CloudPicasaRecords.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::picasa {

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object.
bool IsPicasaError(const TRpcReply& Reply);

namespace internal {
/// The Atom entry of a new album, one line each (CR LF): the texts escaped for XML, less the
/// characters XML 1.0 cannot hold.
std::string PicasaAlbumEntry(const std::string& Title, const std::string& Summary);
/// The Atom entry of a photo: title, summary, Tags as comma text and, unless either is -1,
/// the position (numbers written with "."), one line each (CR LF), texts escaped as above.
std::string PicasaPhotoEntry(const std::string& Title, const std::string& Summary,
                             const TStrings& Tags, double Latitude, double Longitude);
}  // namespace internal

/// The Picasa client. Owns Albums and SearchResults and every record in them; the caller
/// frees none. Every request carries the access token as a bearer token, and every one but
/// the search the application key as "key". Main thread only; the events fire on it.
class TWexCustomPicasa : public TCloudGoogleWin {
 public:
  explicit TWexCustomPicasa(TComponent* AOwner);
  ~TWexCustomPicasa() override;
  std::string ClassName() const override { return "TWexCustomPicasa"; }

  /// Free for the application; no operation reads or fills them.
  std::string UserID;
  std::string UserName;

  TPicasaAlbums* Albums() const noexcept { return FAlbums.get(); }
  /// Copies Value's albums (and their photos) into Albums.
  void SetAlbums(const TPicasaAlbums* Value);
  TPicasaPhotos* SearchResults() const noexcept { return FSearchResults.get(); }

  TOnBeforeAddPhotoEvent OnBeforeAddPhoto;
  TOnAfterAddPhotoEvent OnAfterAddPhoto;
  TOnBeforeDownloadPhotoEvent OnBeforeDownloadPhoto;
  TOnAfterDownloadPhotoEvent OnAfterDownloadPhoto;

  /// True when the signed-in user's album feed answers a 2xx object with a "feed".
  bool TestTokens() override;
  /// The seconds the access token has left; 0 when the service answers none.
  std::int32_t AccessTokenLifeTime();

  /// Refills Albums with every page of the albums of the user AUserID ("default", the
  /// signed-in user, when empty); true when the listing ended whole and a page had
  /// entries. False for a user without albums (Albums then empty), and false when a page was
  /// refused, cut short, had no "feed" object, an "entry" that is no array or an entry that is
  /// no object, or a next link was off the first page's host or repeated: the failure is
  /// then in LastError and LastErrorText, and Albums holds what it held before.
  bool GetAlbums(const std::string& AUserID = std::string());
  /// Creates Album on the service with its Title and Summary and fills it from the reply's
  /// entry; an error reply leaves it as it was.
  void CreateAlbum(TPicasaAlbum* Album);
  /// Deletes Album on the service whatever its version ("If-Match: *"); true only for the
  /// status 200. The record stays in Albums.
  bool DeleteAlbum(TPicasaAlbum* Album);
  /// Refills SearchResults with one page of the public photos that match Keywords: page Page
  /// (from 0) of PageSize photos, or the service's first page for a negative PageSize.
  /// MoreResults tells whether a further page exists. Answers the number of photos read. A
  /// page refused, cut short or that is not a photo feed (no "feed" object, an "entry" that
  /// is no array, an entry that is no object) raises (EListingError, EConvertError, or the
  /// transport error) and leaves SearchResults and MoreResults as they were.
  int SearchPhotos(const std::string& Keywords, bool& MoreResults, int Page, int PageSize);
  /// Refills Photo's Comments with the photo's comments; returns them. A reply refused, cut
  /// short or that is not a comment feed raises as SearchPhotos does, and leaves the
  /// comments as they were.
  TPicasaComments* GetComments(TPicasaPhoto* Photo);
  /// Uploads the file FileName into Album (titled with the file's name without its folder,
  /// with Summary, Tags as comma text and the position, none when either is -1) and adds
  /// the new photo to Album's Photos. nullptr for a nil Album (no event), a refusal of
  /// OnBeforeAddPhoto (no further event), or a failed upload (OnAfterAddPhoto with nullptr).
  TPicasaPhoto* UploadPhoto(TPicasaAlbum* Album, const std::string& FileName,
                            const std::string& Summary, const std::string& Tags, double Latitude,
                            double Longitude);
  /// Writes Photo's title, summary, tags and position back whatever its version ("If-Match:
  /// *"); true only for the status 200. The reply is not read into the record.
  bool UpdatePhoto(TPicasaPhoto* Photo);
  /// Deletes Photo on the service ("If-Match: *"); true only for the status 200. The record
  /// stays where it is.
  bool DeletePhoto(TPicasaPhoto* Photo);
  /// Downloads Photo's image to TargetFile, or, when empty, to its FileName made a plain
  /// name (ServiceFileName) in the current folder; a photo without a name is not
  /// downloaded. OnBeforeDownloadPhoto may rename or refuse. The target is replaced only by
  /// a whole 2xx reply; OnAfterDownloadPhoto fires only then. True when it was written.
  bool DownloadPhoto(const std::string& TargetFile, TPicasaPhoto* Photo);
  /// Downloads every photo of Photos into Folder (made with its parents when missing),
  /// each under its own name made plain; a name already given in this call gets "(n)"
  /// before its extension, n the photo's index or the next free number. Answers the number
  /// of photos written.
  int DownloadToFolder(const std::string& Folder, TPicasaPhotos* Photos);
  int DownloadToFolder(const std::string& Folder, TPicasaAlbum* Album);
  /// The first album of Albums whose Title equals AlbumTitle exactly; nullptr when none.
  TPicasaAlbum* FindAlbumByTitle(const std::string& AlbumTitle) const;
  /// Uploads every file of Folder's folder part, the text up to its last "/" or "\" (so
  /// "/pics" uploads the files of "/", and "/pics/" those of "/pics"), hidden files
  /// included, sub-folders not, in name order, into the album titled Title (found in
  /// Albums, or created with Summary). nullptr, and no album made, when the folder holds no
  /// file.
  TPicasaAlbum* AddFolderToAlbum(const std::string& Folder, const std::string& Title,
                                 const std::string& Summary);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  virtual bool DoBeforeAddPhoto(const std::string& FileName);
  virtual void DoAfterAddPhoto(const std::string& FileName, TPicasaPhoto* Photo);
  virtual bool DoBeforeDownloadPhoto(TPicasaPhoto* Photo, std::string& FileName);
  virtual void DoAfterDownloadPhoto(TPicasaPhoto* Photo, const std::string& FileName);

 private:
  friend class TPicasaAlbum;
  TRpcClient Rpc(bool JsonType = true);
  /// "key=" and the application key, encoded.
  std::string KeyParam() const;
  /// Refills Album's Photos with every page of its photo feed. A page refused, cut short or
  /// that is not a photo feed (as SearchPhotos), and a next link off the first page's host or
  /// one that repeats, raise (EListingError, EConvertError, or the transport error) and leave
  /// Photos as it was.
  void ReadAlbumPhotos(TPicasaAlbum* Album, const std::string& AUserID);

  std::string FAPIBase;
  std::unique_ptr<TPicasaAlbums> FAlbums;
  std::unique_ptr<TPicasaPhotos> FSearchResults;
};

}  // namespace nephora::picasa
