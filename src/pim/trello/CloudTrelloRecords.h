#pragma once
// The records of the Trello client: the signed-in member with the boards it sees, each
// board's lists, memberships and labels, each list's cards, and each card's comments,
// checklists, labels, members and attachments. The tree hangs from the component's Member:
// every object owns the collections and lists below it, and items are owned by their
// collection. The five small records are plain values held in vectors; a look-up that gives
// one hands out a copy. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"

namespace nephora::trello {

/// A label defined on a board.
struct TTrelloBoardLabelNames {
  std::string ID;
  std::string IDBoard;
  std::string Color;
  std::string Name;
  int Used = 0;
  bool operator==(const TTrelloBoardLabelNames&) const = default;
};

/// One member's membership of a board.
struct TTrelloBoardMembership {
  std::string ID;
  std::string IDMember;
  std::string FullName;
  std::string UserName;
  std::string MemberType;
  bool Unconfirmed = false;
  bool Deactivated = false;
  bool operator==(const TTrelloBoardMembership&) const = default;
};

/// An attachment of a card.
struct TTrelloCardAttachment {
  std::string ID;
  int Bytes = 0;
  TDateTime Date = 0;
  std::string EdgeColor;
  std::string IDMember;
  bool IsUpload = false;
  std::string MimeType;
  std::string Name;
  std::string Url;
  bool operator==(const TTrelloCardAttachment&) const = default;
};

/// A member assigned to a card.
struct TTrelloCardMember {
  std::string ID;
  std::string Name;
  std::string Initials;
  std::string Username;
  bool operator==(const TTrelloCardMember&) const = default;
};

/// A label applied to a card.
struct TTrelloCardLabel {
  std::string ID;
  std::string IDBoard;
  std::string Name;
  std::string Color;
  int Used = 0;
  bool operator==(const TTrelloCardLabel&) const = default;
};

/// One entry of a checklist.
class TTrelloCardCheckListItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTrelloCardCheckListItem"; }

  std::string ID;
  std::string Name;
  /// Never filled.
  std::string NameData;
  float Position = 0;
  /// The service's text as received ("complete", "incomplete").
  std::string State;

  /// Copies every field from another TTrelloCardCheckListItem; other sources raise the
  /// platform's assign error.
  void Assign(const TPersistent* Source) override;
};

/// The entries of a checklist, which owns the collection.
class TTrelloCardCheckListItemList : public TCollectionOf<TTrelloCardCheckListItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTrelloCardCheckListItemList"; }
};

/// A checklist of a card. Owns its CheckItems.
class TTrelloCardCheckList : public TCollectionItem {
 public:
  TTrelloCardCheckList();
  ~TTrelloCardCheckList() override;
  std::string ClassName() const override { return "TTrelloCardCheckList"; }

  std::string ID;
  std::string Name;
  float Position = 0;

  TTrelloCardCheckListItemList* CheckItems() const noexcept { return FCheckItems.get(); }
  /// Copies Value's entries into the checklist's own collection.
  void SetCheckItems(const TTrelloCardCheckListItemList* Value);
  /// The first entry whose ID is AID (exact comparison); nullptr when none.
  TTrelloCardCheckListItem* GetChecklistItemById(std::string_view AID) const;

  /// Copies the fields and the entries from another TTrelloCardCheckList; other sources
  /// raise the platform's assign error.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTrelloCardCheckListItemList> FCheckItems;
};

/// The checklists of a card, which owns the collection.
class TTrelloCardCheckListList : public TCollectionOf<TTrelloCardCheckList> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTrelloCardCheckListList"; }
};

/// A comment or other action on a card.
class TTrelloCardAction : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTrelloCardAction"; }

  std::string ID;
  std::string IDMemberCreator;
  /// The comment's text ("text" of the action's "data").
  std::string Text;
  std::string ActionType;
  TDateTime Date = 0;

  void Assign(const TPersistent* Source) override;
};

/// The actions of a card, which owns the collection.
class TTrelloCardActionList : public TCollectionOf<TTrelloCardAction> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTrelloCardActionList"; }
};

/// A card of a list. Owns its actions and checklists; its attachments, members and labels
/// are value records.
class TTrelloCard : public TCollectionItem {
 public:
  TTrelloCard();
  ~TTrelloCard() override;
  std::string ClassName() const override { return "TTrelloCard"; }

  std::string ID;
  bool Closed = false;
  TDateTime DateLastActivity = 0;
  std::string Desc;
  /// Never filled.
  std::string DescData;
  int IDShort = 0;
  std::string Name;
  float Position = 0;
  std::string ShortLink;
  /// 0 when the card has no due date.
  TDateTime Due = 0;
  std::string Email;
  std::string ShortUrl;
  bool Subscribed = false;
  std::string Url;
  std::vector<TTrelloCardAttachment> Attachments;
  std::vector<TTrelloCardMember> Members;
  std::vector<TTrelloCardLabel> Labels;

  TTrelloCardActionList* Actions() const noexcept { return FActions.get(); }
  void SetActions(const TTrelloCardActionList* Value);
  TTrelloCardCheckListList* CheckLists() const noexcept { return FCheckLists.get(); }
  void SetCheckLists(const TTrelloCardCheckListList* Value);

  /// Look-ups by exact comparison of the identifier, first match. The items stay the
  /// card's (nullptr when none); the records are copies (an empty record when none).
  TTrelloCardAction* GetActionById(std::string_view AID) const;
  TTrelloCardCheckList* GetChecklistById(std::string_view AID) const;
  TTrelloCardAttachment GetAttachmentById(std::string_view AID) const;
  TTrelloCardLabel GetLabelById(std::string_view AID) const;

  /// Copies the fields, the records and (deeply) the actions and checklists from another
  /// TTrelloCard; other sources raise the platform's assign error.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTrelloCardActionList> FActions;
  std::unique_ptr<TTrelloCardCheckListList> FCheckLists;
};

/// The cards of a list, which owns the collection.
class TTrelloCardList : public TCollectionOf<TTrelloCard> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTrelloCardList"; }
};

/// A list of a board. Owns its Cards.
class TTrelloList : public TCollectionItem {
 public:
  TTrelloList();
  ~TTrelloList() override;
  std::string ClassName() const override { return "TTrelloList"; }

  std::string ID;
  std::string Name;
  bool Closed = false;
  float Position = 0;
  bool Subscribed = false;

  TTrelloCardList* Cards() const noexcept { return FCards.get(); }
  void SetCards(const TTrelloCardList* Value);
  /// The first card whose ID is AID; nullptr when none.
  TTrelloCard* GetCardById(std::string_view AID) const;

  /// Copies the fields and (deeply) the cards from another TTrelloList.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTrelloCardList> FCards;
};

/// The lists of a board, which owns the collection.
class TTrelloListList : public TCollectionOf<TTrelloList> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTrelloListList"; }
};

/// A board the member sees. Owns its Lists; its memberships and labels are value records.
class TTrelloBoard : public TCollectionItem {
 public:
  TTrelloBoard();
  ~TTrelloBoard() override;
  std::string ClassName() const override { return "TTrelloBoard"; }

  std::string ID;
  std::string Desc;
  std::string Name;
  bool Closed = false;
  std::string IDOrganization;
  std::string Invitations;
  std::string ShortLink;
  TDateTime DateLastActivity = 0;
  bool Invited = false;
  bool Starred = false;
  std::string Url;
  std::vector<TTrelloBoardMembership> MemberShips;
  bool Subscribed = false;
  std::vector<TTrelloBoardLabelNames> LabelNames;
  TDateTime DateLastView = 0;
  std::string ShortUrl;

  TTrelloListList* Lists() const noexcept { return FLists.get(); }
  void SetLists(const TTrelloListList* Value);
  /// The first list whose ID, respectively Name, equals the argument; nullptr when none.
  TTrelloList* GetListById(std::string_view AID) const;
  TTrelloList* GetListByName(std::string_view AName) const;

  /// Copies the fields, the records and (deeply) the lists from another TTrelloBoard.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTrelloListList> FLists;
};

/// The boards of the member, which owns the collection.
class TTrelloBoardList : public TCollectionOf<TTrelloBoard> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTrelloBoardList"; }
};

/// The signed-in member: the root of the tree, owned by the component.
class TTrelloMember : public TPersistent {
 public:
  TTrelloMember();
  ~TTrelloMember() override;
  std::string ClassName() const override { return "TTrelloMember"; }

  std::string Username;
  std::string ID;
  std::string Initials;
  std::string MemberType;
  std::string AvatarSource;
  std::string AvatarHash;
  std::string Bio;
  std::string FullName;
  std::string Url;
  std::string Email;
  std::string GravatarHash;

  TStringList* IDBoards() const noexcept { return FIDBoards.get(); }
  void SetIDBoards(const TStrings* Value);
  TStringList* IDOrganizations() const noexcept { return FIDOrganizations.get(); }
  void SetIDOrganizations(const TStrings* Value);
  TTrelloBoardList* Boards() const noexcept { return FBoards.get(); }
  void SetBoards(const TTrelloBoardList* Value);
  /// The first board whose ID is ABoardId; nullptr when none.
  TTrelloBoard* GetBoardByID(std::string_view ABoardId) const;

  /// Copies the texts, the two string lists and (deeply) the boards from another
  /// TTrelloMember; other sources raise the platform's assign error.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TStringList> FIDBoards;
  std::unique_ptr<TStringList> FIDOrganizations;
  std::unique_ptr<TTrelloBoardList> FBoards;
};

}  // namespace nephora::trello
