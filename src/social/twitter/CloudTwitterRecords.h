#pragma once
// The records of the Twitter client and the collections the component fills: profiles,
// statuses with their geo point and media, the service configuration and direct messages.
// Each record reads itself from a reply object with FromJSON (the object stays the caller's).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
class TStringList;
}  // namespace nephora

namespace nephora::twitter {

class TTWitterStatus;

/// A user profile. Made with Reference false it owns a Status of its own; with true (the
/// user of a status, the sender of a direct message) it has none, so profiles never nest
/// more than one status deep.
class TTwitterProfile : public TPersistent {
 public:
  explicit TTwitterProfile(bool Reference = false);
  ~TTwitterProfile() override;
  std::string ClassName() const override { return "TTwitterProfile"; }

  std::uint64_t ID = 0;
  std::string ScreenName;
  std::int32_t FollowersCount = 0;
  std::int32_t ListedCount = 0;
  std::string Name;
  std::string Location;
  std::int32_t FriendsCount = 0;
  std::string ImageURL;
  /// Not read from replies.
  std::int32_t FavoritesCount = 0;
  std::int32_t StatusCount = 0;
  std::string URL;
  std::string Description;
  TDateTime CreatedAt = 0;
  bool GeoEnabled = false;
  bool IsProtected = false;
  std::string TimeZone;
  /// The user's latest status; nullptr for a reference profile.
  TTWitterStatus* Status() const noexcept { return FStatus.get(); }

  /// Reads a user object. Raises EInvalidCast when "status" is not an object.
  void FromJSON(const TJSONObject* jo);
  /// From another TTwitterProfile: every value but Status, then the source's status into
  /// this one's when both have one. Other sources are ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTWitterStatus> FStatus;
};

/// A geo point.
class TTWitterCoordinate : public TPersistent {
 public:
  std::string ClassName() const override { return "TTWitterCoordinate"; }
  double Longitude = 0;
  double Latitude = 0;
};

/// A status (tweet).
class TTWitterStatus : public TPersistent {
 public:
  TTWitterStatus();
  ~TTWitterStatus() override;
  std::string ClassName() const override { return "TTWitterStatus"; }

  /// The author, a reference profile (no nested status).
  TTwitterProfile* User() const noexcept { return FUser.get(); }
  /// Copies Value into User.
  void SetUser(const TTwitterProfile* Value);
  bool Favorited = false;
  std::string Source;
  std::uint64_t InReplyToID = 0;
  std::uint64_t ID = 0;
  std::string InReplyToScreenName;
  TDateTime CreatedAt = 0;
  std::string Text;
  std::uint64_t InReplyToStatusID = 0;
  /// The last "media_url" of "entities"."media".
  std::string MediaURL;
  std::int32_t Retweets() const noexcept { return FRetweets; }
  std::int32_t Favorites() const noexcept { return FFavorites; }
  TTWitterCoordinate* GeoCoordinate() const noexcept { return FGeoCoordinate.get(); }
  /// Every "media_url" of "extended_entities"."media", one per line.
  TStringList* MediaURLs() const noexcept { return FMediaURLs.get(); }

  /// Reads a status object; nothing for nullptr. Raises EInvalidCast when "entities",
  /// "extended_entities" or "user" is not an object, or a "media" is not an array.
  void FromJSON(const TJSONObject* jo);
  /// From another TTWitterStatus: the texts, flags, IDs, dates and media addresses; not
  /// User, Retweets, Favorites nor GeoCoordinate. Other sources are ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTwitterProfile> FUser;
  std::int32_t FRetweets = 0;
  std::int32_t FFavorites = 0;
  std::unique_ptr<TTWitterCoordinate> FGeoCoordinate;
  std::unique_ptr<TStringList> FMediaURLs;
};

/// Limits of the service; -1 stands for a value not fetched yet.
class TTwitterConfiguration : public TPersistent {
 public:
  /// Reference has no effect.
  explicit TTwitterConfiguration(bool Reference = false);
  std::string ClassName() const override { return "TTwitterConfiguration"; }

  std::int32_t MediaLength() const noexcept { return FMediaLength; }
  std::int32_t DMMaxLength() const noexcept { return FDMMaxLength; }
  std::int32_t ShortURLLengthHTTPS() const noexcept { return FShortURLLengthHTTPS; }
  std::int32_t ShortURLLengthHTTP() const noexcept { return FShortURLLengthHTTP; }

  /// Reads the configuration object; an absent value reads as 0.
  void FromJSON(const TJSONObject* jo);
  void Assign(const TPersistent* Source) override;

 private:
  std::int32_t FMediaLength = -1;
  std::int32_t FDMMaxLength = -1;
  std::int32_t FShortURLLengthHTTPS = -1;
  std::int32_t FShortURLLengthHTTP = -1;
};

/// A direct message; of its sender only the ID is known.
class TTWitterDirectMessage : public TPersistent {
 public:
  TTWitterDirectMessage();
  ~TTWitterDirectMessage() override;
  std::string ClassName() const override { return "TTWitterDirectMessage"; }

  TTwitterProfile* Sender() const noexcept { return FSender.get(); }
  /// Copies Value into Sender.
  void SetSender(const TTwitterProfile* Value);
  std::string ID;
  /// UTC.
  TDateTime CreatedAt = 0;
  std::string Text;

  /// Reads one direct-message event. Raises EConvertError when "created_timestamp" or
  /// "sender_id" is not a 64-bit number, EInvalidCast when "message_create" or
  /// "message_data" is not an object.
  void FromJSON(const TJSONObject* jo);
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTwitterProfile> FSender;
};

/// An item of TProfileList; owns its profile (with a status of its own).
class TProfileItem : public TCollectionItem {
 public:
  TProfileItem();
  ~TProfileItem() override;
  std::string ClassName() const override { return "TProfileItem"; }
  TTwitterProfile* Profile() const noexcept { return FProfile.get(); }
  /// Copies Value into Profile.
  void SetProfile(const TTwitterProfile* Value);
  /// Does nothing.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTwitterProfile> FProfile;
};

/// An item of TStatusList; owns its status. Assign is the collection item's.
class TStatusItem : public TCollectionItem {
 public:
  TStatusItem();
  ~TStatusItem() override;
  std::string ClassName() const override { return "TStatusItem"; }
  TTWitterStatus* Status() const noexcept { return FStatus.get(); }
  /// Copies Value into Status.
  void SetStatus(const TTWitterStatus* Value);

 private:
  std::unique_ptr<TTWitterStatus> FStatus;
};

/// An item of TDirectMessageList; owns its message.
class TDirectMessageItem : public TCollectionItem {
 public:
  TDirectMessageItem();
  ~TDirectMessageItem() override;
  std::string ClassName() const override { return "TDirectMessageItem"; }
  TTWitterDirectMessage* DirectMessage() const noexcept { return FDirectMessage.get(); }
  /// Copies Value into DirectMessage.
  void SetDirectMessage(const TTWitterDirectMessage* Value);
  /// From another TDirectMessageItem copies its message; other sources are ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTWitterDirectMessage> FDirectMessage;
};

/// Profiles (followers, friends).
class TProfileList : public TCollection {
 public:
  std::string ClassName() const override { return "TProfileList"; }
  /// Appends an item and answers its profile.
  TTwitterProfile* Add();
  TTwitterProfile* Items(int Index) const;
  /// Copies Value into the profile at Index.
  void SetItems(int Index, const TTwitterProfile* Value);
  /// The profile of the first item with that ID; nullptr when none (always for a negative
  /// ID).
  TTwitterProfile* Find(std::int64_t ID) const;
  /// The same for an ID as text, read as StrToInt64T reads it.
  TTwitterProfile* Find(const std::string& ID) const;

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// Statuses (timelines, mentions, search results).
class TStatusList : public TCollection {
 public:
  std::string ClassName() const override { return "TStatusList"; }
  TTWitterStatus* Add();
  TTWitterStatus* Items(int Index) const;
  void SetItems(int Index, const TTWitterStatus* Value);

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

/// Direct messages.
class TDirectMessageList : public TCollection {
 public:
  std::string ClassName() const override { return "TDirectMessageList"; }
  /// Appends an item and answers its message.
  TTWitterDirectMessage* Add();
  /// The item itself.
  TDirectMessageItem* Items(int Index) const;
  /// Copies Value's message into the message at Index.
  void SetItems(int Index, const TDirectMessageItem* Value);

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;
};

}  // namespace nephora::twitter
