/*
 * Implements the Trello record tree. Each node's constructor creates the collections it owns, with
 * itself as their owner. Setters and Assign copy a source into those owned collections rather than
 * adopting it. The look-ups search an owned collection or value vector for a matching identifier.
 * Assign on each node copies its own fields and then hands each child collection to that
 * collection's Assign, so copying a member copies its boards, lists, cards, actions, checklists
 * and items in turn.
 */
#include "pim/trello/CloudTrelloRecords.h"

#include "platform/objects/Cast.h"

namespace nephora::trello {

// --- Checklists -----------------------------------------------------------------------------

void TTrelloCardCheckListItem::Assign(const TPersistent* Source) {
  // dynamic_cast yields nullptr both for a null Source and for a source of any other class, so
  // both take the base-class path instead of a field copy.
  const auto* src = dynamic_cast<const TTrelloCardCheckListItem*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Name = src->Name;
  NameData = src->NameData;
  Position = src->Position;
  State = src->State;
}

// The item collection is created with this checklist as its owner and lives exactly as long as the
// checklist, through the unique_ptr.
TTrelloCardCheckList::TTrelloCardCheckList()
    : FCheckItems(std::make_unique<TTrelloCardCheckListItemList>(this)) {}

TTrelloCardCheckList::~TTrelloCardCheckList() = default;

void TTrelloCardCheckList::SetCheckItems(const TTrelloCardCheckListItemList* Value) {
  // Value's entries are copied into the existing collection. The caller keeps Value, and
  // CheckItems() keeps returning the same collection object.
  FCheckItems->Assign(Value);
}

TTrelloCardCheckListItem* TTrelloCardCheckList::GetChecklistItemById(std::string_view AID) const {
  return FindItemBy(*FCheckItems, &TTrelloCardCheckListItem::ID, AID);
}

void TTrelloCardCheckList::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTrelloCardCheckList*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Name = src->Name;
  Position = src->Position;
  // The entries go through the collection's Assign, so this checklist ends with its own items
  // rather than the source's.
  FCheckItems->Assign(src->FCheckItems.get());
}

// --- Actions --------------------------------------------------------------------------------

void TTrelloCardAction::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTrelloCardAction*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  IDMemberCreator = src->IDMemberCreator;
  Text = src->Text;
  ActionType = src->ActionType;
  Date = src->Date;
}

// --- Cards ----------------------------------------------------------------------------------

TTrelloCard::TTrelloCard()
    : FActions(std::make_unique<TTrelloCardActionList>(this)),
      FCheckLists(std::make_unique<TTrelloCardCheckListList>(this)) {}

TTrelloCard::~TTrelloCard() = default;

void TTrelloCard::SetActions(const TTrelloCardActionList* Value) {
  FActions->Assign(Value);
}

void TTrelloCard::SetCheckLists(const TTrelloCardCheckListList* Value) {
  FCheckLists->Assign(Value);
}

TTrelloCardAction* TTrelloCard::GetActionById(std::string_view AID) const {
  return FindItemBy(*FActions, &TTrelloCardAction::ID, AID);
}

TTrelloCardCheckList* TTrelloCard::GetChecklistById(std::string_view AID) const {
  return FindItemBy(*FCheckLists, &TTrelloCardCheckList::ID, AID);
}

// Returns a copy of the first matching attachment. With no match the caller gets a default record
// whose fields are empty or zero, not an error.
TTrelloCardAttachment TTrelloCard::GetAttachmentById(std::string_view AID) const {
  for (const TTrelloCardAttachment& a : Attachments)
    if (a.ID == AID) return a;
  return {};
}

TTrelloCardLabel TTrelloCard::GetLabelById(std::string_view AID) const {
  for (const TTrelloCardLabel& l : Labels)
    if (l.ID == AID) return l;
  return {};
}

void TTrelloCard::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTrelloCard*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  // When Source is this card, the method returns before any field is touched, so a self-assign
  // leaves the card as it was.
  if (src == this) return;
  ID = src->ID;
  Closed = src->Closed;
  DateLastActivity = src->DateLastActivity;
  Desc = src->Desc;
  DescData = src->DescData;
  IDShort = src->IDShort;
  Name = src->Name;
  Position = src->Position;
  ShortLink = src->ShortLink;
  Due = src->Due;
  Email = src->Email;
  ShortUrl = src->ShortUrl;
  Subscribed = src->Subscribed;
  Url = src->Url;
  // The three vectors of value records are copied element by element, so later changes to the
  // source's attachments, members or labels do not reach this card.
  Attachments = src->Attachments;
  Members = src->Members;
  Labels = src->Labels;
  FActions->Assign(src->FActions.get());
  FCheckLists->Assign(src->FCheckLists.get());
}

// --- Lists ----------------------------------------------------------------------------------

TTrelloList::TTrelloList() : FCards(std::make_unique<TTrelloCardList>(this)) {}

TTrelloList::~TTrelloList() = default;

void TTrelloList::SetCards(const TTrelloCardList* Value) {
  FCards->Assign(Value);
}

TTrelloCard* TTrelloList::GetCardById(std::string_view AID) const {
  return FindItemBy(*FCards, &TTrelloCard::ID, AID);
}

void TTrelloList::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTrelloList*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  ID = src->ID;
  Name = src->Name;
  Closed = src->Closed;
  Position = src->Position;
  Subscribed = src->Subscribed;
  FCards->Assign(src->FCards.get());
}

// --- Boards ---------------------------------------------------------------------------------

TTrelloBoard::TTrelloBoard() : FLists(std::make_unique<TTrelloListList>(this)) {}

TTrelloBoard::~TTrelloBoard() = default;

void TTrelloBoard::SetLists(const TTrelloListList* Value) {
  FLists->Assign(Value);
}

TTrelloList* TTrelloBoard::GetListById(std::string_view AID) const {
  return FindItemBy(*FLists, &TTrelloList::ID, AID);
}

// Names need not be unique: with two lists named alike, the one earlier in Lists() is returned.
TTrelloList* TTrelloBoard::GetListByName(std::string_view AName) const {
  return FindItemBy(*FLists, &TTrelloList::Name, AName);
}

void TTrelloBoard::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTrelloBoard*>(Source);
  if (src == nullptr) return TCollectionItem::Assign(Source);
  if (src == this) return;
  ID = src->ID;
  Desc = src->Desc;
  Name = src->Name;
  Closed = src->Closed;
  IDOrganization = src->IDOrganization;
  Invitations = src->Invitations;
  ShortLink = src->ShortLink;
  DateLastActivity = src->DateLastActivity;
  Invited = src->Invited;
  Starred = src->Starred;
  Url = src->Url;
  MemberShips = src->MemberShips;
  Subscribed = src->Subscribed;
  LabelNames = src->LabelNames;
  DateLastView = src->DateLastView;
  ShortUrl = src->ShortUrl;
  FLists->Assign(src->FLists.get());
}

// --- Member ---------------------------------------------------------------------------------

TTrelloMember::TTrelloMember()
    : FIDBoards(std::make_unique<TStringList>()),
      FIDOrganizations(std::make_unique<TStringList>()),
      FBoards(std::make_unique<TTrelloBoardList>(this)) {}

TTrelloMember::~TTrelloMember() = default;

void TTrelloMember::SetIDBoards(const TStrings* Value) {
  FIDBoards->Assign(Value);
}

void TTrelloMember::SetIDOrganizations(const TStrings* Value) {
  FIDOrganizations->Assign(Value);
}

void TTrelloMember::SetBoards(const TTrelloBoardList* Value) {
  FBoards->Assign(Value);
}

// Searches only the boards held in Boards(), not the identifiers in IDBoards().
TTrelloBoard* TTrelloMember::GetBoardByID(std::string_view ABoardId) const {
  return FindItemBy(*FBoards, &TTrelloBoard::ID, ABoardId);
}

void TTrelloMember::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTrelloMember*>(Source);
  // TTrelloMember derives from TPersistent, not TCollectionItem, so a foreign source falls back to
  // TPersistent::Assign.
  if (src == nullptr) return TPersistent::Assign(Source);
  if (src == this) return;
  Username = src->Username;
  ID = src->ID;
  Initials = src->Initials;
  MemberType = src->MemberType;
  AvatarSource = src->AvatarSource;
  AvatarHash = src->AvatarHash;
  Bio = src->Bio;
  FullName = src->FullName;
  Url = src->Url;
  Email = src->Email;
  GravatarHash = src->GravatarHash;
  // Both string lists and the boards are refilled in place, so the objects returned by IDBoards(),
  // IDOrganizations() and Boards() stay the same across Assign.
  FIDBoards->Assign(src->FIDBoards.get());
  FIDOrganizations->Assign(src->FIDOrganizations.get());
  FBoards->Assign(src->FBoards.get());
}

}  // namespace nephora::trello
