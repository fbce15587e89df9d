#pragma once
// The Outlook contacts records: contacts with their postal and e-mail addresses, each read
// from one JSON object of the REST API (FromJSON), and the collections that own them.

#include <cstdint>
#include <memory>
#include <string>

#include "persistence/CloudPictureFormat.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::outlookcontacts {

/// The format of a contact photo, found from its leading bytes.
using TPictureFormat = TCloudPictureFormat;

/// A postal address of a contact, owned by the contact.
class TOutlookContactAddress : public TPersistent {
 public:
  std::string ClassName() const override { return "TOutlookContactAddress"; }

  std::string Street;
  std::string City;
  std::string State;
  /// "CountryOrRegion" on the wire.
  std::string Country;
  std::string PostalCode;
};

/// One e-mail address of a contact, owned by the contact's list.
class TOutlookContactEmail : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TOutlookContactEmail"; }

  std::string Address;
  std::string DisplayName;

  /// Sets both from "Address" and "Name" (empty when absent); nil changes nothing. The
  /// object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies DisplayName and Address from another e-mail record; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The e-mail addresses of a contact; GetOwner gives the contact.
class TOutlookContactEmails : public TCollectionOf<TOutlookContactEmail> {
 public:
  using TCollectionOf::Add;
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TOutlookContactEmails"; }

  /// A new record whose Address is AEmailAddress.
  TOutlookContactEmail* Add(const std::string& AEmailAddress);
};

/// One contact. Owns its EmailAddresses and both addresses. Through the collection that
/// holds it, a contact reaches the component that made that collection, which fetches and
/// sends its photo (Image, UploadImage).
class TOutlookContactItem : public TCollectionItem {
 public:
  TOutlookContactItem();
  ~TOutlookContactItem() override;
  std::string ClassName() const override { return "TOutlookContactItem"; }

  const std::string& ID() const noexcept { return FID; }
  std::string FirstName;
  std::string LastName;
  std::string DisplayName;
  /// The clock time as the service writes it; 0: none.
  TDateTime BirthDay = 0;
  TOutlookContactEmails* EmailAddresses() const noexcept { return FEmailAddresses.get(); }
  /// Copies Value's records into the contact's own list.
  void SetEmailAddresses(const TOutlookContactEmails* Value);
  std::string MobilePhone;
  TOutlookContactAddress* HomeAddress() const noexcept { return FHomeAddress.get(); }
  /// Copies the five fields of Value into the contact's own address.
  void SetHomeAddress(const TOutlookContactAddress* Value);
  TOutlookContactAddress* BusinessAddress() const noexcept { return FBusinessAddress.get(); }
  void SetBusinessAddress(const TOutlookContactAddress* Value);
  std::string JobTitle;
  std::string CompanyName;
  /// The local picture file set with SetImage; when none is set, the contact's photo as
  /// the owning component downloads it now, on every read (empty: no photo, or a contact
  /// that no component's collection holds). The downloaded name is not kept.
  std::string Image() const;
  void SetImage(const std::string& Value) { FImage = Value; }

  /// Sends the file AFileName as the contact's photo through the owning component; false
  /// for a contact that no component's collection holds.
  bool UploadImage(const std::string& AFileName);

  /// Fills the contact from one contact object of the service: the texts every time (a
  /// JSON null as empty), the addresses when present, "Birthday" when present (null: 0)
  /// and the e-mail list anew. The object stays the caller's.
  void FromJSON(const TJSONObject* jo);
  /// Copies the contact but DisplayName and Image from another contact: the e-mail list as
  /// new records of its own, the addresses field by field; any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FID;
  std::string FImage;
  std::unique_ptr<TOutlookContactEmails> FEmailAddresses;
  std::unique_ptr<TOutlookContactAddress> FHomeAddress;
  std::unique_ptr<TOutlookContactAddress> FBusinessAddress;
};

/// A list of contacts; GetOwner gives the component that made it.
class TOutlookContactItems : public TCollectionOf<TOutlookContactItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TOutlookContactItems"; }
};

}  // namespace nephora::outlookcontacts
