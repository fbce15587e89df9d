#pragma once
// The Instagram records (users, media items, their comments, images and place, hashtags) and
// their collections. Each record reads itself from one JSON object of a reply (FromJSON); a
// collection owns its items, and a record owns the objects behind its object properties.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::instagram {

class TWexCustomInstagram;
class TInstagramComments;
class TInstagramUsers;

// Every reader takes a member only when the object has it and it is not JSON null; a member
// read as an object that holds another kind (an array, say) raises EInvalidCast. A count,
// size or time that is not an integer leaves its property as it was.

/// A user of the service. Assign copies the six texts from another user (not the counts);
/// any other source is ignored.
class TInstagramUser : public TPersistent {
 public:
  std::string ClassName() const override { return "TInstagramUser"; }

  std::string ID;
  std::string UserName;
  std::string FullName;
  std::string ProfilePicture;
  std::string Bio;
  std::string Website;
  /// Media items the user posted.
  std::int32_t Photos = 0;
  std::int32_t Followers = 0;
  std::int32_t Following = 0;

  void FromJSON(const TJSONObject* jo);
  void Assign(const TPersistent* Source) override;
};

/// A collection item that owns one user.
class TInstagramUserItem : public TCollectionItem {
 public:
  TInstagramUserItem();
  ~TInstagramUserItem() override;
  std::string ClassName() const override { return "TInstagramUserItem"; }

  TInstagramUser* User() const noexcept { return FUser.get(); }
  /// Copies Value into the owned user (TInstagramUser::Assign).
  void SetUser(const TInstagramUser* Value);

 private:
  std::unique_ptr<TInstagramUser> FUser;
};

/// Users: the client's Users (owner: the client) or a photo's Likes (no owner).
class TInstagramUsers : public TCollectionOf<TInstagramUserItem> {
 public:
  explicit TInstagramUsers(TPersistent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TInstagramUsers"; }
};

/// Where a media item was taken.
class TInstagramLocation : public TPersistent {
 public:
  std::string ClassName() const override { return "TInstagramLocation"; }
  std::string ID;
  /// The place's name.
  std::string Summary;
  double Latitude = 0;
  double Longitude = 0;
};

/// A picture in one size.
class TInstagramImage : public TPersistent {
 public:
  std::string ClassName() const override { return "TInstagramImage"; }
  std::string URL;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

/// A media item's picture in three sizes, each owned.
class TInstagramImages : public TPersistent {
 public:
  TInstagramImages();
  ~TInstagramImages() override;
  std::string ClassName() const override { return "TInstagramImages"; }

  TInstagramImage* Thumbnail() const noexcept { return FThumbnail.get(); }
  TInstagramImage* StandardRes() const noexcept { return FStandardRes.get(); }
  TInstagramImage* LowRes() const noexcept { return FLowRes.get(); }

 private:
  std::unique_ptr<TInstagramImage> FThumbnail, FStandardRes, FLowRes;
};

/// A media item (a photo). Owns its Location, Images, Comments, Likes, Tags and From; the
/// setters of these copy the values given. Reading an item whose collection belongs to a
/// client asks that client for its comments and its likes (two more requests).
class TInstagramPhoto : public TCollectionItem {
 public:
  TInstagramPhoto();
  ~TInstagramPhoto() override;
  std::string ClassName() const override { return "TInstagramPhoto"; }

  std::string ID;
  std::string Caption;
  TInstagramLocation* Location() const noexcept { return FLocation.get(); }
  void SetLocation(const TInstagramLocation* Value);
  /// The picture filter applied.
  std::string Filter;
  /// Hashtags, one a line, in the service's order.
  TStringList* Tags() const noexcept { return FTags.get(); }
  void SetTags(const TStrings* Value);
  TInstagramComments* Comments() const noexcept { return FComments.get(); }
  std::int32_t CommentsCount = 0;
  /// The users who liked the item.
  TInstagramUsers* Likes() const noexcept { return FLikes.get(); }
  std::int32_t LikesCount = 0;
  /// The signed-in user liked the item.
  bool UserLikes = false;
  std::string Link;
  /// In UTC.
  TDateTime CreatedTime = 0;
  TInstagramImages* Images() const noexcept { return FImages.get(); }
  /// The author of the caption.
  TInstagramUser* From() const noexcept { return FFrom.get(); }
  void SetFrom(const TInstagramUser* Value);

  /// Caption, or "Item " and the item's index when there is none.
  std::string GetDisplayName() const;
  void FromJSON(const TJSONObject* jo);
  /// From another photo: ID, CreatedTime, Link, Caption, Filter, the location's values and
  /// the URL and size of the three images. Any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  /// The client whose collection holds this item; nullptr for a free item.
  TWexCustomInstagram* Client() const;

  std::unique_ptr<TInstagramLocation> FLocation;
  std::unique_ptr<TStringList> FTags;
  std::unique_ptr<TInstagramComments> FComments;
  std::unique_ptr<TInstagramUsers> FLikes;
  std::unique_ptr<TInstagramImages> FImages;
  std::unique_ptr<TInstagramUser> FFrom;
};

/// The media items of a client (owner: the client).
class TInstagramPhotos : public TCollectionOf<TInstagramPhoto> {
 public:
  explicit TInstagramPhotos(TPersistent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TInstagramPhotos"; }
};

/// A comment on a media item; owns From.
class TInstagramComment : public TCollectionItem {
 public:
  TInstagramComment();
  ~TInstagramComment() override;
  std::string ClassName() const override { return "TInstagramComment"; }

  std::string ID;
  TInstagramUser* From() const noexcept { return FFrom.get(); }
  void SetFrom(const TInstagramUser* Value);
  std::string Text;
  /// In UTC.
  TDateTime CreatedTime = 0;

  /// "Item " and the index.
  std::string GetDisplayName() const;
  void FromJSON(const TJSONObject* jo);
  /// From another comment: ID, CreatedTime, Text and the values of From. Any other source
  /// is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TInstagramUser> FFrom;
};

/// The comments of a photo (owner: the photo).
class TInstagramComments : public TCollectionOf<TInstagramComment> {
 public:
  explicit TInstagramComments(TPersistent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TInstagramComments"; }
};

/// A hashtag.
class TInstagramTag : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TInstagramTag"; }

  /// The name without "#".
  std::string Summary;
  /// Media items that carry the tag.
  std::int32_t MediaCount = 0;

  /// "Item " and the index.
  std::string GetDisplayName() const;
  void FromJSON(const TJSONObject* jo);
  /// From another tag: both properties. Any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The hashtags a client found (owner: the client).
class TInstagramTags : public TCollectionOf<TInstagramTag> {
 public:
  explicit TInstagramTags(TPersistent* AOwner = nullptr) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TInstagramTags"; }
};

}  // namespace nephora::instagram
