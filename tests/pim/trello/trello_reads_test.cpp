// The Trello reads against the fake API host: the requests they send and what they make of
// the replies (the shapes the service sends, refusals, errors and bodies that are no JSON),
// each replacing exactly its own branch of the record tree.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TrelloTest.h"
#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "support/AccountBaseTest.h"
#include "support/FixedClock.h"
#include "support/FormatScope.h"

namespace nephora::trello {
namespace {

using test::FakeReply;
using test::TrelloPreset;

// Replies that refuse a read, beyond those of OneRequestListing.h.
struct RefusedReply {
  // Shown by SCOPED_TRACE, so a failing pass of a loop tells which reply it was.
  const char* name;
  FakeReply reply;
};
// Builds a new vector on each call, so a caller can push its own cases onto the copy (as the
// member test does) without touching the others. The cases expect a refusal from a status or an
// "error" member alone: the 500 carries a body that would parse as an ordinary array, and the 200
// with an "error" member is still refused.
std::vector<RefusedReply> RefusedReplies() {
  return {
      {"error object with 401", FakeReply::Json(401, R"({"error": "unauthorized", "id": "x"})")},
      {"error object with 200", FakeReply::Json(200, R"({"message": "no", "error": "ERROR"})")},
      {"plain-text refusal", FakeReply::Text(401, "invalid token")},
      {"plain text that names an id", FakeReply::Text(200, "invalid id")},
      {"server error with JSON", FakeReply::Json(500, R"([{"id": "l1"}])")},
  };
}

// The member script supplies two replies for the member route, in order; the second call near the
// end of the test gets the smaller one.
TEST_F(TrelloTest, GetMemberReadsTheMemberBoardsMembershipsAndLabelNames) {
  // Fixes the local zone for the test, so the expected dates, given in local time, hold on any
  // machine.
  test::ScopedTimeZone zone("Europe/Brussels");
  FFake.Play(TrelloPreset::Script("member.txt"));
  FTrello->GetMember("me");

  const TTrelloMember& m = *FTrello->Member();
  EXPECT_EQ(m.ID, "m1");
  EXPECT_EQ(m.Username, "ann");
  EXPECT_EQ(m.FullName, "Ann \xC3\x89l");
  EXPECT_EQ(m.Initials, "AE");
  EXPECT_EQ(m.MemberType, "normal");
  EXPECT_EQ(m.AvatarSource, "gravatar");
  EXPECT_EQ(m.AvatarHash, "ah");
  // A JSON null in a text field reads as the empty string.
  EXPECT_EQ(m.Bio, "") << "null";
  EXPECT_EQ(m.Url, "https://trello.com/ann");
  EXPECT_EQ(m.Email, "ann@x.test");
  EXPECT_EQ(m.GravatarHash, "gh");
  // CommaText joins the identifiers with commas, in the order of the reply's array.
  EXPECT_EQ(m.IDBoards()->CommaText(), "b1,b2");
  EXPECT_EQ(m.IDOrganizations()->CommaText(), "o1");
  ASSERT_EQ(m.Boards()->Count(), 2);

  const TTrelloBoard& b = *m.Boards()->Items(0);
  EXPECT_EQ(b.ID, "b1");
  EXPECT_EQ(b.Name, "Plans");
  EXPECT_EQ(b.Desc, "All plans");
  EXPECT_FALSE(b.Closed);
  EXPECT_EQ(b.IDOrganization, "o1");
  EXPECT_EQ(b.ShortLink, "sl1");
  // Expected in local time: Brussels is one hour ahead of UTC in winter, so the stored hour is one
  // more than the stamp's UTC hour.
  EXPECT_DOUBLE_EQ(b.DateLastActivity, EncodeDateTime(2015, 3, 2, 11, 20, 30, 0)) << "local time";
  EXPECT_DOUBLE_EQ(b.DateLastView, EncodeDateTime(2015, 3, 3, 9, 0, 0, 0));
  EXPECT_FALSE(b.Invited);
  EXPECT_TRUE(b.Starred);
  // Boolean fields take only the JSON literal true; any other value, even a string spelling it,
  // reads as false.
  EXPECT_FALSE(b.Subscribed) << "the text \"true\" is no literal true";
  EXPECT_EQ(b.Url, "https://trello.com/b/sl1");
  EXPECT_EQ(b.ShortUrl, "https://trello.com/b/s1");
  EXPECT_EQ(b.Lists()->Count(), 0) << "lists come with GetLists only";
  // Fields in order: id, idMember, full name, username, member type, unconfirmed, deactivated
  // (compare the memberships read further down). The name fields stay empty here.
  const std::vector<TTrelloBoardMembership> memberships = {
      {"ms1", "m1", "", "", "admin", false, true},
      {"ms2", "m2", "", "", "normal", true, false},
  };
  EXPECT_EQ(b.MemberShips, memberships);
  // Fields in order: id, idBoard, color, name, uses. This order differs from the card labels
  // below, where name comes before color.
  const std::vector<TTrelloBoardLabelNames> labels = {
      {"", "", "green", "green", 0},
      {"l1", "b1", "red", "Urgent", 4},
      {"", "", "blue", "Later", 0},
  };
  EXPECT_EQ(b.LabelNames, labels);

  // The second board has no activity date, so it reads as 0.
  const TTrelloBoard& home = *m.Boards()->Items(1);
  EXPECT_EQ(home.ID, "b2");
  EXPECT_TRUE(home.Closed);
  EXPECT_EQ(home.DateLastActivity, 0);
  EXPECT_TRUE(home.LabelNames.empty()) << "label names only from an array";
  EXPECT_EQ(FFake.Request(0).Method, "GET");

  // Replacement, not merge: the board, its identifier, the organisations and the full name from
  // the first reply are all gone after the second.
  FTrello->GetMember("me");  // replaces the boards
  ASSERT_EQ(m.Boards()->Count(), 1);
  EXPECT_EQ(m.Boards()->Items(0)->ID, "b3");
  EXPECT_EQ(m.IDBoards()->CommaText(), "b3");
  EXPECT_EQ(m.IDOrganizations()->Count(), 0);
  EXPECT_EQ(m.FullName, "");
}

// Each refused reply must raise EListingError and leave both the username and the boards seeded
// here unchanged.
TEST_F(TrelloTest, ARefusedGetMemberLeavesTheMemberAsItWas) {
  // Seeded values that no reply holds, so any write by a refused read would show.
  FTrello->Member()->Username = "kept";
  FTrello->Member()->Boards()->Add()->ID = "b0";
  // The extra cases are refused too, although they arrive with status 200: a body that does not
  // parse, an array where an object is needed, and an object whose id is empty.
  auto replies = RefusedReplies();
  replies.push_back({"not JSON", FakeReply::Text(200, "{\"id\": ")});
  replies.push_back({"a member that is no object", FakeReply::Json(200, R"([{"id": "m1"}])")});
  replies.push_back({"a member without its identifier", FakeReply::Json(200, R"({"id": ""})")});
  for (const RefusedReply& r : replies) {
    SCOPED_TRACE(r.name);
    // Each pass routes the same path to the next reply.
    FFake.On("GET", "/1/members/me").Reply(r.reply);
    EXPECT_THROW(FTrello->GetMember("me"), EListingError);
    EXPECT_EQ(FTrello->Member()->Username, "kept");
    EXPECT_EQ(FTrello->Member()->Boards()->Count(), 1);
  }

  // A member that does not read whole changes nothing of it either, whichever part fails.
  FTrello->Member()->IDBoards()->Add("b0");
  // These replies parse and carry an id, but a nested part does not convert. They raise
  // EConvertError, not EListingError.
  const struct Case {
    const char* name;
    const char* reply;
  } unread[] = {
      {"board identifiers of the wrong kind",
       R"({"id": "m9", "username": "new", "idBoards": "b1"})"},
      {"boards of the wrong kind",
       R"({"id": "m9", "username": "new", "idBoards": ["b1"], "boards": {}})"},
      {"a later board with a bad date",
       R"({"id": "m9", "username": "new", "idBoards": ["b1", "b2"], "boards": [{"id": "b1"},)"
       R"( {"id": "b2", "dateLastView": "2015-13-01T12:00:00.000Z"}]})"},
  };
  // The third case reads its first board fine and fails on the second, whose month is 13. The
  // expectations need the whole reply to read before any field of the member, or any of its
  // boards, changes.
  for (const Case& c : unread) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", "/1/members/me").Reply(FakeReply::Json(200, c.reply));
    EXPECT_THROW(FTrello->GetMember("me"), EConvertError);
    EXPECT_EQ(FTrello->Member()->Username, "kept");
    EXPECT_EQ(FTrello->Member()->IDBoards()->CommaText(), "b0");
    ASSERT_EQ(FTrello->Member()->Boards()->Count(), 1);
    EXPECT_EQ(FTrello->Member()->Boards()->Items(0)->ID, "b0");
  }
}

TEST_F(TrelloTest, NamesAndIdentifiersArePercentEncodedInPaths) {
  // The board lives outside the component, so the pointer stays valid while GetMember replaces the
  // component's boards.
  TTrelloMember other;  // GetMember replaces the component's boards
  TTrelloBoard* board = other.Boards()->Add();
  board->ID = "b/1?x#y";
  // The space becomes %20 and the slash %2F, and each byte of the two-byte letter becomes its own
  // %XX escape.
  FFake.On("GET", "/1/members/a%20b%2F%C3%BC").Reply(FakeReply::Json(200, R"({"id": "m"})"));
  // The identifier "b/1?x#y" becomes "b%2F1%3Fx%23y": slash, question mark and hash are all
  // escaped inside one path segment.
  FFake.On("GET", "/1/boards/b%2F1%3Fx%23y")
      .Reply(FakeReply::Json(200, R"({"id": "b", "lists": []})"));
  FFake.On("GET", "/1/boards/b%2F1%3Fx%23y/labels").Reply(FakeReply::Json(200, "[]"));
  FFake.On("GET", "/1/boards/b%2F1%3Fx%23y/memberships").Reply(FakeReply::Json(200, "[]"));
  FTrello->GetMember("a b/\xC3\xBC");
  FTrello->GetLists(board);
  FTrello->GetBoardLabels(board);
  FTrello->GetBoardMemberships(board);
  const auto requests = FFake.Requests();
  // Exactly one request per read; each read adds its own parameters after the key and the token.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].Target, Target("members/a%20b%2F%C3%BC",
                                       "&boards=all&board_fields=all&memberships=all"));
  EXPECT_EQ(requests[1].Target, Target("boards/b%2F1%3Fx%23y", "&lists=all&list_fields=all"));
  EXPECT_EQ(requests[2].Target, Target("boards/b%2F1%3Fx%23y/labels", "&fields=all&limit=1000"));
  EXPECT_EQ(requests[3].Target,
            Target("boards/b%2F1%3Fx%23y/memberships", "&member=true&member_fields=all"));
}

// Positions are JSON numbers with a decimal point, so the reader must not depend on the decimal
// separator of the current format settings.
TEST_F(TrelloTest, GetListsReadsPositionsWithAPointUnderACommaFormat) {
  TTrelloBoard* board = FTrello->Member()->Boards()->Add();
  board->ID = "b1";
  FFake.On("GET", "/1/boards/b1")
      .Reply(FakeReply::Json(200, R"({"id": "b1", "lists": [
          {"id": "l1", "name": "To do", "closed": false, "pos": 16383.75, "subscribed": true},
          {"id": "l2", "name": "To do", "closed": true, "pos": 32768}]})"));
  {
    // Sets the decimal separator to a comma only inside this block; the read runs under it.
    const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
    FTrello->GetLists(board);
  }
  ASSERT_EQ(board->Lists()->Count(), 2);
  const TTrelloList& first = *board->Lists()->Items(0);
  EXPECT_EQ(first.ID, "l1");
  EXPECT_EQ(first.Name, "To do");
  EXPECT_FALSE(first.Closed);
  // Position is a float; 16383.75 is exactly representable, so the comparison is exact.
  EXPECT_FLOAT_EQ(first.Position, 16383.75f);
  EXPECT_TRUE(first.Subscribed);
  EXPECT_TRUE(board->Lists()->Items(1)->Closed);
  EXPECT_FLOAT_EQ(board->Lists()->Items(1)->Position, 32768.0f);
  // With two lists of the same name, the lookup returns the first in list order.
  EXPECT_EQ(board->GetListByName("To do"), &first) << "the first of two";
  EXPECT_EQ(board->GetListById("l2"), board->Lists()->Items(1));
  // The id lookup is case-sensitive and gives null when nothing matches.
  EXPECT_EQ(board->GetListById("L2"), nullptr);

  // A null board sends nothing, so the count stays at the one request of the read above.
  FTrello->GetLists(nullptr);  // nothing
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

TEST_F(TrelloTest, GetCardsReadsEveryPartOfACard) {
  test::ScopedTimeZone zone("Europe/Brussels");
  TTrelloBoard* board = FTrello->Member()->Boards()->Add();
  TTrelloList* list = board->Lists()->Add();
  // An id with a space, so the cards route must escape it; the script's route has to match that
  // escaped path.
  list->ID = "l 1";
  // A card from before that the read must replace, so after the read only the reply's two cards
  // are held.
  list->Cards()->Add()->ID = "from before";
  FFake.Play(TrelloPreset::Script("cards.txt"));
  FTrello->GetCards(list);

  ASSERT_EQ(list->Cards()->Count(), 2);
  const TTrelloCard& c = *list->Cards()->Items(0);
  EXPECT_EQ(c.ID, "c1");
  EXPECT_EQ(c.Name, "Write \xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(c.Closed);
  EXPECT_FLOAT_EQ(c.Position, 16383.75f);
  EXPECT_TRUE(c.Subscribed);
  EXPECT_DOUBLE_EQ(c.DateLastActivity, EncodeDateTime(2015, 3, 2, 11, 20, 30, 0));
  EXPECT_EQ(c.Desc, "Text & more");
  EXPECT_EQ(c.DescData, "") << "never filled";
  EXPECT_EQ(c.IDShort, 12);
  EXPECT_EQ(c.ShortLink, "cs1");
  // Brussels is two hours ahead of UTC in summer time, so a UTC stamp at noon would be expected as
  // hour 14 here.
  EXPECT_DOUBLE_EQ(c.Due, EncodeDateTime(2015, 4, 1, 14, 0, 0, 0)) << "summer time";
  EXPECT_EQ(c.Email, "c1@boards.x.test");
  EXPECT_EQ(c.ShortUrl, "https://trello.com/c/cs1");
  EXPECT_EQ(c.Url, "https://trello.com/c/cs1/write");

  ASSERT_EQ(c.Attachments.size(), 2u);
  // The attachment's fields, in the struct's order; comparing whole records checks all of them at
  // once.
  const TTrelloCardAttachment shot = {"a1",     2048,      EncodeDateTime(2015, 3, 1, 10, 0, 0, 0),
                                      "#ff0000", "m1",     true,
                                      "image/png", "shot.png", "https://x.test/shot.png"};
  EXPECT_EQ(c.Attachments[0], shot);
  // Each attachment starts from empty, so a member missing from the second attachment does not
  // take the first attachment's value.
  EXPECT_EQ(c.Attachments[1].EdgeColor, "") << "absent after one that had it";
  EXPECT_EQ(c.Attachments[1].Date, 0);
  // Attachments and labels are found by value: a miss gives a default record, which the next check
  // compares against.
  EXPECT_EQ(c.GetAttachmentById("a1"), shot);
  EXPECT_EQ(c.GetAttachmentById("none"), TTrelloCardAttachment{});

  const std::vector<TTrelloCardMember> members = {{"m1", "Ann \xC3\x89l", "AE", "ann"}};
  EXPECT_EQ(c.Members, members);

  ASSERT_EQ(c.CheckLists()->Count(), 1);
  const TTrelloCardCheckList& steps = *c.CheckLists()->Items(0);
  EXPECT_EQ(steps.ID, "k1");
  EXPECT_EQ(steps.Name, "Steps");
  EXPECT_FLOAT_EQ(steps.Position, 1.5f);
  ASSERT_EQ(steps.CheckItems()->Count(), 2);
  const TTrelloCardCheckListItem& one = *steps.CheckItems()->Items(0);
  EXPECT_EQ(one.ID, "i1");
  EXPECT_EQ(one.Name, "One");
  EXPECT_EQ(one.NameData, "") << "never filled";
  EXPECT_FLOAT_EQ(one.Position, 10.0f);
  EXPECT_EQ(one.State, "complete");
  EXPECT_EQ(steps.GetChecklistItemById("i2"), steps.CheckItems()->Items(1));
  EXPECT_EQ(c.GetChecklistById("k1"), &steps);

  // Card labels hold id, idBoard, name, color, uses, in that order, unlike the board label names
  // above.
  const std::vector<TTrelloCardLabel> labels = {{"l1", "b1", "Urgent", "red", 4},
                                                {"l2", "b1", "", "green", 0}};
  EXPECT_EQ(c.Labels, labels) << "a label without \"uses\" has 0";
  EXPECT_EQ(c.GetLabelById("l2"), labels[1]);
  // A missing label comes back as a record with an empty id.
  EXPECT_EQ(c.GetLabelById("l9").ID, "");

  ASSERT_EQ(c.Actions()->Count(), 1);
  const TTrelloCardAction& comment = *c.Actions()->Items(0);
  EXPECT_EQ(comment.ID, "x1");
  EXPECT_EQ(comment.IDMemberCreator, "m1");
  EXPECT_EQ(comment.ActionType, "commentCard");
  EXPECT_EQ(comment.Text, "Looks good");
  EXPECT_DOUBLE_EQ(comment.Date, EncodeDateTime(2015, 3, 2, 11, 0, 0, 0));
  EXPECT_EQ(c.GetActionById("x1"), &comment);

  // The second card: a null due date after a card with one, integers that are none read as
  // 0 without ending the listing.
  const TTrelloCard& second = *list->Cards()->Items(1);
  EXPECT_EQ(second.ID, "c2");
  // A null due date reads as 0; it is not carried over from the first card.
  EXPECT_EQ(second.Due, 0);
  // The identifier, the position and the attachment's size read as 0 when their values are no
  // numbers, and the card is still added.
  EXPECT_EQ(second.IDShort, 0);
  EXPECT_EQ(second.Position, 0);
  ASSERT_EQ(second.Attachments.size(), 1u);
  EXPECT_EQ(second.Attachments[0].Bytes, 0);
  EXPECT_EQ(second.Attachments[0].Name, "plain.txt");
  EXPECT_EQ(second.Attachments[0].EdgeColor, "");
  ASSERT_EQ(second.Labels.size(), 1u);
  EXPECT_EQ(second.Labels[0].Used, 0);
  EXPECT_EQ(second.Labels[0].Color, "blue");
  EXPECT_TRUE(second.Members.empty());
  EXPECT_EQ(second.Actions()->Count(), 0);
  EXPECT_EQ(list->GetCardById("c2"), &second);
}

// A card that does not read fails the listing: the list keeps the cards it held before (none
// of the reply's is added, half read or whole), and the error names the member and the text
// it held.
TEST_F(TrelloTest, ACardWithABadDateIsNotAddedAndTheErrorNamesTheMember) {
  // A list outside the component, so only GetCards can change it.
  TTrelloList list;
  list.ID = "l1";
  list.Cards()->Add()->ID = "held";
  // The first card reads fine; the second fails only on its month 13, with a checklist after the
  // bad date.
  FFake.On("GET", "/1/lists/l1/cards")
      .Reply(FakeReply::Json(200, R"([{"id": "c1", "name": "ok", "due": "2015-04-01T12:00:00.000Z"},
          {"id": "c2", "name": "bad", "due": "2015-13-01T12:00:00.000Z",
           "checklists": [{"id": "k1", "name": "Steps"}]}])"));
  try {
    FTrello->GetCards(&list);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    // The message quotes the member's name and carries the raw text that failed.
    EXPECT_NE(e.Message().find("\"due\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("2015-13-01T12:00:00.000Z"), std::string::npos) << e.Message();
  }
  // Neither c1, which read whole, nor c2 is added; the held card stays.
  ASSERT_EQ(list.Cards()->Count(), 1);
  EXPECT_EQ(list.Cards()->Items(0)->ID, "held");
}

// A nested member of another JSON kind than the reader needs (an object or an array, or an
// element of an array that is no object) raises a conversion error that names the member
// and what it held, as a bad date does; a member that is null reads as absent.
TEST_F(TrelloTest, ANestedMemberOfTheWrongKindRaisesAConversionErrorNamingIt) {
  // A board and a list outside the component; each case targets one of them.
  TTrelloBoard board;
  board.ID = "b1";
  TTrelloList list;
  list.ID = "l1";
  list.Cards()->Add()->ID = "held";
  // Puts a good card first, so each case also shows that a card already read is dropped when a
  // later card fails.
  const auto card = [](const std::string& Members) {
    return R"([{"id": "c0", "name": "read before"}, {"id": "c1", )" + Members + "}]";
  };
  // The whole message is compared, so its wording is fixed. Values are written back as compact
  // JSON, so {"id": "b1"} appears as {"id":"b1"}. Top-level arrays say "Trello lists" or "Trello
  // cards", without "member".
  const struct Case {
    const char* name;
    const char* route;
    std::string reply;
    std::string error;  // the whole message
  } cases[] = {
      {"the boards of a member", "/1/members/me", R"({"id": "m1", "boards": {"id": "b1"}})",
       R"(Trello member "boards" holds no array: {"id":"b1"})"},
      {"a board that is no object", "/1/members/me", R"({"id": "m1", "boards": ["b1"]})",
       R"(Trello member "boards" holds an element that is no object: "b1")"},
      {"the board identifiers of a member", "/1/members/me", R"({"id": "m1", "idBoards": "b1"})",
       R"(Trello member "idBoards" holds no array: "b1")"},
      {"the organisations of a member", "/1/members/me", R"({"id": "m1", "idOrganizations": 7})",
       R"(Trello member "idOrganizations" holds no array: 7)"},
      {"the memberships of a board", "/1/members/me",
       R"({"id": "m1", "boards": [{"id": "b1", "memberships": true}]})",
       R"(Trello member "memberships" holds no array: true)"},
      {"a list that is no object", "/1/boards/b1", R"({"id": "b1", "lists": [{"id": "l1"}, 2]})",
       R"(Trello lists holds an element that is no object: 2)"},
      {"a card that is no object", "/1/lists/l1/cards", R"([{"id": "c0"}, "c1"])",
       R"(Trello cards holds an element that is no object: "c1")"},
      {"the attachments of a card", "/1/lists/l1/cards", card(R"("attachments": {"id": "a1"})"),
       R"(Trello member "attachments" holds no array: {"id":"a1"})"},
      {"an attachment that is no object", "/1/lists/l1/cards",
       card(R"("attachments": [{"id": "a0"}, 5])"),
       R"(Trello member "attachments" holds an element that is no object: 5)"},
      {"a null attachment", "/1/lists/l1/cards", card(R"("attachments": [null])"),
       R"(Trello member "attachments" holds an element that is no object: null)"},
      {"the members of a card", "/1/lists/l1/cards", card(R"("members": "ann")"),
       R"(Trello member "members" holds no array: "ann")"},
      {"the checklists of a card", "/1/lists/l1/cards", card(R"("checklists": 1.5)"),
       R"(Trello member "checklists" holds no array: 1.5)"},
      {"the items of a checklist", "/1/lists/l1/cards",
       card(R"("checklists": [{"id": "k1", "checkItems": {"id": "i1"}}])"),
       R"(Trello member "checkItems" holds no array: {"id":"i1"})"},
      {"the labels of a card", "/1/lists/l1/cards", card(R"("labels": [["red"]])"),
       R"(Trello member "labels" holds an element that is no object: ["red"])"},
      {"the actions of a card", "/1/lists/l1/cards", card(R"("actions": false)"),
       R"(Trello member "actions" holds no array: false)"},
      {"the data of an action", "/1/lists/l1/cards",
       card(R"("actions": [{"id": "x1", "data": "a comment"}])"),
       R"(Trello member "data" holds no object: "a comment")"},
      {"the member of a membership", "/1/boards/b1/memberships",
       R"([{"id": "ms1", "member": ["ann"]}])",
       R"(Trello member "member" holds no object: ["ann"])"},
      {"a long value is cut", "/1/lists/l1/cards",
       card(R"("members": ")" + std::string(100, 'x') + "\""),
       R"(Trello member "members" holds no array: ")" + std::string(79, 'x') + "..."},
  };
  // Each case is run through the read that owns its route.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", c.route).Reply(FakeReply::Json(200, c.reply));
    const std::string route = c.route;
    try {
      // Dispatches on the route; any route not matched here belongs to the memberships read.
      if (route == "/1/members/me")
        FTrello->GetMember("me");
      else if (route == "/1/boards/b1")
        FTrello->GetLists(&board);
      else if (route == "/1/lists/l1/cards")
        FTrello->GetCards(&list);
      else
        FTrello->GetBoardMemberships(&board);
      // Reached only if the read returned without raising.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    // Checked only for the cards route, the one branch the cases seed.
    if (route == "/1/lists/l1/cards") {
      // The cards that do not read whole are not added, not even those read before.
      ASSERT_EQ(list.Cards()->Count(), 1);
      EXPECT_EQ(list.Cards()->Items(0)->ID, "held");
    }
  }
  // Null members read as absent.
  FFake.On("GET", "/1/lists/l1/cards")
      .Reply(FakeReply::Json(
          200, card(R"("attachments": null, "actions": [{"id": "x1", "data": null}])")));
  // With null attachments and null action data, the reply reads: both cards replace "held" and the
  // action is still added.
  FTrello->GetCards(&list);
  ASSERT_EQ(list.Cards()->Count(), 2);
  EXPECT_EQ(list.Cards()->Items(1)->Actions()->Count(), 1);
}

// Every read, refused, cut short, answered with something other than what it asked for or
// with an empty object, raises and leaves its branch as it was; an empty array empties it.
TEST_F(TrelloTest, RefusedReadsRaiseAndKeepTheirBranch) {
  // One record at each level of the tree, so every read has a branch whose change would show.
  TTrelloBoard* board = FTrello->Member()->Boards()->Add();
  board->ID = "b1";
  TTrelloList* list = board->Lists()->Add();
  list->ID = "l1";
  list->Cards()->Add()->ID = "c0";
  // One old label and one old membership, so the counts in the summary start at 1 each.
  board->LabelNames.push_back({"old", "", "", "", 0});
  board->MemberShips.push_back({"old", "", "", "", "", false, false});
  FTrello->Member()->Username = "ann";
  // Sums up the whole tree as username|boards;lists;cards;label count;membership count. With the
  // seeds above it reads "ann|b1;l1;c0;1;1".
  const auto held = [board, list](TTrelloProbe& C) {
    std::string text = C.Member()->Username + "|";
    for (const TTrelloBoard* b : *C.Member()->Boards()) text += b->ID + ";";
    for (const TTrelloList* l : *board->Lists()) text += l->ID + ";";
    for (const TTrelloCard* c : *list->Cards()) text += c->ID + ";";
    text += IntToStr(static_cast<int>(board->LabelNames.size())) + ";" +
            IntToStr(static_cast<int>(board->MemberShips.size()));
    return text;
  };
  // Each listing's read goes through test::ListingError.
  const auto raised = [](std::function<void()> Read) { return test::ListingError(Read); };
  using Listing = test::OneRequestListing<TTrelloProbe>;
  // Each listing gives a name, the method and route to answer, the read to run, and the summary to
  // compare.
  const std::vector<Listing> listings = {
      {"member", "GET", "/1/members/me",
       [&](TTrelloProbe& C) { return raised([&] { C.GetMember("me"); }); }, held},
      {"lists", "GET", "/1/boards/b1",
       [&](TTrelloProbe& C) { return raised([&] { C.GetLists(board); }); }, held},
      {"cards", "GET", "/1/lists/l1/cards",
       [&](TTrelloProbe& C) { return raised([&] { C.GetCards(list); }); }, held},
      {"labels", "GET", "/1/boards/b1/labels",
       [&](TTrelloProbe& C) { return raised([&] { C.GetBoardLabels(board); }); }, held},
      {"memberships", "GET", "/1/boards/b1/memberships",
       [&](TTrelloProbe& C) { return raised([&] { C.GetBoardMemberships(board); }); }, held},
  };
  // Runs the shared cases of OneRequestListing.h against all five listings.
  test::ExpectOneRequestListingsFailWhole(*FTrello, FFake, listings);
  // The Trello refusals for the three array reads. The member read meets them in the test above,
  // and the lists read meets its own cases below.
  for (const RefusedReply& r : RefusedReplies()) {
    SCOPED_TRACE(r.name);
    FFake.On("GET", "/1/lists/l1/cards").Reply(r.reply);
    FFake.On("GET", "/1/boards/b1/labels").Reply(r.reply);
    FFake.On("GET", "/1/boards/b1/memberships").Reply(r.reply);
    EXPECT_THROW(FTrello->GetCards(list), EListingError);
    EXPECT_THROW(FTrello->GetBoardLabels(board), EListingError);
    EXPECT_THROW(FTrello->GetBoardMemberships(board), EListingError);
    EXPECT_EQ(held(*FTrello), "ann|b1;l1;c0;1;1");
  }
  // A board whose "lists" is missing or no array is no listing of its lists.
  for (const char* reply : {R"({"id": "b1"})", R"({"id": "b1", "lists": {"id": "l1"}})"}) {
    SCOPED_TRACE(reply);
    FFake.On("GET", "/1/boards/b1").Reply(FakeReply::Json(200, reply));
    EXPECT_THROW(FTrello->GetLists(board), EListingError);
    EXPECT_EQ(held(*FTrello), "ann|b1;l1;c0;1;1");
  }
  // Empty arrays are valid listings that empty their branches.
  FFake.On("GET", "/1/lists/l1/cards").Reply(FakeReply::Json(200, "[]"));
  FFake.On("GET", "/1/boards/b1/labels").Reply(FakeReply::Json(200, "[]"));
  FFake.On("GET", "/1/boards/b1/memberships").Reply(FakeReply::Json(200, "[]"));
  FTrello->GetCards(list);
  FTrello->GetBoardLabels(board);
  FTrello->GetBoardMemberships(board);
  // The card c0 is gone and both counts are 0, so "ann|b1;l1;c0;1;1" becomes "ann|b1;l1;0;0". The
  // boards and lists are untouched.
  EXPECT_EQ(held(*FTrello), "ann|b1;l1;0;0");
}

TEST_F(TrelloTest, GetBoardLabelsAndMembershipsReadTheirRecords) {
  TTrelloBoard* board = FTrello->Member()->Boards()->Add();
  board->ID = "b1";
  // A list that neither read touches.
  board->Lists()->Add()->ID = "kept";
  // The second label has a null color and no "uses", so it reads with an empty color and 0.
  FFake.On("GET", "/1/boards/b1/labels")
      .Reply(FakeReply::Json(200, R"([
          {"id": "l1", "idBoard": "b1", "name": "Urgent", "color": "red", "uses": 3},
          {"id": "l2", "idBoard": "b1", "name": "", "color": null}])"));
  // The second membership has no "member" object, so its full name and username stay empty.
  FFake.On("GET", "/1/boards/b1/memberships")
      .Reply(FakeReply::Json(200, R"([
          {"id": "ms1", "idMember": "m1", "memberType": "admin", "unconfirmed": false,
           "deactivated": false, "member": {"id": "m1", "fullName": "Ann", "username": "ann"}},
          {"id": "ms2", "idMember": "m2", "memberType": "normal", "unconfirmed": true,
           "deactivated": true}])"));
  FTrello->GetBoardLabels(board);
  FTrello->GetBoardMemberships(board);
  const std::vector<TTrelloBoardLabelNames> labels = {{"l1", "b1", "red", "Urgent", 3},
                                                     {"l2", "b1", "", "", 0}};
  EXPECT_EQ(board->LabelNames, labels);
  const std::vector<TTrelloBoardMembership> memberships = {
      {"ms1", "m1", "Ann", "ann", "admin", false, false},
      {"ms2", "m2", "", "", "normal", true, true},
  };
  EXPECT_EQ(board->MemberShips, memberships);
  EXPECT_EQ(board->Lists()->Count(), 1) << "each read replaces its own branch only";
}

// The token travels in the path and the key in the query, with no token parameter.
TEST_F(TrelloTest, TestTokensAsksForTheTokenByItsPath) {
  struct Case {
    const char* name;
    std::string token;
    std::string target;
    FakeReply reply;
    bool valid;
  } const cases[] = {
      {"valid", "T0K3N", "/1/tokens/T0K3N?key=k3y",
       FakeReply::Json(200, R"({"id": "tk1", "idMember": "m1"})"), true},
      {"empty token", "", "/1/tokens/?key=k3y", FakeReply::Text(400, "invalid token"), false},
      {"error object", "T0K3N", "/1/tokens/T0K3N?key=k3y",
       FakeReply::Json(401, R"({"error": "invalid token", "id": "x"})"), false},
      {"not JSON", "T0K3N", "/1/tokens/T0K3N?key=k3y", FakeReply::Text(200, "<id>"), false},
      {"no id", "T0K3N", "/1/tokens/T0K3N?key=k3y", FakeReply::Json(200, R"({"id": ""})"), false},
      {"an array", "T0K3N", "/1/tokens/T0K3N?key=k3y", FakeReply::Json(200, R"([{"id": "1"}])"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate fake per case, so the request count covers that case's request only.
    test::FakeService fake(TrelloPreset::Options());
    fake.On("GET", c.target).Reply(c.reply);
    FTrello->SetTokens(c.token);
    // Only a 200 JSON object with a non-empty id counts as valid; an error, text, an empty id or
    // an array gives false.
    EXPECT_EQ(FTrello->TestTokens(), c.valid);
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Request(0).Target, c.target);
  }
}

// Gives the logged component the key, so the test can check that the key is masked in the log.
void ConfigureLoggedTrello(TWexCustomTrello& C) {
  C.App()->SetKey("k3y");
}

using TrelloLog = test::LoggedComponentTest<TWexCustomTrello, ConfigureLoggedTrello>;

// Both secrets appear in the log only as "***", in the path and in the query alike.
TEST_F(TrelloLog, NoLogLineHoldsTheTokenOrTheKey) {
  component_->SetTokens("T0K3N");
  test::FakeService fake(TrelloPreset::Options());
  fake.On("GET", "/1/tokens/T0K3N").Reply(FakeReply::Json(200, R"({"id": "tk1"})"));
  fake.On("GET", "/1/members/me").Reply(FakeReply::Json(200, R"({"id": "m1", "boards": []})"));
  EXPECT_TRUE(component_->TestTokens());
  component_->GetMember("me");
  const std::string log = Log();
  // The token's path segment and the key's value are each masked.
  EXPECT_NE(log.find("tokens/***?key=***"), std::string::npos) << log;
  EXPECT_NE(log.find("members/me?key=***&token=***&boards=all"), std::string::npos) << log;
  // Neither secret may appear anywhere in the log text.
  EXPECT_EQ(log.find("T0K3N"), std::string::npos) << log;
  EXPECT_EQ(log.find("k3y"), std::string::npos) << log;
}

}  // namespace
}  // namespace nephora::trello
