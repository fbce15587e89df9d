// The Gmail client against the Google API fake: labels, listings page by page, reading whole
// messages, sending with labels, the token test, the sender's profile and the defaults.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "pim/gmail/CloudGMail.h"
#include "pim/gmail/CloudGMailMime_p.h"
#include "pim/gmail/GMailTest.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"
#include "support/PagingConformance.h"
#include "support/TempFolder.h"

namespace nephora::gmail {
namespace {

using test::FakeReply;
using test::GMailPreset;

// Four labels, where "Work" and "work" differ only in case, so the label tests can show that names
// are matched exactly.
constexpr const char* kLabelsReply =
    R"({"labels": [{"id": "INBOX", "name": "INBOX", "type": "system"},
                   {"id": "Label_7", "name": "Work", "type": "user"},
                   {"id": "Label_9", "name": "Home", "type": "user"},
                   {"id": "Label_10", "name": "work", "type": "user"}]})";

// Reads a fixture file shipped with the Gmail preset's scripts.
std::string GMailFixture(const std::string& Name) {
  return ReadFileText(GMailPreset::Script(Name));
}

// Copies a string list into a vector so it can be compared with EXPECT_EQ.
std::vector<std::string> GMailLines(const TStrings* List) {
  std::vector<std::string> out;
  for (int i = 0; i < List->Count(); ++i) out.push_back(List->Strings(i));
  return out;
}

using GMailClientTest = GMailTest;

// The route matches the labels path, while the recorded target also carries the app key query.
// Even this GET is sent with a JSON Content-Type.
TEST_F(GMailClientTest, GetLabelsFillsTheList) {
  FFake.On("GET", GMailPreset::Labels).Reply(FakeReply::Json(200, kLabelsReply));
  FMail->GetLabels();
  ASSERT_EQ(FMail->Labels()->Count(), 4);
  const TGmailLabel* work = FMail->Labels()->Items(1);
  EXPECT_EQ(work->ID, "Label_7");
  EXPECT_EQ(work->Name, "Work");
  EXPECT_EQ(work->LabelType, "user");
  const test::RecordedRequest r = FFake.Request(0);
  EXPECT_EQ(r.Method, "GET");
  EXPECT_EQ(r.Target, std::string(GMailPreset::Labels) + kKey);
  EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=UTF-8");
}

// The listings of one request, refused, cut short, not a listing or an empty object, report
// the failure and keep what they held: the labels (raised), the first page of messages (false
// with LastError).
TEST_F(GMailClientTest, OneRequestListingsFailWhole) {
  using Listing = test::OneRequestListing<TTestGMail>;
  // Reduces a held collection to its items' IDs, so the contents before and after a failed listing
  // can be compared as text.
  const auto held = [](const auto& Items) {
    return test::HeldTexts(Items, [](const auto& I) { return I.ID; });
  };
  const std::vector<Listing> listings = {
      {"labels", "GET", GMailPreset::Labels,
       [](TTestGMail& C) { return test::ListingError([&] { C.GetLabels(); }); },
       [&](TTestGMail& C) { return held(*C.Labels()); }},
      {"messages", "GET", GMailPreset::Messages,
       [](TTestGMail& C) {
         // A false answer must come with a LastError, so a failed page can be told apart from a
         // silent false.
         const bool listed = C.GetMails("INBOX", 10, false);
         EXPECT_TRUE(listed || C.LastError() != 0);
         return test::FalseListingError(C, listed);
       },
       [&](TTestGMail& C) { return held(*C.Mails()) + "|" + C.PageToken; }},
  };
  // Values held before the listings, which must still be there after each failed listing.
  FMail->Labels()->Add()->ID = "held";
  FMail->Mails()->Add()->ID = "held";
  FMail->PageToken = "token";
  test::ExpectOneRequestListingsFailWhole(*FMail, FFake, listings);
}

// TestTokens succeeds only when the labels reply is JSON whose "labels" is an array, even an empty
// one. An object there, an error status, an empty reply or HTML all fail it.
TEST_F(GMailClientTest, TestTokensWantsALabelsArray) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool expected;
  } const cases[] = {
      {"labels", FakeReply::Json(200, kLabelsReply), true},
      {"no labels yet", FakeReply::Json(200, R"({"labels": []})"), true},
      {"labels not an array", FakeReply::Json(200, R"({"labels": {}})"), false},
      {"error object", FakeReply::Json(401, R"({"error": {"code": 401}})"), false},
      {"empty reply", FakeReply::Text(200, ""), false},
      {"not JSON", FakeReply::Text(200, "<html>sign in</html>", "text/html"), false},
  };
  // Replies are queued in the order of the cases on one route, and each TestTokens call uses the
  // next one.
  auto& route = FFake.On("GET", std::string(GMailPreset::Labels) + kKey);
  for (const Case& c : cases) route.Reply(c.reply);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FMail->TestTokens(), c.expected);
  }
}

// The scripted conversation gives the pages in order: a full page, two empty pages that still name
// a next page, a last page, a refused page and a page of a label without messages.
TEST_F(GMailClientTest, GetMailsReadsOnePagePerCallAndFollowsEmptyPages) {
  FFake.Play(GMailPreset::Script("listing-pages.txt"));
  // The first page, whatever GetNextPage says while no token is held.
  EXPECT_TRUE(FMail->GetMails("INBOX", 2, true));
  ASSERT_EQ(FMail->Mails()->Count(), 2);
  EXPECT_EQ(FMail->Mails()->Items(0)->ID, "a");
  EXPECT_EQ(FMail->Mails()->Items(0)->Body, "A");
  EXPECT_EQ(FMail->Mails()->Items(1)->Body, "B");
  EXPECT_EQ(FMail->PageToken, "p2");

  // Empty pages that name a further page do not end the listing.
  EXPECT_TRUE(FMail->GetMails("INBOX", 2, true)) << "an empty page";
  EXPECT_EQ(FMail->Mails()->Count(), 0);
  EXPECT_EQ(FMail->PageToken, "p3");
  EXPECT_TRUE(FMail->GetMails("INBOX", 2, true)) << "no \"messages\", but a further page";
  EXPECT_EQ(FMail->Mails()->Count(), 0);
  EXPECT_EQ(FMail->PageToken, "p4");

  EXPECT_TRUE(FMail->GetMails("INBOX", 2, true));
  ASSERT_EQ(FMail->Mails()->Count(), 1);
  EXPECT_EQ(FMail->Mails()->Items(0)->ID, "c");
  EXPECT_EQ(FMail->PageToken, "") << "the last page";

  // A refused page reports its status and keeps the page read before.
  EXPECT_FALSE(FMail->GetMails("INBOX", 2, false));
  EXPECT_EQ(FMail->LastError(), 401);
  ASSERT_EQ(FMail->Mails()->Count(), 1);
  EXPECT_EQ(FMail->Mails()->Items(0)->ID, "c");

  // A label without messages: its one page leaves "messages" out and names no further page.
  FMail->PageToken = "p9";
  EXPECT_FALSE(FMail->GetMails("INBOX", 2, false));
  EXPECT_EQ(FMail->LastError(), 401) << "no failure reported";
  EXPECT_EQ(FMail->Mails()->Count(), 0);
  EXPECT_EQ(FMail->PageToken, "");
  // Every request, the listings and each message read alike, carries the JSON Content-Type.
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=UTF-8") << r.Target;
}

// Values in the addresses are percent-encoded: the label "Label 1&x" becomes Label%201%26x, the
// token "p+2" becomes p%2B2 and the message ID "m/1" becomes m%2F1.
TEST_F(GMailClientTest, GetMailsEndsThePagingWhenATokenRepeatsAndEncodesItsValues) {
  const std::string list =
      std::string(GMailPreset::Messages) + kKey + "&labelIds=Label%201%26x&maxResults=1";
  const auto page = [](const std::string& Next) {
    return FakeReply::Json(200, R"({"messages": [{"id": "m/1"}], "resultSizeEstimate": 3,)"
                                R"( "nextPageToken": ")" +
                                    Next + "\"}");
  };
  FFake.On("GET", list).Reply(page("p+2"));
  FFake.On("GET", list + "&pageToken=p%2B2").Reply(page("p3"));
  FFake.On("GET", list + "&pageToken=p3").Reply(page("p+2"));
  FFake.On("GET", std::string(GMailPreset::Messages) + "/m%2F1" + kKey + "&format=full")
      .Reply(FakeReply::Json(200, R"({"id": "m/1"})"))
      .Repeat();
  // The first call reads from the first page, whatever the held token, and keeps the reply's next
  // token p+2.
  EXPECT_TRUE(FMail->GetMails("Label 1&x", 1, false));
  EXPECT_EQ(FMail->PageToken, "p+2");
  EXPECT_TRUE(FMail->GetMails("Label 1&x", 1, true));
  EXPECT_EQ(FMail->PageToken, "p3");
  // The page that names p+2 again fails; Mails and the token stay those of the page before.
  EXPECT_FALSE(FMail->GetMails("Label 1&x", 1, true));
  EXPECT_EQ(FMail->LastErrorText(), "Next page repeats an earlier one");
  EXPECT_EQ(FMail->LastError(), kInvalidServerResponse);
  EXPECT_EQ(FMail->Mails()->Count(), 1);
  EXPECT_EQ(FMail->PageToken, "p3");
  // Six requests, a listing and one message read for each of the three calls, so the third page's
  // message was read before the repeated token was refused.
  EXPECT_EQ(FFake.RequestCount(), 6u);
}

// Each message of a page is read by a request of its own: one the service refuses (a 404
// too: the service does not say that a listed message may be gone by the time it is read),
// one cut short or one that is no message (another text, an empty object) fails the whole
// page; so does an element of the page that is no object. GetMails answers false with
// the failure in LastError and LastErrorText, the messages after it are not asked for, and
// Mails and PageToken hold what they held before the call.
TEST_F(GMailClientTest, GetMailsFailsWholeWhenAMessageFails) {
  // The listing asks for three messages from INBOX. With a held token and the next page asked for,
  // the request carries pageToken=held.
  const std::string list =
      std::string(GMailPreset::Messages) + kKey + "&labelIds=INBOX&maxResults=3";
  const auto message = [](const std::string& Id) {
    return FakeReply::Json(200, R"({"id": ")" + Id + R"(", "snippet": ")" + Id + "\"}");
  };
  // A reply cut short, so the transport fails; the case then accepts any nonzero LastError.
  FakeReply cut = message("m2");
  cut.CloseAfter = 8;
  const struct Case {
    const char* name;
    FakeReply m2;
    int error;         // LastError; 0: any transport error's number
    const char* text;  // how LastErrorText starts
  } cases[] = {
      {"refused", FakeReply::Json(500, R"({"error": {"code": 500, "message": "Backend Error"}})"),
       500, "Listing refused (HTTP 500): "},
      {"gone", FakeReply::Json(404, R"({"error": {"code": 404, "message": "Not Found"}})"), 404,
       "Listing refused (HTTP 404): "},
      {"cut short", cut, 0, ""},
      {"not a message", FakeReply::Text(200, "<html>sign in</html>", "text/html"),
       kInvalidServerResponse, "Listing refused (HTTP 200): <html>"},
      {"an empty object", FakeReply::Json(200, "{}"), kInvalidServerResponse,
       "Listing reply is not a listing (HTTP 200): {}"},
  };
  FFake.On("GET", list + "&pageToken=held")
      .Reply(FakeReply::Json(200, R"({"messages": [{"id": "m1"}, {"id": "m2"}, {"id": "m3"}],)"
                                  R"( "nextPageToken": "p2", "resultSizeEstimate": 3})"))
      .Repeat();
  FFake.On("GET", std::string(GMailPreset::Messages) + "/m1").Reply(message("m1")).Repeat();
  auto& m2 = FFake.On("GET", std::string(GMailPreset::Messages) + "/m2");
  // m2's route gets one reply per case, in the order of the cases, while m1 answers every time.
  for (const Case& c : cases) m2.Reply(c.m2);
  FMail->Mails()->Add()->ID = "held";
  FMail->PageToken = "held";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t sent = FFake.RequestCount();
    EXPECT_FALSE(FMail->GetMails("INBOX", 3, true));
    // Listing, m1 and m2 make three requests; the failure at m2 stops the reads, so m3 is never
    // asked for.
    EXPECT_EQ(FFake.RequestCount(), sent + 3) << "m3 is not asked for";
    if (c.error != 0) {
      EXPECT_EQ(FMail->LastError(), c.error);
    } else {
      EXPECT_NE(FMail->LastError(), 0);
    }
    EXPECT_FALSE(FMail->LastErrorText().empty());
    EXPECT_EQ(FMail->LastErrorText().rfind(c.text, 0), 0u) << FMail->LastErrorText();
    ASSERT_EQ(FMail->Mails()->Count(), 1);
    EXPECT_EQ(FMail->Mails()->Items(0)->ID, "held");
    EXPECT_EQ(FMail->PageToken, "held");
  }

  // An element that is no object: nothing of the page is asked for or kept.
  FMail->PageToken = "odd";
  // Each element that is not an object fails the page while it is checked, before any message is
  // read, even the valid m1 before it. So only the listing request is sent.
  for (const char* element : {"5", "\"m1\"", "null", "[]"}) {
    SCOPED_TRACE(element);
    FFake.On("GET", list + "&pageToken=odd")
        .Reply(FakeReply::Json(200, std::string(R"({"messages": [{"id": "m1"}, )") + element +
                                        R"(], "resultSizeEstimate": 2})"));
    const std::size_t sent = FFake.RequestCount();
    EXPECT_FALSE(FMail->GetMails("INBOX", 3, true));
    EXPECT_EQ(FFake.RequestCount(), sent + 1);
    EXPECT_EQ(
        FMail->LastErrorText().rfind("Gmail messages holds an element that is no object: ", 0), 0u)
        << FMail->LastErrorText();
    ASSERT_EQ(FMail->Mails()->Count(), 1);
    EXPECT_EQ(FMail->Mails()->Items(0)->ID, "held");
    EXPECT_EQ(FMail->PageToken, "odd");
  }
}

// Four fixtures are served in order through one prefix route, and each GetMessage call reads the
// next one and adds its record to Mails.
TEST_F(GMailClientTest, GetMessageWalksThePartsAndDecodesBase64Url) {
  struct Case {
    const char* fixture;
    std::string body;
    std::string html;
    TGmailMessageType type;
    std::string subject;
    std::vector<std::string> to;
  } const cases[] = {
      {"message-mixed.json",
       "Gr\xC3\xBC\xC3\x9F"
       "e?>>> plain text ~~~ \xC3\xBCnd mehr???",
       "<p>Gr\xC3\xBC\xC3\x9F"
       "e?>>> <b>HTML</b> ~~~ \xC3\xBCnd???"
       "</p>",
       mtPlainText,  // the text attachment after the texts is typed last
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
       {"\"Doe, John\" <john@example.com>", " Jane (work, main) <jane@example.com>"}},
      {"message-alternative.json",
       "Plain alternative \xC3\xBC?>>>",
       "<p>HTML alternative \xC3\xBC?>>></p>",
       mtHTML,
       "Alternatives",
       {}},
      {"message-single-plain.json",
       "Einfach nur Text \xC3\xBC?>>>",
       "",
       mtPlainText,
       "Nur Text",
       {"a@example.com", " b@example.com"}},
      {"message-single-html.json", "", "<p>Nur HTML \xC3\xBC?>>></p>", mtHTML, "Nur HTML", {}},
  };
  auto& route = FFake.OnPrefix("GET", std::string(GMailPreset::Messages) + "/");
  for (const Case& c : cases) route.Reply(FakeReply::Json(200, GMailFixture(c.fixture)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TGmailMessage* m = FMail->GetMessage("id-1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Collection(), FMail->Mails());
    EXPECT_EQ(m->Body, c.body);
    EXPECT_EQ(m->HTMLBody, c.html);
    EXPECT_EQ(m->MessageType, c.type);
    EXPECT_EQ(m->Subject, c.subject);
    // The expected lists keep the space after each separating comma, and commas inside quotes or
    // parentheses stay within one recipient.
    EXPECT_EQ(GMailLines(m->ToRecipients()), c.to);
  }
  EXPECT_EQ(FMail->Mails()->Count(), 4) << "every read adds a record";
  EXPECT_EQ(FFake.Request(0).Target,
            std::string(GMailPreset::Messages) + "/id-1" + kKey + "&format=full");

  const TGmailMessage* mixed = FMail->Mails()->Items(0);
  EXPECT_EQ(mixed->ID, "m-mixed");
  // The snippet keeps the HTML entities as given; only the bodies are decoded.
  EXPECT_EQ(mixed->Snippet,
            "Gr\xC3\xBC\xC3\x9F"
            "e &gt;&gt;&gt; plain text");
  EXPECT_EQ(mixed->From, "J\xC3\xBCrgen M\xC3\xBCller <mueller@example.de>");
  EXPECT_EQ(mixed->Date, "Tue, 4 Jun 2024 10:00:00 +0200");
  ASSERT_EQ(mixed->Headers.size(), 5u);
  EXPECT_EQ(mixed->Headers[2].Name, "To");
  EXPECT_EQ(mixed->Headers[4].Value, "multipart/mixed; boundary=\"000a\"");
}

// Five replies are queued for five requests: the empty identifier sends none, so the four named
// reads use the first four replies and the read by pointer uses the fifth.
TEST_F(GMailClientTest, GetMessageTheServiceRefusesAddsNothing) {
  FFake.OnPrefix("GET", std::string(GMailPreset::Messages) + "/")
      .Reply(FakeReply::Json(404, R"({"error": {"code": 404}})"))
      .Reply(FakeReply::Text(200, ""))
      .Reply(FakeReply::Json(200, R"({"error": {"code": 500}})"))
      .Reply(FakeReply::Json(200, "{}"))
      .Reply(FakeReply::Json(200, R"({"id": "kept"})"));
  EXPECT_EQ(FMail->GetMessage(""), nullptr) << "nothing sent without an identifier";
  EXPECT_EQ(FMail->GetMessage("gone"), nullptr);
  EXPECT_EQ(FMail->GetMessage("empty"), nullptr);
  EXPECT_EQ(FMail->GetMessage("error"), nullptr);
  EXPECT_EQ(FMail->GetMessage("no message"), nullptr);
  EXPECT_EQ(FMail->Mails()->Count(), 0);

  // The overload taking a pointer by reference leaves a null pointer null and sends nothing;
  // otherwise Request(4) would not be the read of "kept".
  TGmailMessage* none = nullptr;
  FMail->GetMessage(none);
  EXPECT_EQ(none, nullptr);
  TGmailMessage asked;
  asked.ID = "kept";
  TGmailMessage* message = &asked;
  FMail->GetMessage(message);
  // The pointer is replaced with the new record built from the reply, not filled in place in the
  // object that was passed.
  ASSERT_NE(message, &asked);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->ID, "kept");
  EXPECT_EQ(FFake.Request(4).Path(), std::string(GMailPreset::Messages) + "/kept");
}

// Names are split on commas, trimmed and stripped of CR and LF, then matched exactly against label
// names. Unknown names are dropped, yet the request is still sent, even with an empty list. Empty
// names send nothing and give true.
TEST_F(GMailClientTest, UpdateMessageLabelsSendsTheKnownIdentifiers) {
  struct Case {
    const char* names;
    const char* body;  // nullptr: no request
    bool expected;
  } const cases[] = {
      {"Work,Home", R"({"addLabelIds": ["Label_7","Label_9"]})", true},
      {" Work, Home", R"({"addLabelIds": ["Label_7","Label_9"]})", true},
      {"WORK,Nope", R"({"addLabelIds": []})", true},
      {"work", R"({"addLabelIds": ["Label_10"]})", true},
      {"Wo\r\nrk,", R"({"addLabelIds": ["Label_7"]})", true},
      {"Home", R"({"addLabelIds": ["Label_9"]})", false},  // the service refuses
      {"", nullptr, true},
  };
  // Labels are read once, on the first call that needs them.
  FFake.On("GET", std::string(GMailPreset::Labels) + kKey)
      .Reply(FakeReply::Json(200, kLabelsReply));
  // The message ID "m 1" is percent-encoded to m%201 in the modify address.
  auto& modify = FFake.On("POST", std::string(GMailPreset::Messages) + "/m%201/modify" + kKey);
  for (const Case& c : cases)
    if (c.body != nullptr)
      modify.Reply(c.expected ? FakeReply::Json(200, R"({"id": "m 1", "labelIds": []})")
                              : FakeReply::Json(400, R"({"error": {"code": 400}})"));
  // The count starts at 1 because the first call's label read is request 0.
  std::size_t sent = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    EXPECT_EQ(FMail->UpdateMessageLabels("m 1", c.names), c.expected);
    if (c.body == nullptr) continue;
    ASSERT_EQ(FFake.RequestCount(), sent + 1);
    const test::RecordedRequest r = FFake.Request(sent++);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Body, c.body);
  }
  EXPECT_EQ(FFake.RequestCount(), sent);
}

// The send fixture gives the message a sender, a subject, one recipient and a body.
class GMailSendTest : public GMailTest {
 protected:
  void SetUp() override {
    GMailTest::SetUp();
    FMail->Profile()->Email = "me@example.com";
    FMessage.Subject = "Report";
    FMessage.ToRecipients()->Add("Ann <ann@example.com>");
    FMessage.Body = "Hello";
  }
  // Checks one recorded upload: a POST of media to the send address, whose Content-Type names the
  // boundary actually used in the body, and whose body starts with the encoded Subject header.
  test::RecordedRequest Upload(std::size_t Index) {
    const test::RecordedRequest r = FFake.Request(Index);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, std::string(GMailPreset::Send) + "?uploadtype=media");
    const std::string boundary = internal::TopBoundary(r.Body);
    EXPECT_EQ(boundary.rfind("AaB03x", 0), 0u);
    EXPECT_EQ(r.Header("Content-Type"), "message/rfc822; boundary=" + boundary);
    EXPECT_EQ(r.Body.rfind("Subject: =?utf-8?B?", 0), 0u);
    return r;
  }
  TGmailMessage FMessage;
};

// The component holds no labels yet, so sending makes three requests: the upload, the label read
// and the modify with the two matching IDs.
TEST_F(GMailSendTest, SendUploadsTheMessageThenLabelsIt) {
  test::TempFolder folder("nephora-gmail-send");
  std::ofstream(folder.Path("a.txt")) << "attached";
  FMail->Files()->Add()->FileName = folder.Path("a.txt");
  FMessage.Labels()->Add("Work");
  FMessage.Labels()->Add("Home");
  FFake.On("POST", GMailPreset::Send).Reply(FakeReply::Json(200, R"({"id": "S1"})"));
  FFake.On("GET", GMailPreset::Labels).Reply(FakeReply::Json(200, kLabelsReply));
  FFake.On("POST", std::string(GMailPreset::Messages) + "/S1/modify" + kKey)
      .Reply(FakeReply::Json(200, R"({"id": "S1"})"));
  EXPECT_TRUE(FMail->SendMail(&FMessage));
  EXPECT_EQ(FMessage.ID, "S1");
  ASSERT_EQ(FFake.RequestCount(), 3u);
  EXPECT_NE(Upload(0).Body.find("filename=\"a.txt\""), std::string::npos);
  EXPECT_EQ(FFake.Request(2).Body, R"({"addLabelIds": ["Label_7","Label_9"]})");
  EXPECT_EQ(FMail->Files()->Count(), 1) << "the files stay for the next message";
}

// The labels are filled beforehand, so no label read is sent. A refused upload or a reply without
// "id" stops before labelling. A refused labelling still keeps the ID S3 on the message but
// answers false.
TEST_F(GMailSendTest, SendOutcomes) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    FakeReply send;
    std::vector<FakeReply> modify;
    bool expected;
    const char* id;  // AMessage.ID afterwards
  } const cases[] = {
      {"sent, no labels: one request", {}, FakeReply::Json(200, R"({"id": "S2"})"), {}, true, "S2"},
      {"refused", {"Work"}, FakeReply::Json(400, R"({"error": {"code": 400}})"), {}, false, ""},
      {"no identifier", {"Work"}, FakeReply::Json(200, R"({"threadId": "t"})"), {}, false, ""},
      {"empty reply", {}, FakeReply::Text(500, ""), {}, false, ""},
      {"sent, labelling refused",
       {"Work"},
       FakeReply::Json(200, R"({"id": "S3"})"),
       {FakeReply::Json(404, R"({"error": {"code": 404}})")},
       false,
       "S3"},
  };
  FMail->Labels()->Add()->Name = "Work";
  FMail->Labels()->Items(0)->ID = "Label_7";
  auto& send = FFake.On("POST", GMailPreset::Send);
  for (const Case& c : cases) {
    send.Reply(c.send);
    for (const FakeReply& m : c.modify)
      FFake.On("POST", GMailPreset::Messages + std::string("/") + c.id + "/modify").Reply(m);
  }
  std::size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FMessage.ID.clear();
    FMessage.Labels()->Clear();
    for (const std::string& l : c.labels) FMessage.Labels()->Add(l);
    EXPECT_EQ(FMail->SendMessage(&FMessage), c.expected);
    EXPECT_EQ(FMessage.ID, c.id);
    // before is the index of this case's upload, because each case starts with one, so Upload
    // checks the right request.
    Upload(before);
    before = FFake.RequestCount();
  }
}

// The token handler runs before the connected handler, the tokens are saved as "token|refresh",
// and the profile request fills the sender's email.
TEST_F(GMailClientTest, AnAccessTokenFillsTheSenderUnlessAHandlerFreedTheComponent) {
  FFake.On("GET", GMailPreset::UserInfo)
      .Reply(FakeReply::Json(200, R"({"id": "1", "email": "me@example.com"})"));
  std::vector<std::string> events;
  FMail->OnReceivedAccessToken = [&](TObject*) { events.push_back("token"); };
  FMail->OnConnected = [&](TObject*) { events.push_back("connected"); };
  FMail->DoReceivedAccessToken();
  EXPECT_EQ(events, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(FMail->Saved, (std::vector<std::string>{std::string(kToken) + "|ref"}));
  EXPECT_EQ(FMail->Profile()->Email, "me@example.com");

  // The handler destroys the component during its own DoReceivedAccessToken. The call goes through
  // a raw pointer, and no profile request may follow, so the count stays at the first run's single
  // request.
  FMail->OnConnected = [&](TObject*) { FMail.reset(); };
  TTestGMail* mail = FMail.get();
  mail->DoReceivedAccessToken();
  EXPECT_EQ(FMail, nullptr);
  EXPECT_EQ(FFake.RequestCount(), 1u) << "no profile request for a freed component";
}

// The defaults of a new component: its app settings, the seven OAuth scopes in order, an empty
// page token and the three collections owned by the component.
TEST(GMailComponent, Defaults) {
  auto mail = MakeComponent<TWexGMail>();
  EXPECT_EQ(mail->Version(), "1.0.2.0");
  EXPECT_EQ(mail->App()->Service, "GMail");
  EXPECT_EQ(mail->App()->DevURL, kGMailDevURL);
  EXPECT_EQ(mail->App()->CallBackPort, 8888);
  EXPECT_TRUE(mail->ExternalBrowser);
  EXPECT_EQ(GMailLines(mail->Scopes()),
            (std::vector<std::string>{"https://www.googleapis.com/auth/userinfo.profile",
                                      "https://www.googleapis.com/auth/userinfo.email",
                                      "https://www.googleapis.com/auth/gmail.send",
                                      "https://www.googleapis.com/auth/gmail.modify",
                                      "https://www.googleapis.com/auth/gmail.compose",
                                      "https://www.googleapis.com/auth/gmail.readonly",
                                      "https://www.googleapis.com/auth/gmail.labels"}));
  EXPECT_EQ(mail->PageToken, "");
  EXPECT_EQ(mail->Mails()->Owner(), mail.get());
  EXPECT_EQ(mail->Labels()->Owner(), mail.get());
  EXPECT_EQ(mail->Files()->Owner(), mail.get());
}

// GetMails pages by cursor, one page per call: the caller asks for the next page while
// PageToken is set. The pages of the suite list a message without an identifier, which is
// not asked for, so that each call sends the one listing request the suite counts; reading
// the messages one by one is GetMailsFailsWholeWhenAMessageFails's part. Held is the listing
// the caller gathered: the messages of every page, kept once the last page was read.
struct GMailPaging {
  using Component = TTestGMail;
  static constexpr bool Boolean = true;
  static test::FakeService::Options Fake() { return GMailPreset::Options(); }
  static void SignIn(Component& C) {
    // Gathered is static and shared by every test of the suite, so signing in clears what an
    // earlier test gathered.
    C.SetTokens("T");
    Gathered.clear();
  }
  // The listed message has only a threadId, so it is not read. Each call then sends only the
  // listing request, and "resultSizeEstimate" makes the reply count as a listing page.
  static FakeReply Page(const std::string& Next) {
    return FakeReply::Json(200, R"({"messages": [{"threadId": "t"}], "resultSizeEstimate": 9,)"
                                R"( "nextPageToken": ")" +
                                    Next + "\"}");
  }
  // A page that names no estimate is no page of the listing, even with its "messages".
  static FakeReply OtherPage() {
    return FakeReply::Json(200, R"({"messages": [{"threadId": "t"}]})");
  }
  // Pages whose "messages" is an object or a string rather than an array.
  static std::vector<FakeReply> WrongKindPages() {
    return {FakeReply::Json(200, R"({"messages": {"id": "x"}, "resultSizeEstimate": 1})"),
            FakeReply::Json(200, R"({"messages": "x", "resultSizeEstimate": 1})")};
  }
  // With Repeat, the route serves the same page again and again; without it, the page is queued
  // once.
  static void ScriptPages(test::FakeService& F, const std::string& Next, bool Repeat) {
    test::FakeRoute& route = F.On("GET", GMailPreset::Messages);
    if (Repeat)
      route.Serve(test::RepeatedPage(Page(Next)));
    else
      route.Reply(Page(Next));
  }
  static void ScriptLaterPage(test::FakeService& F, const std::string& Next, FakeReply Later) {
    F.On("GET", GMailPreset::Messages).Reply(Page(Next)).Reply(std::move(Later));
  }
  // One page of one message, which is then read by its own request, so the whole listing can be
  // seen held.
  static void ScriptWhole(test::FakeService& F) {
    F.On("GET", GMailPreset::Messages)
        .Reply(FakeReply::Json(200, R"({"messages": [{"id": "kept"}], "resultSizeEstimate": 1})"));
    F.On("GET", std::string(GMailPreset::Messages) + "/kept")
        .Reply(FakeReply::Json(200, R"({"id": "kept"})"));
  }
  static std::string Next() { return "p2"; }
  static std::string List(Component& C) {
    std::string listing;
    // The first call reads the first page, and the later ones follow the token while it is set.
    // The loop stops after 10 calls, so a listing that never ends still stops.
    for (int call = 0; call == 0 || (!C.PageToken.empty() && call < 10); ++call) {
      // On a failed page the error text is returned at once, and Gathered keeps what it held
      // before.
      if (!C.GetMails("INBOX", 10, call > 0)) return test::FalseListingError(C, false);
      // Each message adds its ID and a ";", so a message without an ID adds only the ";".
      for (const TGmailMessage* message : *C.Mails()) listing += message->ID + ";";
    }
    // Gathered is replaced only after the loop ends, so Held shows the whole listing only once its
    // last page was read.
    Gathered = listing;
    return std::string();
  }
  static std::string Held(Component&) { return Gathered; }
  static inline std::string Gathered;
};

}  // namespace
}  // namespace nephora::gmail

namespace nephora::test {
NEPHORA_CONFORMANCE(GMail, PagingConformance, gmail::GMailPaging);
}  // namespace nephora::test
