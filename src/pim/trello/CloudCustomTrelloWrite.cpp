// The operations of the Trello client that create, change, close and delete: one request
// each, every value in the query, and the one node of the record tree changed only after the
// service accepted.

#include <algorithm>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth1SignIn.h"
#include "pim/trello/CloudCustomTrello.h"
#include "pim/trello/CloudTrelloJson_p.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::trello {

namespace {

using internal::TrelloDate;
using internal::TrelloInt;
using internal::TrelloNamed;
using internal::TrelloPos;
using internal::TrelloText;
using internal::TrelloTrue;

// The encoded identifier of a node, a path segment.
std::string TrelloSegment(const std::string& ID) {
  // Every identifier placed in a path goes through this encoding, so the segment boundaries cannot
  // be shifted by the identifier's contents.
  return URLEncode(ID);
}

// Gives the literal query value of a closed flag, "true" or "false".
std::string TrelloFlag(bool Value) {
  return Value ? "true" : "false";
}

// The part of an address before its first at sign; empty without one.
std::string TrelloMailName(const std::string& Address) {
  // Splitting at the first at sign: "a.b@c" gives "a.b", and an address with no at sign gives
  // empty text, which is then sent as an empty fullName.
  const std::size_t at = Address.find('@');
  return at == std::string::npos ? std::string() : Address.substr(0, at);
}

}  // namespace

// --- Requests -------------------------------------------------------------------------------

std::unique_ptr<TJSONObject> TWexCustomTrello::Change(std::string_view Verb,
                                                      const std::string& Path) {
  // Change is the path for requests whose reply object is read back into the tree. A null result
  // means the service refused, or the reply was not a usable one.
  TRpcReply reply = Rpc().Send(Verb, Path);
  // IsTrelloError refuses a non-2xx status, a body that is not JSON, and an object holding
  // "error"; each of these reaches the callers as nullptr.
  if (IsTrelloError(reply)) return nullptr;
  return reply.TakeObject();
}

// Confirm serves requests where only acceptance matters. Its result is true only when
// IsTrelloError finds no error, so a 2xx reply whose body is not JSON also counts as false.
bool TWexCustomTrello::Confirm(std::string_view Verb, const std::string& Path) {
  return !IsTrelloError(Rpc().Send(Verb, Path));
}

// --- Creating -------------------------------------------------------------------------------

std::string TWexCustomTrello::AddBoard(const std::string& AName) {
  // The new board is appended through FMember. Only id, name, url and shortUrl come from the
  // reply, and the other fields keep their defaults until the next GetMember.
  const auto reply = Change("POST", "boards" + Credentials() + "&name=" + URLEncode(AName));
  if (!reply) return std::string();
  TTrelloBoard* board = FMember->Boards()->Add();
  board->ID = TrelloText(*reply, "id");
  board->Name = TrelloText(*reply, "name");
  board->Url = TrelloText(*reply, "url");
  board->ShortUrl = TrelloText(*reply, "shortUrl");
  return board->ID;
}

std::string TWexCustomTrello::AddList(TTrelloBoard* ABoard, const std::string& AName) {
  // Returns empty text, with no request sent, when TrelloNamed refuses ABoard.
  if (!TrelloNamed(ABoard)) return std::string();
  const auto reply = Change("POST", "lists" + Credentials() + "&name=" + URLEncode(AName) +
                                        "&idBoard=" + URLEncode(ABoard->ID));
  if (!reply) return std::string();
  TTrelloList* list = ABoard->Lists()->Add();
  list->ID = TrelloText(*reply, "id");
  list->Name = TrelloText(*reply, "name");
  // Position comes from the reply's "pos", so the list takes whatever place the service gave it.
  list->Position = TrelloPos(*reply, "pos");
  return list->ID;
}

std::string TWexCustomTrello::AddCard(TTrelloList* AList, const std::string& AName) {
  if (!TrelloNamed(AList)) return std::string();
  // The service is sent due=null and urlSource=null as literal text. The local Due is set to 0
  // below to match.
  const auto reply =
      Change("POST", "cards" + Credentials() + "&name=" + URLEncode(AName) +
                         "&idList=" + URLEncode(AList->ID) + "&due=null&urlSource=null");
  if (!reply) return std::string();
  TTrelloCard* card = AList->Cards()->Add();
  card->ID = TrelloText(*reply, "id");
  card->Name = TrelloText(*reply, "name");
  card->Due = 0;
  card->Position = TrelloPos(*reply, "pos");
  // TrelloDate writes into DateLastActivity in place from the reply's "dateLastActivity".
  TrelloDate(*this, *reply, "dateLastActivity", card->DateLastActivity);
  card->Email = TrelloText(*reply, "email");
  card->IDShort = TrelloInt(*reply, "idShort");
  card->ShortUrl = TrelloText(*reply, "shortUrl");
  return card->ID;
}

void TWexCustomTrello::AddCardComment(TTrelloCard* ACard, const std::string& AComment) {
  if (!TrelloNamed(ACard)) return;
  const auto reply = Change("POST", "cards/" + TrelloSegment(ACard->ID) + "/actions/comments" +
                                        Credentials() + "&text=" + URLEncode(AComment));
  if (!reply) return;
  TTrelloCardAction* action = ACard->Actions()->Add();
  action->ID = TrelloText(*reply, "id");
  action->IDMemberCreator = TrelloText(*reply, "idMemberCreator");
  action->ActionType = TrelloText(*reply, "type");
  TrelloDate(*this, *reply, "date", action->Date);
  // The text is taken from AComment, not from the reply; only the identifiers, the type and the
  // date come back from the service.
  action->Text = AComment;
}

void TWexCustomTrello::AddCardChecklist(TTrelloCard* ACard, const std::string& AChecklistName) {
  if (!TrelloNamed(ACard)) return;
  const auto reply =
      Change("POST", "cards/" + TrelloSegment(ACard->ID) + "/checklists" + Credentials() +
                         "&value=null&name=" + URLEncode(AChecklistName));
  if (!reply) return;
  TTrelloCardCheckList* list = ACard->CheckLists()->Add();
  list->ID = TrelloText(*reply, "id");
  list->Position = TrelloPos(*reply, "pos");
  // As with comments, the name is the one that was sent, while the identifier and the position
  // come from the reply.
  list->Name = AChecklistName;
}

void TWexCustomTrello::AddCardChecklistItem(TTrelloCard* ACard, TTrelloCardCheckList* AChecklist,
                                            const std::string& ACheckItemName) {
  if (!TrelloNamed(ACard) || !TrelloNamed(AChecklist)) return;
  // The encoded checklist identifier is used twice: in the path and again as idChecklist. The path
  // ends "/checkItem/" directly followed by "?key=".
  const std::string list = TrelloSegment(AChecklist->ID);
  const auto reply = Change("POST", "cards/" + TrelloSegment(ACard->ID) + "/checklist/" + list +
                                        "/checkItem/" + Credentials() + "&idChecklist=" + list +
                                        "&name=" + URLEncode(ACheckItemName));
  if (!reply) return;
  // The new item goes into AChecklist's CheckItems; ACard only supplies the card segment of the
  // path.
  TTrelloCardCheckListItem* item = AChecklist->CheckItems()->Add();
  item->ID = TrelloText(*reply, "id");
  item->Position = TrelloPos(*reply, "pos");
  item->State = TrelloText(*reply, "state");
  item->Name = ACheckItemName;
}

void TWexCustomTrello::AddCardAttachmentUrl(TTrelloCard* ACard, const std::string& AUrl) {
  if (!TrelloNamed(ACard)) return;
  const auto reply = Change("POST", "cards/" + TrelloSegment(ACard->ID) + "/attachments" +
                                        Credentials() + "&url=" + URLEncode(AUrl));
  // ReadTrelloAttachment turns the reply object into the value record, which is appended to the
  // card's Attachments.
  if (reply) ACard->Attachments.push_back(internal::ReadTrelloAttachment(*this, *reply));
}

void TWexCustomTrello::AddCardAttachment(TTrelloCard* ACard, const std::string& AFileName) {
  if (!TrelloNamed(ACard)) return;
  // The bare file name, without its directory, names both the attachment and the multipart part.
  // The MIME type, by contrast, is looked up from the full path.
  const std::string name = ExtractFileName(AFileName);
  TRpcUpload upload;
  upload.Url = "cards/" + TrelloSegment(ACard->ID) + "/attachments" + Credentials() +
               "&name=" + URLEncode(name) + "&mimeType=" + URLEncode(GetMimeType(AFileName));
  upload.Command = hcPostMultiPart;
  upload.FileName = AFileName;
  // The part is always declared application/octet-stream, whatever mimeType the query states.
  upload.Form.FileHeader(FormDataPartHeader("file", name, "application/octet-stream"));
  const TRpcReply reply = Rpc().Upload(std::move(upload));
  // This reply does not pass through Change, so the error test and the presence of an object are
  // checked here.
  if (!IsTrelloError(reply) && reply.Object() != nullptr)
    ACard->Attachments.push_back(internal::ReadTrelloAttachment(*this, *reply.Object()));
}

void TWexCustomTrello::AddBoardMember(TTrelloBoard* ABoard, const std::string& AMemberEmail) {
  if (!TrelloNamed(ABoard)) return;
  const auto reply = Change("PUT", "boards/" + TrelloSegment(ABoard->ID) + "/members" +
                                       Credentials() + "&email=" + URLEncode(AMemberEmail) +
                                       "&fullName=" + URLEncode(TrelloMailName(AMemberEmail)));
  if (!reply) return;
  TTrelloBoardMembership membership;
  membership.ID = TrelloText(*reply, "id");
  // The reply's "id" serves as both the membership ID and IDMember.
  membership.IDMember = membership.ID;
  membership.FullName = TrelloText(*reply, "fullName");
  membership.UserName = TrelloText(*reply, "username");
  membership.MemberType = TrelloText(*reply, "memberType");
  const auto* confirmed = dynamic_cast<const TJSONBool*>(reply->GetValue("confirmed"));
  // Unconfirmed is set only when "confirmed" is a JSON bool whose value text is "false". A missing
  // pair, or a pair of another kind, leaves it false.
  membership.Unconfirmed = confirmed != nullptr && confirmed->Value() == "false";
  ABoard->MemberShips.push_back(std::move(membership));
}

bool TWexCustomTrello::AddCardMember(TTrelloBoard* ABoard, TTrelloCard* ACard,
                                     const std::string& AUsername) {
  if (!TrelloNamed(ABoard) || !TrelloNamed(ACard)) return false;
  // The memberships are read again first, so that the lookup sees the service's current list. If
  // that read raises, the exception leaves this method before the card request is sent.
  GetBoardMemberships(ABoard);
  const auto& memberships = ABoard->MemberShips;
  const auto found = std::find_if(
      memberships.begin(), memberships.end(),
      [&AUsername](const TTrelloBoardMembership& m) { return m.UserName == AUsername; });
  // No board member has exactly this username, including letter case, so nothing is sent.
  if (found == memberships.end()) return false;
  const TRpcReply reply =
      Rpc().Send("POST", "cards/" + TrelloSegment(ACard->ID) + "/idMembers" + Credentials() +
                             "&value=" + URLEncode(found->IDMember));
  const TJSONArray* members = reply.Array();
  // The reply must be a non-empty array. With two members in it, only the first is read below and
  // appended to the card.
  if (IsTrelloError(reply) || members == nullptr || members->Count() == 0) return false;
  const auto* first = dynamic_cast<const TJSONObject*>(members->Items(0));
  if (first == nullptr) return false;
  ACard->Members.push_back(internal::ReadTrelloCardMember(*first));
  return true;
}

bool TWexCustomTrello::AddCardLabel(TTrelloCard* ACard, const TTrelloBoardLabelNames& ALabel) {
  if (!TrelloNamed(ACard)) return false;
  if (!Confirm("POST", "cards/" + TrelloSegment(ACard->ID) + "/idLabels" + Credentials() +
                           "&value=" + URLEncode(ALabel.ID)))
    return false;
  // The card's record is built from ALabel, not from the reply. Confirm has only told us the
  // service accepted the request.
  TTrelloCardLabel label;
  label.ID = ALabel.ID;
  label.Name = ALabel.Name;
  label.Color = ALabel.Color;
  ACard->Labels.push_back(std::move(label));
  return true;
}

// --- Changing -------------------------------------------------------------------------------

void TWexCustomTrello::UpdateCardComment(TTrelloCardAction* AAction, const std::string& AComment) {
  if (!TrelloNamed(AAction)) return;
  // The reply object is only tested for presence and then dropped; the local text changes only
  // when the service accepted.
  if (Change("PUT", "actions/" + TrelloSegment(AAction->ID) + Credentials() +
                        "&text=" + URLEncode(AComment)))
    AAction->Text = AComment;
}

void TWexCustomTrello::UpdateCardDescription(TTrelloCard* ACard, const std::string& ADescription) {
  if (!TrelloNamed(ACard)) return;
  const auto reply = Change("PUT", "cards/" + TrelloSegment(ACard->ID) + "/desc" + Credentials() +
                                       "&value=" + URLEncode(ADescription));
  if (!reply) return;
  // Desc takes the text that was sent, while DateLastActivity is refreshed from the reply.
  ACard->Desc = ADescription;
  TrelloDate(*this, *reply, "dateLastActivity", ACard->DateLastActivity);
}

void TWexCustomTrello::UpdateCardDueDate(TTrelloCard* ACard, TDateTime ADateTime) {
  if (!TrelloNamed(ACard)) return;
  // The service reads the text as UTC (and the readers turn it back into local time).
  const auto reply = Change("PUT", "cards/" + TrelloSegment(ACard->ID) + "/due" + Credentials() +
                                       "&value=" + DateTimeToIsoDelimited(LocalToUTC(ADateTime)));
  if (!reply) return;
  // Due keeps the local time that was passed in; only the copy sent to the service was converted
  // to UTC.
  ACard->Due = ADateTime;
  TrelloDate(*this, *reply, "dateLastActivity", ACard->DateLastActivity);
}

void TWexCustomTrello::UpdateCardCheckListName(TTrelloCardCheckList* ACheckList,
                                               const std::string& AChecklistName) {
  if (!TrelloNamed(ACheckList)) return;
  if (Change("PUT", "checklists/" + TrelloSegment(ACheckList->ID) + "/name" + Credentials() +
                        "&value=" + URLEncode(AChecklistName)))
    ACheckList->Name = AChecklistName;
}

void TWexCustomTrello::UpdateCardCheckListItemName(TTrelloCard* ACard,
                                                   TTrelloCardCheckList* ACheckList,
                                                   TTrelloCardCheckListItem* AChecklistItem,
                                                   const std::string& AChecklistItemName) {
  if (!TrelloNamed(ACard) || !TrelloNamed(ACheckList) || !TrelloNamed(AChecklistItem)) return;
  // Both identifiers are encoded once and reused, first in the path and then again in idChecklist
  // and idCheckItem.
  const std::string list = TrelloSegment(ACheckList->ID);
  const std::string item = TrelloSegment(AChecklistItem->ID);
  if (Change("PUT", "cards/" + TrelloSegment(ACard->ID) + "/checklist/" + list + "/checkItem/" +
                        item + "/name" + Credentials() + "&value=" + URLEncode(AChecklistItemName) +
                        "&idChecklist=" + list + "&idCheckItem=" + item))
    AChecklistItem->Name = AChecklistItemName;
}

void TWexCustomTrello::UpdateCardLabel(TTrelloBoard* ABoard, TTrelloCard* ACard,
                                       const TTrelloCardLabel& ALabel,
                                       const std::string& ALabelName) {
  if (!TrelloNamed(ABoard) || ACard == nullptr) return;
  // A copy: ALabel may be the very record that is taken out below.
  TTrelloCardLabel label = ALabel;
  // The board label is addressed by its colour, not by its ID. The card is updated only after the
  // service accepts the new name.
  if (!Change("PUT", "boards/" + TrelloSegment(ABoard->ID) + "/labelNames/" +
                         TrelloSegment(label.Color) + Credentials() +
                         "&value=" + URLEncode(ALabelName)))
    return;
  auto& labels = ACard->Labels;
  const auto old = std::find_if(labels.begin(), labels.end(),
                                [&label](const TTrelloCardLabel& l) { return l.ID == label.ID; });
  // Only the first record with the same ID is removed. Even when none is found, the renamed label
  // is still appended below.
  if (old != labels.end()) labels.erase(old);
  label.Name = ALabelName;
  // With Labels [A, B, C], renaming B leaves [A, C, B'] and moves B' to the end.
  labels.push_back(std::move(label));
}

// --- Closing --------------------------------------------------------------------------------

void TWexCustomTrello::SetBoardClosed(TTrelloBoard* ABoard, bool IsClosed) {
  if (!TrelloNamed(ABoard)) return;
  // Credentials() begins with "?". Dropping that first character lets it follow the existing
  // value: "boards/X/closed?value=true&key=K&token=T".
  Rpc().Send("PUT", "boards/" + TrelloSegment(ABoard->ID) +
                        "/closed?value=" + TrelloFlag(IsClosed) + "&" + Credentials().substr(1));
}

void TWexCustomTrello::SetListClosed(TTrelloList* AList, bool IsClosed) {
  if (!TrelloNamed(AList)) return;
  Rpc().Send("PUT", "lists/" + TrelloSegment(AList->ID) + "/closed?value=" + TrelloFlag(IsClosed) +
                        "&" + Credentials().substr(1));
}

void TWexCustomTrello::SetCardClosed(TTrelloCard* ACard, bool IsClosed) {
  if (!TrelloNamed(ACard)) return;
  Rpc().Send("PUT", "cards/" + TrelloSegment(ACard->ID) + "/closed?value=" + TrelloFlag(IsClosed) +
                        "&" + Credentials().substr(1));
}

// --- Deleting -------------------------------------------------------------------------------

void TWexCustomTrello::DeleteCard(TTrelloCard* ACard) {
  if (!TrelloNamed(ACard)) return;
  // The reply is not examined. The card stays in its list's Cards, so only a later GetCards shows
  // whether the service removed it.
  Rpc().Send("DELETE", "cards/" + TrelloSegment(ACard->ID) + Credentials());
}

void TWexCustomTrello::DeleteCardComment(TTrelloCardAction* AAction) {
  if (!TrelloNamed(AAction)) return;
  // After the delete, AAction no longer exists, and callers must not use the pointer they passed
  // in.
  if (Confirm("DELETE", "actions/" + TrelloSegment(AAction->ID) + Credentials())) delete AAction;
}

void TWexCustomTrello::DeleteCardLabel(TTrelloCard* ACard, const std::string& ALabelID) {
  if (!TrelloNamed(ACard)) return;
  // The identifier is the one GetLabelById finds on the card. The empty test below relies on an
  // empty ID standing for "no such label".
  const std::string id = ACard->GetLabelById(ALabelID).ID;
  if (id.empty()) return;
  const std::string label = TrelloSegment(id);
  // The encoded label ID is used both as a path segment and as idLabel.
  if (!Confirm("DELETE", "cards/" + TrelloSegment(ACard->ID) + "/idLabels/" + label +
                             Credentials() + "&idLabel=" + label))
    return;
  auto& labels = ACard->Labels;
  const auto found = std::find_if(labels.begin(), labels.end(),
                                  [&id](const TTrelloCardLabel& l) { return l.ID == id; });
  // Only the first record with that ID leaves the card's Labels.
  if (found != labels.end()) labels.erase(found);
}

void TWexCustomTrello::DeleteCardAttachment(TTrelloCard* ACard,
                                            const TTrelloCardAttachment& AAttachment) {
  // An attachment with an empty ID cannot be addressed, so no request is made.
  if (!TrelloNamed(ACard) || AAttachment.ID.empty()) return;
  const std::string id = TrelloSegment(AAttachment.ID);
  if (!Confirm("DELETE", "cards/" + TrelloSegment(ACard->ID) + "/attachments/" + id +
                             Credentials() + "&idAttachment=" + id))
    return;
  auto& attachments = ACard->Attachments;
  // Removal relies on TTrelloCardAttachment's equality. If the service deleted the attachment but
  // no equal record is held locally, the card is left as it was.
  const auto found = std::find(attachments.begin(), attachments.end(), AAttachment);
  if (found != attachments.end()) attachments.erase(found);
}

// --- Sign-in --------------------------------------------------------------------------------

void TWexCustomTrello::GetAuthToken() {
  // The access-token request goes to MainHost, not to APIBase, and is signed with the
  // request-token pair already held.
  const std::string reply =
      OAuth1TokenLeg(*this, MainHost + "/1/OAuthGetAccessToken", FToken_Auth, FToken_Auth_Secret);
  // A reply cut short (the leg's deadline, a broken connection) is a failed leg, not a
  // refusal: the sign-in kit ends it as denied.
  if (LastRequestError() != 0) throw Exception("The access-token reply was cut short");
  // A reply that names no access token ends the sign-in without an event.
  if (!OAuth1FormValue(reply, "oauth_token")) {
    // Only the verifier is cleared here; the request-token pair is left as it was.
    FOAuth_Verifier.clear();
    return;
  }
  // AcceptOAuth1Tokens is handed the whole reply text, from which it takes the tokens.
  AcceptOAuth1Tokens(reply);
}

}  // namespace nephora::trello
