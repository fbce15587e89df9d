// The Trello changing operations against the fake API host: verb and address of each (every
// value percent-encoded once, identifiers included), and the local change only after a usable
// reply.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TrelloTest.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"
#include "support/Multipart.h"
#include "support/TempFolder.h"

namespace nephora::trello {
namespace {

using test::FakeReply;

// A name with the characters a query must carry unchanged, and its encoding.
const std::string kOddName = "A&B = C \xC3\xA9";
// The encoding of kOddName, one byte at a time: "&" becomes %26, each blank %20, "=" %3D, and the
// UTF-8 bytes C3 A9 become %C3%A9; encoding twice would give %2526 and miss the target.
const std::string kOddQuery = "A%26B%20%3D%20C%20%C3%A9";

// The fixture builds one node of each kind under FTrello's member. The board ID "b 1" holds a
// blank, so each address that names the board shows it encoded as b%201.
class TrelloWrites : public TrelloTest {
 protected:
  void SetUp() override {
    TrelloTest::SetUp();
    // The board is added to FTrello->Member(), so the operations work on the component's own tree.
    Board = FTrello->Member()->Boards()->Add();
    Board->ID = "b 1";
    List = Board->Lists()->Add();
    List->ID = "l1";
    Card = List->Cards()->Add();
    Card->ID = "c1";
    CheckList = Card->CheckLists()->Add();
    CheckList->ID = "k1";
    // Names and texts start as "old", so a refused update can be seen to leave them unchanged.
    CheckList->Name = "old";
    Item = CheckList->CheckItems()->Add();
    Item->ID = "i1";
    Item->Name = "old";
    Action = Card->Actions()->Add();
    Action->ID = "x1";
    Action->Text = "old";
  }

  /// The one request the fake received.
  test::RecordedRequest Only() {
    // An EXPECT rather than an ASSERT: with a wrong count the test goes on and still returns
    // request 0.
    EXPECT_EQ(FFake.RequestCount(), 1u);
    return FFake.Request(0);
  }

  // These point into lists owned by FTrello's member and stay valid only until those lists free
  // the node, as DeleteCardComment does to Action.
  TTrelloBoard* Board = nullptr;
  TTrelloList* List = nullptr;
  TTrelloCard* Card = nullptr;
  TTrelloCardCheckList* CheckList = nullptr;
  TTrelloCardCheckListItem* Item = nullptr;
  TTrelloCardAction* Action = nullptr;
};

TEST_F(TrelloWrites, CreatingOperationsSendTheirQueryAndAppendTheNewNode) {
  test::ScopedTimeZone zone("UTC");
  // target is the expected address built by Target, reply is the JSON body of the success, run
  // performs the operation and returns the new node's id, and check reads the node it appended.
  struct Case {
    const char* name;
    std::string target;
    std::string reply;
    std::function<std::string(TWexCustomTrello&)> run;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"AddBoard", Target("boards", "&name=" + kOddQuery),
       R"({"id": "b2", "name": "N", "url": "u", "shortUrl": "s", "desc": "not read"})",
       [](TWexCustomTrello& t) { return t.AddBoard(kOddName); },
       [this] {
         // Items(1), because the fixture's own board is Items(0); the same holds for the list,
         // card, action, checklist and item below.
         const TTrelloBoard& b = *FTrello->Member()->Boards()->Items(1);
         EXPECT_EQ(b.ID, "b2");
         EXPECT_EQ(b.Name, "N");
         EXPECT_EQ(b.Url, "u");
         EXPECT_EQ(b.ShortUrl, "s");
         // The reply's "desc" is not read by AddBoard, so Desc stays empty.
         EXPECT_EQ(b.Desc, "");
       }},
      {"AddList", Target("lists", "&name=" + kOddQuery + "&idBoard=b%201"),
       R"({"id": "l2", "name": "N", "pos": 16383.75})",
       [this](TWexCustomTrello& t) { return t.AddList(Board, kOddName); },
       [this] {
         const TTrelloList& l = *Board->Lists()->Items(1);
         EXPECT_EQ(l.ID, "l2");
         EXPECT_EQ(l.Name, "N");
         // The JSON "pos" of 16383.75 is stored in the float Position.
         EXPECT_FLOAT_EQ(l.Position, 16383.75f);
       }},
      {"AddCard", Target("cards", "&name=" + kOddQuery + "&idList=l1&due=null&urlSource=null"),
       R"({"id": "c2", "name": "N", "pos": 4, "dateLastActivity": "2015-03-02T10:20:30.000Z",
           "email": "e", "idShort": 7, "shortUrl": "s", "due": "2015-05-01T00:00:00.000Z"})",
       [this](TWexCustomTrello& t) { return t.AddCard(List, kOddName); },
       [this] {
         const TTrelloCard& c = *List->Cards()->Items(1);
         EXPECT_EQ(c.ID, "c2");
         EXPECT_EQ(c.Name, "N");
         // The query sends due=null, and the reply's "due" is not taken either, so Due stays 0.
         EXPECT_EQ(c.Due, 0);
         EXPECT_FLOAT_EQ(c.Position, 4.0f);
         // The reply's timestamp is UTC; with the zone set to UTC at the start of the test, the
         // local value is also 10:20:30.
         EXPECT_DOUBLE_EQ(c.DateLastActivity, EncodeDateTime(2015, 3, 2, 10, 20, 30, 0));
         EXPECT_EQ(c.Email, "e");
         EXPECT_EQ(c.IDShort, 7);
         EXPECT_EQ(c.ShortUrl, "s");
       }},
      {"AddCardComment", Target("cards/c1/actions/comments", "&text=" + kOddQuery),
       R"({"id": "x2", "idMemberCreator": "m1", "type": "commentCard",
           "date": "2015-03-02T10:00:00.000Z", "data": {"text": "not read"}})",
       [this](TWexCustomTrello& t) {
         t.AddCardComment(Card, kOddName);
         // AddCardComment's result is not used here; the new id is read from the last action
         // instead.
         return Card->Actions()->Items(Card->Actions()->Count() - 1)->ID;
       },
       [this] {
         const TTrelloCardAction& a = *Card->Actions()->Items(1);
         EXPECT_EQ(a.IDMemberCreator, "m1");
         EXPECT_EQ(a.ActionType, "commentCard");
         EXPECT_DOUBLE_EQ(a.Date, EncodeDateTime(2015, 3, 2, 10, 0, 0, 0));
         // The text kept is the one sent, not the reply's data.text of "not read".
         EXPECT_EQ(a.Text, kOddName);
       }},
      {"AddCardChecklist", Target("cards/c1/checklists", "&value=null&name=" + kOddQuery),
       R"({"id": "k2", "name": "not read", "pos": 2})",
       [this](TWexCustomTrello& t) {
         t.AddCardChecklist(Card, kOddName);
         return Card->CheckLists()->Items(Card->CheckLists()->Count() - 1)->ID;
       },
       [this] {
         // The name kept is again the argument, while the position of 2 comes from the reply.
         EXPECT_EQ(Card->CheckLists()->Items(1)->Name, kOddName);
         EXPECT_FLOAT_EQ(Card->CheckLists()->Items(1)->Position, 2.0f);
       }},
      {"AddCardChecklistItem",
       Target("cards/c1/checklist/k1/checkItem/", "&idChecklist=k1&name=" + kOddQuery),
       R"({"id": "i2", "name": "not read", "pos": 3, "state": "incomplete"})",
       [this](TWexCustomTrello& t) {
         t.AddCardChecklistItem(Card, CheckList, kOddName);
         return CheckList->CheckItems()->Items(CheckList->CheckItems()->Count() - 1)->ID;
       },
       [this] {
         const TTrelloCardCheckListItem& i = *CheckList->CheckItems()->Items(1);
         EXPECT_EQ(i.Name, kOddName);
         // State and position are taken from the reply, and the name from the argument.
         EXPECT_EQ(i.State, "incomplete");
         EXPECT_FLOAT_EQ(i.Position, 3.0f);
       }},
      {"AddCardAttachmentUrl",
       Target("cards/c1/attachments", "&url=https%3A%2F%2Fx.test%2Fa%3Fb%3D1%26c%3D%C3%A9"),
       R"({"id": "a2", "bytes": null, "isUpload": false, "name": "a", "url": "https://x.test/a"})",
       [this](TWexCustomTrello& t) {
         // The address carries "?", "=", "&" and UTF-8 of its own, and all of it goes out as one
         // encoded value of the url parameter.
         t.AddCardAttachmentUrl(Card, "https://x.test/a?b=1&c=\xC3\xA9");
         return Card->Attachments.empty() ? std::string() : Card->Attachments.back().ID;
       },
       [this] {
         EXPECT_EQ(Card->Attachments.back().Url, "https://x.test/a");
         // A null "bytes" in the reply is stored as 0.
         EXPECT_EQ(Card->Attachments.back().Bytes, 0);
       }},
  };
  // Each case builds its own fake, so the scripted replies and the recorded requests of one case
  // do not reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(test::TrelloPreset::Options());
    // Two replies are scripted for the same target: the success answers the first run and the
    // plain-text 400 answers the second run below.
    fake.On("POST", c.target).Reply(FakeReply::Json(200, c.reply));
    // A plain-text refusal adds nothing.
    fake.On("POST", c.target).Reply(FakeReply::Text(400, "invalid value for name"));
    const std::string id = c.run(*FTrello);
    EXPECT_EQ(id.empty(), false);
    c.check();
    // The counts are taken after the success, so the second run can be shown to add nothing to any
    // list.
    const int boards = FTrello->Member()->Boards()->Count();
    const int lists = Board->Lists()->Count(), cards = List->Cards()->Count();
    const int actions = Card->Actions()->Count(), checklists = Card->CheckLists()->Count();
    const int items = CheckList->CheckItems()->Count();
    const std::size_t attachments = Card->Attachments.size();
    // This run meets the 400; its result is ignored, and only the unchanged counts are checked.
    c.run(*FTrello);
    EXPECT_EQ(FTrello->Member()->Boards()->Count(), boards);
    EXPECT_EQ(Board->Lists()->Count(), lists);
    EXPECT_EQ(List->Cards()->Count(), cards);
    EXPECT_EQ(Card->Actions()->Count(), actions);
    EXPECT_EQ(Card->CheckLists()->Count(), checklists);
    EXPECT_EQ(CheckList->CheckItems()->Count(), items);
    EXPECT_EQ(Card->Attachments.size(), attachments);
    // Every value travels in the query string, so each request is a POST with an empty body.
    for (const auto& r : fake.Requests()) {
      EXPECT_EQ(r.Method, "POST");
      EXPECT_EQ(r.Body, "");
    }
  }
  // A null board or list gives an empty id.
  EXPECT_EQ(FTrello->AddList(nullptr, "x"), "");
  EXPECT_EQ(FTrello->AddCard(nullptr, "x"), "");
}

TEST_F(TrelloWrites, AddCardAttachmentUploadsTheFileAsMultipart) {
  test::TempFolder folder("nephora-trello");
  // The file name holds a blank and UTF-8; the query carries it encoded once, along with mimeType
  // text/plain.
  const std::string file = folder.Path("my notes \xC3\xA9t\xC3\xA9.txt");
  // The content contains CRLFs and a line that looks like a multipart delimiter, so the part must
  // come back byte for byte under the boundary the request chose.
  std::ofstream(file, std::ios::binary) << "line one\r\n--AaB03x\r\nline two";
  FFake.On("POST",
           Target("cards/c1/attachments", "&name=my%20notes%20%C3%A9t%C3%A9.txt&mimeType=text%2Fplain"))
      .Reply(FakeReply::Json(200, R"({"id": "a9", "bytes": 29, "isUpload": true,
                                      "name": "my notes \u00e9t\u00e9.txt"})"));
  FTrello->AddCardAttachment(Card, file);
  const test::RecordedRequest r = Only();
  EXPECT_EQ(r.Method, "POST");
  // The boundary is read from the recorded request and checked with IsRequestBoundary.
  EXPECT_TRUE(test::IsRequestBoundary(test::MultipartBoundary(r)));
  const std::vector<test::ParsedPart> parts = test::ParseMultipart(r);
  const std::vector<test::ParsedPart> expected = {
      {"file", "my notes \xC3\xA9t\xC3\xA9.txt", "line one\r\n--AaB03x\r\nline two"}};
  EXPECT_EQ(parts, expected);
  ASSERT_EQ(Card->Attachments.size(), 1u);
  EXPECT_EQ(Card->Attachments[0].ID, "a9");
  EXPECT_EQ(Card->Attachments[0].Bytes, 29);
  EXPECT_TRUE(Card->Attachments[0].IsUpload);

  // A file that does not exist sends nothing and adds no attachment.
  FTrello->AddCardAttachment(Card, folder.Path("missing.png"));  // nothing is sent
  EXPECT_EQ(FFake.RequestCount(), 1u);
  EXPECT_EQ(Card->Attachments.size(), 1u);
}

TEST_F(TrelloWrites, AddCardMemberRefreshesTheMembershipsAndNeedsTheExactName) {
  const std::string memberships = Target("boards/b%201/memberships", "&member=true&member_fields=all");
  const std::string members = R"([{"id": "ms1", "idMember": "m 1", "member": {"username": "ann"}}])";
  // Repeat lets the memberships answer every call, since each AddCardMember call fetches them
  // again.
  FFake.On("GET", memberships).Reply(FakeReply::Json(200, members)).Repeat();
  FFake.On("POST", Target("cards/c1/idMembers", "&value=m%201"))
      .Reply(FakeReply::Json(200, R"([{"id": "m 1", "fullName": "Ann", "initials": "A",
                                       "username": "ann"}, {"id": "m2"}])"))
      .Reply(FakeReply::Json(200, "[]"))
      .Reply(FakeReply::Text(400, "member already on the card"));

  // The username is "ann", so "Ann" finds no one: the comparison is case-sensitive, and only the
  // memberships GET is sent.
  EXPECT_FALSE(FTrello->AddCardMember(Board, Card, "Ann")) << "another letter case";
  EXPECT_EQ(FFake.RequestCount(), 1u) << "the memberships only";
  // The memberships reply replaces the board's list with its one entry.
  EXPECT_EQ(Board->MemberShips.size(), 1u);

  // The match is sent as value=m%201, the encoded member id.
  EXPECT_TRUE(FTrello->AddCardMember(Board, Card, "ann"));
  const std::vector<TTrelloCardMember> added = {{"m 1", "Ann", "A", "ann"}};
  // Only the entry for "m 1" is added; the reply's second entry, m2, does not appear on the card.
  EXPECT_EQ(Card->Members, added);
  EXPECT_FALSE(FTrello->AddCardMember(Board, Card, "ann")) << "an empty array";
  EXPECT_FALSE(FTrello->AddCardMember(Board, Card, "ann")) << "a refusal";
  EXPECT_EQ(Card->Members, added);
  // Seven requests: the first call sends only the GET, and each of the other three calls sends a
  // GET and a POST, so 1 + 3 × 2 = 7.
  EXPECT_EQ(FFake.RequestCount(), 7u);
}

// The full name sent is the part of the address before "@"; "+" and "@" go out as %2B and %40.
// "nobody" has no "@", so its full name is empty.
TEST_F(TrelloWrites, AddBoardMemberNamesTheMemberByTheAddress) {
  FFake.On("PUT", Target("boards/b%201/members", "&email=ann.b%2Bx%40x.test&fullName=ann.b%2Bx"))
      .Reply(FakeReply::Json(200, R"({"id": "m9", "fullName": "ann.b+x", "username": "annb",
                                      "memberType": "normal", "confirmed": false})"));
  FFake.On("PUT", Target("boards/b%201/members", "&email=nobody&fullName="))
      .Reply(FakeReply::Text(400, "invalid email"));
  FTrello->AddBoardMember(Board, "ann.b+x@x.test");
  FTrello->AddBoardMember(Board, "nobody");
  // A null board sends nothing, which is why only two requests are counted.
  FTrello->AddBoardMember(nullptr, "x@y");
  const std::vector<TTrelloBoardMembership> expected = {
      {"m9", "m9", "ann.b+x", "annb", "normal", true, false}};
  // The refused "nobody" adds nothing, so the one membership comes from the first reply.
  EXPECT_EQ(Board->MemberShips, expected);
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

TEST_F(TrelloWrites, LabelsAreAddedRenamedAndDeletedOnTheCard) {
  Card->Labels = {{"l1", "b 1", "Urgent", "red", 3}, {"l2", "b 1", "Later", "blue", 1}};
  FFake.On("POST", Target("cards/c1/idLabels", "&value=l%203"))
      .Reply(FakeReply::Json(200, R"(["l 3"])"))
      .Reply(FakeReply::Text(400, "that label is already on the card"));
  // The label id "l 3" goes out encoded as l%203; the second call meets the 400 and returns false.
  EXPECT_TRUE(FTrello->AddCardLabel(Card, {"l 3", "b 1", "green", "Done", 5}));
  EXPECT_FALSE(FTrello->AddCardLabel(Card, {"l 3", "b 1", "green", "Done", 5}));
  ASSERT_EQ(Card->Labels.size(), 3u);
  // The label added to the card keeps the id, name and color, but not the board id or the count.
  const TTrelloCardLabel added{"l 3", "", "Done", "green", 0};
  EXPECT_EQ(Card->Labels[2], added);

  FFake.On("PUT", Target("boards/b%201/labelNames/red", "&value=" + kOddQuery))
      .Reply(FakeReply::Json(200, R"({"id": "b 1"})"))
      .Reply(FakeReply::Text(401, "unauthorized permission requested"));
  // The rename is sent to the board's labelNames path under the label's color, "red", not under
  // its id.
  FTrello->UpdateCardLabel(Board, Card, Card->Labels[0], kOddName);
  ASSERT_EQ(Card->Labels.size(), 3u);
  const TTrelloCardLabel renamed{"l1", "b 1", kOddName, "red", 3};
  // After the rename, the label sits last in the vector with its count of 3.
  EXPECT_EQ(Card->Labels[2], renamed) << "moved to the end, its count kept";
  // This call meets the 401 and leaves the renamed label as it was.
  FTrello->UpdateCardLabel(Board, Card, Card->Labels[2], kOddName);
  EXPECT_EQ(Card->Labels[2], renamed);

  FFake.On("DELETE", Target("cards/c1/idLabels/l2", "&idLabel=l2"))
      .Reply(FakeReply::Text(500, "busy"))
      .Reply(FakeReply::Json(200, R"({"_value": null})"));
  // With no label l9 on the card, nothing is sent.
  FTrello->DeleteCardLabel(Card, "l9");  // no such label: nothing sent
  FTrello->DeleteCardLabel(Card, "l2");
  EXPECT_EQ(Card->Labels.size(), 3u) << "kept after an error status";
  FTrello->DeleteCardLabel(Card, "l2");
  EXPECT_EQ(Card->Labels.size(), 2u);
  EXPECT_EQ(Card->GetLabelById("l2").ID, "");
  // Six requests: two POSTs, two PUTs and two DELETEs; the l9 call sends none.
  EXPECT_EQ(FFake.RequestCount(), 6u);
}

// Each update meets three unusable replies in turn (a text 400, an empty JSON array, a JSON 401),
// and only the fourth changes the node.
TEST_F(TrelloWrites, ChangingOperationsChangeTheNodeOnlyAfterAUsableReply) {
  test::ScopedTimeZone zone("Europe/Brussels");
  struct Case {
    const char* name;
    std::string target;
    std::function<void(TWexCustomTrello&)> run;
    std::function<std::string()> value;
  };
  const std::vector<Case> cases = {
      {"UpdateCardComment", Target("actions/x1", "&text=" + kOddQuery),
       [this](TWexCustomTrello& t) { t.UpdateCardComment(Action, kOddName); },
       [this] { return Action->Text; }},
      {"UpdateCardDescription", Target("cards/c1/desc", "&value=" + kOddQuery),
       [this](TWexCustomTrello& t) { t.UpdateCardDescription(Card, kOddName); },
       [this] { return Card->Desc; }},
      {"UpdateCardCheckListName", Target("checklists/k1/name", "&value=" + kOddQuery),
       [this](TWexCustomTrello& t) { t.UpdateCardCheckListName(CheckList, kOddName); },
       [this] { return CheckList->Name; }},
      {"UpdateCardCheckListItemName",
       Target("cards/c1/checklist/k1/checkItem/i1/name",
              "&value=" + kOddQuery + "&idChecklist=k1&idCheckItem=i1"),
       [this](TWexCustomTrello& t) { t.UpdateCardCheckListItemName(Card, CheckList, Item, kOddName); },
       [this] { return Item->Name; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake(test::TrelloPreset::Options());
    fake.On("PUT", c.target)
        .Reply(FakeReply::Text(400, "invalid value"))
        .Reply(FakeReply::Json(200, "[]"))
        .Reply(FakeReply::Json(401, R"({"error": "no"})"))
        .Reply(FakeReply::Json(200, R"({"id": "x", "dateLastActivity": "2015-03-02T10:20:30.000Z"})"));
    const std::string before = c.value();
    for (int refused = 0; refused < 3; ++refused) {
      c.run(*FTrello);
      EXPECT_EQ(c.value(), before);
    }
    c.run(*FTrello);
    EXPECT_EQ(c.value(), kOddName);
    // Every value goes in the query, so each body is empty.
    for (const auto& r : fake.Requests()) EXPECT_EQ(r.Body, "");
  }
  // The reply's 10:20:30Z is read into local Brussels time, UTC+1 in March, which gives 11:20:30.
  EXPECT_DOUBLE_EQ(Card->DateLastActivity, EncodeDateTime(2015, 3, 2, 11, 20, 30, 0));
}

TEST_F(TrelloWrites, TheDueDateGoesOutInUTC) {
  test::ScopedTimeZone zone("Europe/Brussels");
  // On 1 April Brussels is on summer time, UTC+2, so 14:30 local goes out as 12:30Z.
  const TDateTime local = EncodeDateTime(2015, 4, 1, 14, 30, 0, 0);  // summer time, UTC+2
  FFake.On("PUT", Target("cards/c1/due", "&value=2015-04-01T12:30:00.000Z"))
      .Reply(FakeReply::Text(400, "invalid date"))
      .Reply(FakeReply::Json(200, R"({"id": "c1", "due": "2015-04-01T12:30:00.000Z",
                                      "dateLastActivity": "2015-04-01T12:31:00.000Z"})"));
  FTrello->UpdateCardDueDate(Card, local);
  // The 400 leaves Due at 0.
  EXPECT_EQ(Card->Due, 0);
  FTrello->UpdateCardDueDate(Card, local);
  EXPECT_DOUBLE_EQ(Card->Due, local);
  // The reply's 12:31Z becomes 14:31 local.
  EXPECT_DOUBLE_EQ(Card->DateLastActivity, EncodeDateTime(2015, 4, 1, 14, 31, 0, 0));
}

TEST_F(TrelloWrites, ClosingLeavesClosedAsItWas) {
  // The full address shows the value parameter first, then the key and the token.
  FFake.On("PUT", "/1/boards/b%201/closed?value=true&key=k3y&token=T0K3N")
      .Reply(FakeReply::Json(200, R"({"id": "b 1", "closed": true})"));
  FFake.On("PUT", "/1/lists/l1/closed?value=false&key=k3y&token=T0K3N")
      .Reply(FakeReply::Json(200, R"({"id": "l1", "closed": false})"));
  FFake.On("PUT", "/1/cards/c1/closed?value=true&key=k3y&token=T0K3N")
      .Reply(FakeReply::Text(401, "invalid token"));
  // Set to true beforehand, so the check below shows the successful call to false did not change
  // it.
  List->Closed = true;
  FTrello->SetBoardClosed(Board, true);
  FTrello->SetListClosed(List, false);
  FTrello->SetCardClosed(Card, true);
  // A null board sends nothing; the three PUTs above are the only requests.
  FTrello->SetBoardClosed(nullptr, true);
  EXPECT_FALSE(Board->Closed);
  EXPECT_TRUE(List->Closed);
  // Closed stays false on every node: the flag is not changed, neither by a success nor by the
  // 401.
  EXPECT_FALSE(Card->Closed);
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

TEST_F(TrelloWrites, DeletesChangeTheTreeOnlyWhenTheServiceDeleted) {
  const TTrelloCardAttachment kept{"a1", 1, 0, "", "", false, "", "kept", ""};
  // The id "a 2" holds a blank, so it goes out as a%202, both in the path and in the query.
  const TTrelloCardAttachment gone{"a 2", 2, 0, "", "", false, "", "gone", ""};
  Card->Attachments = {kept, gone};
  FFake.On("DELETE", Target("cards/c1")).Reply(FakeReply::Json(200, R"({"_value": null})"));
  FFake.On("DELETE", Target("actions/x1"))
      .Reply(FakeReply::Text(401, "unauthorized"))
      .Reply(FakeReply::Json(200, R"({"_value": null})"));
  FFake.On("DELETE", Target("cards/c1/attachments/a%202", "&idAttachment=a%202"))
      .Reply(FakeReply::Text(404, "not found"))
      .Reply(FakeReply::Json(200, R"({"_value": null})"));

  // Even after a successful delete, the card is not removed from its list.
  FTrello->DeleteCard(Card);
  EXPECT_EQ(List->Cards()->Count(), 1) << "the card stays in its list";
  FTrello->DeleteCardComment(Action);
  EXPECT_EQ(Card->Actions()->Count(), 1);
  FTrello->DeleteCardComment(Action);
  // The action is freed, so the Action pointer must not be used from here on.
  EXPECT_EQ(Card->Actions()->Count(), 0) << "freed";
  // An attachment with no id sends nothing, and neither does a null card on the next line.
  FTrello->DeleteCardAttachment(Card, {});  // no identifier: nothing sent
  FTrello->DeleteCardAttachment(nullptr, gone);
  FTrello->DeleteCardAttachment(Card, gone);
  // The 404 leaves both attachments in place.
  EXPECT_EQ(Card->Attachments.size(), 2u);
  FTrello->DeleteCardAttachment(Card, gone);
  EXPECT_EQ(Card->Attachments, std::vector<TTrelloCardAttachment>{kept});
  FTrello->DeleteCard(nullptr);
  FTrello->DeleteCardComment(nullptr);
  // Five requests: one for the card, two for the comment and two for the attachment; the null
  // calls send none.
  EXPECT_EQ(FFake.RequestCount(), 5u);
  for (const auto& r : FFake.Requests()) EXPECT_EQ(r.Method, "DELETE");
}

}  // namespace
}  // namespace nephora::trello
