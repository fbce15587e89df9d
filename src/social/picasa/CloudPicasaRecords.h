#pragma once
// The Picasa web-album records: users, comments, photos and albums with the collections that
// own them, the photo sizes an album's photo list asks for, and the reader of one page of a
// photo feed. The records are read from the JSON form of the service's feeds, where a text
// is the "$t" member of the object stored under its key.

#include <memory>
#include <string>
#include <string_view>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONArray;
class TSecretMasker;
class TJSONObject;
struct TRpcReply;
}  // namespace nephora

namespace nephora::picasa {

/// The image sizes of an album's photo list (ps94, ps110 and ps128 stand after ps160).
enum TPicasaPhotoSize {
  ps32,
  ps48,
  ps64,
  ps72,
  ps104,
  ps144,
  ps150,
  ps160,
  ps94,
  ps110,
  ps128,
  ps200,
  ps220,
  ps288,
  ps320,
  ps400,
  ps512,
  ps576,
  ps640,
  ps720,
  ps800,
  ps912,
  ps1024,
  ps1152,
  ps1280,
  ps1440,
  ps1600,
  psOriginal
};

/// The "imgmax" value of Size: its number and "u" ("32u"), "d" for psOriginal.
std::string PicasaPhotoSizeValue(TPicasaPhotoSize Size);

/// The author of a photo or comment.
class TPicasaUser : public TPersistent {
 public:
  std::string ClassName() const override { return "TPicasaUser"; }

  std::string ID;
  std::string FullName;
  std::string NickName;

  /// Reads "name", "gphoto$nickname" and "gphoto$user", each only when present.
  void FromJSON(const TJSONObject* O);
  /// Copies the three fields from another TPicasaUser; other sources are ignored.
  void Assign(const TPersistent* Source) override;
};

/// One comment on a photo. Owns its Author.
class TPicasaComment : public TCollectionItem {
 public:
  TPicasaComment();
  ~TPicasaComment() override;
  std::string ClassName() const override { return "TPicasaComment"; }

  std::string ID;
  std::string Title;
  std::string Text;
  TDateTime PublishDate = 0;
  TPicasaUser* Author() const noexcept { return FAuthor.get(); }
  /// Copies Value's fields into the comment's own Author.
  void SetAuthor(const TPicasaUser* Value);

  /// Copies everything, the author's fields included, from another TPicasaComment.
  void Assign(const TPersistent* Source) override;
  /// Title, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;

 private:
  std::unique_ptr<TPicasaUser> FAuthor;
};

/// The comments of a photo, which owns the collection.
class TPicasaComments : public TCollectionOf<TPicasaComment> {
 public:
  TPicasaComments() = default;
  std::string ClassName() const override { return "TPicasaComments"; }
};

class TPicasaAlbum;

/// One photo of an album or of a search. Owns its Author, Tags and Comments. Latitude and
/// Longitude are -1 for a photo without a position.
class TPicasaPhoto : public TCollectionItem {
 public:
  TPicasaPhoto();
  ~TPicasaPhoto() override;
  std::string ClassName() const override { return "TPicasaPhoto"; }

  std::string ID;
  std::string AlbumID;
  TPicasaUser* Author() const noexcept { return FAuthor.get(); }
  void SetAuthor(const TPicasaUser* Value);
  /// The photo's title: the name the service keeps for the file.
  std::string FileName;
  std::string Summary;
  TDateTime Updated = 0;
  std::string ImageURL;
  std::string ThumbnailURL;
  /// The photo's keywords, one a line; sent back as comma text.
  TStringList* Tags() const noexcept { return FTags.get(); }
  void SetTags(const TStrings* Value);
  TPicasaComments* Comments() const noexcept { return FComments.get(); }
  void SetComments(const TPicasaComments* Value);
  double Latitude = -1;
  double Longitude = -1;

  /// Reads a photo entry; only what the entry holds changes. A "gml$pos" without two
  /// numbers (written with ".") gives no position. A member that is present but no object
  /// where one is read raises EInvalidCast.
  void FromJSON(const TJSONObject* O);
  /// Copies ID, FileName, Summary, ImageURL, copies of the comments, Latitude and Longitude
  /// from another TPicasaPhoto; AlbumID, Updated, ThumbnailURL, Tags and Author stay.
  void Assign(const TPersistent* Source) override;
  /// Summary, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;

 private:
  std::unique_ptr<TPicasaUser> FAuthor;
  std::unique_ptr<TStringList> FTags;
  std::unique_ptr<TPicasaComments> FComments;
};

/// Photos: an album's (the album owns the collection) or the component's search results
/// (no owner).
class TPicasaPhotos : public TCollectionOf<TPicasaPhoto> {
 public:
  explicit TPicasaPhotos(TPicasaAlbum* AOwner = nullptr);
  std::string ClassName() const override { return "TPicasaPhotos"; }
};

/// One web album. Owns its Photos.
class TPicasaAlbum : public TCollectionItem {
 public:
  TPicasaAlbum();
  ~TPicasaAlbum() override;
  std::string ClassName() const override { return "TPicasaAlbum"; }

  std::string ID;
  std::string Title;
  std::string Summary;
  TDateTime Updated = 0;
  TPicasaPhotos* Photos() const noexcept { return FPhotos.get(); }
  /// Copies Value's photos into the album's own collection.
  void SetPhotos(const TPicasaPhotos* Value);
  /// The image size GetPhotos asks for.
  TPicasaPhotoSize MaxPhotoSize = psOriginal;
  std::string ImageURL;

  /// Reads an album entry; only what the entry holds changes.
  void FromJSON(const TJSONObject* O);
  /// Copies everything but MaxPhotoSize, the photos as copies, from another TPicasaAlbum.
  void Assign(const TPersistent* Source) override;
  /// Summary, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Refills Photos with every page of the album's photos at MaxPhotoSize, of the user
  /// UserID ("default", the signed-in user, when empty), and returns Photos. A page refused,
  /// cut short or that is not a photo feed (no "feed" object, an "entry" that is no array, an
  /// entry that is no object), and a next link off the first page's host or one that repeats,
  /// raise (EListingError, EConvertError, or the transport error) and leave Photos as it was.
  /// Raises EInvalidCast when the album is not in a component's Albums.
  TPicasaPhotos* GetPhotos(const std::string& UserID = std::string());

 private:
  std::unique_ptr<TPicasaPhotos> FPhotos;
};

/// The albums of the component, which owns the collection.
class TPicasaAlbums : public TCollectionOf<TPicasaAlbum> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TPicasaAlbums"; }
};

/// Sender, the local file name, whether to go on (true on entry).
using TOnBeforeAddPhotoEvent = TEvent<TObject*, const std::string&, bool&>;
/// Sender, the local file name, the new photo (nullptr when none was made).
using TOnAfterAddPhotoEvent = TEvent<TObject*, const std::string&, TPicasaPhoto*>;
/// Sender, the photo, the local file name (may be changed), whether to go on.
using TOnBeforeDownloadPhotoEvent = TEvent<TObject*, TPicasaPhoto*, std::string&, bool&>;
/// Sender, the photo, the photo's FileName.
using TOnAfterDownloadPhotoEvent = TEvent<TObject*, TPicasaPhoto*, const std::string&>;

namespace internal {

/// Reads one page of a photo feed into Photos, refilled: a photo per element of the feed's
/// "entry". True when the feed has a "link" whose "rel" is "next"; false also for a text that
/// is no JSON object with a "feed" object (Photos then emptied). An entry that is no object
/// or a member of the wrong kind raises, Photos left as it was.
bool ParseJSONPhotos(std::string_view Text, TPicasaPhotos* Photos);
/// The first "link" of Feed whose "rel" is "next"; nullptr when none.
const TJSONObject* PicasaNextLink(const TJSONObject* Feed);
/// The "entry" array of a feed page that the service accepted: nullptr for a feed without
/// entries. A page without a "feed" object, or whose "entry" is no array, is not a listing
/// (RaiseNotAListing).
const TJSONArray* PicasaFeedEntries(const TRpcReply& Page);
/// Appends a photo per element of Entries (nil: none); every element is checked before any
/// is added (ListingObjects).
void ReadPicasaPhotos(const TSecretMasker& Client, const TJSONArray* Entries,
                      TPicasaPhotos* Photos);
/// Appends the photos of a photo feed page that the service accepted (PicasaFeedEntries) and
/// answers the address of its next page, empty for the last.
std::string ReadPicasaFeedPage(const TRpcReply& Page, TPicasaPhotos* Photos);
/// The text of Key in O: the "$t" of the object stored under it; empty when absent. Raises
/// EInvalidCast when the member is no object.
std::string PicasaText(const TJSONObject* O, std::string_view Key);

}  // namespace internal

}  // namespace nephora::picasa
