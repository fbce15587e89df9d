/*
 * Reads Live contacts from the service's contact objects and gives new contacts a placeholder
 * name. FromJSON turns one object into a contact, CreateItem names each contact the collection
 * makes, and Assign copies one contact into another.
 */
#include "pim/livecontacts/CloudLiveContactsRecords.h"

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::livecontacts {

// An emptied FirstName falls back to the current position, so the third contact shows "Item 2".
std::string TLiveContactItem::GetDisplayName() const {
  return !FirstName.empty() ? FirstName : "Item " + IntToStr(Index());
}

void TLiveContactItem::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  FID = GetJSONText(jo, "id");
  FirstName = GetJSONText(jo, "first_name");
  LastName = GetJSONText(jo, "last_name");
  FullName = GetJSONText(jo, "name");
  const std::string gender = GetJSONText(jo, "gender");
  // Only the exact lower-case texts match, so "Female" or an absent member gives geNotSpecified.
  Gender = gender == "female" ? live::geFemale
           : gender == "male" ? live::geMale
                              : live::geNotSpecified;
  IsFriend = GetJSONTrue(jo, "is_friend");
  IsFavorite = GetJSONTrue(jo, "is_favorite");
  UserID = GetJSONText(jo, "user_id");
  // A text that is no whole number, or an absent member, gives 0: "7" is 7, while "" and "July"
  // are 0.
  BirthDay = StrToIntDef(GetJSONText(jo, "birth_day"), 0);
  BirthMonth = StrToIntDef(GetJSONText(jo, "birth_month"), 0);
}

void TLiveContactItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TLiveContactItem*>(Source);
  if (src == nullptr) return;
  FID = src->FID;
  FirstName = src->FirstName;
  LastName = src->LastName;
  Gender = src->Gender;
  IsFriend = src->IsFriend;
  IsFavorite = src->IsFavorite;
  UserID = src->UserID;
  BirthDay = src->BirthDay;
  BirthMonth = src->BirthMonth;
}

std::unique_ptr<TCollectionItem> TLiveContactItems::CreateItem() const {
  // Named after the position it is added at: Insert puts it elsewhere afterwards.
  auto contact = std::make_unique<TLiveContactItem>();
  // Count() is read before the collection takes the item, so the first contact is "Item 0".
  contact->FirstName = "Item " + IntToStr(Count());
  return contact;
}

}  // namespace nephora::livecontacts
