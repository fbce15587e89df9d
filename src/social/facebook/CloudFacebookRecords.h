#pragma once
// The Facebook records (users, feed items, comments, named objects, albums, pictures, pages,
// groups) and their collections. Each record reads itself from one JSON object of a Graph
// reply (FromJSON); a collection owns its items and each item owns one record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::facebook {

enum TFaceBookGender { fbMale, fbFemale, fbUnknown };
enum TFacebookGroupPrivacy { gpClosed, gpOpen, gpSecret };

class TFacebookProfile;
class TFacebookProfileList;
class TFacebookObjectList;
class TFacebookAlbumList;
class TFacebookPictureList;
class TFacebookCommentList;
class TFeed;

/// A collection item that owns one record of class R, made with the item.
template <class R>
class TFacebookItemOf : public TCollectionItem {
 public:
  TFacebookItemOf() : FRecord(std::make_unique<R>()) {}
  R* Record() const noexcept { return FRecord.get(); }

 private:
  std::unique_ptr<R> FRecord;
};

/// A collection of Item (a TFacebookItemOf<R>) whose Add and indexed access give records.
template <class Item, class R>
class TFacebookListOf : public TCollectionOf<Item> {
 public:
  using TCollectionOf<Item>::TCollectionOf;
  /// Appends an item and returns its record (owned by the item).
  R* Add() { return TCollectionOf<Item>::Add()->Record(); }

 protected:
  R* RecordAt(int Index) const { return this->Items(Index)->Record(); }
  /// Assigns Value into the record at Index (the record's own Assign decides what is copied).
  void AssignAt(int Index, const R* Value) { this->Items(Index)->Record()->Assign(Value); }
  /// The first record whose ID equals ID exactly; nullptr when none.
  R* FindRecord(std::string_view ID) const {
    for (Item* item : *this)
      if (item->Record()->ID == ID) return item->Record();
    return nullptr;
  }
};

/// A named reference ("id" and "name").
class TFacebookObject : public TPersistent {
 public:
  std::string ClassName() const override { return "TFacebookObject"; }
  std::string Name;
  std::string ID;
  void FromJSON(const TJSONObject* O);
};

/// A Facebook user. Owns its three named objects and its Likes, Feed and Albums lists.
/// Assign copies nothing, from any source.
class TFacebookProfile : public TPersistent {
 public:
  TFacebookProfile();
  ~TFacebookProfile() override;
  std::string ClassName() const override { return "TFacebookProfile"; }

  std::string FullName;
  std::string LastName;
  TFaceBookGender Gender = fbUnknown;
  std::string FirstName;
  std::string Link;
  std::string ID;
  std::string Email;
  std::string BirthDay;
  bool Verified = false;
  std::string Locale;
  /// Hours from UTC; -1 when the reply had none.
  double TimeZone = 0;
  TDateTime UpdatedTime = 0;
  std::string UserName;
  std::string MiddleName;
  /// The Graph host's picture address of ID (plain HTTP); kept when a reply has no ID.
  std::string ImageURL;
  TFacebookObject* Location() const noexcept { return FLocation.get(); }
  std::string RelationShip;
  TFacebookObject* SignificantOther() const noexcept { return FSignificantOther.get(); }
  std::string Website;
  TFacebookObject* HomeTown() const noexcept { return FHomeTown.get(); }
  TFacebookObjectList* Likes() const noexcept { return FLikes.get(); }
  TFeed* Feed() const noexcept { return FFeed.get(); }
  TFacebookAlbumList* Albums() const noexcept { return FAlbums.get(); }
  /// Takes Value over and frees the list it replaces (nullptr is refused and changes nothing).
  void SetAlbums(std::unique_ptr<TFacebookAlbumList> Value);

  /// Reads the members of a user object; an absent text member empties its field, absent
  /// dates and objects leave theirs.
  void FromJSON(const TJSONObject* O);
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TFacebookObject> FLocation, FSignificantOther, FHomeTown;
  std::unique_ptr<TFacebookObjectList> FLikes;
  std::unique_ptr<TFeed> FFeed;
  std::unique_ptr<TFacebookAlbumList> FAlbums;
};

/// One feed entry. Owns its User, Likes, ToUsers and Comments. Assign copies Text and ID
/// from another feed item and refuses other sources.
class TFacebookFeedItem : public TPersistent {
 public:
  TFacebookFeedItem();
  ~TFacebookFeedItem() override;
  std::string ClassName() const override { return "TFacebookFeedItem"; }

  TFacebookProfile* User() const noexcept { return FUser.get(); }
  /// Assigns Value into the owned profile.
  void SetUser(const TFacebookProfile* Value);
  std::string ID;
  std::string Text;
  std::string Summary;
  std::string Story;
  TDateTime CreatedTime = 0;
  std::string ImageURL;
  std::string Link;
  TFacebookProfileList* Likes() const noexcept { return FLikes.get(); }
  std::string Caption;
  std::string Description;
  std::string ObjectID;
  TFacebookProfileList* ToUsers() const noexcept { return FToUsers.get(); }
  TDateTime UpdatedTime = 0;
  TFacebookCommentList* Comments() const noexcept { return FComments.get(); }

  /// Reads a feed object; "likes", "comments" and "to" refill their lists only when present.
  void FromJSON(const TJSONObject* O);
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TFacebookProfile> FUser;
  std::unique_ptr<TFacebookProfileList> FLikes, FToUsers;
  std::unique_ptr<TFacebookCommentList> FComments;
};

/// A photo album; owns its Pictures. From is never set.
class TFacebookAlbum : public TPersistent {
 public:
  TFacebookAlbum();
  ~TFacebookAlbum() override;
  std::string ClassName() const override { return "TFacebookAlbum"; }

  std::string Title;
  std::string ID;
  TDateTime CreatedTime = 0;
  std::string Link;
  TFacebookProfile* From() const noexcept { return nullptr; }
  TDateTime UpdatedTime = 0;
  std::string CoverPhotoID;
  std::string Description;
  TFacebookPictureList* Pictures() const noexcept { return FPictures.get(); }

  void FromJSON(const TJSONObject* O);

 private:
  std::unique_ptr<TFacebookPictureList> FPictures;
};

/// A photo. From is never set; UpdatedTime is not read.
class TFacebookPicture : public TPersistent {
 public:
  std::string ClassName() const override { return "TFacebookPicture"; }

  std::string Caption;
  std::string ID;
  TDateTime CreatedTime = 0;
  std::string ImageURL;
  std::string Link;
  TFacebookProfile* From() const noexcept { return nullptr; }
  TDateTime UpdatedTime = 0;

  void FromJSON(const TJSONObject* O);
};

/// A comment; owns its User and Likes.
class TFacebookComment : public TPersistent {
 public:
  TFacebookComment();
  ~TFacebookComment() override;
  std::string ClassName() const override { return "TFacebookComment"; }

  std::string ID;
  TDateTime CreatedTime = 0;
  TFacebookProfile* User() const noexcept { return FUser.get(); }
  std::string Text;
  TFacebookProfileList* Likes() const noexcept { return FLikes.get(); }
  bool UserLikes = false;

  void FromJSON(const TJSONObject* O);

 private:
  std::unique_ptr<TFacebookProfile> FUser;
  std::unique_ptr<TFacebookProfileList> FLikes;
};

class TWexCustomFacebook;

/// A page the user manages, with its own access token; owns its Permissions and Feed.
class TFacebookPage : public TPersistent {
 public:
  TFacebookPage();
  ~TFacebookPage() override;
  std::string ClassName() const override { return "TFacebookPage"; }

  const std::string& ID() const noexcept { return FID; }
  /// The page's own token, which the page operations send.
  const std::string& AccessToken() const noexcept { return FAccessToken; }
  const std::string& Summary() const noexcept { return FSummary; }
  const std::string& Category() const noexcept { return FCategory; }
  /// One line per task of the page.
  TStringList* Permissions() const noexcept { return FPermissions.get(); }
  std::int32_t Likes() const noexcept { return FLikes; }
  TFeed* Feed() const noexcept { return FFeed.get(); }

  void FromJSON(const TJSONObject* O);

 private:
  friend class TWexCustomFacebook;  // sets Likes
  std::string FID, FAccessToken, FSummary, FCategory;
  std::unique_ptr<TStringList> FPermissions;
  std::int32_t FLikes = 0;
  std::unique_ptr<TFeed> FFeed;
};

/// A group the user belongs to; owns its Feed.
class TFacebookGroup : public TPersistent {
 public:
  TFacebookGroup();
  ~TFacebookGroup() override;
  std::string ClassName() const override { return "TFacebookGroup"; }

  const std::string& ID() const noexcept { return FID; }
  const std::string& Summary() const noexcept { return FSummary; }
  /// "CLOSED", "OPEN" or "SECRET" (exact case); another value leaves the privacy unchanged.
  TFacebookGroupPrivacy Privacy() const noexcept { return FPrivacy; }
  TFeed* Feed() const noexcept { return FFeed.get(); }

  void FromJSON(const TJSONObject* O);

 private:
  std::string FID, FSummary;
  TFacebookGroupPrivacy FPrivacy = gpClosed;
  std::unique_ptr<TFeed> FFeed;
};

// --- Collections ---------------------------------------------------------------------------

/// Assign copies nothing, from any source.
class TFacebookProfileItem : public TFacebookItemOf<TFacebookProfile> {
 public:
  std::string ClassName() const override { return "TFacebookProfileItem"; }
  TFacebookProfile* Profile() const noexcept { return Record(); }
  void SetProfile(const TFacebookProfile* Value) { Record()->Assign(Value); }
  void Assign(const TPersistent* Source) override;
};

class TFacebookProfileList : public TFacebookListOf<TFacebookProfileItem, TFacebookProfile> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookProfileList"; }
  TFacebookProfile* GetItemProfile(int Index) const { return RecordAt(Index); }
  void SetItemProfile(int Index, const TFacebookProfile* Value) { AssignAt(Index, Value); }
  TFacebookProfile* Find(std::string_view ID) const { return FindRecord(ID); }
  TFacebookProfile* Find(std::int32_t ID) const { return FindRecord(IntToStr(ID)); }
};

class TFeedItem : public TFacebookItemOf<TFacebookFeedItem> {
 public:
  std::string ClassName() const override { return "TFeedItem"; }
  TFacebookFeedItem* FeedItem() const noexcept { return Record(); }
  void SetFeedItem(const TFacebookFeedItem* Value) { Record()->Assign(Value); }
};

class TFeed : public TFacebookListOf<TFeedItem, TFacebookFeedItem> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFeed"; }
  TFacebookFeedItem* GetFeedItem(int Index) const { return RecordAt(Index); }
  void SetFeedItem(int Index, const TFacebookFeedItem* Value) { AssignAt(Index, Value); }
};

class TFacebookObjectItem : public TFacebookItemOf<TFacebookObject> {
 public:
  std::string ClassName() const override { return "TFacebookObjectItem"; }
  TFacebookObject* Object() const noexcept { return Record(); }
  void SetObject(const TFacebookObject* Value) { Record()->Assign(Value); }
};

class TFacebookObjectList : public TFacebookListOf<TFacebookObjectItem, TFacebookObject> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookObjectList"; }
  TFacebookObject* GetObjectItem(int Index) const { return RecordAt(Index); }
  void SetObjectItem(int Index, const TFacebookObject* Value) { AssignAt(Index, Value); }
  TFacebookObject* Find(std::string_view ID) const { return FindRecord(ID); }
  TFacebookObject* Find(std::int32_t ID) const { return FindRecord(IntToStr(ID)); }
};

class TFacebookAlbumItem : public TFacebookItemOf<TFacebookAlbum> {
 public:
  std::string ClassName() const override { return "TFacebookAlbumItem"; }
  TFacebookAlbum* Album() const noexcept { return Record(); }
  void SetAlbum(const TFacebookAlbum* Value) { Record()->Assign(Value); }
};

class TFacebookAlbumList : public TFacebookListOf<TFacebookAlbumItem, TFacebookAlbum> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookAlbumList"; }
  TFacebookAlbum* GetAlbumItem(int Index) const { return RecordAt(Index); }
  void SetAlbumItem(int Index, const TFacebookAlbum* Value) { AssignAt(Index, Value); }
  TFacebookAlbum* Find(std::string_view ID) const { return FindRecord(ID); }
  TFacebookAlbum* Find(std::int32_t ID) const { return FindRecord(IntToStr(ID)); }
};

class TFacebookPictureItem : public TFacebookItemOf<TFacebookPicture> {
 public:
  std::string ClassName() const override { return "TFacebookPictureItem"; }
  TFacebookPicture* Picture() const noexcept { return Record(); }
  void SetPicture(const TFacebookPicture* Value) { Record()->Assign(Value); }
};

class TFacebookPictureList : public TFacebookListOf<TFacebookPictureItem, TFacebookPicture> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookPictureList"; }
  TFacebookPicture* GetPictureItem(int Index) const { return RecordAt(Index); }
  void SetPictureItem(int Index, const TFacebookPicture* Value) { AssignAt(Index, Value); }
  TFacebookPicture* Find(std::string_view ID) const { return FindRecord(ID); }
  TFacebookPicture* Find(std::int32_t ID) const { return FindRecord(IntToStr(ID)); }
};

class TFacebookCommentItem : public TFacebookItemOf<TFacebookComment> {
 public:
  std::string ClassName() const override { return "TFacebookCommentItem"; }
  TFacebookComment* Comment() const noexcept { return Record(); }
  void SetComment(const TFacebookComment* Value) { Record()->Assign(Value); }
};

class TFacebookCommentList : public TFacebookListOf<TFacebookCommentItem, TFacebookComment> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookCommentList"; }
  TFacebookComment* GetObjectItem(int Index) const { return RecordAt(Index); }
  void SetObjectItem(int Index, const TFacebookComment* Value) { AssignAt(Index, Value); }
  TFacebookComment* Find(std::string_view ID) const { return FindRecord(ID); }
  TFacebookComment* Find(std::int32_t ID) const { return FindRecord(IntToStr(ID)); }
};

/// Assign copies nothing, from any source.
class TFacebookPageItem : public TFacebookItemOf<TFacebookPage> {
 public:
  std::string ClassName() const override { return "TFacebookPageItem"; }
  TFacebookPage* Page() const noexcept { return Record(); }
  void SetPage(const TFacebookPage* Value) { Record()->Assign(Value); }
  void Assign(const TPersistent* Source) override;
};

class TFacebookPageList : public TFacebookListOf<TFacebookPageItem, TFacebookPage> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookPageList"; }
  TFacebookPage* GetItemPage(int Index) const { return RecordAt(Index); }
  void SetItemPage(int Index, const TFacebookPage* Value) { AssignAt(Index, Value); }
};

/// Assign copies nothing, from any source.
class TFacebookGroupItem : public TFacebookItemOf<TFacebookGroup> {
 public:
  std::string ClassName() const override { return "TFacebookGroupItem"; }
  TFacebookGroup* Group() const noexcept { return Record(); }
  void SetGroup(const TFacebookGroup* Value) { Record()->Assign(Value); }
  void Assign(const TPersistent* Source) override;
};

class TFacebookGroupList : public TFacebookListOf<TFacebookGroupItem, TFacebookGroup> {
 public:
  using TFacebookListOf::TFacebookListOf;
  std::string ClassName() const override { return "TFacebookGroupList"; }
  TFacebookGroup* GetItemGroup(int Index) const { return RecordAt(Index); }
  void SetItemGroup(int Index, const TFacebookGroup* Value) { AssignAt(Index, Value); }
};

}  // namespace nephora::facebook
