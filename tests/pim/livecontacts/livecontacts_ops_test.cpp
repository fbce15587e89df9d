/*
 * Drives the contacts component against a fake HTTP service: the listing carries the token in the
 * query and must fail whole on unusable replies, while Add sends it as a bearer header with a JSON
 * body. SentBody is the shared path for body checks: it answers one POST on a new fake and returns
 * what was sent. TearDown searches the fixture's log file for the token in both forms.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "pim/OutlookJsonObject.h"
#include "pim/PimRequests.h"
#include "pim/livecontacts/CloudLiveContacts.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::livecontacts {
namespace {

using test::FakeReply;
using test::FakeService;
using test::LiveContactsPreset;

using Contacts = test::WithTokens<TWexLiveContacts>;

constexpr const char* kContactsToken = "T+/=";

std::string ContactsApi(const std::string& Path) {
  return LiveContactsPreset::Api + Path;
}

class LiveContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    contacts_->SetTokens(kContactsToken);
    contacts_->Logging = true;
    contacts_->LogLevel = llDetail;
    contacts_->LogFileName = dir_.Path("contacts.log");
  }
  void TearDown() override {
    if (FileExists(contacts_->LogFileName)) {
      const std::string log = ReadFileBytes(contacts_->LogFileName);
      EXPECT_EQ(log.find(kContactsToken), std::string::npos);
      EXPECT_EQ(log.find("T%2B%2F%3D"), std::string::npos);
    }
  }
  // The body Add sent for Contact, as the fake received it with the bearer token.
  std::string SentBody(const TLiveContactItem& Contact) {
    // A new fake for each call, whose first request is then this Add's, even when SentBody runs in
    // a loop.
    FakeService fake(LiveContactsPreset::Options());
    fake.On("POST", ContactsApi("me/contacts")).Reply(FakeReply::Json(201, R"({"id": "c"})"));
    contacts_->Add(&Contact);
    const auto r = fake.Request(0);
    EXPECT_EQ(r.Target, ContactsApi("me/contacts"));
    // Both headers, with the token unencoded after Bearer.
    EXPECT_EQ(
        test::ServiceHeaderLines(r, {"Authorization", "Content-Type"}),
        (std::vector<std::string>{"Authorization: Bearer T+/=", "Content-Type: application/json"}));
    return r.Body;
  }

  test::TempFolder dir_{"nephora-livecontacts"};
  std::unique_ptr<Contacts> contacts_ = MakeComponent<Contacts>();
};

TEST_F(LiveContacts, GetContactsRefillsTheItemsWithTheTokenInTheAddress) {
  FakeService fake(LiveContactsPreset::Options());
  // The first reply fills the contacts; the next three, a 401, a null data and HTML, feed the
  // failing calls below.
  fake.On("GET", ContactsApi("me/contacts/"))
      .Reply(FakeReply::Json(200, ReadFileBytes(LiveContactsPreset::Data("contacts.json"))))
      .Reply(FakeReply::Json(401, R"({"error": {"code": "request_token_expired"}})"))
      .Reply(FakeReply::Json(200, R"({"data": null})"))
      .Reply(FakeReply::Text(200, "<html>"));
  // Replaced by the listing: a count of two afterwards leaves no room for it.
  contacts_->Items()->Add()->LastName = "old";
  contacts_->GetContacts();
  ASSERT_EQ(contacts_->Items()->Count(), 2);
  const TLiveContactItem& ines = *contacts_->Items()->Items(0);
  const TLiveContactItem& second = *contacts_->Items()->Items(1);
  EXPECT_EQ(ines.ID(), "contact.4c2a1e9b7d3f4a6c8e0b2d4f6a8c0e1f");
  EXPECT_EQ(ines.FullName, "Ines De Smet");
  EXPECT_EQ(ines.Gender, live::geFemale);
  EXPECT_EQ(ines.BirthDay, 29);
  EXPECT_EQ(ines.BirthMonth, 3);
  // The second contact has no name, so its display name falls back to its position.
  EXPECT_EQ(second.GetDisplayName(), "Item 1");
  // No gender and no birthday read as geNotSpecified and 0.
  EXPECT_EQ(second.Gender, live::geNotSpecified);
  EXPECT_EQ(second.BirthDay, 0);
  EXPECT_EQ(second.UserID, "");
  EXPECT_TRUE(second.IsFavorite);
  EXPECT_EQ(contacts_->Items()->GetOwner(), contacts_.get());

  // Replies that are not a listing raise and leave the contacts alone.
  for (int i = 0; i < 3; ++i) EXPECT_THROW(contacts_->GetContacts(), EListingError);
  EXPECT_EQ(contacts_->Items()->Count(), 2);
  // Every listing call, the failed ones too, sent the token only in the query.
  for (const auto& r : fake.Requests()) {
    EXPECT_EQ(r.Target, ContactsApi("me/contacts/?access_token=T%2B%2F%3D"));
    EXPECT_FALSE(r.HasHeader("Authorization"));
  }
}

// The listing, refused, cut short, not a listing, an empty object or holding an element that
// is no object, raises and keeps the contacts.
TEST_F(LiveContacts, GetContactsFailsWhole) {
  const auto held = [](Contacts& C) {
    return test::HeldTexts(*C.Items(), [](const TLiveContactItem& I) { return I.LastName; });
  };
  contacts_->Items()->Add()->LastName = "kept";
  FakeService fake(LiveContactsPreset::Options());
  test::ExpectOneRequestListingsFailWhole<Contacts>(
      *contacts_, fake,
      {{"contacts", "GET", ContactsApi("me/contacts/"),
        [](Contacts& C) { return test::ListingError([&] { C.GetContacts(); }); }, held}});
  // A listing that holds the number 7 among its elements.
  fake.On("GET", ContactsApi("me/contacts/"))
      .Reply(FakeReply::Json(200, R"({"data": [{"id": "c1"}, 7]})"));
  // This raises EConvertError rather than EListingError, and still keeps the contact.
  EXPECT_THROW(contacts_->GetContacts(), EConvertError);
  EXPECT_EQ(held(*contacts_), "kept;");
}

TEST_F(LiveContacts, AddSendsTheContactAndChangesNothingHere) {
  TLiveContactItem contact;
  contact.FirstName = "Ann \"Nan\"";
  contact.LastName = "O'Neil";
  contact.Gender = live::geFemale;
  contact.BirthDay = 29;
  contact.BirthMonth = 2;
  contact.IsFriend = true;
  // Matched byte for byte with the stored body, so member order and the escaping of both quote
  // kinds are fixed by the file.
  EXPECT_EQ(SentBody(contact), ReadFileBytes(LiveContactsPreset::Data("contact-body.json")));
  // The contact does not take the "c" the reply gave, and Add puts nothing into Items.
  EXPECT_EQ(contact.ID(), "");
  EXPECT_EQ(contacts_->Items()->Count(), 0);

  FakeService none(LiveContactsPreset::Options());
  // A null contact sends nothing to the fake that is waiting.
  contacts_->Add(nullptr);
  EXPECT_EQ(none.RequestCount(), 0u);
}

// "gender" only for a gender; "birth_day" and "birth_month" only for a real day and month.
TEST_F(LiveContacts, TheBodyLeavesOutWhatTheContactDoesNotHave) {
  // Day and month are checked on their own: 1 to 31 and 1 to 12 go out, 0, -1, 32 and 13 are left
  // out, so day 5 with month 0 sends only birth_day.
  struct Case {
    const char* name;
    TGender gender;
    int day;
    int month;
    const char* members;
  } const cases[] = {
      {"nothing", live::geNotSpecified, 0, 0, "first_name last_name is_friend is_favorite"},
      {"male, 1 January", live::geMale, 1, 1,
       "first_name last_name gender birth_day birth_month is_friend is_favorite"},
      {"31 December", live::geNotSpecified, 31, 12,
       "first_name last_name birth_day birth_month is_friend is_favorite"},
      {"out of range", live::geNotSpecified, 32, 13, "first_name last_name is_friend is_favorite"},
      {"negative", live::geNotSpecified, -1, -1, "first_name last_name is_friend is_favorite"},
      {"a day without a month", live::geFemale, 5, 0,
       "first_name last_name gender birth_day is_friend is_favorite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLiveContactItem contact;
    contact.Gender = c.gender;
    contact.BirthDay = c.day;
    contact.BirthMonth = c.month;
    const auto body = test::JsonObjectOf(SentBody(contact));
    std::string members;
    // Member names in body order, so the cases fix the order as well as the set.
    for (int i = 0; i < body->Count(); ++i)
      members += (i > 0 ? " " : "") + body->Pairs(i)->JsonString()->Value();
    EXPECT_EQ(members, c.members);
    // A day that is sent must be the contact's own number.
    if (const TJSONValue* day = body->GetValue("birth_day")) {
      EXPECT_EQ(day->Value(), IntToStr(c.day));
    }
  }
}

TEST_F(LiveContacts, HostileNamesReadBackUnchanged) {
  const std::vector<std::string> texts = {
      "quote \" and \"\"",
      "back\\slash\\",
      "cr\rlf\nboth\r\n",
      std::string("controls \x01\x1f\x7f nul ") + std::string(1, '\0') + "!",
      "non-ASCII \u00e9\u4e2d\u2028\U0001F600",
      "\", \"is_favorite\": true, \"x\": \"",
  };
  std::vector<std::string> bodies;
  for (const std::string& text : texts) {
    TLiveContactItem contact;
    contact.FirstName = contact.LastName = text;
    bodies.push_back(SentBody(contact));
  }
  const auto read = test::JsonBodyStrings(bodies);
  ASSERT_EQ(read.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(read[i].count("invalid"), 0u) << read[i].at("invalid");
    EXPECT_EQ(read[i].at("first_name"), HexEncode(texts[i], true));
    EXPECT_EQ(read[i].at("last_name"), HexEncode(texts[i], true));
    // Only the two name strings come back, so the text that tries to close the string and add
    // members stayed inside its string.
    EXPECT_EQ(read[i].size(), 2u);
    // is_favorite keeps its false, though one text tries to set it to true.
    EXPECT_EQ(test::JsonObjectOf(bodies[i])->GetValue("is_favorite")->Value(), "false");
  }
}

}  // namespace
}  // namespace nephora::livecontacts
