/*
 * Checks TLiveContactItem against JSON and copying: FromJSON is read over a contact whose members
 * were first set to other values, so a member the reader leaves alone shows up. It also checks the
 * names and owner a contact gets from its TLiveContactItems collection, and Assign. Contacts are
 * made through the collection wherever a display name is checked, because the "Item N" names come
 * from the position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/DeclaredDefaults.h"
#include "pim/OutlookJsonObject.h"
#include "pim/livecontacts/CloudLiveContactsRecords.h"
#include "platform/markup/Json.h"

namespace nephora::livecontacts {
namespace {

// Over a contact that held other values: texts always overwritten (a null as empty), the
// gender from two exact texts, the flags only from JSON true, the birthday's parts as
// numbers or 0.
TEST(LiveContactsRecords, ReaderTable) {
  // One flag stands for both IsFriend and IsFavorite, and only the whole-contact row sets it. The
  // same flag picks whether the loop expects the whole contact's ID, LastName, FullName and
  // UserID, or four empty texts.
  struct Case {
    const char* name;
    const char* json;
    TGender gender;
    bool isFriend;
    int day;
    int month;
    const char* firstName;
  } const cases[] = {
      {"a whole contact",
       R"({"id": "contact.1", "first_name": "Ines", "last_name": "De Smet", "name": "Ines De Smet",
           "gender": "female", "is_friend": true, "is_favorite": true, "user_id": "u1",
           "birth_day": 29, "birth_month": 3})",
       live::geFemale, true, 29, 3, "Ines"},
      {"male", R"({"gender": "male", "birth_day": "7", "birth_month": "12"})", live::geMale, false,
       7, 12, ""},
      {"nulls", R"({"first_name": null, "gender": null, "is_friend": null, "birth_day": null,
                   "birth_month": null})",
       live::geNotSpecified, false, 0, 0, ""},
      {"empty object", "{}", live::geNotSpecified, false, 0, 0, ""},
      {"other texts", R"({"gender": "Female", "is_friend": "true", "birth_day": "twelve",
                         "birth_month": 4.5})",
       live::geNotSpecified, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLiveContactItems items;
    TLiveContactItem& contact = *items.Add();
    // Every expected value differs from these seeds. For example, BirthDay 5 must become 0 for
    // "{}", so a member the reader skips fails its case.
    contact.LastName = contact.FullName = contact.UserID = "old";
    contact.Gender = live::geMale;
    contact.IsFriend = contact.IsFavorite = true;
    contact.BirthDay = 5;
    contact.BirthMonth = 6;
    contact.FromJSON(test::JsonObjectOf(c.json).get());
    EXPECT_EQ(contact.Gender, c.gender);
    EXPECT_EQ(contact.IsFriend, c.isFriend);
    // IsFavorite is compared with the friend flag because the one row with "is_friend": true also
    // has "is_favorite": true.
    EXPECT_EQ(contact.IsFavorite, c.isFriend);
    EXPECT_EQ(contact.BirthDay, c.day);
    EXPECT_EQ(contact.BirthMonth, c.month);
    EXPECT_EQ(contact.FirstName, c.firstName);
    // With FirstName empty, the display name falls back to "Item 0", the contact's position in
    // items.
    EXPECT_EQ(contact.GetDisplayName(), *c.firstName != '\0' ? c.firstName : "Item 0");
    if (c.isFriend) {
      EXPECT_EQ(
          contact.ID() + "|" + contact.LastName + "|" + contact.FullName + "|" + contact.UserID,
          "contact.1|De Smet|Ines De Smet|u1");
    } else {
      // Every row but the first must leave all four texts empty, so an absent or null member
      // replaces "old" rather than keeping it.
      EXPECT_EQ(contact.ID() + contact.LastName + contact.FullName + contact.UserID, "");
    }
  }
}

// A new contact is named after its position and holds the defaults declared for streaming,
// so that a stored contact reads back as it was.
TEST(LiveContactsRecords, NewContactsAndTheirStreamingDefaults) {
  TLiveContactItems items;
  items.Add();
  const TLiveContactItem& first = *items.Items(0);
  EXPECT_EQ(first.FirstName, "Item 0");
  EXPECT_EQ(first.BirthDay, 0);
  EXPECT_EQ(first.BirthMonth, 0);
  EXPECT_EQ(first.Gender, live::geNotSpecified);
  test::ExpectDeclaredDefaultsHeld(first);
  // Insert(0) names the new contact from the count at creation, "Item 1", and then places it
  // first.
  TLiveContactItem* inserted = items.Insert(0);
  EXPECT_EQ(inserted->FirstName, "Item 1");
  inserted->FirstName.clear();
  // Once FirstName is empty, the display name follows the current position 0, not the name given
  // at creation.
  EXPECT_EQ(inserted->GetDisplayName(), "Item 0");
  EXPECT_EQ(inserted->GetOwner(), &items);
}

TEST(LiveContactsRecords, AssignCopiesAllButTheFullName) {
  TLiveContactItem source;
  source.FromJSON(test::JsonObjectOf(
                      R"({"id": "contact.1", "first_name": "Ines", "last_name": "De Smet",
                          "name": "Ines De Smet", "gender": "female", "is_friend": true,
                          "is_favorite": true, "user_id": "u1", "birth_day": 29,
                          "birth_month": 3})")
                      .get());
  TLiveContactItem target;
  // A value the source cannot match, so a copied FullName would show.
  target.FullName = "mine";
  target.Assign(&source);
  EXPECT_EQ(target.ID(), "contact.1");
  EXPECT_EQ(target.FirstName + "|" + target.LastName + "|" + target.UserID, "Ines|De Smet|u1");
  EXPECT_EQ(target.Gender, live::geFemale);
  EXPECT_TRUE(target.IsFriend && target.IsFavorite);
  EXPECT_EQ(target.BirthDay, 29);
  EXPECT_EQ(target.BirthMonth, 3);
  EXPECT_EQ(target.FullName, "mine");
  TCollectionItem other;
  target.Assign(&other);  // another class: ignored
  EXPECT_EQ(target.ID(), "contact.1");
}

}  // namespace
}  // namespace nephora::livecontacts
