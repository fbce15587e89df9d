#pragma once
// The Google Contacts client over the GData contacts feeds, version 3 (Atom entries): the
// contacts and groups of the signed-in user, writing and deleting them, a contact's photo,
// and the token's remaining life. Signs in through the Google account base.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/accounts/CloudGoogleWin.h"
#include "pim/gcontacts/CloudGContactsRecords.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
struct TRpcRequest;
class TXmlNode;
}  // namespace nephora

namespace nephora::gcontacts {

/// The host of the contacts feeds.
inline constexpr const char* kGContactsHost = "www.google.com";

/// The service's error rule: a reply is an error unless its status is 2xx.
bool IsGContactsError(const TRpcReply& Reply);

/// Text for the content of an Atom element: "&", "<", ">" and "%" become "&amp;", "&lt;",
/// "&gt;" and "&#37;", in that order; nothing else changes.
std::string XMLEscape(std::string_view Text);
/// The date of "YYYY-MM-DD..." (a time after the tenth character is ignored); 0 unless the
/// year is above 0, the month 1 to 12 and the day a day of that month.
TDate GDataDateToDate(std::string_view Text);
/// The text after the last "/"; the whole text when it holds none.
std::string IDFromURL(std::string_view Text);

/// The Google Contacts client. Owns Contacts, Groups and the contact GetContactByID fills;
/// the caller frees none of them. Main thread only.
class TWexCustomGContacts : public TCloudGoogleWin {
 public:
  explicit TWexCustomGContacts(TComponent* AOwner);
  ~TWexCustomGContacts() override;
  std::string ClassName() const override { return "TWexCustomGContacts"; }

  /// The contacts of the last GetContacts.
  TGContacts* Contacts() const noexcept { return FContacts.get(); }
  /// The groups of the last GetContactGroups.
  TGGroups* Groups() const noexcept { return FGroups.get(); }

  /// Passes when the contacts feed answers with an Atom feed (asking for one contact).
  bool TestTokens() override;

  /// Refills Groups with every group of the user (every page of the feed). A page refused,
  /// cut short, or that is not a feed of groups (no Atom feed, no category naming the group
  /// kind, an entry without its Atom identifier), and a next link off the feed's origin or
  /// one that repeats, raise (EListingError, or the transport error) and leave Groups as it
  /// was.
  virtual void GetContactGroups();
  /// Refills Contacts with every contact of the user (every page of the feed), each with
  /// the feed's identifier as its OwnerName. Raises as GetContactGroups does (a page must be
  /// a feed of contacts), leaving Contacts as it was.
  virtual void GetContacts();
  /// Empties the component's look-up contact, fills it with contact ContactID and answers
  /// it (emptied when the service has no such contact); nullptr, and nothing sent, for an
  /// empty identifier. The record stays the component's and is refilled by the next call.
  virtual TGContact* GetContactByID(const std::string& ContactID);
  /// Creates Item on the service; answers the status. On 201 Item takes its new ID. Item
  /// is not put into Contacts.
  virtual int Add(TGContact* Item);
  /// Creates Item on the service; an accepted one takes its ID and title from the answer.
  /// Item is not put into Groups.
  virtual void AddGroup(TGGroup* Item);
  /// Overwrites the service's contact with Item (whatever version it holds); answers the
  /// status.
  int Update(TGContact* Item);
  /// Deletes Item on the service; Item stays where it is.
  void Delete(TGContact* Item);
  /// Makes the local file FileName the contact's photo, sent with its own MIME type. A file
  /// that does not exist sends nothing.
  void UpdateImage(TGContact* Item, const std::string& FileName);
  /// Removes the contact's photo.
  void DeleteImage(TGContact* Item);
  /// Overwrites the service's group with Item.
  void UpdateGroup(TGGroup* Item);
  /// Deletes Item on the service. When the service accepts, Item is freed (and so taken
  /// out of its collection) and the result is true; otherwise Item stays.
  bool DeleteGroup(TGGroup* Item);
  /// The seconds the access token has left; 0 when the service tells none.
  std::int32_t AccessTokenLifeTime();

 protected:
  void AfterConstruction() override;

  /// Reads one contact entry into Contact, appending to its lists.
  static void ParseContact(TGContact* Contact, const TXmlNode& Entry);
  /// The Atom entry of a contact, for creating and updating it.
  static std::string GetContactData(const TGContact* Contact);
  /// The Atom entry of a group, for creating and updating it.
  static std::string GetGroupData(const TGGroup* Group);

 private:
  friend class TGContact;
  const std::string& PhotoToken() const noexcept { return FToken_Access; }
  TRpcClient Rpc();

  std::string FAPIBase;
  std::unique_ptr<TGContacts> FContacts;
  std::unique_ptr<TGGroups> FGroups;
  std::unique_ptr<TGContact> FLookup;
};

}  // namespace nephora::gcontacts
