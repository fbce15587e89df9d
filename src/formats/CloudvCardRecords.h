#pragma once
// Records of the card component: contacts with their e-mail, phone, address, position and
// social-profile records, and the enumerations they use. Include "formats/CloudvCard.h"
// rather than this file.

#include <cstdint>
#include <memory>
#include <string>

#include "formats/CloudvCardPicture.h"
#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora {

class TWexvCard;
class TvContact;

namespace internal {
struct TvContactAccess;
struct TvCardOrigin;
struct TvContactOrigin;
}  // namespace internal

enum TvCardVersion { vvNone, vv21, vv30, vv40 };

enum TvPhoneType {
  ptText,
  ptVoice,
  ptFax,
  ptCell,
  ptVideo,
  ptPager,
  ptTextPhone,
  ptiPhone,
  ptMain
};
using TvPhoneTypes = TSet<TvPhoneType>;

enum TvFieldType { ftHome, ftWork, ftOther, ftNone };

enum TvFileEncoding { feExternalURL, feInternalBase64 };

enum TvImageType { itGIF, itJPEG, itPNG };

/// A birthday read without a year ("--0415") is held in this year and written back without
/// one. 1604 is a leap year, so 29 February can be held too.
inline constexpr int vCardNoYear = 1604;

/// The phone kinds as the 16-bit number stored for them (ptText 1, ptVoice 2, ... ptMain 256).
std::uint16_t PhoneTypesToBits(TvPhoneTypes Types) noexcept;
TvPhoneTypes BitsToPhoneTypes(std::uint16_t Bits) noexcept;

/// One e-mail address of a contact.
class TvEmail : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TvEmail"; }
  /// Copies every field from another TvEmail; any other source changes nothing.
  void Assign(const TPersistent* Source) override;

  std::string EmailAddress;
  TvFieldType EmailType = ftHome;
  bool Preferred = false;

 private:
  friend struct internal::TvContactAccess;
  // The line this record was read from (kept to write it back as read); not published.
  std::shared_ptr<internal::TvCardOrigin> FOrigin;
};

/// One phone number of a contact.
class TvPhone : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TvPhone"; }
  /// Copies every field from another TvPhone; any other source changes nothing.
  void Assign(const TPersistent* Source) override;

  std::string PhoneNumber;
  TvPhoneTypes PhoneType;
  TvFieldType FieldType = ftHome;
  bool Preferred = false;

 private:
  friend struct internal::TvContactAccess;
  // The line this record was read from (kept to write it back as read); not published.
  std::shared_ptr<internal::TvCardOrigin> FOrigin;
};

/// One postal address of a contact. Owns its mailing label (one entry per label line), made
/// on first use.
class TvAddress : public TCollectionItem {
 public:
  TvAddress();
  ~TvAddress() override;
  std::string ClassName() const override { return "TvAddress"; }
  /// Copies every field (the label by content) from another TvAddress; any other source
  /// changes nothing.
  void Assign(const TPersistent* Source) override;

  TStringList* MailingLabel() const;
  /// Copies Value's lines into the label (nullptr empties it).
  void SetMailingLabel(const TStrings* Value);

  std::string POBox;
  /// The extended-address part of ADR (apartment, suite).
  std::string Number;
  std::string Street;
  std::string City;
  std::string Region;
  std::string PostCode;
  std::string Country;
  TvFieldType AddressType = ftHome;
  bool Preferred = false;

 private:
  friend struct internal::TvContactAccess;
  mutable std::unique_ptr<TStringList> FMailingLabel;
  // The ADR line (and the LABEL line after it) this record was read from; not published.
  std::shared_ptr<internal::TvCardOrigin> FOrigin;
};

/// A position in decimal degrees.
class TvGeoLocation : public TPersistent {
 public:
  std::string ClassName() const override { return "TvGeoLocation"; }
  /// Copies both values from another TvGeoLocation; any other source changes nothing.
  void Assign(const TPersistent* Source) override;

  double Latitude = 0;
  double Longitude = 0;
};

/// One social-network profile of a contact.
class TvSocialItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TvSocialItem"; }
  /// Copies every field from another TvSocialItem; any other source changes nothing.
  void Assign(const TPersistent* Source) override;

  std::string URI;
  std::string Service;
  std::string User;

 private:
  friend struct internal::TvContactAccess;
  // The line this record was read from (kept to write it back as read); not published.
  std::shared_ptr<internal::TvCardOrigin> FOrigin;
};

/// The e-mail addresses of a contact; owns them. Owner is the contact.
class TvEmailCollection : public TCollectionOf<TvEmail> {
 public:
  explicit TvEmailCollection(TPersistent* AOwner = nullptr) : TCollectionOf<TvEmail>(AOwner) {}
  std::string ClassName() const override { return "TvEmailCollection"; }
  TvEmail* GetEmail(int Index) const { return Items(Index); }
  /// Copies Value into the item at Index.
  void SetEmail(int Index, const TvEmail* Value) { TCollection::SetItem(Index, Value); }

  // XML text forms (kept in data-set memo columns): ToXml writes every item; LoadFromXml
  // clears the collection, then adds one item per item element (an empty text adds none).
  // Raises EXmlParseError for malformed XML and EConvertError for a bad flag value.
  std::string ToXml() const;
  void LoadFromXml(const std::string& Text);
};

/// The phone numbers of a contact; owns them. Owner is the contact.
class TvPhoneCollection : public TCollectionOf<TvPhone> {
 public:
  explicit TvPhoneCollection(TPersistent* AOwner = nullptr) : TCollectionOf<TvPhone>(AOwner) {}
  std::string ClassName() const override { return "TvPhoneCollection"; }
  TvPhone* GetItem(int Index) const { return Items(Index); }
  void SetItem(int Index, const TvPhone* Value) { TCollection::SetItem(Index, Value); }

  // XML text forms (kept in data-set memo columns): ToXml writes every item; LoadFromXml
  // clears the collection, then adds one item per item element (an empty text adds none).
  // Raises EXmlParseError for malformed XML and EConvertError for a bad flag value.
  std::string ToXml() const;
  void LoadFromXml(const std::string& Text);
};

/// The postal addresses of a contact; owns them. Owner is the contact.
class TvAddressCollection : public TCollectionOf<TvAddress> {
 public:
  explicit TvAddressCollection(TPersistent* AOwner = nullptr) : TCollectionOf<TvAddress>(AOwner) {}
  std::string ClassName() const override { return "TvAddressCollection"; }
  TvAddress* GetItem(int Index) const { return Items(Index); }
  void SetItem(int Index, const TvAddress* Value) { TCollection::SetItem(Index, Value); }

  // XML text forms (kept in data-set memo columns): ToXml writes every item; LoadFromXml
  // clears the collection, then adds one item per item element (an empty text adds none).
  // Raises EXmlParseError for malformed XML and EConvertError for a bad flag value.
  std::string ToXml() const;
  void LoadFromXml(const std::string& Text);
};

/// The social profiles of a contact; owns them. Owner is the contact.
class TvSocialProfile : public TCollectionOf<TvSocialItem> {
 public:
  explicit TvSocialProfile(TPersistent* AOwner = nullptr) : TCollectionOf<TvSocialItem>(AOwner) {}
  std::string ClassName() const override { return "TvSocialProfile"; }
  TvSocialItem* GetItem(int Index) const { return Items(Index); }
  void SetItem(int Index, const TvSocialItem* Value) { TCollection::SetItem(Index, Value); }
};

/// One contact, owned by its TvContactsCollection. Owns its detail collections, its category
/// and note lists, its position and its picture, each made on first use (a contact read
/// without phones holds no phone collection); the setters copy into them and the caller
/// keeps what it passed. Dates are local TDateTime values; 0 stands for "not set".
///
/// Besides the picture the contact keeps the photo as it stands in the card text (base64
/// data, or a link): the reader stores it, DecodePhoto turns it into Photo, EncodePhoto makes
/// it from Photo and the writer emits it. A contact that was read also keeps what the reader
/// saw of its card (see TWexvCard), shared with the copies Assign makes; its e-mail, phone
/// and address collections, categories and note are made from those lines when first asked
/// for.
class TvContact : public TCollectionItem {
 public:
  TvContact();
  ~TvContact() override;

  std::string ClassName() const override { return "TvContact"; }

  /// From another TvContact: copies every published property (collections, lists, position
  /// and picture by content), the photo text and what the reader kept of the card, so that a
  /// photo the picture cannot hold (a format not decoded) is copied too. Other sources change
  /// nothing.
  void Assign(const TPersistent* Source) override;

  TvEmailCollection* Emails() const;
  void SetEmails(const TvEmailCollection* Value);
  TvPhoneCollection* PhoneNumbers() const;
  void SetPhoneNumbers(const TvPhoneCollection* Value);
  TvAddressCollection* Addresses() const;
  void SetAddresses(const TvAddressCollection* Value);
  TStringList* Categories() const;
  void SetCategories(const TStrings* Value);
  TvGeoLocation* GeoLocation() const;
  void SetGeoLocation(const TvGeoLocation* Value);
  TStringList* Note() const;
  void SetNote(const TStrings* Value);
  TPicture* Photo() const;
  /// Copies Value's graphic; a JPEG, GIF or PNG graphic sets PhotoType accordingly (other
  /// classes and nullptr leave it as it was). nullptr empties the picture.
  void SetPhoto(const TPicture* Value);
  TvSocialProfile* SocialProfile() const;
  void SetSocialProfile(const TvSocialProfile* Value);

  /// Turns the photo text into Photo: empty text empties Photo; a link (a text that begins
  /// with "http://" or "https://") empties Photo and becomes PhotoURL; anything else is
  /// decoded as base64 and loaded into a graphic chosen by its leading bytes (unknown bytes,
  /// or fewer than 44 of them, leave Photo as it was; no bytes empty it).
  void DecodePhoto();
  /// Makes the photo text the base64 form of Photo's bytes; a contact without a picture (or
  /// with an empty one) keeps the photo text it had.
  void EncodePhoto();
  /// True for a contact the reader made from card text (or a copy of one): it keeps what it
  /// read of its card, its version included.
  bool WasRead() const noexcept { return FOrigin != nullptr; }

  std::string ID;
  std::string FirstName;
  std::string LastName;
  std::string MiddleName;
  std::string NamePrefix;
  std::string NameSuffix;
  std::string FullName;
  std::string NickName;
  std::string Company;
  std::string JobTitle;
  TDateTime BirthDay = 0;
  std::string Profession;
  std::string WebsiteURL;
  TvCardVersion vCardVersion = vv30;
  TDateTime Updated = 0;
  std::string Source;
  std::string PhotoURL;
  TvFileEncoding PhotoEncoding = feInternalBase64;
  TvImageType PhotoType = itJPEG;
  /// Set by the reader; the writer writes the component's ProdID instead.
  std::string ProdID;
  std::string SortString;
  /// Free text, kept as read.
  std::string TimeZone;

 private:
  friend struct internal::TvContactAccess;

  mutable std::unique_ptr<TvEmailCollection> FEmails;
  mutable std::unique_ptr<TvPhoneCollection> FPhoneNumbers;
  mutable std::unique_ptr<TvAddressCollection> FAddresses;
  mutable std::unique_ptr<TStringList> FCategories;
  mutable std::unique_ptr<TvGeoLocation> FGeoLocation;
  mutable std::unique_ptr<TStringList> FNote;
  mutable std::unique_ptr<TPicture> FPhoto;
  mutable std::unique_ptr<TvSocialProfile> FSocialProfile;
  std::string FPhotoStr;
  // The detail collections still to be made from the lines the reader kept (bits of
  // internal::TvContactAccess): a contact read from text makes them on first use.
  mutable std::uint8_t FUnmade = 0;
  // What the reader kept of the card text: the lines the modelled values came from and the
  // lines of properties the record does not hold. Not published; copied by Assign.
  std::shared_ptr<internal::TvContactOrigin> FOrigin;
};

/// The contacts of a card component; owns them. Owner is the component.
class TvContactsCollection : public TCollectionOf<TvContact> {
 public:
  explicit TvContactsCollection(TWexvCard* AOwner);
  std::string ClassName() const override { return "TvContactsCollection"; }

  TWexvCard* Owner() const noexcept { return FCard; }
  TPersistent* GetOwner() const override;

  TvContact* GetvContact(int Index) const { return Items(Index); }
  /// Copies Value's content into the contact at Index (TvContact::Assign).
  void SetvContact(int Index, const TvContact* Value) { SetItem(Index, Value); }

 private:
  TWexvCard* FCard;
};

}  // namespace nephora
