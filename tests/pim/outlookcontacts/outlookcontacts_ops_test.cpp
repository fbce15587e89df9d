/*
 * Tests the Outlook contacts component against a fake service: paged listing, add, update, delete,
 * and photo download and upload. The fixture gives every test a token holding '+', '/' and '=' and
 * detailed logging into a temporary folder. After each test, TearDown checks every recorded
 * request for the Bearer header and the expected Content-Type, and checks that the raw token never
 * reached the log. Replies are queued per method and address and are consumed in order, so each
 * test checks how many requests were made. This shows which calls stopped before reaching the
 * network.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "pim/OutlookJsonObject.h"
#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "platform/markup/Json.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::outlookcontacts {
namespace {

using test::FakeReply;
using test::FakeService;
using test::OutlookContactsPreset;

using Contacts = test::WithTokens<TWexOutlookContacts>;

// Builds a full address from the preset base; for example "me/contacts" becomes Api +
// "me/contacts".
std::string ContactsApi(const std::string& Path) {
  return OutlookContactsPreset::Api + Path;
}

// A contact object as the service answers it.
std::string ContactJSON(const std::string& Id, const std::string& GivenName) {
  return R"({"Id": ")" + Id + R"(", "GivenName": ")" + GivenName +
         R"(", "Surname": "S", "Birthday": null, "EmailAddresses": [{"Address": "a@x"}]})";
}

// A picture of Size bytes that starts with the PNG signature.
std::string PngBytes(std::size_t Size = 64) {
  // The length is given so that all eight signature bytes are kept exactly.
  std::string bytes("\x89PNG\r\n\x1A\n", 8);
  // Filler bytes are i*7 cut to a char; a Size of 8 or less returns the signature alone.
  // PngBytes(43) is one byte short of the 44 the format check needs, so it reads as no format.
  for (std::size_t i = bytes.size(); i < Size; ++i) bytes += static_cast<char>(i * 7);
  return bytes;
}

// The names of the files in a folder.
std::vector<std::string> FolderEntries(const std::string& Dir) {
  std::vector<std::string> names;
  // Lists the top level only, so tests can count the files written straight into the folder.
  for (const auto& entry : std::filesystem::directory_iterator(Dir))
    names.push_back(entry.path().filename().string());
  return names;
}

class OutlookContacts : public ::testing::Test {
 protected:
  // The token's '+', '/' and '=' would change under URL encoding, so the Bearer check in TearDown
  // also catches a token that was encoded or mangled.
  void SetUp() override {
    contacts_->SetTokens("T+/=");
    contacts_->Logging = true;
    contacts_->LogLevel = llDetail;
    contacts_->LogFileName = logs_.Path("contacts.log");
  }
  void TearDown() override {
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
      // JSON is declared on every request but the listing and the photo upload.
      const bool listing = r.Target.rfind(ContactsApi("me/contacts?"), 0) == 0;
      // The photo upload sends raw bytes, so it is the one request declared as an octet stream.
      const bool upload = r.Method == "PATCH" && r.Target.ends_with("/photo/$value");
      EXPECT_EQ(r.Header("Content-Type"),
                listing ? "" : (upload ? "application/octet-stream" : "application/json"));
    }
    // Even at llDetail, the log must not hold the token text.
    EXPECT_EQ(ReadFileBytes(contacts_->LogFileName).find("T+/="), std::string::npos);
  }
  /// A contact of the application: every field and two e-mail addresses.
  static void FillContact(TOutlookContactItem& C) {
    // The quote and the non-ASCII letters test JSON escaping in the body, which is compared with
    // the golden file in the add test.
    C.FirstName = "Zo\u00eb \"Z\"";
    C.LastName = "Lambert";
    // DisplayName and the image name are filled in only to show that the sent body leaves them
    // out.
    C.DisplayName = "not sent";
    C.SetImage("not sent.png");
    // The birthday carries a time of day, and the reader keeps it as written, without a zone
    // shift.
    C.BirthDay = EncodeDateTime(1974, 5, 20, 11, 59, 0, 0);
    C.MobilePhone = "+1 425";
    C.CompanyName = "Contoso";
    C.JobTitle = "Designer";
    C.BusinessAddress()->Street = "1 Main St";
    C.BusinessAddress()->City = "Redmond";
    C.BusinessAddress()->State = "WA";
    C.BusinessAddress()->Country = "USA";
    C.BusinessAddress()->PostalCode = "98052";
    C.HomeAddress()->City = "Gen\u00e8ve";
    C.EmailAddresses()->Add("zoe@contoso.example")->DisplayName = "Zo\u00eb";
    C.EmailAddresses()->Add("z@home.example");
  }

  test::TempFolder logs_{"nephora-outlookcontacts"};
  FakeService fake_{OutlookContactsPreset::Options()};
  // Members are built in order, so the fake service is up before the component is made.
  std::unique_ptr<Contacts> contacts_ = MakeComponent<Contacts>();
};

TEST_F(OutlookContacts, GetContactsAsksForThePageItIsGiven) {
  // With size 25 and index 4, $skip is 25*4 = 100. A size of 0 becomes $top=100 with $skip=0,
  // whatever the index. A negative index gives $skip=0.
  struct Case {
    int size;
    int index;
    const char* target;
  } const cases[] = {
      {25, 4, "me/contacts?$top=25&$skip=100"},
      {0, 4, "me/contacts?$top=100&$skip=0"},
      {10, -1, "me/contacts?$top=10&$skip=0"},
      {0, 0, "me/contacts?$top=100&$skip=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    fake_.On("GET", ContactsApi(c.target))
        .Reply(FakeReply::Json(200, "{\"value\": [" + ContactJSON("C1", "Ann") + ", " +
                                        ContactJSON("C2", "Bo") + "]}"));
    // A blank item is added before each read; a count of exactly 2 afterwards proves that
    // GetContacts replaces the list rather than appending to it.
    contacts_->Items()->Add();
    contacts_->GetContacts(c.size, c.index);
    ASSERT_EQ(contacts_->Items()->Count(), 2);
    EXPECT_EQ(contacts_->Items()->Items(1)->ID(), "C2");
    EXPECT_EQ(contacts_->Items()->Items(1)->FirstName, "Bo");
    EXPECT_EQ(contacts_->Items()->Items(1)->EmailAddresses()->Items(0)->Address, "a@x");
  }
  // Each case makes exactly one request.
  EXPECT_EQ(fake_.RequestCount(), 4u);
}

// The one page of contacts, refused, cut short, not a listing or an empty object, raises and
// never reads as a page without contacts; so does a page without its "value" array or with
// an element that is no object. The contacts held stay.
TEST_F(OutlookContacts, GetContactsRaisesAndKeepsTheContactsWhenThePageIsNotRead) {
  // HeldTexts joins the IDs of the held items with a ';' after each, so a single kept item reads
  // "kept;".
  const auto held = [](Contacts& C) {
    return test::HeldTexts(*C.Items(), [](const TOutlookContactItem& I) { return I.ID(); });
  };
  contacts_->Items()->Add()->FromJSON(test::JsonObjectOf(R"({"Id": "kept"})").get());
  // Runs the shared failing-page cases against the contacts GET; after each one, held must still
  // show the kept contact.
  test::ExpectOneRequestListingsFailWhole<Contacts>(
      *contacts_, fake_,
      {{"contacts", "GET", ContactsApi("me/contacts"),
        [](Contacts& C) { return test::ListingError([&] { C.GetContacts(0, 0); }); }, held}});
  // Two more pages: the array under the wrong key "values", then an array holding a null element.
  // Each must raise and leave "kept" in place.
  fake_.On("GET", ContactsApi("me/contacts?$top=100&$skip=0"))
      .Reply(FakeReply::Json(200, R"({"values": []})"))
      .Reply(FakeReply::Json(200, R"({"value": [null]})"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(contacts_->GetContacts(0, 0), Exception);
    EXPECT_EQ(held(*contacts_), "kept;");
  }
}

TEST_F(OutlookContacts, AddAndUpdateSendTheContactAndReadTheReplyBack) {
  const std::string golden = ReadFileBytes(OutlookContactsPreset::Data("contact-body.txt"));
  // The first POST is answered with an ID holding '/' and '='; the second is refused with 400.
  fake_.On("POST", ContactsApi("me/contacts"))
      .Reply(FakeReply::Json(201, ContactJSON("NEW/1=", "Zo\\u00eb")))
      .Reply(FakeReply::Json(400, R"({"error": {"code": "ErrorInvalidRequest"}})"));
  // The ID goes into the PATCH path percent-encoded: "NEW/1=" becomes "NEW%2F1%3D".
  fake_.On("PATCH", ContactsApi("me/contacts/NEW%2F1%3D"))
      .Reply(FakeReply::Json(200, ContactJSON("NEW/1=", "Renamed")))
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"));
  TOutlookContactItem contact;
  FillContact(contact);
  ASSERT_TRUE(contacts_->Add(&contact));
  // The body must match the golden file byte for byte.
  EXPECT_EQ(fake_.Request(0).Body, golden);
  EXPECT_EQ(contact.ID(), "NEW/1=");
  // Add reads the reply back into the contact, replacing both addresses with the reply's one; the
  // component's Items list is not touched.
  EXPECT_EQ(contact.BirthDay, 0);  // the reply's null
  EXPECT_EQ(contact.EmailAddresses()->Count(), 1);
  EXPECT_EQ(contacts_->Items()->Count(), 0);

  contact.FirstName = "Renamed";
  ASSERT_TRUE(contacts_->Update(&contact));
  EXPECT_EQ(contact.FirstName, "Renamed");
  // Update sends the changed GivenName and reads the 200 reply back into the contact.
  const auto patched = test::JsonObjectOf(fake_.Request(1).Body);
  EXPECT_EQ(TCloudBase::GetJSONProp(patched.get(), "GivenName"), "Renamed");

  // Refusals leave the contact as it was.
  TOutlookContactItem refused;
  FillContact(refused);
  // The refused Add leaves the ID empty and the fields unchanged, and the 404 leaves the updated
  // contact as it was. The null calls send nothing, which is why there are exactly 4 requests.
  EXPECT_FALSE(contacts_->Add(&refused));
  EXPECT_EQ(refused.ID(), "");
  EXPECT_EQ(refused.FirstName, "Zo\u00eb \"Z\"");
  EXPECT_FALSE(contacts_->Update(&contact));
  EXPECT_EQ(contact.FirstName, "Renamed");
  EXPECT_FALSE(contacts_->Add(nullptr));
  EXPECT_FALSE(contacts_->Update(nullptr));
  EXPECT_EQ(fake_.RequestCount(), 4u);
}

// A contact without a birthday sends none (day 0 would be stored as 1899-12-30); one without
// e-mail addresses sends an empty list; any text arrives unchanged.
TEST_F(OutlookContacts, TheBodyCarriesWhatTheContactHolds) {
  // Covers a quote and a backslash, CR LF, a NUL and control bytes (the length 9 keeps the bytes
  // after the NUL), 2-, 3- and 4-byte UTF-8, and text that tries to close the string and add a
  // key.
  const std::vector<std::string> texts = {
      "quote \" and \\ backslash", "line\r\nbreak", std::string("nul \0 \x01 \x1f", 9),
      "non-ASCII \u00e9\u4e2d\U0001F600", "\"  ,\"Surname\":\"injected"};
  // Serve answers every POST alike, so the loop can add as many contacts as it needs.
  fake_.On("POST", ContactsApi("me/contacts")).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(201, R"({"Id": "C"})");
  });
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    TOutlookContactItem contact;
    // The same text goes into a top-level field and a nested one, so both levels must escape it.
    contact.FirstName = contact.HomeAddress()->Street = texts[i];
    ASSERT_TRUE(contacts_->Add(&contact));
    const auto sent = test::JsonObjectOf(fake_.Request(i).Body);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(TCloudBase::GetJSONProp(sent.get(), "GivenName"), texts[i]);
    EXPECT_EQ(TCloudBase::GetJSONProp(GetJSONObjectMember(sent.get(), "HomeAddress"), "Street"),
              texts[i]);
    // An unset Surname is sent as "", while Birthday and DisplayName are left out entirely.
    EXPECT_EQ(TCloudBase::GetJSONProp(sent.get(), "Surname"), "");
    EXPECT_EQ(sent->GetValue("Birthday"), nullptr);
    EXPECT_EQ(sent->GetValue("DisplayName"), nullptr);
    EXPECT_EQ(TCloudBase::GetJSONValue(sent.get(), "EmailAddresses")->ToString(), "[]");
  }
}

TEST_F(OutlookContacts, DeleteIsConfirmedByTheStatus) {
  // The ID "AAMk/x=" is percent-encoded as a path segment.
  fake_.On("DELETE", ContactsApi("me/contacts/AAMk%2Fx%3D")).Reply(FakeReply::Text(204, ""));
  fake_.On("DELETE", ContactsApi("me/contacts/gone"))
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"))
      .Reply(FakeReply::Text(500, "<html>"));
  TOutlookContactItem* listed = contacts_->Items()->Add();
  listed->FromJSON(test::JsonObjectOf(R"({"Id": "AAMk/x="})").get());
  // A 204 confirms the delete, but the item stays in Items; removing it is left to the caller.
  EXPECT_TRUE(contacts_->Delete(listed));
  EXPECT_EQ(contacts_->Items()->Count(), 1);  // the application removes it
  // The 404 and the 500 both return false.
  EXPECT_FALSE(contacts_->Delete("gone"));
  EXPECT_FALSE(contacts_->Delete("gone"));
  TOutlookContactItem unnamed;
  // An empty ID, an item without an ID and a null pointer each send nothing, so 3 requests in all.
  EXPECT_FALSE(contacts_->Delete(""));
  EXPECT_FALSE(contacts_->Delete(&unnamed));
  EXPECT_FALSE(contacts_->Delete(nullptr));
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// The photo lands in the current folder under the contact's identifier made safe, with the
// extension of its format; the identifier goes into the address as an OData key.
TEST_F(OutlookContacts, DownloadContactImageSavesThePhotoInTheCurrentFolder) {
  // In the address, the ID becomes an OData string key: single quotes are doubled, then the key is
  // percent-encoded ("it's" becomes "it%27%27s"). In the file name, '/' becomes '_' and ".."
  // becomes "__". The extension comes from the bytes, so PngBytes(43) gets none.
  struct Case {
    const char* id;
    const char* key;  // in the address
    std::string bytes;
    const char* file;
  } const cases[] = {
      {"AAMk/x=", "AAMk%2Fx%3D", PngBytes(), "AAMk_x=.PNG"},
      {"..", "..", PngBytes(43), "__"},
      {"it's", "it%27%27s", std::string("GIF89a") + std::string(40, '\0'), "it's.GIF"},
      {"../up", "..%2Fup", PngBytes(), ".._up.PNG"},
  };
  test::TempFolder dir("nephora-outlookcontacts-photos");
  // The test runs inside its own temporary folder, and TMPDIR points to a folder that does not
  // exist.
  test::ScopedCurrentDir here(dir.Path());
  // Written once, straight to its file: the temporary folder is not even there.
  const std::string noTemp = dir.Path() + "/no-temporary-folder";
  test::ScopedEnv tmp("TMPDIR", noTemp.c_str());
  const std::string folder = GetCurrentDir();
  std::size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string photo = ContactsApi(std::string("me/contacts('") + c.key + "')/photo");
    // Each download makes two requests: metadata, which must carry an "Id", then the bytes from
    // /$value.
    fake_.On("GET", photo)
        .Reply(FakeReply::Json(200, R"({"Id": "96X96", "Height": 96, "Width": 96})"));
    // The content type is always image/png, even for the GIF case, which shows that the extension
    // comes from the bytes and not from the header.
    fake_.On("GET", photo + "/$value").Reply(FakeReply::Text(200, c.bytes, "image/png"));
    const std::string saved = contacts_->DownloadContactImage(c.id);
    EXPECT_EQ(saved, folder + "/" + c.file);
    EXPECT_EQ(ReadFileBytes(folder + "/" + c.file), c.bytes);
    ASSERT_EQ(fake_.RequestCount(), requests + 2);
    EXPECT_EQ(fake_.Request(requests).Target, photo);
    EXPECT_EQ(fake_.Request(requests + 1).Target, photo + "/$value");
    requests += 2;
  }
  // Exactly one file per case means nothing else, such as a temporary file, was left in the
  // folder.
  EXPECT_EQ(FolderEntries(dir.Path()).size(), std::size(cases));
}

TEST_F(OutlookContacts, DownloadContactImageWritesNothingWithoutAPhoto) {
  const std::string photo = ContactsApi("me/contacts('C1')/photo");
  // Three metadata replies in turn: one without an "Id", a 404, and one with an "Id" whose picture
  // then answers 404.
  fake_.On("GET", photo)
      .Reply(FakeReply::Json(200, R"({"@odata.context": "x", "Height": 0})"))
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"))
      .Reply(FakeReply::Json(200, R"({"Id": "96X96"})"));
  fake_.On("GET", photo + "/$value")
      .Reply(FakeReply::Json(404, R"({"error": {"code": "ErrorItemNotFound"}})"));
  test::TempFolder dir("nephora-outlookcontacts-nophoto");
  test::ScopedCurrentDir here(dir.Path());
  EXPECT_EQ(contacts_->DownloadContactImage("C1"), "");  // no "Id": no second request
  EXPECT_EQ(fake_.RequestCount(), 1u);
  EXPECT_EQ(contacts_->DownloadContactImage("C1"), "");
  EXPECT_EQ(fake_.RequestCount(), 2u);
  EXPECT_EQ(contacts_->DownloadContactImage("C1"), "");  // the picture's 404 is no file
  EXPECT_EQ(fake_.RequestCount(), 4u);
  // An empty ID sends no request.
  EXPECT_EQ(contacts_->DownloadContactImage(""), "");
  EXPECT_EQ(fake_.RequestCount(), 4u);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

TEST_F(OutlookContacts, TheImageOfAListedContactIsDownloadedOnEachRead) {
  const std::string photo = ContactsApi("me/contacts('C1')/photo");
  // Repeat keeps serving the same reply, so each read of the image can download again.
  fake_.On("GET", photo).Reply(FakeReply::Json(200, R"({"Id": "96X96"})")).Repeat();
  fake_.On("GET", photo + "/$value").Reply(FakeReply::Text(200, PngBytes(), "image/png")).Repeat();
  test::TempFolder dir("nephora-outlookcontacts-image");
  test::ScopedCurrentDir here(dir.Path());
  TOutlookContactItem* contact = contacts_->Items()->Add();
  contact->FromJSON(test::JsonObjectOf(R"({"Id": "C1"})").get());
  const std::string expected = GetCurrentDir() + "/C1.PNG";
  EXPECT_EQ(contact->Image(), expected);
  EXPECT_EQ(contact->Image(), expected);
  // Two reads at two requests each make 4; the result is not cached between reads.
  EXPECT_EQ(fake_.RequestCount(), 4u);
  // A name set by the application is answered as it is.
  contact->SetImage("mine.png");
  EXPECT_EQ(contact->Image(), "mine.png");
  EXPECT_EQ(fake_.RequestCount(), 4u);
}

TEST_F(OutlookContacts, UploadContactImageSendsTheFileAndTrustsTheStatus) {
  const std::string picture = logs_.Path("photo.png");
  WriteFileAtomic(picture, PngBytes(300));
  // "it's" appears inside the parentheses with its quote doubled and percent-encoded.
  fake_.On("PATCH", ContactsApi("me/contacts('it%27%27s')/photo/$value"))
      .Reply(FakeReply::Text(204, ""))
      .Reply(FakeReply::Json(400, R"({"error": {"code": "ErrorInvalidImage"}})"))
      .Reply(FakeReply::Text(200, "stored"));
  // The 204 counts as success and the 400 as failure; the body is the file's bytes as they are.
  EXPECT_TRUE(contacts_->UploadContactImage("it's", picture));
  EXPECT_EQ(fake_.Request(0).Body, PngBytes(300));
  EXPECT_FALSE(contacts_->UploadContactImage("it's", picture));
  // A reply with a text is no refusal.
  TOutlookContactItem* contact = contacts_->Items()->Add();
  contact->FromJSON(test::JsonObjectOf(R"({"Id": "it's"})").get());
  // The item's UploadImage uses its own ID and goes through the component that owns it.
  EXPECT_TRUE(contact->UploadImage(picture));
  // Nothing to send.
  EXPECT_FALSE(contacts_->UploadContactImage("it's", logs_.Path("missing.png")));
  // A missing file or an empty ID sends nothing, so exactly 3 requests reach the service.
  EXPECT_FALSE(contacts_->UploadContactImage("", picture));
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

}  // namespace
}  // namespace nephora::outlookcontacts
