#pragma once
// The Flickr records (photos, photo sets, galleries, a photo's sizes, tags and comments),
// their collections and the component's photo event types. A collection owns its records;
// a photo owns its sizes, tags and comments, a set its photos and comments, a gallery its
// photos. Freeing a record removes it from its collection.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::flickr {

class TWexCustomFlickr;
struct TFlickrMethod;

/// Finds in a reply the object that holds a listing's array (its "photos", say); nullptr when
/// the reply has none.
using TListingHolder = const TJSONObject* (*)(const TJSONObject* Reply);
class TFlickrPhotos;
class TFlickrSizes;
class TFlickrTags;
class TFlickrComments;

namespace internal {
struct TFlickrRecordAccess;
}  // namespace internal

/// One size of a photo. Assign copies Width, Height, URL and Size, not DownloadURL.
class TFlickrSize : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFlickrSize"; }
  int Width() const noexcept { return FWidth; }
  /// The size's label as the service names it.
  const std::string& Size() const noexcept { return FSize; }
  /// The size's web page.
  const std::string& URL() const noexcept { return FURL; }
  int Height() const noexcept { return FHeight; }
  /// The address of the image file itself.
  const std::string& DownloadURL() const noexcept { return FDownloadURL; }
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomFlickr;
  friend struct internal::TFlickrRecordAccess;
  int FWidth = 0;
  std::string FSize;
  std::string FURL;
  int FHeight = 0;
  std::string FDownloadURL;
};

/// One tag of a photo. Assign copies every member.
class TFlickrTag : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFlickrTag"; }
  /// Never filled by the component; only a copy from another record sets it.
  const std::string& Tag() const noexcept { return FTag; }
  /// The tagger's user id.
  const std::string& Author() const noexcept { return FAuthor; }
  const std::string& ID() const noexcept { return FID; }
  /// The tag text.
  std::string Value;
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomFlickr;
  friend struct internal::TFlickrRecordAccess;
  std::string FTag;
  std::string FAuthor;
  std::string FID;
};

/// One comment of a photo or set. Assign copies every member but DateCreate.
class TFlickrComment : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFlickrComment"; }
  /// Never filled by the component; only a copy from another record sets it.
  const std::string& Tag() const noexcept { return FTag; }
  /// The author's user id.
  const std::string& Author() const noexcept { return FAuthor; }
  /// The comment text.
  std::string Value;
  const std::string& AuthorName() const noexcept { return FAuthorName; }
  const std::string& ID() const noexcept { return FID; }
  /// The service's text, not converted.
  const std::string& DateCreate() const noexcept { return FDateCreate; }
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomFlickr;
  friend struct internal::TFlickrRecordAccess;
  std::string FTag;
  std::string FAuthor;
  std::string FAuthorName;
  std::string FID;
  std::string FDateCreate;
};

/// A photo. Owns its Sizes, Tags and Comments. Assign copies Sizes, ID, Owner, Secret,
/// Comments and Tags; Tag, Title, Server, Latitude, Longitude and Description stay.
class TFlickrPhoto : public TCollectionItem {
 public:
  TFlickrPhoto();
  ~TFlickrPhoto() override;
  std::string ClassName() const override { return "TFlickrPhoto"; }

  /// Free for the application; the component never reads or writes it.
  int Tag = 0;
  const std::string& ID() const noexcept { return FID; }
  const std::string& Secret() const noexcept { return FSecret; }
  /// The owner's user id.
  const std::string& Owner() const noexcept { return FOwner; }
  TFlickrSizes* Sizes() const noexcept { return FSizes.get(); }
  /// Replaces the sizes with copies of Value's; the collection object stays.
  void SetSizes(const TFlickrSizes* Value);
  std::string Title;
  const std::string& Server() const noexcept { return FServer; }
  double Latitude = 0;
  double Longitude = 0;
  std::string Description;
  TFlickrTags* Tags() const noexcept { return FTags.get(); }
  void SetTags(const TFlickrTags* Value);
  TFlickrComments* Comments() const noexcept { return FComments.get(); }
  void SetComments(const TFlickrComments* Value);

  /// Requests of a photo; they need the component whose collection holds the photo
  /// (false without one). Reads send nothing without ID and answer true whenever a reply
  /// came back. GetSizes, GetTags and GetComments refill their collection whole or not at
  /// all (the component's FillListing; emptied when nothing is sent).
  bool GetSizes();
  /// Title and Description from the reply's "photo".
  bool GetInfo();
  bool GetTags();
  bool GetComments();
  /// Latitude and Longitude from "photo"/"location", "." as decimal separator; a text
  /// that is not a number raises EConvertError.
  bool GetGeoLocation();
  /// Sends Latitude and Longitude ("." and up to 15 significant digits).
  bool SetGeoLocation();
  /// Sends Title and Description; either, when empty, as a single blank.
  bool SetMeta();
  /// Sends the tag values joined by blanks; no "tags" without any.
  bool SetTags();
  /// The first size labelled ASizeLabel (case ignored), or nullptr; sends nothing.
  TFlickrSize* FindSizeByLabel(const std::string& ASizeLabel) const;
  /// The image address of the last / first listed size (loading the sizes when none are
  /// loaded), or empty text.
  std::string URLLargest();
  std::string URLSmallest();
  /// Download of the last / first listed size (loading the sizes when none are loaded),
  /// or of the size labelled ASize (case ignored; false when no sizes are loaded). An
  /// empty target is the photo's file name (PhotoFileName) plus ".jpg" in the current
  /// folder. True only for a completed 2xx download.
  bool DownloadLargest(const std::string& ATargetFile);
  bool DownloadSmallest(const std::string& ATargetFile);
  bool Download(const std::string& ASize, const std::string& ATargetFile);
  /// The Title as a file name without folder: "/", "\" and control characters become
  /// "_", and an empty, "." or ".." title gives the ID.
  std::string PhotoFileName() const;
  /// Fires the component's before-download event (which may rename ATargetFile or
  /// refuse), downloads AURL, then fires the after-download event.
  virtual bool DownloadPhoto(const std::string& AURL, const std::string& ATargetFile);

  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomFlickr;
  TWexCustomFlickr* Flickr() const;
  /// The component's FillListing for this photo ("photo_id"); without a component or ID,
  /// Items emptied, nothing sent and false.
  bool FillPhotoListing(TCollection& Items, const TFlickrMethod& AMethod, TListingHolder Holder,
                        std::string_view Array,
                        const std::function<void(const TJSONObject*)>& Read);
  friend struct internal::TFlickrRecordAccess;
  std::string FID;
  std::string FSecret;
  std::string FOwner;
  std::unique_ptr<TFlickrSizes> FSizes;
  std::string FServer;
  std::unique_ptr<TFlickrTags> FTags;
  std::unique_ptr<TFlickrComments> FComments;
};

/// A photo set. Owns its Photos (made with the component that owns the set collection) and
/// Comments. Assign copies every member but Tag.
class TFlickrSet : public TCollectionItem {
 public:
  explicit TFlickrSet(TWexCustomFlickr* AOwner = nullptr);
  ~TFlickrSet() override;
  std::string ClassName() const override { return "TFlickrSet"; }

  /// Free for the application; the component never reads or writes it.
  int Tag = 0;
  std::string Title;
  const std::string& ID() const noexcept { return FID; }
  std::string Description;
  /// The id of the cover photo.
  std::string Primary;
  const std::string& Secret() const noexcept { return FSecret; }
  const std::string& Server() const noexcept { return FServer; }
  TFlickrPhotos* Photos() const noexcept { return FPhotos.get(); }
  void SetPhotos(const TFlickrPhotos* Value);
  TFlickrComments* Comments() const noexcept { return FComments.get(); }
  void SetComments(const TFlickrComments* Value);

  /// Requests of a set. They need the component the set was made with (false / nullptr
  /// without one); GetPhotos and GetComments send nothing for a set without ID (their
  /// collection then emptied). Each listing refills its collection whole or not at all (the
  /// component's FillListing).
  bool GetPhotos();
  bool GetComments();
  /// Sends Title and Description (a single blank for an empty description).
  bool SetMeta();
  /// Sends Primary as the cover photo.
  bool SetPrimaryPhoto();
  /// Adds the photo to the set; with ACreate a record with that ID is appended to Photos
  /// and returned, otherwise nullptr.
  TFlickrPhoto* AddPhoto(const std::string& APhotoID, bool ACreate);
  /// APhoto when the request got a reply, else nullptr.
  TFlickrPhoto* AddPhoto(TFlickrPhoto* APhoto);
  /// True when the service answered and Photos held the photo (then deleted from Photos).
  bool RemovePhoto(const std::string& APhotoID);
  /// The first photo of Photos with exactly that ID, or nullptr.
  TFlickrPhoto* FindPhoto(const std::string& PhotoID) const;
  /// Creates AFolder and downloads the largest size of every photo of Photos into it as
  /// PhotoFileName() + ".jpg"; a name an earlier photo used (case ignored) gets "(index)"
  /// appended. A failed download is skipped.
  void DownloadToFolder(const std::string& AFolder);
  /// Uploads the file into the stream and adds the new photo to the set (a record in
  /// Photos too); nullptr when either step failed.
  TFlickrPhoto* AddAndUploadPhoto(const std::string& AFileName, const std::string& ATitle,
                                  const std::string& ADescription);
  /// AddAndUploadPhoto of every file the path with a mask ("dir/*.jpg") matches, without
  /// title and description; a failed upload is skipped.
  void AddFolder(const std::string& AFolder);

  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomFlickr;
  TWexCustomFlickr* Flickr() const;
  bool Remove();
  friend struct internal::TFlickrRecordAccess;
  std::string FID;
  std::string FSecret;
  std::string FServer;
  std::unique_ptr<TFlickrPhotos> FPhotos;
  std::unique_ptr<TFlickrComments> FComments;
};

/// A gallery. Owns its Photos (made with the component that owns the gallery collection).
/// Assign copies Title, Description, ID, DateCreate, URL and Owner; Tag and Photos stay.
class TFlickrGallery : public TCollectionItem {
 public:
  explicit TFlickrGallery(TWexCustomFlickr* AOwner = nullptr);
  ~TFlickrGallery() override;
  std::string ClassName() const override { return "TFlickrGallery"; }

  /// Free for the application; the component never reads or writes it.
  int Tag = 0;
  std::string Title;
  const std::string& ID() const noexcept { return FID; }
  /// The service's text, not converted.
  const std::string& DateCreate() const noexcept { return FDateCreate; }
  std::string Description;
  /// The gallery's web page.
  const std::string& URL() const noexcept { return FURL; }
  /// The owner's user id.
  const std::string& Owner() const noexcept { return FOwner; }
  TFlickrPhotos* Photos() const noexcept { return FPhotos.get(); }
  void SetPhotos(const TFlickrPhotos* Value);

  /// Requests of a gallery, as those of a set. GetPhotos sends nothing without ID.
  bool GetPhotos();
  /// With ACreate and a "photo" object in the reply, a record from it is appended to
  /// Photos and returned; otherwise nullptr.
  TFlickrPhoto* AddPhoto(const std::string& APhotoID, bool ACreate);
  /// APhoto when the request got a reply, else nullptr.
  TFlickrPhoto* AddPhoto(TFlickrPhoto* APhoto);
  /// As the set's DownloadToFolder.
  void DownloadToFolder(const std::string& AFolder);

  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomFlickr;
  TWexCustomFlickr* Flickr() const;
  friend struct internal::TFlickrRecordAccess;
  std::string FID;
  std::string FDateCreate;
  std::string FURL;
  std::string FOwner;
  std::unique_ptr<TFlickrPhotos> FPhotos;
};

/// A collection of Item records: Add appends a new empty record, Insert puts one at Index,
/// SetItems copies a record into the slot (record assignment); Assign from a collection of
/// the same kind is a collection copy (cleared, then one copied record per source record).
template <class Item>
class TFlickrCollectionOf : public TCollectionOf<Item> {
 public:
  using TCollectionOf<Item>::TCollectionOf;
  void SetItems(int Index, const Item* Value) { this->SetItem(Index, Value); }
};

/// A collection whose Owner is the component; the photo lists of the sets and galleries it
/// makes are owned by that component too. Made only for photos, sets and galleries.
template <class Item>
class TFlickrOwnedCollection : public TFlickrCollectionOf<Item> {
 public:
  explicit TFlickrOwnedCollection(TWexCustomFlickr* AOwner = nullptr);
  TWexCustomFlickr* Owner() const noexcept { return FFlickr; }
  /// Free for the application; the component never reads or writes it.
  int Tag = 0;

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TWexCustomFlickr* FFlickr;
};

/// Photos of the component's stream, a set or a gallery.
class TFlickrPhotos : public TFlickrOwnedCollection<TFlickrPhoto> {
 public:
  using TFlickrOwnedCollection::TFlickrOwnedCollection;
  std::string ClassName() const override { return "TFlickrPhotos"; }
};

class TFlickrSets : public TFlickrOwnedCollection<TFlickrSet> {
 public:
  using TFlickrOwnedCollection::TFlickrOwnedCollection;
  std::string ClassName() const override { return "TFlickrSets"; }
};

class TFlickrGalleries : public TFlickrOwnedCollection<TFlickrGallery> {
 public:
  using TFlickrOwnedCollection::TFlickrOwnedCollection;
  std::string ClassName() const override { return "TFlickrGalleries"; }
};

class TFlickrSizes : public TFlickrCollectionOf<TFlickrSize> {
 public:
  std::string ClassName() const override { return "TFlickrSizes"; }
  /// Free for the application.
  int Tag = 0;
};

class TFlickrTags : public TFlickrCollectionOf<TFlickrTag> {
 public:
  std::string ClassName() const override { return "TFlickrTags"; }
  /// Free for the application.
  int Tag = 0;
};

class TFlickrComments : public TFlickrCollectionOf<TFlickrComment> {
 public:
  std::string ClassName() const override { return "TFlickrComments"; }
  /// Free for the application.
  int Comment = 0;
};

/// Sender, the local file name (may be changed: the file then uploaded), and whether to go
/// on (true on entry).
using TOnBeforeAddPhotoEvent = TEvent<TObject*, std::string&, bool&>;
/// Sender, the local file name, the new photo.
using TOnAfterAddPhotoEvent = TEvent<TObject*, const std::string&, TFlickrPhoto*>;
/// Sender, the photo, the local file name (may be changed), whether to go on.
using TOnBeforeDownloadPhotoEvent = TEvent<TObject*, TFlickrPhoto*, std::string&, bool&>;
/// Sender, the photo, the local file name.
using TOnAfterDownloadPhotoEvent = TEvent<TObject*, TFlickrPhoto*, const std::string&>;

}  // namespace nephora::flickr
