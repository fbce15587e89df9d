// The Gmail records: what Assign copies, the label lookup by name and writing list items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pim/gmail/CloudGMailRecords.h"
#include "platform/objects/StringList.h"

namespace nephora::gmail {
namespace {

// Sets every member to a value prefixed by Tag, so after Assign each member shows by its prefix
// whether it came from the source or stayed the target's own; MessageType is mtHTML only for "src"
// and mtPlainText otherwise, so even that member differs between the two messages.
void GMailFill(TGmailMessage& M, const std::string& Tag) {
  M.ID = Tag + "-id";
  M.BCCRecipients()->SetCommaText(Tag + "-bcc");
  M.Body = Tag + "-body";
  M.HTMLBody = Tag + "-html";
  M.Date = Tag + "-date";
  M.CCRecipients()->SetCommaText(Tag + "-cc1," + Tag + "-cc2");
  M.FileName = Tag + "-file";
  M.From = Tag + "-from";
  M.Headers = {{"Subject", Tag + "-subject"}, {"To", Tag + "-to"}};
  M.Labels()->SetCommaText(Tag + "-label");
  M.MessageType = Tag == "src" ? mtHTML : mtPlainText;
  M.Snippet = Tag + "-snippet";
  M.Subject = Tag + "-subject";
  M.ToRecipients()->SetCommaText(Tag + "-to");
}

TEST(GMailRecords, MessageAssignReplacesWhatItCopiesAndLeavesTheRest) {
  TGmailMessageList list;
  TGmailMessage* source = list.Add();
  TGmailMessage* target = list.Add();
  GMailFill(*source, "src");
  GMailFill(*target, "dst");
  // Assign runs twice on purpose: if the headers were appended rather than replaced, the count
  // checked below would be 6, or 4 if only the second call appended.
  target->Assign(source);
  target->Assign(source);

  EXPECT_EQ(target->ID, "src-id");
  EXPECT_EQ(target->BCCRecipients()->CommaText(), "src-bcc");
  EXPECT_EQ(target->CCRecipients()->CommaText(), "src-cc1,src-cc2");
  EXPECT_EQ(target->ToRecipients()->CommaText(), "src-to");
  EXPECT_EQ(target->Body, "src-body");
  EXPECT_EQ(target->HTMLBody, "src-html");
  EXPECT_EQ(target->FileName, "src-file");
  EXPECT_EQ(target->MessageType, mtHTML);
  EXPECT_EQ(target->Snippet, "src-snippet");
  EXPECT_EQ(target->Subject, "src-subject");
  // Two headers after two Assigns means each call replaced the target's two old headers with the
  // source's two.
  ASSERT_EQ(target->Headers.size(), 2u) << "the source's headers once, in place of the old";
  EXPECT_EQ(target->Headers[0].Value, "src-subject");
  EXPECT_EQ(target->Headers[1].Name, "To");
  // Not copied.
  EXPECT_EQ(target->Date, "dst-date");
  EXPECT_EQ(target->From, "dst-from");
  EXPECT_EQ(target->Labels()->CommaText(), "dst-label");
  // The lists stay the target's own.
  EXPECT_NE(target->ToRecipients(), source->ToRecipients());
}

TEST(GMailRecords, ItemsAssignFromTheirOwnClassOnly) {
  TGmailLabelList labels;
  TGmailFileList files;
  TGmailMessageList messages;
  TGmailLabel* label = labels.Add();
  label->ID = "L1";
  label->Name = "Work";
  label->LabelType = "user";
  TGmailLabel* copy = labels.Add();
  copy->Assign(label);
  EXPECT_EQ(copy->ID, "L1");
  EXPECT_EQ(copy->Name, "Work");
  EXPECT_EQ(copy->LabelType, "user");

  TGmailFile* file = files.Add();
  file->FileName = "/tmp/a.txt";
  TGmailMessage* message = messages.Add();
  message->ID = "m";
  // Another class as the source changes nothing and raises nothing.
  copy->Assign(file);
  file->Assign(label);
  message->Assign(label);
  // A null source is treated like a source of another class: nothing changes and nothing is
  // thrown.
  message->Assign(nullptr);
  EXPECT_EQ(copy->ID, "L1");
  EXPECT_EQ(file->FileName, "/tmp/a.txt");
  EXPECT_EQ(message->ID, "m");
}

TEST(GMailRecords, GetItemMatchesTheNameExactly) {
  TGmailLabelList labels;
  const char* names[] = {"Work", "work", "Home", "Work"};
  for (const char* name : names) {
    TGmailLabel* label = labels.Add();
    label->Name = name;
    // Count() is read after Add, so the four labels get the IDs "1" to "4" in order.
    label->ID = std::to_string(labels.Count());
  }
  // "Work" is both item 0 and item 3; the lookup returns item 0, and the lookups below show it is
  // case sensitive and trims nothing.
  EXPECT_EQ(labels.GetItem("Work"), labels.Items(0)) << "the first of two";
  EXPECT_EQ(labels.GetItem("work"), labels.Items(1));
  EXPECT_EQ(labels.GetItem("WORK"), nullptr);
  EXPECT_EQ(labels.GetItem(" Home"), nullptr);
  EXPECT_EQ(labels.GetItem(""), nullptr);
}

TEST(GMailRecords, WritingAnItemCopiesIntoTheItemHeld) {
  TGmailFileList files;
  for (const char* name : {"a", "b", "c"}) files.Add()->FileName = name;
  TGmailFile* third = files.Items(2);
  TGmailFileList others;
  TGmailFile* given = others.Add();
  given->FileName = "/data/new.pdf";
  // SetItems copies the given file's members into the item already held at index 2; it neither
  // stores nor moves the given object.
  files.SetItems(2, given);
  EXPECT_EQ(files.Items(2), third);
  EXPECT_NE(files.Items(2), given);
  EXPECT_EQ(third->FileName, "/data/new.pdf");
  EXPECT_EQ(files.Count(), 3);
  // The given item is still held by its own list, which keeps its one item.
  EXPECT_EQ(others.Count(), 1);
}

}  // namespace
}  // namespace nephora::gmail
