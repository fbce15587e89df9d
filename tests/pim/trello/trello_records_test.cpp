// The Trello records: deep copies through Assign (and so through writing an item), the
// refusal of other sources, the streaming defaults and the client's defaults.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/DeclaredDefaults.h"
#include "pim/trello/CloudCustomTrello.h"
#include "platform/objects/Exceptions.h"

namespace nephora::trello {
namespace {

// A member with one board holding a list with a card that has every kind of part.
void FillTrelloTree(TTrelloMember& M) {
  M.Username = "ann";
  // The one board id listed here matches the board's ID below, so the copy's id list and its
  // boards can be checked against each other.
  M.IDBoards()->Add("b1");
  TTrelloBoard* board = M.Boards()->Add();
  board->ID = "b1";
  // Each value vector (memberships, label names, attachments, members, labels) gets exactly one
  // entry, so a copy is checked by its size alone.
  board->MemberShips.push_back({"ms1", "m1", "Ann", "ann", "admin", false, false});
  board->LabelNames.push_back({"l1", "b1", "red", "Urgent", 2});
  TTrelloList* list = board->Lists()->Add();
  list->ID = "l1";
  list->Position = 2.5f;
  TTrelloCard* card = list->Cards()->Add();
  card->ID = "c1";
  // A fractional due value shows the double is carried over exactly, not rounded.
  card->Due = 42000.5;
  card->Attachments.push_back({"a1", 10, 1.0, "#fff", "m1", true, "text/plain", "a.txt", "u"});
  card->Members.push_back({"m1", "Ann", "A", "ann"});
  card->Labels.push_back({"l1", "b1", "Urgent", "red", 2});
  // Actions and checklists are owned object lists, unlike the value vectors above; the check item
  // sits two lists deeper, so Assign must copy recursively to reach it.
  card->Actions()->Add()->Text = "hello";
  TTrelloCardCheckList* checklist = card->CheckLists()->Add();
  checklist->ID = "k1";
  checklist->CheckItems()->Add()->Name = "step";
}

TEST(TrelloRecords, AssignCopiesTheWholeTreeDeeply) {
  TTrelloMember source;
  FillTrelloTree(source);
  TTrelloMember copy;
  // The copy starts with a board of its own, so Assign must replace its contents rather than
  // append: afterwards Count() is 1, not 2.
  copy.Boards()->Add()->ID = "replaced";
  copy.Assign(&source);

  // Changing the source afterwards leaves the copy alone.
  source.Boards()->Items(0)->Lists()->Items(0)->Cards()->Items(0)->CheckLists()->Items(0)
      ->CheckItems()->Items(0)->Name = "changed";
  // Clearing the source's label vector after Assign leaves the copy's one label, so the vectors
  // are copied by value and not shared.
  source.Boards()->Items(0)->Lists()->Items(0)->Cards()->Items(0)->Labels.clear();
  // Likewise for the id list: the copy's CommaText stays "b1" after the source's list is cleared.
  source.IDBoards()->Clear();

  EXPECT_EQ(copy.Username, "ann");
  EXPECT_EQ(copy.IDBoards()->CommaText(), "b1");
  ASSERT_EQ(copy.Boards()->Count(), 1);
  const TTrelloBoard& board = *copy.Boards()->Items(0);
  EXPECT_EQ(board.ID, "b1");
  EXPECT_EQ(board.MemberShips.size(), 1u);
  EXPECT_EQ(board.LabelNames.size(), 1u);
  ASSERT_EQ(board.Lists()->Count(), 1);
  EXPECT_FLOAT_EQ(board.Lists()->Items(0)->Position, 2.5f);
  const TTrelloCard& card = *board.Lists()->Items(0)->Cards()->Items(0);
  EXPECT_EQ(card.ID, "c1");
  EXPECT_EQ(card.Due, 42000.5);
  EXPECT_EQ(card.Attachments.size(), 1u);
  EXPECT_EQ(card.Members.size(), 1u);
  EXPECT_EQ(card.Labels.size(), 1u);
  EXPECT_EQ(card.Actions()->Items(0)->Text, "hello");
  EXPECT_EQ(card.CheckLists()->Items(0)->CheckItems()->Items(0)->Name, "step");
  // The copy's card is a different object from the source's, so the lists hold their own items and
  // not shared pointers.
  EXPECT_NE(&card, source.Boards()->Items(0)->Lists()->Items(0)->Cards()->Items(0));
}

TEST(TrelloRecords, WritingAnItemCopiesIntoTheItemAtThatPosition) {
  TTrelloMember member;
  FillTrelloTree(member);
  TTrelloCardList& cards = *member.Boards()->Items(0)->Lists()->Items(0)->Cards();
  // The second card starts empty; SetItem then copies card c1 into this very object instead of
  // swapping the pointer in the list.
  TTrelloCard* second = cards.Add();
  cards.SetItem(1, cards.Items(0));
  EXPECT_EQ(cards.Items(1), second) << "the item stays the same object";
  EXPECT_EQ(second->ID, "c1");
  EXPECT_EQ(second->CheckLists()->Count(), 1);
  // The nested checklist is a new object too, so writing an item copies deeply, the same as
  // Assign.
  EXPECT_NE(second->CheckLists()->Items(0), cards.Items(0)->CheckLists()->Items(0));
  // Writing an item onto itself keeps its content: the card still has its one action afterwards,
  // which shows the copy does not empty the target before reading from it.
  cards.SetItem(1, cards.Items(1));  // itself: unchanged
  EXPECT_EQ(second->Actions()->Count(), 1);
}

TEST(TrelloRecords, AssignFromAnotherClassRaisesTheAssignError) {
  TTrelloMember member;
  FillTrelloTree(member);
  TTrelloCard* card = member.Boards()->Items(0)->Lists()->Items(0)->Cards()->Items(0);
  // Three mismatched pairs: a board into a card, a card into a member, and an action into a
  // checklist; each raises EConvertError.
  EXPECT_THROW(card->Assign(member.Boards()->Items(0)), EConvertError);
  EXPECT_THROW(member.Assign(card), EConvertError);
  EXPECT_THROW(card->CheckLists()->Items(0)->Assign(card->Actions()->Items(0)), EConvertError);
  // The failed Assign leaves the target's fields as they were.
  EXPECT_EQ(card->ID, "c1");
}

TEST(TrelloRecords, NewRecordsHoldTheirDeclaredDefaults) {
  TTrelloMember member;
  FillTrelloTree(member);
  const TTrelloCard& card = *member.Boards()->Items(0)->Lists()->Items(0)->Cards()->Items(0);
  // A fresh member is checked on its own; the loop then checks records made by Add under a filled
  // tree, so an existing sibling cannot lend a new item its values.
  test::ExpectDeclaredDefaultsHeld(TTrelloMember());
  for (const TObject* fresh :
       {static_cast<const TObject*>(member.Boards()->Add()),
        static_cast<const TObject*>(member.Boards()->Items(0)->Lists()->Add()),
        static_cast<const TObject*>(member.Boards()->Items(0)->Lists()->Items(0)->Cards()->Add()),
        static_cast<const TObject*>(card.Actions()->Add()),
        static_cast<const TObject*>(card.CheckLists()->Add()),
        static_cast<const TObject*>(card.CheckLists()->Items(0)->CheckItems()->Add())})
    test::ExpectDeclaredDefaultsHeld(*fresh);
}

TEST(TrelloComponent, Defaults) {
  // The client here is the base class of the sign-in component, checked for the values it has
  // before any sign-in.
  const auto trello = MakeComponent<TWexCustomTrello>();
  EXPECT_EQ(trello->Version(), "1.0.1.1");
  EXPECT_EQ(trello->Scopes()->CommaText(), "read,write,account");
  EXPECT_EQ(trello->App()->CallBackPort, 80);
  EXPECT_EQ(trello->App()->Service, "");
  EXPECT_EQ(trello->App()->DevURL, "");
  EXPECT_EQ(trello->APIBase, "https://api.trello.com/1/");
  EXPECT_EQ(trello->MainHost, "https://trello.com");
  EXPECT_EQ(trello->Member()->Boards()->Count(), 0);
  // With no boards, looking up an empty id gives nullptr rather than a blank board.
  EXPECT_EQ(trello->Member()->GetBoardByID(""), nullptr);
  EXPECT_EQ(trello->ClassName(), "TWexCustomTrello");
}

}  // namespace
}  // namespace nephora::trello
