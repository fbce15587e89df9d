/*
 * A Trello client that reads a member with their boards, the lists of a board, the cards of a
 * list, and a board's labels and memberships. Every request goes through a fresh RPC client rooted
 * at APIBase and carries the app key and access token as query pairs. A reply counts as failed
 * when the transport failed, nothing was parsed, or the reply is an object holding "error". The
 * readers in the internal namespace raise EConvertError naming the member whose value is of the
 * wrong kind, and take a masker for that text. GetMember, GetBoardLabels and GetBoardMemberships
 * read into local values first and store them only after the whole reply was read.
 */
#include "pim/trello/CloudCustomTrello.h"

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth1SignIn.h"
#include "pim/trello/CloudTrelloJson_p.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::trello {

namespace {

constexpr const char* kTrelloAPIBase = "https://api.trello.com/1/";
constexpr const char* kTrelloMainHost = "https://trello.com";

using internal::TrelloArray;
using internal::TrelloDate;
using internal::TrelloInt;
using internal::TrelloNamed;
using internal::TrelloObjects;
using internal::TrelloPos;
using internal::TrelloText;
using internal::TrelloTrue;

// A JSON object holding an "error" pair.
bool TrelloErrorObject(const TJSONValue* Value) {
  // Only an object can hold the pair; an array or a scalar reply is never taken as an error here.
  const auto* object = dynamic_cast<const TJSONObject*>(Value);
  return object != nullptr && object->GetValue("error") != nullptr;
}

void ReadTrelloStrings(const TSecretMasker& M, const TJSONObject& O, std::string_view Name,
                       TStrings& Lines) {
  // The list is cleared first, so an absent or null array leaves it empty rather than stale. A
  // value of another kind raises through TrelloArray, and null elements are skipped.
  Lines.Clear();
  if (const TJSONArray* items = TrelloArray(M, O, Name))
    for (int i = 0; i < items->Count(); ++i)
      if (!items->Items(i)->Null()) Lines.Add(items->Items(i)->Value());
}

void ReadTrelloBoard(const TSecretMasker& M, const TJSONObject& O, TTrelloBoard& Board) {
  Board.Name = TrelloText(O, "name");
  Board.Desc = TrelloText(O, "desc");
  Board.Closed = TrelloTrue(O, "closed");
  Board.IDOrganization = TrelloText(O, "idOrganization");
  Board.Invitations = TrelloText(O, "invitations");
  Board.ShortLink = TrelloText(O, "shortLink");
  // TrelloDate returns early on a missing or empty text, so both board dates keep their previous
  // values in that case.
  TrelloDate(M, O, "dateLastActivity", Board.DateLastActivity);
  Board.ID = TrelloText(O, "id");
  Board.Invited = TrelloTrue(O, "invited");
  Board.Starred = TrelloTrue(O, "starred");
  Board.Url = TrelloText(O, "url");
  Board.Subscribed = TrelloTrue(O, "subscribed");
  TrelloDate(M, O, "dateLastView", Board.DateLastView);
  Board.ShortUrl = TrelloText(O, "shortUrl");

  Board.MemberShips.clear();
  // Memberships are read with WithMember false, so FullName and UserName stay as a default
  // membership has them.
  for (const TJSONObject* item : TrelloObjects(M, O, "memberships"))
    Board.MemberShips.push_back(internal::ReadTrelloMembership(M, *item, false));

  // A label name given as text names its colour too; one given as an object carries its
  // fields.
  Board.LabelNames.clear();
  // Unlike the other arrays in this file, this one is not read through TrelloArray. For example,
  // the text element "red" gives Name and Color both "red", and a null element gives both empty.
  if (const TJSONArray* items = GetJSONArrayMember(&O, "labelNames")) {
    for (int i = 0; i < items->Count(); ++i) {
      const TJSONValue* item = items->Items(i);
      TTrelloBoardLabelNames label;
      if (const auto* object = dynamic_cast<const TJSONObject*>(item)) {
        label = internal::ReadTrelloLabelNames(*object);
      } else {
        label.Name = item->Null() ? std::string() : item->Value();
        label.Color = label.Name;
      }
      Board.LabelNames.push_back(std::move(label));
    }
  }
}

// Lists carry no dates, so this reader needs no masker.
void ReadTrelloList(const TJSONObject& O, TTrelloList& List) {
  List.ID = TrelloText(O, "id");
  List.Name = TrelloText(O, "name");
  List.Closed = TrelloTrue(O, "closed");
  List.Position = TrelloPos(O, "pos");
  List.Subscribed = TrelloTrue(O, "subscribed");
}

void ReadTrelloCard(const TSecretMasker& M, const TJSONObject& O, TTrelloCard& Card) {
  Card.ID = TrelloText(O, "id");
  Card.Name = TrelloText(O, "name");
  Card.Closed = TrelloTrue(O, "closed");
  Card.Position = TrelloPos(O, "pos");
  Card.Subscribed = TrelloTrue(O, "subscribed");
  TrelloDate(M, O, "dateLastActivity", Card.DateLastActivity);
  Card.Desc = TrelloText(O, "desc");
  Card.IDShort = TrelloInt(O, "idShort");
  Card.ShortLink = TrelloText(O, "shortLink");
  // Reset before the read, so a card without "due" ends with 0 rather than an earlier value.
  // DateLastActivity is not reset this way.
  Card.Due = 0;
  TrelloDate(M, O, "due", Card.Due);
  Card.Email = TrelloText(O, "email");
  Card.ShortUrl = TrelloText(O, "shortUrl");
  Card.Url = TrelloText(O, "url");

  // These vectors are appended to without clearing; the caller passes a card fresh from Add().
  for (const TJSONObject* item : TrelloObjects(M, O, "attachments"))
    Card.Attachments.push_back(internal::ReadTrelloAttachment(M, *item));
  for (const TJSONObject* item : TrelloObjects(M, O, "members"))
    Card.Members.push_back(internal::ReadTrelloCardMember(*item));
  // Each checklist becomes a new collection item, and its check items are added to that item's own
  // collection in reply order.
  for (const TJSONObject* c : TrelloObjects(M, O, "checklists")) {
    TTrelloCardCheckList* list = Card.CheckLists()->Add();
    list->ID = TrelloText(*c, "id");
    list->Name = TrelloText(*c, "name");
    list->Position = TrelloPos(*c, "pos");
    for (const TJSONObject* e : TrelloObjects(M, *c, "checkItems")) {
      TTrelloCardCheckListItem* entry = list->CheckItems()->Add();
      entry->ID = TrelloText(*e, "id");
      entry->Name = TrelloText(*e, "name");
      entry->Position = TrelloPos(*e, "pos");
      entry->State = TrelloText(*e, "state");
    }
  }
  for (const TJSONObject* item : TrelloObjects(M, O, "labels"))
    Card.Labels.push_back(internal::ReadTrelloCardLabel(*item));
  // Each action is filled in place in a new item of the card's Actions collection.
  for (const TJSONObject* item : TrelloObjects(M, O, "actions"))
    internal::ReadTrelloAction(M, *item, *Card.Actions()->Add());
}

}  // namespace

// --- Record readers -------------------------------------------------------------------------

namespace internal {

std::string TrelloText(const TJSONObject& O, std::string_view Name) {
  return GetJSONText(&O, Name);
}

bool TrelloTrue(const TJSONObject& O, std::string_view Name) {
  return GetJSONTrue(&O, Name);
}

// The number's text must parse as a 32-bit integer. For example, 7 gives 7, 3.5 gives 0, and the
// string "7" is no TJSONNumber, so it gives 0.
int TrelloInt(const TJSONObject& O, std::string_view Name) {
  std::int32_t value = 0;
  const TJSONValue* v = O.GetValue(Name);
  // Only an integer counts; null, a fraction or a text leaves 0 and the reading goes on.
  if (dynamic_cast<const TJSONNumber*>(v) == nullptr || !TryStrToInt(v->Value(), value)) return 0;
  return value;
}

float TrelloPos(const TJSONObject& O, std::string_view Name) {
  double value = 0;
  const auto* v = dynamic_cast<const TJSONNumber*>(O.GetValue(Name));
  // Parsed with the invariant settings, so "1.5" reads the same under any locale. The result is
  // then narrowed to float, which may round large positions.
  if (v == nullptr || !TryStrToFloat(v->Value(), value, InvariantFormatSettings())) return 0;
  return static_cast<float>(value);
}

void TrelloDate(const TSecretMasker& M, const TJSONObject& O, std::string_view Name,
                TDateTime& Value) {
  const std::string text = TrelloText(O, Name);
  // A missing or empty text leaves Value untouched; callers that need a default set it first, as
  // ReadTrelloCard does for "due".
  if (text.empty()) return;
  // The rethrown error names the member and its text, passed through ErrorTextOf with the masker.
  try {
    Value = IsoToDateTime(text, false);
  } catch (const EConvertError&) {
    // The caller sees which member of the reply held what.
    throw EConvertError(ErrorTextOf(
        M, "Trello member \"" + std::string(Name) + "\" holds no date: \"" + text + "\""));
  }
}

namespace {

// The value Name holds when it is a T; nullptr when it is absent or null. The caller sees
// which member of the reply held what when it is of another kind.
template <class T>
const T* TrelloMemberOf(const TSecretMasker& M, const TJSONObject& O, std::string_view Name,
                        const char* Kind) {
  // Absent and JSON null are treated alike, as "no value", so callers only need a null check.
  const TJSONValue* value = O.GetValue(Name);
  if (value == nullptr || value->Null()) return nullptr;
  const auto* typed = dynamic_cast<const T*>(value);
  // JSONFound describes, with the masker, the value that was found instead.
  if (typed == nullptr)
    throw EConvertError("Trello member \"" + std::string(Name) + "\" holds no " + Kind + ": " +
                        JSONFound(M, *value));
  return typed;
}

}  // namespace

const TJSONObject* TrelloObject(const TSecretMasker& M, const TJSONObject& O,
                                std::string_view Name) {
  return TrelloMemberOf<TJSONObject>(M, O, Name, "object");
}

const TJSONArray* TrelloArray(const TSecretMasker& M, const TJSONObject& O, std::string_view Name) {
  return TrelloMemberOf<TJSONArray>(M, O, Name, "array");
}

// The array may be null here when the member is absent or null; the description given names the
// member for any error ListingObjects reports.
std::vector<const TJSONObject*> TrelloObjects(const TSecretMasker& M, const TJSONObject& O,
                                              std::string_view Name) {
  return ListingObjects(M, TrelloArray(M, O, Name), "Trello member \"" + std::string(Name) + "\"");
}

// A board's label and a card's label carry the same five values.
template <class Label>
Label ReadTrelloLabel(const TJSONObject& O) {
  // "uses" goes through TrelloInt, so a non-integer count reads 0.
  Label label;
  label.ID = TrelloText(O, "id");
  label.IDBoard = TrelloText(O, "idBoard");
  label.Name = TrelloText(O, "name");
  label.Color = TrelloText(O, "color");
  label.Used = TrelloInt(O, "uses");
  return label;
}

TTrelloBoardLabelNames ReadTrelloLabelNames(const TJSONObject& O) {
  return ReadTrelloLabel<TTrelloBoardLabelNames>(O);
}

// WithMember asks for the nested "member" object. Without it, the name fields stay as a default
// membership has them, and a "member" of the wrong kind cannot raise.
TTrelloBoardMembership ReadTrelloMembership(const TSecretMasker& M, const TJSONObject& O,
                                            bool WithMember) {
  TTrelloBoardMembership membership;
  membership.IDMember = TrelloText(O, "idMember");
  membership.ID = TrelloText(O, "id");
  membership.MemberType = TrelloText(O, "memberType");
  membership.Unconfirmed = TrelloTrue(O, "unconfirmed");
  membership.Deactivated = TrelloTrue(O, "deactivated");
  if (!WithMember) return membership;
  if (const TJSONObject* member = TrelloObject(M, O, "member")) {
    membership.FullName = TrelloText(*member, "fullName");
    membership.UserName = TrelloText(*member, "username");
  }
  return membership;
}

TTrelloCardAttachment ReadTrelloAttachment(const TSecretMasker& M, const TJSONObject& O) {
  TTrelloCardAttachment attachment;
  attachment.ID = TrelloText(O, "id");
  // The size goes through TrelloInt, so a value that is no 32-bit integer reads 0.
  attachment.Bytes = TrelloInt(O, "bytes");
  TrelloDate(M, O, "date", attachment.Date);
  attachment.EdgeColor = TrelloText(O, "edgeColor");
  attachment.IDMember = TrelloText(O, "idMember");
  attachment.IsUpload = TrelloTrue(O, "isUpload");
  attachment.MimeType = TrelloText(O, "mimeType");
  attachment.Name = TrelloText(O, "name");
  attachment.Url = TrelloText(O, "url");
  return attachment;
}

TTrelloCardMember ReadTrelloCardMember(const TJSONObject& O) {
  TTrelloCardMember member;
  member.ID = TrelloText(O, "id");
  member.Name = TrelloText(O, "fullName");
  member.Initials = TrelloText(O, "initials");
  member.Username = TrelloText(O, "username");
  return member;
}

TTrelloCardLabel ReadTrelloCardLabel(const TJSONObject& O) {
  return ReadTrelloLabel<TTrelloCardLabel>(O);
}

void ReadTrelloAction(const TSecretMasker& M, const TJSONObject& O, TTrelloCardAction& Action) {
  Action.ID = TrelloText(O, "id");
  Action.IDMemberCreator = TrelloText(O, "idMemberCreator");
  Action.ActionType = TrelloText(O, "type");
  TrelloDate(M, O, "date", Action.Date);
  // Text is set only when "data" is an object; a "data" of another kind raises through
  // TrelloObject.
  if (const TJSONObject* data = TrelloObject(M, O, "data")) Action.Text = TrelloText(*data, "text");
}

}  // namespace internal

// --- The client -----------------------------------------------------------------------------

bool IsTrelloError(const TRpcReply& Reply) {
  // Also serves as the error test of every client made by Rpc().
  return !Reply.Success() || Reply.Value == nullptr || TrelloErrorObject(Reply.Value.get());
}

TWexCustomTrello::TWexCustomTrello(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      APIBase(kTrelloAPIBase),
      MainHost(kTrelloMainHost),
      FMember(std::make_unique<TTrelloMember>()) {}

TWexCustomTrello::~TWexCustomTrello() = default;

// The three scopes are appended after the base class's AfterConstruction has run, and are added to
// any scopes it left there.
void TWexCustomTrello::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  for (const char* scope : {"read", "write", "account"}) Scopes()->Add(scope);
}

std::uint32_t TWexCustomTrello::GetVersionNr() const {
  // MakeWord puts its first argument in the low byte and MakeLong its first in the low word. That
  // gives 0x0101 in the low word and 0x0100 in the high word, 0x01000101 in all.
  return MakeLong(MakeWord(1, 1), MakeWord(0, 1));
}

void TWexCustomTrello::SetMember(const TTrelloMember* Value) {
  FMember->Assign(Value);
}

TRpcClient TWexCustomTrello::Rpc() {
  // A new client is built on every call, so a changed APIBase takes effect with the next request.
  TRpcClient client(*this, IsTrelloError);
  client.Base(APIBase);
  return client;
}

std::string TWexCustomTrello::Credentials() const {
  // Starts with "?", so each caller appends its further pairs with "&". Both values are
  // URL-encoded.
  return "?key=" + URLEncode(App()->Key()) + "&token=" + URLEncode(FToken_Access);
}

bool TWexCustomTrello::CheckIsError(const TJSONValue* Value) {
  return TrelloErrorObject(Value);
}

// LoggedPath is handed to the request as the text to log in place of Path. An error reply gives
// nullptr here instead of raising.
std::unique_ptr<TJSONValue> TWexCustomTrello::PerformGetUrl(const std::string& Path,
                                                            const std::string& LoggedPath) {
  TRpcRequest request("GET", Path);
  request.LoggedUrl = LoggedPath;
  TRpcReply reply = Rpc().Send(std::move(request));
  if (IsTrelloError(reply)) return nullptr;
  return std::move(reply.Value);
}

bool TWexCustomTrello::TestTokens() {
  // The token is a path segment here, which the log's masking of query pairs cannot see.
  const std::string query = "?key=" + URLEncode(App()->Key());
  const std::unique_ptr<TJSONValue> reply =
      PerformGetUrl("tokens/" + URLEncode(FToken_Access) + query,
                    FToken_Access.empty() ? std::string() : "tokens/***" + query);
  const auto* object = dynamic_cast<const TJSONObject*>(reply.get());
  // The token counts as valid only when the reply is an object with a non-empty "id".
  return object != nullptr && !TrelloText(*object, "id").empty();
}

void TWexCustomTrello::GetMember(const std::string& AUsername) {
  // The query asks for all boards with all their fields and memberships, so the reply carries what
  // ReadTrelloBoard reads below.
  const TRpcReply reply = SendListingItem(
      Rpc(), TRpcRequest("GET", "members/" + URLEncode(AUsername) + Credentials() +
                                    "&boards=all&board_fields=all&memberships=all"));
  // A member always names itself: a reply without its identifier is no member.
  const TJSONObject* member = reply.Object();
  if (GetJSONText(member, "id").empty()) RaiseNotAListing(reply);
  const TJSONObject& o = *member;
  // Read aside: a member that does not read whole leaves the component's member as it was.
  TTrelloMember m;
  m.Username = TrelloText(o, "username");
  m.ID = TrelloText(o, "id");
  m.Initials = TrelloText(o, "initials");
  m.MemberType = TrelloText(o, "memberType");
  m.AvatarSource = TrelloText(o, "avatarSource");
  m.AvatarHash = TrelloText(o, "avatarHash");
  m.Bio = TrelloText(o, "bio");
  m.FullName = TrelloText(o, "fullName");
  m.Url = TrelloText(o, "url");
  m.Email = TrelloText(o, "email");
  m.GravatarHash = TrelloText(o, "gravatarHash");
  // The two identifier lists are filled in the local member, and both are cleared first by
  // ReadTrelloStrings.
  ReadTrelloStrings(*this, o, "idBoards", *m.IDBoards());
  ReadTrelloStrings(*this, o, "idOrganizations", *m.IDOrganizations());
  for (const TJSONObject* item : TrelloObjects(*this, o, "boards"))
    ReadTrelloBoard(*this, *item, *m.Boards()->Add());
  // Reached only when every read above succeeded; an exception from any of them leaves FMember
  // unchanged.
  FMember->Assign(&m);
}

void TWexCustomTrello::GetLists(TTrelloBoard* ABoard) {
  // When TrelloNamed rejects the board, no request is sent and its lists stay as they were.
  if (!TrelloNamed(ABoard)) return;
  // The lambda sends the request and adds each list straight into the board's Lists collection,
  // inside FillWhole.
  FillWhole(*this, *ABoard->Lists(), [&] {
    const TRpcReply reply = SendListingItem(
        Rpc(), TRpcRequest("GET", "boards/" + URLEncode(ABoard->ID) + Credentials() +
                                      "&lists=all&list_fields=all"));
    // Here the lists arrive inside the board object's "lists" member rather than as a bare array.
    for (const TJSONObject* item :
         ListingObjects(*this, ListingItems(reply, "lists"), "Trello lists"))
      ReadTrelloList(*item, *ABoard->Lists()->Add());
  });
}

std::vector<const TJSONObject*> TWexCustomTrello::ListingArray(const TRpcReply& Reply,
                                                               std::string_view What) {
  // These listings answer an array, an empty one for none.
  const TJSONArray* items = Reply.Array();
  if (items == nullptr) RaiseNotAListing(Reply);
  return ListingObjects(Reply.Masker(), items, What);
}

void TWexCustomTrello::GetCards(TTrelloList* AList) {
  if (!TrelloNamed(AList)) return;
  FillWhole(*this, *AList->Cards(), [&] {
    const TRpcReply reply = SendListingItem(
        Rpc(), TRpcRequest("GET", "lists/" + URLEncode(AList->ID) + "/cards" + Credentials() +
                                      "&actions=commentCard&fields=all&filter=all&members=true"
                                      "&checklists=all&attachments=true&attachmentfields=all"));
    for (const TJSONObject* item : ListingArray(reply, "Trello cards"))
      ReadTrelloCard(*this, *item, *AList->Cards()->Add());
  });
}

void TWexCustomTrello::GetBoardLabels(TTrelloBoard* ABoard) {
  if (!TrelloNamed(ABoard)) return;
  const TRpcReply reply =
      SendListingItem(Rpc(), TRpcRequest("GET", "boards/" + URLEncode(ABoard->ID) + "/labels" +
                                                    Credentials() + "&fields=all&limit=1000"));
  // Read aside, so that the labels are replaced whole or not at all.
  std::vector<TTrelloBoardLabelNames> labels;
  for (const TJSONObject* item : ListingArray(reply, "Trello labels"))
    labels.push_back(internal::ReadTrelloLabelNames(*item));
  // Assigned only after every element was read, so an error above leaves LabelNames as it was.
  ABoard->LabelNames = std::move(labels);
}

void TWexCustomTrello::GetBoardMemberships(TTrelloBoard* ABoard) {
  if (!TrelloNamed(ABoard)) return;
  const TRpcReply reply = SendListingItem(
      Rpc(), TRpcRequest("GET", "boards/" + URLEncode(ABoard->ID) + "/memberships" + Credentials() +
                                    "&member=true&member_fields=all"));
  // Read aside, so that the memberships are replaced whole or not at all.
  std::vector<TTrelloBoardMembership> memberships;
  for (const TJSONObject* item : ListingArray(reply, "Trello memberships"))
    memberships.push_back(internal::ReadTrelloMembership(*this, *item, true));
  ABoard->MemberShips = std::move(memberships);
}

}  // namespace nephora::trello
