/*
 * Tests the Outlook mail component's operations against a fake service. It covers folder listing
 * across next-link pages, message listing by page size and index, failed listings that keep what
 * was held, the JSON body of sends, and refusals before sending. It also instantiates the shared
 * paging conformance suite. Each fixture test ends in TearDown, which checks every recorded
 * request for the exact bearer header, a JSON Content-Type only on POST placed after
 * Authorization, and a log file without the token.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "pim/OutlookJsonObject.h"
#include "pim/outlookmail/CloudOutlookMail.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PagingConformance.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::outlookmail {
namespace {

using test::FakeReply;
using test::FakeService;
using test::OutlookMailPreset;

using Mail = test::WithTokens<TWexOutlookMail>;

// Joins the preset's API root and Path, so routes and expected targets are written relative to it.
std::string MailApi(const std::string& Path) {
  return OutlookMailPreset::Api + Path;
}

// Builds an owned string list, one line per element; an empty vector gives an empty list, which
// stands for no recipients.
std::unique_ptr<TStringList> LinesOf(const std::vector<std::string>& Lines) {
  auto list = std::make_unique<TStringList>();
  for (const std::string& line : Lines) list->Add(line);
  return list;
}

class OutlookMail : public ::testing::Test {
 protected:
  void SetUp() override {
    // The token holds '+', '/' and '=', characters that URL or form encoding would alter, so
    // TearDown's exact header match shows it is sent unchanged.
    mail_->SetTokens("T+/=");
    // Detail logging into the test folder gives TearDown a log file to search for the token.
    mail_->Logging = true;
    mail_->LogLevel = llDetail;
    mail_->LogFileName = dir_.Path("mail.log");
  }
  void TearDown() override {
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
      const std::vector<std::string> names = r.HeaderNames();
      const auto auth = std::find(names.begin(), names.end(), "Authorization");
      const auto type = std::find(names.begin(), names.end(), "Content-Type");
      // Content-Type is expected exactly when the method is POST, so GET listings must send none.
      EXPECT_EQ(type != names.end(), r.Method == "POST");
      if (type != names.end()) {
        // Both iterators point into the same names vector, so this compares positions:
        // Authorization must come before Content-Type.
        EXPECT_LT(auth, type);
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
      }
    }
    // The log is checked only when one was written, since not every test makes a request.
    if (FileExists(mail_->LogFileName)) {
      EXPECT_EQ(ReadFileBytes(mail_->LogFileName).find("T+/="), std::string::npos);
    }
  }
  /// Writes Bytes to the file Name of the test's folder and answers its path.
  std::string File(const std::string& Name, const std::string& Bytes) {
    // Writing the same Name twice replaces the file; the full path is returned so it can go into
    // attachment lists.
    WriteFileAtomic(dir_.Path(Name), Bytes);
    return dir_.Path(Name);
  }

  // Members are built in declaration order, so the folder and the fake exist before the component
  // that logs into the folder.
  test::TempFolder dir_{"nephora-outlookmail"};
  FakeService fake_{OutlookMailPreset::Options()};
  std::unique_ptr<Mail> mail_ = MakeComponent<Mail>();
};

TEST_F(OutlookMail, GetFoldersReadsEveryPage) {
  // Four replies are queued in order: two pages linked by nextLink, then a 401 and a non-JSON text
  // for the two failure rounds below.
  fake_.On("GET", MailApi("me/MailFolders"))
      .Reply(FakeReply::Json(200, R"({"value": [{"Id": "F1", "DisplayName": "Inbox",
                                                 "TotalItemCount": 3},
                                                {"Id": "F2", "DisplayName": "Drafts"}],
          "@odata.nextLink": "https://outlook.office.com/api/v2.0/me/MailFolders?$skip=2"})"))
      .Reply(FakeReply::Json(200, R"({"value": [{"Id": "F3", "DisplayName": "Archiv \u00e9"}]})"))
      .Reply(FakeReply::Json(401, R"({"error": {"code": "InvalidAuthenticationToken"}})"))
      .Reply(FakeReply::Text(200, "<html>"));
  // A stale folder is added first; a count of 3 (2 from the first page plus 1 from the second)
  // shows GetFolders replaces the list instead of appending to it.
  mail_->Folders()->Add();
  ASSERT_TRUE(mail_->GetFolders());
  ASSERT_EQ(mail_->Folders()->Count(), 3);
  EXPECT_EQ(mail_->Folders()->Items(0)->ItemCount(), 3);
  EXPECT_EQ(mail_->Folders()->Items(2)->DisplayName(), "Archiv \u00e9");
  EXPECT_EQ(mail_->Folders()->GetOwner(), mail_.get());
  // The second request follows the next link, its path and $skip query taken as given.
  EXPECT_EQ(fake_.Request(1).Target, "/api/v2.0/me/MailFolders?$skip=2");
  // A listing refused, or answered with other text, answers false with the failure in
  // LastError and LastErrorText, and keeps the folders read before.
  const struct {
    int error;
    const char* text;
  } failures[] = {{401, "Listing refused (HTTP 401)"},
                  {kInvalidServerResponse, "Listing reply is not a listing (HTTP 200)"}};
  // Each round takes the next queued reply: first the 401, then the HTML text.
  for (const auto& f : failures) {
    SCOPED_TRACE(f.text);
    EXPECT_FALSE(mail_->GetFolders());
    EXPECT_EQ(mail_->LastError(), f.error);
    EXPECT_EQ(mail_->LastErrorText().rfind(f.text, 0), 0u) << mail_->LastErrorText();
    EXPECT_EQ(mail_->Folders()->Count(), 3);
  }
}

// The page a GetMails call asks for, the folder's identifier encoded.
TEST_F(OutlookMail, GetMailsAsksForThePageItIsGiven) {
  // Each case gives folder, page size and page index, and the target the call must hit. A size of
  // 0 gives $top=100. The skip is size times index, so 25 and 2 give 50. With size 0, index 3
  // still gives $skip=0, and index -1 also gives 0. The folder identifier is percent-encoded, with
  // '/' becoming %2F and '%' becoming %25.
  struct Case {
    const char* folder;
    int size;
    int index;
    const char* target;
  } const cases[] = {
      {"", 0, 0, "me/messages?$top=100&$skip=0"},
      {"", 25, 2, "me/messages?$top=25&$skip=50"},
      {"", 0, 3, "me/messages?$top=100&$skip=0"},
      {"", 10, -1, "me/messages?$top=10&$skip=0"},
      {"Inbox", 5, 1, "me/MailFolders/Inbox/messages?$top=5&$skip=5"},
      {"AQMk/x=?#%", 5, 0, "me/MailFolders/AQMk%2Fx%3D%3F%23%25/messages?$top=5&$skip=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // A fresh fake per case makes Request(0) that case's own request.
    FakeService fake(OutlookMailPreset::Options());
    fake.On("GET", MailApi(c.target))
        .Reply(FakeReply::Json(200, R"({"value": [{"Id": "M1", "Subject": "a"},
                                                   {"Id": "M2", "Subject": "b"}]})"));
    // A stale item added before each call shows the listing replaces the items: the count is
    // exactly the page's two.
    mail_->Items()->Add();
    ASSERT_TRUE(mail_->GetMails(c.folder, c.size, c.index));
    ASSERT_EQ(mail_->Items()->Count(), 2);
    EXPECT_EQ(mail_->Items()->Items(1)->ID(), "M2");
    EXPECT_EQ(mail_->Items()->GetOwner(), mail_.get());
    EXPECT_EQ(fake.Request(0).Header("Authorization"), "Bearer T+/=");
  }
}

// The one page of messages, refused, cut short, not a listing or an empty object, answers
// false with the failure in LastError and LastErrorText, never reading as a page without
// messages; so does a page without its "value" array or with an element that is no object.
// The messages held stay.
TEST_F(OutlookMail, GetMailsKeepsTheItemsWhenThePageIsNotRead) {
  // Reads the held items' identifiers as one text, each followed by ';', so one kept item reads
  // "kept;".
  const auto held = [](Mail& C) {
    return test::HeldTexts(*C.Items(), [](const TOutlookMailItem& I) { return I.ID(); });
  };
  mail_->Items()->Add()->FromJSON(test::JsonObjectOf(R"({"Id": "kept"})").get());
  // The shared helper runs the one-request listing through its failing replies, checking each
  // through the lambda's error text and through held.
  test::ExpectOneRequestListingsFailWhole<Mail>(*mail_, fake_,
                                                {{"messages", "GET", MailApi("me/messages"),
                                                  [](Mail& C) {
                                                    const bool listed = C.GetMails("", 0, 0);
                                                    // A false answer must come with a non-zero
                                                    // LastError, so a failure can never look like an
                                                    // empty page.
                                                    EXPECT_TRUE(listed || C.LastError() != 0);
                                                    return test::FalseListingError(C, listed);
                                                  },
                                                  held}});
  // Three more shapes: a 401, an object whose array is named "values" rather than "value", and an
  // array with a string element.
  fake_.On("GET", MailApi("me/messages"))
      .Reply(FakeReply::Json(401, R"({"error": {"code": "InvalidAuthenticationToken"}})"))
      .Reply(FakeReply::Json(200, R"({"values": []})"))
      .Reply(FakeReply::Json(200, R"({"value": [{"Id": "x"}, "y"]})"));
  const struct {
    int error;
    const char* text;
  } failures[] = {
      {401, "Listing refused (HTTP 401)"},
      {kInvalidServerResponse, "Listing reply is not a listing (HTTP 200)"},
      {kInvalidServerResponse, "Outlook listing holds an element that is no object: \"y\""}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.text);
    EXPECT_FALSE(mail_->GetMails("", 0, 0));
    EXPECT_EQ(mail_->LastError(), f.error);
    EXPECT_EQ(mail_->LastErrorText().rfind(f.text, 0), 0u) << mail_->LastErrorText();
    EXPECT_EQ(held(*mail_), "kept;");
  }
}

TEST_F(OutlookMail, SendMessageWritesTheMessageWithItsAttachments) {
  // A 202 with an empty body is the reply the send route gives here.
  fake_.On("POST", MailApi("me/sendmail")).Reply(FakeReply::Text(202, ""));
  const auto to = LinesOf({"a@x", "b@x"});
  const auto cc = LinesOf({"c@x"});
  const auto bcc = LinesOf({"d@x"});
  // The second file has a non-ASCII name and three bytes including NUL and 0xFF; the explicit
  // length keeps the NUL from ending the string.
  const auto files =
      LinesOf({File("one.txt", "abc"), File("z\u00e9.bin", std::string("\x00\xff\x10", 3))});
  ASSERT_TRUE(mail_->SendMessage("Hi", "Line", to.get(), cc.get(), bcc.get(), mtHTML, files.get()));
  // The body lists Subject, Body, To, Cc, Bcc and Attachments in that order. mtHTML gives
  // ContentType "HTML", each attachment is named by its file name without the folder, and
  // ContentBytes carries the file's bytes encoded.
  EXPECT_EQ(
      fake_.Request(0).Body,
      R"({"Message": {"Subject": "Hi", "Body": {"ContentType": "HTML", "Content": "Line"}, )"
      R"("ToRecipients": [{"EmailAddress": {"Address": "a@x"}}, {"EmailAddress": {"Address": "b@x"}}], )"
      R"("CcRecipients": [{"EmailAddress": {"Address": "c@x"}}], )"
      R"("BccRecipients": [{"EmailAddress": {"Address": "d@x"}}], )"
      R"("Attachments": [{"@odata.type": "#Microsoft.OutlookServices.FileAttachment", )"
      R"("Name": "one.txt", "ContentBytes": "YWJj"}, )"
      R"({"@odata.type": "#Microsoft.OutlookServices.FileAttachment", "Name": "z)"
      "\u00e9"
      R"(.bin", "ContentBytes": "AP8Q"}]}})");
}

// Subjects and bodies of every kind reach the service as valid JSON that reads back the
// same, with the attachments' bytes whole.
TEST_F(OutlookMail, HostileSubjectsAndBodiesReadBackUnchanged) {
  std::string every_byte;
  // every_byte holds the 256 byte values 0 through 255 in order.
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  // The second attachment is empty and its name holds a quote and non-ASCII text.
  const auto files = LinesOf({File("all.bin", every_byte), File("q\"uote \u00e9.txt", "")});
  // The texts hold a quote and a backslash, mixed line breaks, control bytes with a trailing NUL
  // added on its own, non-ASCII text including U+2028, and text shaped to close the JSON string
  // and add members if it were not escaped.
  const std::vector<std::string> texts = {
      "quote \" and \\ backslash",
      "line\r\nbreak\rand\nmore",
      std::string("controls \x01\x08\x1f\x7f nul ") + std::string(1, '\0'),
      "non-ASCII \u00e9\u4e2d\u2028\U0001F600",
      "\"}, \"ToRecipients\": [], \"x\": \"",
  };
  const auto to = LinesOf({"a@x"});
  const auto cc = LinesOf({"c@x", "e@x"});
  const auto bcc = LinesOf({"d@x"});
  // Serve answers every POST with 202, so each of the sends below succeeds and is recorded in
  // turn.
  fake_.On("POST", MailApi("me/sendmail")).Serve([](const test::RecordedRequest&) {
    return FakeReply::Text(202, "");
  });
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(mail_->SendMessage(texts[i], texts[i], to.get(), cc.get(), bcc.get(),
                                   i % 2 == 0 ? mtPlainText : mtHTML, files.get()));
    const std::string body = dir_.Path("body.json");
    WriteFileAtomic(body, fake_.Request(i).Body);
    int status = -1;
    // The script parses the saved body and prints its fields one per line; a non-zero status fails
    // with its output shown.
    const std::string out = test::RunPythonScript("outlookmail/send_fields.py", body, status);
    ASSERT_EQ(status, 0) << out;
    // Subject and body are compared in hex so control bytes and NUL compare exactly; the empty
    // attachment ends with nothing after its name.
    const std::string hex = HexEncode(texts[i], true);
    EXPECT_EQ(out, hex + "\n" + hex + "\n" + (i % 2 == 0 ? "Text" : "HTML") +
                       "\na@x\nc@x e@x\nd@x\n"
                       "#Microsoft.OutlookServices.FileAttachment " +
                       HexEncode("all.bin", true) + " " + HexEncode(every_byte, true) +
                       "\n#Microsoft.OutlookServices.FileAttachment " +
                       HexEncode("q\"uote \u00e9.txt", true) + " \n");
  }
}

// Whether a send counts is decided by the status alone: 200, 201 and 202 count as sent even with
// an error body, while 204, 400 and 500 do not.
TEST_F(OutlookMail, TheSendIsJudgedByItsStatusAlone) {
  struct Case {
    FakeReply reply;
    bool sent;
  } const cases[] = {
      {FakeReply::Text(202, ""), true},
      {FakeReply::Json(200, R"({"error": {"code": "ignored"}})"), true},
      {FakeReply::Text(201, ""), true},
      {FakeReply::Text(204, ""), false},
      {FakeReply::Json(400, R"({"error": {"code": "ErrorInvalidRecipients"}})"), false},
      {FakeReply::Text(500, "<html>"), false},
  };
  // One reply is queued per case, in order, so the i-th call gets the i-th reply.
  auto& route = fake_.On("POST", MailApi("me/sendmail"));
  for (const Case& c : cases) route.Reply(c.reply);
  // The item leaves MailType at its default, which goes out as ContentType "Text".
  TOutlookMailItem item;
  item.Subject = "S";
  item.Body = "B";
  item.RecipientEmails()->Add("a@x");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].reply.Status);
    // Calls alternate between SendMessage and SendMail so both are held to the same status rule.
    EXPECT_EQ(i % 2 == 0 ? mail_->SendMessage(&item) : mail_->SendMail(&item), cases[i].sent);
  }
  // The item's own type and lists go out.
  EXPECT_EQ(fake_.Request(0).Body,
            R"({"Message": {"Subject": "S", "Body": {"ContentType": "Text", "Content": "B"}, )"
            R"("ToRecipients": [{"EmailAddress": {"Address": "a@x"}}]}})");
}

TEST_F(OutlookMail, NothingIsSentWithoutRecipientsOrWithAFileMissing) {
  const auto none = LinesOf({});
  const auto cc = LinesOf({"c@x"});
  // A null To list, an empty To list, an item with only Cc recipients and a null item all answer
  // false.
  EXPECT_FALSE(mail_->SendMessage("S", "B", nullptr, cc.get(), cc.get(), mtPlainText, nullptr));
  EXPECT_FALSE(mail_->SendMail("S", "B", none.get(), cc.get(), nullptr, mtHTML, nullptr));
  TOutlookMailItem item;
  item.CcRecipientEmails()->Add("c@x");
  EXPECT_FALSE(mail_->SendMessage(&item));
  EXPECT_FALSE(mail_->SendMessage(nullptr));

  const auto to = LinesOf({"a@x"});
  const auto files = LinesOf({File("here.txt", "x"), dir_.Path("missing.txt")});
  // A missing attachment file throws EFOpenError even though the first file exists, and the send
  // stops there.
  EXPECT_THROW(mail_->SendMessage("S", "B", to.get(), nullptr, nullptr, mtPlainText, files.get()),
               EFOpenError);
  // No request reached the fake in this whole test: the refusals happen before anything is sent.
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// GetFolders pages by next link.
struct OutlookMailPaging : test::OneRoutePaging<OutlookMailPaging> {
  using Component = Mail;
  static constexpr bool NextLinks = true;
  static constexpr bool Boolean = true;
  static FakeService::Options Fake() { return OutlookMailPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T+/="); }
  static std::string Next() {
    // The next link is an absolute address built from the service host and the API path with
    // $skip=1.
    return "https://outlook.office.com" + MailApi("me/MailFolders?$skip=1");
  }
  static constexpr const char* Method = "GET";
  static constexpr const char* ItemsMember = "value";
  static std::string Route() { return MailApi("me/MailFolders"); }
  // Builds a page with one folder of the given Id; a nextLink member is added only when Next is
  // non-empty.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(
        200, R"({"value": [{"Id": ")" + Id + R"(", "DisplayName": "a"}])" +
                 (Next.empty() ? "" : R"(, "@odata.nextLink": ")" + Next + "\"") + "}");
  }
  // Reads the held folder identifiers, each followed by ';'.
  static std::string Held(Component& C) {
    std::string ids;
    for (int i = 0; i < C.Folders()->Count(); ++i) ids += C.Folders()->Items(i)->ID() + ";";
    return ids;
  }
  // Maps the listing's boolean answer to an error text through FalseListingError.
  static std::string List(Component& C) { return test::FalseListingError(C, C.GetFolders()); }
};

}  // namespace
}  // namespace nephora::outlookmail

namespace nephora::test {
// Instantiates the paging conformance suite for the Outlook mail traits.
NEPHORA_CONFORMANCE(OutlookMail, PagingConformance,
                               nephora::outlookmail::OutlookMailPaging);
}  // namespace nephora::test
