// Class registrations and published properties of the Trello records and client. The value
// records held in vectors (memberships, label names, a card's attachments, members and
// labels) are no persistent objects and are not published.

#include "pim/trello/CloudCustomTrello.h"
#include "platform/objects/Rtti.h"

namespace nephora::trello {
namespace {

// Each registration runs once, during static initialisation of this file, in the order written
// here; the pointer it yields is never read afterwards, which is why it carries maybe_unused.
// Properties given one member pointer are registered by that pointer alone. IDBoards,
// IDOrganizations and Boards also name the setter to be used when the value is assigned. Every
// class name carries the "CloudCustomTrello." prefix, and the member is registered as a
// TPersistent, not as a collection item.
[[maybe_unused]] const TClass* const TrelloMemberClass =
    RegisterClass<TTrelloMember, TPersistent>("CloudCustomTrello.TTrelloMember")
        .Property("Username", &TTrelloMember::Username)
        .Property("ID", &TTrelloMember::ID)
        .Property("Initials", &TTrelloMember::Initials)
        .Property("MemberType", &TTrelloMember::MemberType)
        .Property("AvatarSource", &TTrelloMember::AvatarSource)
        .Property("AvatarHash", &TTrelloMember::AvatarHash)
        .Property("Bio", &TTrelloMember::Bio)
        .Property("FullName", &TTrelloMember::FullName)
        .Property("Url", &TTrelloMember::Url)
        .Property("Email", &TTrelloMember::Email)
        .Property("GravatarHash", &TTrelloMember::GravatarHash)
        .Property("IDBoards", &TTrelloMember::IDBoards, &TTrelloMember::SetIDBoards)
        .Property("IDOrganizations", &TTrelloMember::IDOrganizations,
                  &TTrelloMember::SetIDOrganizations)
        .Property("Boards", &TTrelloMember::Boards, &TTrelloMember::SetBoards);

// Default and TypeName are chained right after the property they qualify. Here Default(false)
// follows each of the flags Closed, Invited, Starred and Subscribed. TypeName("TDateTime") follows
// each of DateLastActivity and DateLastView. Lists is published with SetLists as its setter. The
// board's memberships and label names are vectors of value records, so they do not appear among
// the published properties.
[[maybe_unused]] const TClass* const TrelloBoardClass =
    RegisterClass<TTrelloBoard, TCollectionItem>("CloudCustomTrello.TTrelloBoard")
        .Property("ID", &TTrelloBoard::ID)
        .Property("Desc", &TTrelloBoard::Desc)
        .Property("Name", &TTrelloBoard::Name)
        .Property("Closed", &TTrelloBoard::Closed)
        .Default(false)
        .Property("IDOrganization", &TTrelloBoard::IDOrganization)
        .Property("Invitations", &TTrelloBoard::Invitations)
        .Property("ShortLink", &TTrelloBoard::ShortLink)
        .Property("DateLastActivity", &TTrelloBoard::DateLastActivity)
        .TypeName("TDateTime")
        .Property("Invited", &TTrelloBoard::Invited)
        .Default(false)
        .Property("Starred", &TTrelloBoard::Starred)
        .Default(false)
        .Property("Url", &TTrelloBoard::Url)
        .Property("Subscribed", &TTrelloBoard::Subscribed)
        .Default(false)
        .Property("DateLastView", &TTrelloBoard::DateLastView)
        .TypeName("TDateTime")
        .Property("ShortUrl", &TTrelloBoard::ShortUrl)
        .Property("Lists", &TTrelloBoard::Lists, &TTrelloBoard::SetLists);
// The collection classes are registered under TCollection with no published properties of their
// own; their contents are the items registered beside them.
[[maybe_unused]] const TClass* const TrelloBoardListClass =
    RegisterClass<TTrelloBoardList, TCollection>("CloudCustomTrello.TTrelloBoardList");

// The list publishes its Closed and Subscribed flags with a default of false. Its cards are
// reached through Cards, with SetCards as the setter.
[[maybe_unused]] const TClass* const TrelloListClass =
    RegisterClass<TTrelloList, TCollectionItem>("CloudCustomTrello.TTrelloList")
        .Property("ID", &TTrelloList::ID)
        .Property("Name", &TTrelloList::Name)
        .Property("Closed", &TTrelloList::Closed)
        .Default(false)
        .Property("Position", &TTrelloList::Position)
        .Property("Subscribed", &TTrelloList::Subscribed)
        .Default(false)
        .Property("Cards", &TTrelloList::Cards, &TTrelloList::SetCards);
// Holds TTrelloList items, as the pairing with the item class above shows.
[[maybe_unused]] const TClass* const TrelloListListClass =
    RegisterClass<TTrelloListList, TCollection>("CloudCustomTrello.TTrelloListList");

// The card's three dates (DateLastActivity, Due) and its flags follow the same Default and
// TypeName pattern as the board. Only Actions and CheckLists are published as collections.
// Attachments, Members and Labels are value vectors and are left out.
[[maybe_unused]] const TClass* const TrelloCardClass =
    RegisterClass<TTrelloCard, TCollectionItem>("CloudCustomTrello.TTrelloCard")
        .Property("ID", &TTrelloCard::ID)
        .Property("Closed", &TTrelloCard::Closed)
        .Default(false)
        .Property("DateLastActivity", &TTrelloCard::DateLastActivity)
        .TypeName("TDateTime")
        .Property("Desc", &TTrelloCard::Desc)
        .Property("DescData", &TTrelloCard::DescData)
        .Property("IDShort", &TTrelloCard::IDShort)
        .Property("Name", &TTrelloCard::Name)
        .Property("Position", &TTrelloCard::Position)
        .Property("ShortLink", &TTrelloCard::ShortLink)
        .Property("Due", &TTrelloCard::Due)
        .TypeName("TDateTime")
        .Property("Email", &TTrelloCard::Email)
        .Property("ShortUrl", &TTrelloCard::ShortUrl)
        .Property("Subscribed", &TTrelloCard::Subscribed)
        .Default(false)
        .Property("Url", &TTrelloCard::Url)
        .Property("Actions", &TTrelloCard::Actions, &TTrelloCard::SetActions)
        .Property("CheckLists", &TTrelloCard::CheckLists, &TTrelloCard::SetCheckLists);
// The collection registration for the cards of a list.
[[maybe_unused]] const TClass* const TrelloCardListClass =
    RegisterClass<TTrelloCardList, TCollection>("CloudCustomTrello.TTrelloCardList");

// Date is the only typed property of an action; ActionType carries the service's action type as
// plain text.
[[maybe_unused]] const TClass* const TrelloCardActionClass =
    RegisterClass<TTrelloCardAction, TCollectionItem>("CloudCustomTrello.TTrelloCardAction")
        .Property("ID", &TTrelloCardAction::ID)
        .Property("IDMemberCreator", &TTrelloCardAction::IDMemberCreator)
        .Property("Text", &TTrelloCardAction::Text)
        .Property("ActionType", &TTrelloCardAction::ActionType)
        .Property("Date", &TTrelloCardAction::Date)
        .TypeName("TDateTime");
[[maybe_unused]] const TClass* const TrelloCardActionListClass =
    RegisterClass<TTrelloCardActionList, TCollection>("CloudCustomTrello.TTrelloCardActionList");

// A checklist publishes its items through CheckItems, with SetCheckItems as the setter.
[[maybe_unused]] const TClass* const TrelloCardCheckListClass =
    RegisterClass<TTrelloCardCheckList, TCollectionItem>("CloudCustomTrello.TTrelloCardCheckList")
        .Property("ID", &TTrelloCardCheckList::ID)
        .Property("Name", &TTrelloCardCheckList::Name)
        .Property("Position", &TTrelloCardCheckList::Position)
        .Property("CheckItems", &TTrelloCardCheckList::CheckItems,
                  &TTrelloCardCheckList::SetCheckItems);
// The collection registration for a card's checklists.
[[maybe_unused]] const TClass* const TrelloCardCheckListListClass =
    RegisterClass<TTrelloCardCheckListList, TCollection>(
        "CloudCustomTrello.TTrelloCardCheckListList");

// State is published as text, not as a flag, and is kept exactly as the service wrote it.
[[maybe_unused]] const TClass* const TrelloCardCheckListItemClass =
    RegisterClass<TTrelloCardCheckListItem, TCollectionItem>(
        "CloudCustomTrello.TTrelloCardCheckListItem")
        .Property("ID", &TTrelloCardCheckListItem::ID)
        .Property("Name", &TTrelloCardCheckListItem::Name)
        .Property("NameData", &TTrelloCardCheckListItem::NameData)
        .Property("Position", &TTrelloCardCheckListItem::Position)
        .Property("State", &TTrelloCardCheckListItem::State);
// The collection registration for the items of one checklist.
[[maybe_unused]] const TClass* const TrelloCardCheckListItemListClass =
    RegisterClass<TTrelloCardCheckListItemList, TCollection>(
        "CloudCustomTrello.TTrelloCardCheckListItemList");

// The client publishes only Member. The getter returns the owned pointer, while SetMember copies
// the value it is given into the component's own member.
[[maybe_unused]] const TClass* const WexCustomTrelloClass =
    RegisterClass<TWexCustomTrello, TCloudBaseWin>("CloudCustomTrello.TWexCustomTrello")
        .Property("Member", &TWexCustomTrello::Member, &TWexCustomTrello::SetMember);

}  // namespace
}  // namespace nephora::trello
