/*
 * Tests how Outlook mail records read service JSON and copy themselves. Messages are read by
 * FromJSON from the preset's message.json and from inline JSON, which covers body types, flags,
 * parallel name and address lists and malformed recipients. Folders read identifier, name and item
 * count, with -1 for an item count never read. Assign copies most message fields and keeps the
 * copy's lists independent, but leaves body type and read and draft flags alone, and ignores a
 * source of another class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pim/OutlookJsonObject.h"
#include "pim/outlookmail/CloudOutlookMailRecords.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"

namespace nephora::outlookmail {
namespace {

using test::OutlookMailPreset;

// Copies a string list into a vector so whole lists compare in one EXPECT_EQ.
std::vector<std::string> Lines(const TStrings* List) {
  std::vector<std::string> lines;
  for (int i = 0; i < List->Count(); ++i) lines.push_back(List->Strings(i));
  return lines;
}

TEST(OutlookMailRecords, ReadsAMessageAsTheServiceWritesIt) {
  TOutlookMailItems items;
  TOutlookMailItem& m = *items.Add();
  m.FromJSON(test::JsonObjectOf(ReadFileBytes(OutlookMailPreset::Data("message.json"))).get());
  EXPECT_EQ(m.ID(), "AAMkAGI2THVSAAA=");
  EXPECT_EQ(m.Subject, "Quarterly \"numbers\" \u2013 Zo\u00eb");
  EXPECT_EQ(m.Body, "<html><body>Hello<br>there</body></html>");
  EXPECT_EQ(m.MailType, mtHTML);
  // The ISO date-time text reads into a date-time value that equals the encoded one.
  EXPECT_EQ(m.ReceivedDateTime(), EncodeDateTime(2016, 3, 7, 11, 40, 30, 0));
  EXPECT_EQ(m.FromName() + "|" + m.FromEmail(), "Alex Darrow|alexd@contoso.example");
  EXPECT_EQ(m.SenderName() + "|" + m.SenderEmail(), "Assistant|assistant@contoso.example");
  // The element without "EmailAddress" is skipped in both lists, which stay parallel.
  EXPECT_EQ(Lines(m.RecipientNames()), (std::vector<std::string>{"Ann", "Zo\u00eb"}));
  EXPECT_EQ(Lines(m.RecipientEmails()),
            (std::vector<std::string>{"ann@example.com", "zoe@example.com"}));
  // A Cc recipient without a name gives one empty name line, so names stay index-aligned with
  // addresses.
  EXPECT_EQ(Lines(m.CcRecipientNames()), std::vector<std::string>{""});
  EXPECT_EQ(Lines(m.CcRecipientEmails()), std::vector<std::string>{"cc@example.com"});
  EXPECT_EQ(m.BccRecipientEmails()->Count(), 0);
  // Attachments is not filled from the reply, so it stays empty while the HasAttachments flag
  // reads true.
  EXPECT_EQ(m.Attachments()->Count(), 0);
  EXPECT_TRUE(m.HasAttachments());
  EXPECT_FALSE(m.IsRead()) << "the text \"true\" is no literal";
  EXPECT_FALSE(m.IsDraft());
}

TEST(OutlookMailRecords, ReaderTable) {
  // Each case gives JSON and the body type, body, read flag and To addresses expected after
  // FromJSON.
  struct Case {
    const char* name;
    const char* json;
    TOutlookMailType type;
    const char* body;
    bool read;
    std::vector<std::string> to;
  } const cases[] = {
      {"no body: kept", R"({"IsRead": true})", mtPlainText, "", true, {}},
      {"HTML",
       R"({"Body": {"ContentType": "HTML", "Content": "<b>x</b>"}})",
       mtHTML,
       "<b>x</b>",
       false,
       {}},
      {"Text",
       R"({"Body": {"ContentType": "Text", "Content": "x\ny"}})",
       mtPlainText,
       "x\ny",
       false,
       {}},
      {"text in lower case",
       R"({"Body": {"ContentType": "text", "Content": "x"}})",
       mtHTML,
       "x",
       false,
       {}},
      {"no content type", R"({"Body": {"Content": "x"}})", mtHTML, "x", false, {}},
      {"flag as a number", R"({"IsRead": 1})", mtPlainText, "", false, {}},
      {"recipients of every shape",
       R"({"ToRecipients": [{"EmailAddress": {"Name": "A", "Address": "a@x"}}, "b@x", null,
                            {"EmailAddress": "c@x"}, {"EmailAddress": {"Address": "d@x"}}]})",
       mtPlainText,
       "",
       false,
       {"a@x", "d@x"}},
      {"recipients not an array",
       R"({"ToRecipients": {"EmailAddress": {"Address": "a@x"}}})",
       mtPlainText,
       "",
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutlookMailItem m;
    m.FromJSON(test::JsonObjectOf(c.json).get());
    EXPECT_EQ(m.MailType, c.type);
    EXPECT_EQ(m.Body, c.body);
    EXPECT_EQ(m.IsRead(), c.read);
    EXPECT_EQ(Lines(m.RecipientEmails()), c.to);
    // However many elements are skipped, names and addresses keep equal counts.
    EXPECT_EQ(m.RecipientNames()->Count(), m.RecipientEmails()->Count());
  }
}

TEST(OutlookMailRecords, FoldersCountOnlyWhatTheServiceCounted) {
  struct Case {
    const char* name;
    const char* json;
    const char* id;
    int count;
  } const cases[] = {
      {"with a count", R"({"Id": "AQMk=", "DisplayName": "Inbox", "TotalItemCount": 12})",
       "AQMk=", 12},
      {"without a count", R"({"Id": "AQMk=", "DisplayName": "Inbox"})", "AQMk=", 0},
      {"a count as text", R"({"DisplayName": "Inbox", "TotalItemCount": "12"})", "", 0},
  };
  TOutlookMailFolders folders;
  // A folder never read reports an item count of -1.
  EXPECT_EQ(folders.Add()->ItemCount(), -1);  // never read
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutlookMailFolder& f = *folders.Add();
    f.FromJSON(test::JsonObjectOf(c.json).get());
    EXPECT_EQ(f.ID(), c.id);
    EXPECT_EQ(f.DisplayName(), "Inbox");
    // After a read, a count given as text or not given at all gives 0, not -1; a missing Id gives
    // an empty ID.
    EXPECT_EQ(f.ItemCount(), c.count);
    TOutlookMailFolder copy;
    // Assign carries identifier, name and count, including the 0 of a folder whose count was not
    // given.
    copy.Assign(&f);
    EXPECT_EQ(copy.ID() + "|" + copy.DisplayName() + "|" + std::to_string(copy.ItemCount()),
              std::string(c.id) + "|Inbox|" + std::to_string(c.count));
  }
}

TEST(OutlookMailRecords, AssignCopiesTheListsLineByLine) {
  TOutlookMailItem source;
  source.FromJSON(test::JsonObjectOf(ReadFileBytes(OutlookMailPreset::Data("message.json"))).get());
  // The second read overlays the first: it has no Body, so the body from the file stays.
  source.FromJSON(test::JsonObjectOf(R"({"Id": "AAMkAGI2THVSAAA=", "IsRead": true, "IsDraft": true,
                                 "HasAttachments": true, "Subject": "S",
                                 "ReceivedDateTime": "2016-03-07T11:40:30Z"})")
                      .get());
  source.Attachments()->Add("/tmp/a.txt");
  TOutlookMailItem copy;
  // The copy's MailType is set before Assign so that an unchanged value shows the type is not
  // copied.
  copy.MailType = mtPlainText;
  copy.Assign(&source);
  EXPECT_EQ(copy.ID(), "AAMkAGI2THVSAAA=");
  EXPECT_EQ(copy.Subject, "S");
  EXPECT_EQ(copy.Body, source.Body);
  EXPECT_EQ(copy.ReceivedDateTime(), source.ReceivedDateTime());
  EXPECT_EQ(copy.FromEmail(), "alexd@contoso.example");
  EXPECT_EQ(copy.SenderName(), "Assistant");
  EXPECT_TRUE(copy.HasAttachments());
  EXPECT_EQ(Lines(copy.RecipientEmails()), Lines(source.RecipientEmails()));
  EXPECT_EQ(Lines(copy.CcRecipientEmails()), Lines(source.CcRecipientEmails()));
  EXPECT_EQ(Lines(copy.Attachments()), std::vector<std::string>{"/tmp/a.txt"});
  // Not copied: the body's type and the two flags.
  EXPECT_EQ(copy.MailType, mtPlainText);
  EXPECT_FALSE(copy.IsRead());
  EXPECT_FALSE(copy.IsDraft());
  // The copy's lists are its own.
  copy.RecipientEmails()->Add("new@example.com");
  EXPECT_EQ(source.RecipientEmails()->Count(), 2);
  TStringList mine;
  mine.Add("x@example.com");
  // SetBccRecipientEmails copies the lines, so clearing mine afterwards does not empty the copy.
  copy.SetBccRecipientEmails(&mine);
  mine.Clear();
  EXPECT_EQ(Lines(copy.BccRecipientEmails()), std::vector<std::string>{"x@example.com"});

  TOutlookMailFolder folder;
  copy.Assign(&folder);  // another class: ignored
  EXPECT_EQ(copy.Subject, "S");
}

}  // namespace
}  // namespace nephora::outlookmail
