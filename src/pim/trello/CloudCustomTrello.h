#pragma once
// The Trello client over the Trello REST API version 1: the member with its boards, the
// lists, cards, labels and memberships of a board, and the operations that create, change,
// close and delete them, keeping the record tree in step with what the service accepted.
// Every request carries the application key and the access token in its query, as the
// service defines them (the log masks both).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signin/CloudBaseWin.h"
#include "pim/trello/CloudTrelloRecords.h"

namespace nephora {
class TJSONObject;
class TJSONValue;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::trello {

/// The service's error rule: a reply is an error unless its status is 2xx and it parses as
/// JSON that is not an object holding "error".
bool IsTrelloError(const TRpcReply& Reply);

/// The Trello client. Owns Member, the root of the record tree; each read replaces exactly
/// the branch it names (freeing the items below it), each write changes the one node it
/// concerns after a usable reply. Main thread only.
class TWexCustomTrello : public TCloudBaseWin {
 public:
  explicit TWexCustomTrello(TComponent* AOwner);
  ~TWexCustomTrello() override;
  std::string ClassName() const override { return "TWexCustomTrello"; }

  /// The API base address ("https://api.trello.com/1/"); a setting.
  std::string APIBase;
  /// The main host of the sign-in ("https://trello.com"); a setting.
  std::string MainHost;

  TTrelloMember* Member() const noexcept { return FMember.get(); }
  /// Copies Value into the component's own member.
  void SetMember(const TTrelloMember* Value);

  /// True when the service knows the stored access token.
  bool TestTokens() override;

  // Reads.

  // Each read replaces its branch whole or not at all: a reply refused, cut short or that is
  // not what was asked for (no member, no board's "lists" array, no array of cards, labels
  // or memberships) raises (EListingError, the transport error), as does a member or
  // element of the wrong kind (EConvertError); the branch then stays as it was.

  /// Reads the member AUsername ("me" for the signed-in one) with its boards and their
  /// memberships and label names. A reply without the member's "id" is no member.
  void GetMember(const std::string& AUsername);
  /// Refills ABoard's Lists; nothing without a board.
  void GetLists(TTrelloBoard* ABoard);
  /// Refills AList's Cards with their attachments, members, checklists, labels and
  /// comments; nothing without a list.
  void GetCards(TTrelloList* AList);
  /// Refills ABoard's LabelNames (at most 1,000 labels); nothing without a board.
  void GetBoardLabels(TTrelloBoard* ABoard);
  /// Refills ABoard's MemberShips; nothing without a board.
  void GetBoardMemberships(TTrelloBoard* ABoard);

  // Creating: each appends the new node after a usable reply (a JSON object) and answers
  // its identifier, or empty text (false) and adds nothing.

  std::string AddBoard(const std::string& AName);
  std::string AddList(TTrelloBoard* ABoard, const std::string& AName);
  std::string AddCard(TTrelloList* AList, const std::string& AName);
  void AddCardComment(TTrelloCard* ACard, const std::string& AComment);
  void AddCardChecklist(TTrelloCard* ACard, const std::string& AChecklistName);
  void AddCardChecklistItem(TTrelloCard* ACard, TTrelloCardCheckList* AChecklist,
                            const std::string& ACheckItemName);
  void AddCardAttachmentUrl(TTrelloCard* ACard, const std::string& AUrl);
  /// Uploads the local file AFileName (multipart) as an attachment; nothing is sent when the
  /// file does not exist.
  void AddCardAttachment(TTrelloCard* ACard, const std::string& AFileName);
  /// Invites AMemberEmail to ABoard, named by the part of the address before its at sign.
  void AddBoardMember(TTrelloBoard* ABoard, const std::string& AMemberEmail);
  /// Refreshes ABoard's memberships, then assigns the member named AUsername (exact
  /// comparison) to ACard; false, without a request, when the board has no such member.
  bool AddCardMember(TTrelloBoard* ABoard, TTrelloCard* ACard, const std::string& AUsername);
  /// Applies the board label ALabel to ACard; true for a 2xx reply.
  bool AddCardLabel(TTrelloCard* ACard, const TTrelloBoardLabelNames& ALabel);

  // Changing: each changes the local node only after a usable reply.

  void UpdateCardComment(TTrelloCardAction* AAction, const std::string& AComment);
  void UpdateCardDescription(TTrelloCard* ACard, const std::string& ADescription);
  /// ADateTime is local time; it goes out in UTC.
  void UpdateCardDueDate(TTrelloCard* ACard, TDateTime ADateTime);
  void UpdateCardCheckListName(TTrelloCardCheckList* ACheckList,
                               const std::string& AChecklistName);
  void UpdateCardCheckListItemName(TTrelloCard* ACard, TTrelloCardCheckList* ACheckList,
                                   TTrelloCardCheckListItem* AChecklistItem,
                                   const std::string& AChecklistItemName);
  /// Renames the board's label of ALabel's colour; the card's record of the label moves to
  /// the end of its Labels with the new name.
  void UpdateCardLabel(TTrelloBoard* ABoard, TTrelloCard* ACard, const TTrelloCardLabel& ALabel,
                       const std::string& ALabelName);

  // Closing: the reply is not read and Closed is left as it was (the next read tells).

  void SetBoardClosed(TTrelloBoard* ABoard, bool IsClosed);
  void SetListClosed(TTrelloList* AList, bool IsClosed);
  void SetCardClosed(TTrelloCard* ACard, bool IsClosed);

  // Deleting: nothing without the object; local changes only after a 2xx reply.

  /// The card stays in its list's Cards.
  void DeleteCard(TTrelloCard* ACard);
  /// Frees AAction (taking it out of its card's Actions) once the service deleted it.
  void DeleteCardComment(TTrelloCardAction* AAction);
  /// Nothing is sent when ACard has no label ALabelID.
  void DeleteCardLabel(TTrelloCard* ACard, const std::string& ALabelID);
  /// Removes the record equal to AAttachment; nothing is sent when its ID is empty.
  void DeleteCardAttachment(TTrelloCard* ACard, const TTrelloCardAttachment& AAttachment);

  /// The access-token leg of the sign-in, on the main thread with the request token and
  /// the verifier in place: a reply naming "oauth_token" goes to AcceptOAuth1Tokens; any
  /// other ends the sign-in without an event.
  void GetAuthToken();

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// The GET of every read (Path relative to APIBase; LoggedPath, when given, is the path
  /// as the log shows it): the parsed reply of a 2xx status, or nullptr for another status,
  /// a body that is no JSON, or an error object.
  std::unique_ptr<TJSONValue> PerformGetUrl(const std::string& Path,
                                            const std::string& LoggedPath = std::string());
  /// True when Value is a JSON object holding an "error" pair.
  static bool CheckIsError(const TJSONValue* Value);

 private:
  TRpcClient Rpc();
  /// The objects of Reply, a listing that answers an array (What names its items in the
  /// error for one that is no object); a reply that is no array is not the listing.
  static std::vector<const TJSONObject*> ListingArray(const TRpcReply& Reply,
                                                      std::string_view What);
  /// "?key=" and the key, "&token=" and the access token, for the query of a resource.
  std::string Credentials() const;
  /// Sends Verb to Path with an empty body; the reply's object when it is usable.
  std::unique_ptr<TJSONObject> Change(std::string_view Verb, const std::string& Path);
  /// Sends Verb to Path with an empty body; true for a 2xx status.
  bool Confirm(std::string_view Verb, const std::string& Path);

  std::unique_ptr<TTrelloMember> FMember;
};

}  // namespace nephora::trello
