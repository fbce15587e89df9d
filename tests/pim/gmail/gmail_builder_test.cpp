// The MIME message the Gmail client sends, read back by Python's email package, and the
// header encoders behind it.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pim/gmail/CloudGMail.h"
#include "pim/gmail/CloudGMailMime_p.h"
#include "pim/gmail/GMailTest.h"
#include "platform/markup/Json.h"
#include "platform/net/Crypto.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::gmail {
namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// A JSON array of [name, address] pairs (or of [file name, hex bytes]); nullptr reads as
// empty.
TPairs GMailPairs(const TJSONValue* Value) {
  // A value that is no array gives an empty list. An element that is not a two-item array records
  // a failure and is skipped, so the later comparison fails as well.
  TPairs out;
  const auto* list = dynamic_cast<const TJSONArray*>(Value);
  for (int i = 0; list != nullptr && i < list->Count(); ++i) {
    const auto* pair = dynamic_cast<const TJSONArray*>(list->Items(i));
    if (pair == nullptr || pair->Count() != 2) {
      ADD_FAILURE() << "not a pair";
      continue;
    }
    out.emplace_back(pair->Items(0)->Value(), pair->Items(1)->Value());
  }
  return out;
}

// Each element's Value() in order; a missing or non-array value gives an empty vector, which the
// callers compare against.
std::vector<std::string> GMailTexts(const TJSONValue* Value) {
  std::vector<std::string> out;
  const auto* list = dynamic_cast<const TJSONArray*>(Value);
  for (int i = 0; list != nullptr && i < list->Count(); ++i) out.push_back(list->Items(i)->Value());
  return out;
}

// Lowercase hex, two digits per byte, high nibble first: byte 0x41 gives "41", a NUL byte "00".
// This lets binary attachment bytes be compared as JSON text.
std::string GMailHex(const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : Bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Builds messages with a fresh component and hands the raw text to a Python script, which reports
// what the email package parsed.
class GMailBuilderTest : public ::testing::Test {
 protected:
  // The message as the email package reads it.
  std::unique_ptr<TJSONObject> Parsed(const std::string& Raw) {
    // The file is written in binary mode so the CRLF line ends reach the parser unchanged.
    const std::string file = FFolder.Path("message.eml");
    std::ofstream(file, std::ios::binary) << Raw;
    int status = 0;
    const std::string out = test::RunPythonScript("gmail/parse_message.py", file, status);
    // A nonzero exit status fails the case and prints the script's output to help find the cause.
    EXPECT_EQ(status, 0) << out;
    std::unique_ptr<TJSONValue> value = ParseJSONValue(out);
    auto* object = dynamic_cast<TJSONObject*>(value.get());
    // On output that is no JSON object, an empty object is returned after the failure, so the
    // callers' GetValue lookups find nothing instead of dereferencing null.
    if (object == nullptr) {
      ADD_FAILURE() << out;
      return std::make_unique<TJSONObject>();
    }
    // value and object point to the same JSON object; releasing value first leaves only the
    // returned pointer to delete it.
    value.release();
    return std::unique_ptr<TJSONObject>(object);
  }

  // Writes the attachment's bytes in binary and returns the path that goes into the component's
  // Files list.
  std::string File(const std::string& Name, const std::string& Bytes) {
    const std::string path = FFolder.Path(Name);
    std::ofstream(path, std::ios::binary) << Bytes;
    return path;
  }

  test::TempFolder FFolder{"nephora-gmail-builder"};
  std::unique_ptr<TTestGMail> FMail = MakeComponent<TTestGMail>();
};

TEST_F(GMailBuilderTest, EmailPackageReadsBackEveryMessage) {
  // Multi-byte characters of several lengths, followed by a long ASCII tail, so the subject needs
  // several encoded words folded over several lines.
  const std::string longSubject =
      "Gr\xC3\xB6\xC3\x9F"
      "enangaben f\xC3\xBCr die Lieferung \xC3\xBC"
      "ber L\xC3\xA4"
      "nder "
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE4\xBB\xB6\xE5\x90\x8D \xF0\x9F\x98\x80 "
      "and a long tail of plain words to need several encoded words in all";
  // A body holding lines that look like the "AaB03x" boundary. Because the real boundary adds more
  // characters after that prefix, these lines must not end the text part.
  const std::string lookalike =
      "first\r\n--AaB03x\r\nContent-Type: text/html\r\n\r\n<b>x</b>\r\n--AaB03x--\r\nlast";
  struct TFileSpec {
    std::string name;
    std::string bytes;
  };
  // Each case gives the message's inputs, then what the parser should report: the header names in
  // order, the parsed recipient pairs and the text part's type.
  struct Case {
    const char* name;
    std::string subject;
    std::vector<std::string> to, cc, bcc;
    TGmailMessageType type;
    std::string body;
    std::vector<TFileSpec> files;
    // What the parser gives back.
    std::vector<std::string> headers;
    TPairs toBack, ccBack, bccBack;
    std::string textType;
  } const cases[] = {
      {"no recipient",
       "Hello",
       {},
       {},
       {},
       mtPlainText,
       "Just text.\r\n",
       {},
       {"Subject", "FROM", "MIME-Version", "Content-Type"},
       {},
       {},
       {},
       "text/plain"},
      {"named recipients, one with a comma, one beyond ASCII",
       "Hi",
       {"\"Doe, John\" <john.doe@example.com>", "J\xC3\xBCrgen M\xC3\xBCller <mueller@example.de>",
        "Doe, Jane <jane@example.com>", "plain@example.com"},
       {},
       {},
       mtHTML,
       "<p>Gr\xC3\xBC\xC3\x9F"
       "e</p>",
       {},
       {"Subject", "FROM", "TO", "MIME-Version", "Content-Type"},
       {{"Doe, John", "john.doe@example.com"},
        {"J\xC3\xBCrgen M\xC3\xBCller", "mueller@example.de"},
        {"Doe, Jane", "jane@example.com"},
        {"", "plain@example.com"}},
       {},
       {},
       "text/html"},
      {"copies, blind copies, other type as plain text",
       "Copies",
       {"to@example.com"},
       {"One <one@example.com>", "two@example.com"},
       {"Hidden Person <hidden@example.com>"},
       mtOther,
       "caf\xC3\xA9",
       {},
       {"Subject", "FROM", "TO", "Cc", "Bcc", "MIME-Version", "Content-Type"},
       {{"", "to@example.com"}},
       {{"One", "one@example.com"}, {"", "two@example.com"}},
       {{"Hidden Person", "hidden@example.com"}},
       "text/plain"},
      {"line breaks in a name start no header line",
       "Hi",
       {"Eve\r\nBcc: spy@example.com <eve@example.com>"},
       {},
       {},
       mtPlainText,
       "x",
       {},
       {"Subject", "FROM", "TO", "MIME-Version", "Content-Type"},
       {{"Eve  Bcc: spy@example.com", "eve@example.com"}},
       {},
       {},
       "text/plain"},
      {"attachments: a name beyond ASCII, an empty file with a quote in its name",
       "Files",
       {"to@example.com"},
       {},
       {},
       mtPlainText,
       "See the files.",
       {{"Gr\xC3\xBC\xC3\x9F"
         "e caf\xC3\xA9.txt",
         std::string("bytes\0\xFF\r\n--AaB03x\r\n", 19)},
        {"empty \"x\".dat", ""}},
       {"Subject", "FROM", "TO", "MIME-Version", "Content-Type"},
       {{"", "to@example.com"}},
       {},
       {},
       "text/plain"},
      {"a body holding the boundary's text",
       "Boundary",
       {"to@example.com"},
       {},
       {},
       mtPlainText,
       lookalike,
       {},
       {"Subject", "FROM", "TO", "MIME-Version", "Content-Type"},
       {{"", "to@example.com"}},
       {},
       {},
       "text/plain"},
      {"a long subject beyond ASCII",
       longSubject,
       {"to@example.com"},
       {},
       {},
       mtPlainText,
       "",
       {},
       {"Subject", "FROM", "TO", "MIME-Version", "Content-Type"},
       {{"", "to@example.com"}},
       {},
       {},
       "text/plain"},
  };
  // The profile's email is what every case expects in From.
  FMail->Profile()->Email = "me@example.com";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files belongs to the component and outlives each message, so it is cleared before each case,
    // or one case's attachments would reach the next.
    FMail->Files()->Clear();
    for (const TFileSpec& f : c.files) FMail->Files()->Add()->FileName = File(f.name, f.bytes);
    TGmailMessage message;
    message.Subject = c.subject;
    for (const std::string& a : c.to) message.ToRecipients()->Add(a);
    for (const std::string& a : c.cc) message.CCRecipients()->Add(a);
    for (const std::string& a : c.bcc) message.BCCRecipients()->Add(a);
    message.MessageType = c.type;
    message.Body = c.body;
    // HTMLBody is set but must never be sent, even for mtHTML: the final check finds none of this
    // text in the raw message.
    message.HTMLBody = "<p>never sent</p>";

    const std::string raw = FMail->BuildRawUpload(&message);
    const auto back = Parsed(raw);
    // The parser must report no defects, so every message has a structure the email package
    // accepts.
    EXPECT_EQ(GMailTexts(back->GetValue("defects")), std::vector<std::string>());
    EXPECT_EQ(GMailTexts(back->GetValue("headers")), c.headers);
    EXPECT_EQ(TCloudBase::GetJSONProp(back.get(), "subject"), c.subject);
    EXPECT_EQ(GMailPairs(back->GetValue("from")), (TPairs{{"", "me@example.com"}}));
    EXPECT_EQ(GMailPairs(back->GetValue("to")), c.toBack);
    EXPECT_EQ(GMailPairs(back->GetValue("cc")), c.ccBack);
    EXPECT_EQ(GMailPairs(back->GetValue("bcc")), c.bccBack);
    EXPECT_EQ(TCloudBase::GetJSONProp(back.get(), "text_type"), c.textType);
    EXPECT_EQ(TCloudBase::GetJSONProp(back.get(), "text_charset"), "utf-8");
    // The text comes back byte for byte, including the trailing CRLF of the first case and the
    // boundary look-alike lines.
    EXPECT_EQ(TCloudBase::GetJSONProp(back.get(), "text"), c.body);
    TPairs files;
    // Attachments are expected in the order of Files, each as its file name and the hex of its
    // bytes. The empty file gives an empty hex string.
    for (const TFileSpec& f : c.files) files.emplace_back(f.name, GMailHex(f.bytes));
    EXPECT_EQ(GMailPairs(back->GetValue("attachments")), files);
    // No physical line may exceed 76 characters, and bare_breaks must be 0, so every line ends
    // with a full CRLF.
    EXPECT_LE(TCloudBase::GetJSONInt(back.get(), "max_line"), 76) << raw;
    EXPECT_EQ(TCloudBase::GetJSONInt(back.get(), "bare_breaks"), 0);
    EXPECT_EQ(raw.find("never sent"), std::string::npos);
  }
}

// Two builds of the same message use different boundaries. Each starts with "AaB03x" and adds at
// least 24 more characters.
TEST_F(GMailBuilderTest, EachMessageHasABoundaryOfItsOwn) {
  TGmailMessage message;
  const std::string first = FMail->BuildRawUpload(&message);
  const std::string second = FMail->BuildRawUpload(&message);
  const std::string boundary = internal::TopBoundary(first);
  EXPECT_EQ(boundary.rfind("AaB03x", 0), 0u);
  EXPECT_GE(boundary.size(), 6u + 24u);
  EXPECT_NE(boundary, internal::TopBoundary(second));
  EXPECT_NE(first.find("\r\n--" + boundary + "--"), std::string::npos);
  // The closing delimiter "--" + boundary + "--" is boundary.size() + 4 characters long. Starting
  // the substring there shows the raw text ends with it, with no CRLF after it.
  EXPECT_EQ(first.substr(first.size() - boundary.size() - 4), "--" + boundary + "--")
      << "nothing after the closing boundary";
}

// The files are opened while the message is built, not when they are added: there.txt is written
// only after it was added, and the missing second file makes BuildRawUpload throw EFOpenError.
TEST_F(GMailBuilderTest, AnAttachmentThatCannotBeReadRaisesTheFileError) {
  FMail->Files()->Add()->FileName = FFolder.Path("there.txt");
  std::ofstream(FFolder.Path("there.txt")) << "x";
  FMail->Files()->Add()->FileName = FFolder.Path("missing.txt");
  TGmailMessage message;
  EXPECT_THROW(FMail->BuildRawUpload(&message), EFOpenError);
}

// Forty four-byte characters, 160 bytes, are folded into encoded words; the test checks each
// line's length, each word's length and that each word decodes to whole characters.
TEST(GMailMimeEncoders, EncodedWordsStayWithinTheirLimits) {
  // Four-byte characters from the start: a word never splits one.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\xF0\x9F\x98\x80";
  const std::string line = internal::EncodedWordsHeader("Subject", text);
  ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
  std::string joined;
  std::size_t from = 0;
  for (std::size_t end = line.find("\r\n"); end != std::string::npos;
       end = line.find("\r\n", from)) {
    const std::string physical = line.substr(from, end - from);
    EXPECT_LE(physical.size(), internal::kMimeLineLimit) << physical;
    // The inner loop finds each "=?" in the line and takes the encoded word that starts there.
    for (std::size_t open = physical.find("=?"); open != std::string::npos;
         open = physical.find("=?", open + 2)) {
      // The prefix "=?utf-8?B?" is 10 characters long, so the Base64 data starts at open + 10, and
      // the search for "?=" starts there too.
      const std::size_t close = physical.find("?=", open + 10);
      ASSERT_NE(close, std::string::npos);
      // close + 2 - open is the whole encoded word, delimiters included, and must stay within 75
      // characters.
      EXPECT_LE(close + 2 - open, 75u);
      const std::string data = physical.substr(open + 10, close - open - 10);
      // Every character here is four bytes, so a decoded length that is not a multiple of 4 would
      // mean a character was split across two words.
      EXPECT_EQ(Base64DecodeBytes(data).size() % 4, 0u) << "whole characters only";
      joined += Base64DecodeBytes(data);
      // Setting open to close makes the next search start past this word's closing "?=".
      open = close;
    }
    from = end + 2;
  }
  EXPECT_EQ(joined, text);
  // An empty text gives only the header name and the line end, with no encoded word.
  EXPECT_EQ(internal::EncodedWordsHeader("Subject", ""), "Subject:\r\n");
}

// Plain names are quoted. Quotes and backslashes are escaped with a backslash, and CR and LF are
// dropped. A name beyond ASCII switches to the filename*=UTF-8'' form of RFC 2231 with
// percent-encoding, where a space gives %20 and a percent sign gives %25.
TEST(GMailMimeEncoders, ParametersAndBase64Lines) {
  struct Case {
    const char* value;
    const char* parameter;
  } const cases[] = {
      {"report.pdf", "filename=\"report.pdf\""},
      {"say \"hi\" \\ there.txt", "filename=\"say \\\"hi\\\" \\\\ there.txt\""},
      {"a\r\nb.txt", "filename=\"ab.txt\""},
      {"caf\xC3\xA9 50%.txt", "filename*=UTF-8''caf%C3%A9%2050%25.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(internal::MimeParameter("filename", c.value), c.parameter);
  }
  // 120 bytes give 160 Base64 characters, folded into lines of 76, 76 and 8. Two CRLFs come
  // between them and none after the last, so the total is 164 and the first break is at index 76.
  const std::string lines = internal::MimeBase64(std::string(120, 'x'));
  EXPECT_EQ(lines.find("\r\n"), 76u);
  EXPECT_EQ(lines.size(), 160u + 4u);
  EXPECT_EQ(internal::MimeBase64(""), "");
}

}  // namespace
}  // namespace nephora::gmail
