#pragma once
// The records of the Google Contacts client: a contact with its e-mail addresses, phone
// numbers, postal addresses, user-defined fields, relations, group memberships, messenger
// addresses and websites, and the user's contact groups. Every record is a collection item
// owned by its collection; a contact owns its eight lists, and writing a list property copies
// into the owned one. The records know nothing of the wire format.

#include <memory>
#include <string>
#include <string_view>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora::gcontacts {

class TWexCustomGContacts;

/// Kind of an e-mail or postal address; ftCustom: the kind is the text in CustomType.
enum TGFieldType { ftWork, ftHome, ftCustom };
/// Kind of a phone number.
enum TGPhoneType {
  ptMobile,
  ptWork,
  ptHome,
  ptMain,
  ptCustom,
  ptHomeFax,
  ptWorkFax,
  ptWorkMobile,
  ptPager
};
/// Protocol of a messenger address.
enum TGIMType { itGoogleTalk, itAIM, itYahoo, itSkype, itGQ, itMSN, itICQ, itJabber, itCustom };
/// Kind of a website.
enum TGWebsiteType { wtProfile, wtBlog, wtHomePage, wtWork, wtCustom };
/// Kind of a relation.
enum TGRelationType {
  grSpouse,
  grChild,
  grMother,
  grFather,
  grParent,
  grBrother,
  grSister,
  grPartner,
  grCustom
};

/// One e-mail address of a contact.
class TGEmail : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGEmail"; }
  std::string Address;
  /// The label of a custom kind (EmailType ftCustom).
  std::string CustomType;
  bool Primary = false;
  TGFieldType EmailType = ftWork;
  void Assign(const TPersistent* Source) override;
};

/// One phone number of a contact.
class TGPhoneNumber : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGPhoneNumber"; }
  std::string Number;
  /// The label of a custom kind (PhoneType ptCustom).
  std::string CustomType;
  bool Primary = false;
  TGPhoneType PhoneType = ptMobile;
  void Assign(const TPersistent* Source) override;
};

/// One postal address of a contact.
class TGPostalAddress : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGPostalAddress"; }
  /// The whole address as the service formats it; never written back.
  std::string Address;
  std::string CustomType;
  bool Primary = false;
  TGFieldType AddressType = ftWork;
  std::string Street;
  std::string PostCode;
  std::string City;
  std::string Country;
  std::string POBox;
  std::string Region;
  std::string Neighborhood;
  void Assign(const TPersistent* Source) override;
};

/// A user-defined field of a contact.
class TGCustomData : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGCustomData"; }
  std::string Key;
  std::string Value;
  void Assign(const TPersistent* Source) override;
};

/// A relation of a contact: the related person's name and the kind.
class TGRelation : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGRelation"; }
  TGRelationType Relation = grSpouse;
  std::string Value;
  /// The label of a custom kind (grCustom).
  std::string CustomRelation;
  void Assign(const TPersistent* Source) override;
};

/// One group a contact belongs to.
class TGContactGroup : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGContactGroup"; }
  /// The group's identifier, as in TGGroup::ID.
  std::string ID;
  void Assign(const TPersistent* Source) override;
};

/// A messenger address of a contact.
class TGInstantMessenger : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGInstantMessenger"; }
  std::string ID;
  TGIMType InstantMessengerType = itGoogleTalk;
  /// The protocol of itCustom.
  std::string CustomType;
  void Assign(const TPersistent* Source) override;
};

/// A website of a contact.
class TGWebsite : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGWebsite"; }
  std::string URL;
  TGWebsiteType WebsiteType = wtProfile;
  /// The label of wtCustom.
  std::string CustomType;
  void Assign(const TPersistent* Source) override;
};

class TGEmails : public TCollectionOf<TGEmail> {
 public:
  std::string ClassName() const override { return "TGEmails"; }
};
class TGPhoneNumbers : public TCollectionOf<TGPhoneNumber> {
 public:
  std::string ClassName() const override { return "TGPhoneNumbers"; }
};
class TGPostalAddresses : public TCollectionOf<TGPostalAddress> {
 public:
  std::string ClassName() const override { return "TGPostalAddresses"; }
};
class TGCustomItems : public TCollectionOf<TGCustomData> {
 public:
  std::string ClassName() const override { return "TGCustomItems"; }
};
class TGRelations : public TCollectionOf<TGRelation> {
 public:
  std::string ClassName() const override { return "TGRelations"; }
};
class TGContactGroups : public TCollectionOf<TGContactGroup> {
 public:
  std::string ClassName() const override { return "TGContactGroups"; }
};
class TGInstantMessengers : public TCollectionOf<TGInstantMessenger> {
 public:
  std::string ClassName() const override { return "TGInstantMessengers"; }
};
class TGWebsites : public TCollectionOf<TGWebsite> {
 public:
  std::string ClassName() const override { return "TGWebsites"; }
};

/// One contact group of the user.
class TGGroup : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGGroup"; }
  /// The last path segment of the group's entry address.
  std::string ID;
  /// The group's title.
  std::string Summary;
  void Assign(const TPersistent* Source) override;
};

/// One contact. Owns its eight lists. A contact made by a TGContacts knows the component of
/// that collection, whose access token its ImageURL carries.
class TGContact : public TCollectionItem {
 public:
  TGContact();
  ~TGContact() override;
  std::string ClassName() const override { return "TGContact"; }

  /// The last path segment of the contact's entry address; empty before it is added.
  std::string ID;
  std::string Title;
  /// As the service gives it; never written back.
  std::string FullName;
  std::string FirstName;
  std::string MiddleName;
  std::string LastName;
  std::string NamePrefix;
  std::string NameSuffix;
  std::string Notes;
  std::string Company;
  std::string JobTitle;
  /// The photo's address with the component's access token as "access_token", so that an
  /// image control can open it; empty without a photo. A contact of no component gives the
  /// stored address as it is.
  std::string ImageURL() const;
  /// Stores the photo's address as it is.
  void SetImageURL(const std::string& Value) { FImageURL = Value; }
  TGEmails* Emails() const noexcept { return FEmails.get(); }
  void SetEmails(const TGEmails* Value);
  TGPhoneNumbers* PhoneNumbers() const noexcept { return FPhoneNumbers.get(); }
  void SetPhoneNumbers(const TGPhoneNumbers* Value);
  TGPostalAddresses* PostalAddresses() const noexcept { return FPostalAddresses.get(); }
  void SetPostalAddresses(const TGPostalAddresses* Value);
  /// 0: none. A birthday without a year is held in the year 1800.
  TDate BirthDay = 0;
  std::string Nickname;
  TGCustomItems* CustomItems() const noexcept { return FCustomItems.get(); }
  void SetCustomItems(const TGCustomItems* Value);
  TGRelations* Relations() const noexcept { return FRelations.get(); }
  void SetRelations(const TGRelations* Value);
  TGContactGroups* Groups() const noexcept { return FGroups.get(); }
  void SetGroups(const TGContactGroups* Value);
  TGInstantMessengers* InstantMessengers() const noexcept { return FInstantMessengers.get(); }
  void SetInstantMessengers(const TGInstantMessengers* Value);
  TGWebsites* Websites() const noexcept { return FWebsites.get(); }
  void SetWebsites(const TGWebsites* Value);
  /// The account that owns the contact (the contacts feed's identifier); the group
  /// memberships are written only with it.
  std::string OwnerName;
  /// The day of the last change on the service.
  TDateTime Updated() const noexcept { return FUpdated; }

  /// The component whose token ImageURL carries; nullptr for none.
  TWexCustomGContacts* Component() const noexcept { return FComponent; }

  /// From another TGContact: copies of its lists and every property above, the stored
  /// photo address as stored; the component stays.
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomGContacts;
  friend class TGContacts;
  std::string FImageURL;
  TDateTime FUpdated = 0;
  TWexCustomGContacts* FComponent = nullptr;
  std::unique_ptr<TGEmails> FEmails;
  std::unique_ptr<TGPhoneNumbers> FPhoneNumbers;
  std::unique_ptr<TGPostalAddresses> FPostalAddresses;
  std::unique_ptr<TGCustomItems> FCustomItems;
  std::unique_ptr<TGRelations> FRelations;
  std::unique_ptr<TGContactGroups> FGroups;
  std::unique_ptr<TGInstantMessengers> FInstantMessengers;
  std::unique_ptr<TGWebsites> FWebsites;
};

/// The contacts of a component, which owns the collection; the contacts it makes know the
/// component.
class TGContacts : public TCollectionOf<TGContact> {
 public:
  explicit TGContacts(TWexCustomGContacts* AGContacts = nullptr);
  std::string ClassName() const override { return "TGContacts"; }
  /// The first contact whose ID equals ID exactly; nullptr when there is none.
  TGContact* Find(std::string_view ID) const;

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TWexCustomGContacts* FGContacts;
};

/// The contact groups of a component, which owns the collection.
class TGGroups : public TCollectionOf<TGGroup> {
 public:
  explicit TGGroups(TWexCustomGContacts* AGContacts = nullptr);
  std::string ClassName() const override { return "TGGroups"; }
  /// The first group whose ID equals ID exactly; nullptr when there is none.
  TGGroup* Find(std::string_view ID) const;
  /// The index of the first group whose ID equals Item's (not necessarily Item); -1 when
  /// there is none.
  int IndexOf(const TGGroup* Item) const;
};

}  // namespace nephora::gcontacts
