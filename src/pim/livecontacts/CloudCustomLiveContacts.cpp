/*
 * Live contacts client: AfterConstruction creates the Items collection and adds the sign-in
 * scopes, GetContacts refills Items with one record per object of the signed listing, and Add
 * posts a JSON body built by GetContactData. FItems is created only in AfterConstruction, so
 * SetItems and GetContacts depend on it having run.
 */
#include "pim/livecontacts/CloudCustomLiveContacts.h"

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"

namespace nephora::livecontacts {

namespace {

constexpr const char* kLiveContactsDevURL =
    "https://msdn.microsoft.com/en-us/library/live/hh243641.aspx";
// The contact body as the service's documentation shows it: a member per line after four
// blanks.
constexpr TJSONLayout kLiveContactLayout{"{\r\n", "\r\n}", "    ", ",\r\n", ": ", "{}", ", "};

}  // namespace

TWexCustomLiveContacts::~TWexCustomLiveContacts() = default;

void TWexCustomLiveContacts::AfterConstruction() {
  // The Live base's own setup runs first; the scopes below are added to whatever Scopes() then
  // holds.
  TCloudLiveWin::AfterConstruction();
  FItems = std::make_unique<TLiveContactItems>(this);
  for (const char* scope :
       {"wl.basic", "wl.contacts_birthday", "wl.contacts_create", "wl.emails", "wl.offline_access"})
    Scopes()->Add(scope);
  App()->DevURL = kLiveContactsDevURL;
  App()->Service = "Microsoft Live Contacts";
}

void TWexCustomLiveContacts::SetItems(const TLiveContactItems* Value) {
  FItems->Assign(Value);
}

void TWexCustomLiveContacts::GetContacts() {
  FillWhole(*this, *FItems, [&] {
    // Each object in the listing becomes one new record, filled through FromJSON.
    ReadLiveListing(SignURL("me/contacts/?"),
                    [&](const TJSONObject& Contact) { FItems->Add()->FromJSON(&Contact); });
  });
}

std::string TWexCustomLiveContacts::GetContactData(const TLiveContactItem& Item) {
  TJSONBody body;
  body.Add("first_name", Item.FirstName).Add("last_name", Item.LastName);
  // Only female and male produce a gender member; any other Gender value leaves it out.
  if (Item.Gender == live::geFemale || Item.Gender == live::geMale)
    body.Add("gender", Item.Gender == live::geFemale ? "female" : "male");
  // A day or month of 0 (none) would put a birthday on the contact that it never had.
  if (Item.BirthDay >= 1 && Item.BirthDay <= 31) body.Add("birth_day", Item.BirthDay);
  // The month works the same way: 12 is sent, while 0 or 13 is left out. Day and month are checked
  // separately, so one can be sent without the other.
  if (Item.BirthMonth >= 1 && Item.BirthMonth <= 12) body.Add("birth_month", Item.BirthMonth);
  // Both flags are sent every time, false included.
  body.Add("is_friend", Item.IsFriend).Add("is_favorite", Item.IsFavorite);
  return body.Text(kLiveContactLayout);
}

void TWexCustomLiveContacts::Add(const TLiveContactItem* Item) {
  if (Item == nullptr) return;
  // The request goes out with Send, not Call, so the reply is never parsed and no ID comes back to
  // Item.
  LiveBearerRpc(true).Send("POST", "me/contacts", GetContactData(*Item));
}

}  // namespace nephora::livecontacts
