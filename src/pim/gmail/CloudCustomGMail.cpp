#include "pim/gmail/CloudCustomGMail.h"

#include "core/base/CloudEvents.h"
#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "pim/gmail/CloudGMailMime_p.h"
#include "platform/markup/Json.h"
#include "platform/net/Crypto.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gmail {

namespace {

constexpr const char* kGMailMessages = "/gmail/v1/users/me/messages";
constexpr const char* kGMailLabels = "/gmail/v1/users/me/labels";
constexpr const char* kGMailSend = "/upload/gmail/v1/users/me/messages/send?uploadtype=media";

// A part's type decides where its text goes: text/plain is the plain text, anything else HTML.
void TypeFromPart(TGmailMessage& Message, const TJSONObject* Part) {
  Message.MessageType = GetJSONText(Part, "mimeType") == "text/plain" ? mtPlainText : mtHTML;
}

// The base64url "data" of a body, as text, into Body or HTMLBody as the type says.
void DecodeBody(TGmailMessage& Message, const TJSONObject* Body) {
  const std::string text = SanitizeUTF8(Base64URLDecodeBytes(GetJSONText(Body, "data")));
  if (Message.MessageType == mtPlainText)
    Message.Body = text;
  else
    Message.HTMLBody = text;
}

// Every part of an alternative typed, and its body decoded when it has one.
void ReadAlternatives(TGmailMessage& Message, const TJSONObject* Alternative) {
  for (const TJSONObject* part : EachJSONObject(Alternative, "parts")) {
    TypeFromPart(Message, part);
    if (const TJSONObject* body = GetJSONObjectMember(part, "body")) DecodeBody(Message, body);
  }
}

void ReadHeaders(TGmailMessage& Message, const TJSONObject* Payload) {
  for (const TJSONObject* h : EachJSONObject(Payload, "headers")) {
    TGmailHeader header{GetJSONText(h, "name"), GetJSONText(h, "value")};
    const std::string name = LowerCase(header.Name);
    if (name == "to") {
      for (const std::string& piece : internal::SplitAddressList(header.Value))
        Message.ToRecipients()->Add(piece);
    } else if (name == "from") {
      Message.From = header.Value;
    } else if (name == "date") {
      Message.Date = header.Value;
    } else if (name == "subject") {
      Message.Subject = header.Value;
    }
    Message.Headers.push_back(std::move(header));
  }
}

void ReadTexts(TGmailMessage& Message, const TJSONObject* Payload) {
  const TJSONArray* parts = GetJSONArrayMember(Payload, "parts");
  if (parts == nullptr) {
    // A single-part message: its own type says where the text goes.
    TypeFromPart(Message, Payload);
    if (const TJSONObject* body = GetJSONObjectMember(Payload, "body")) DecodeBody(Message, body);
    return;
  }
  for (const TJSONObject* part : EachJSONObject(parts)) {
    const std::string type = GetJSONText(part, "mimeType");
    if (type == "multipart/alternative") {
      ReadAlternatives(Message, part);
    } else if (type == "text/plain" || type == "text/html" || type == "multipart/related") {
      TypeFromPart(Message, part);
      const TJSONObject* body = GetJSONObjectMember(part, "body");
      if (body == nullptr) continue;
      if (!GetJSONText(body, "data").empty()) {
        DecodeBody(Message, body);
        continue;
      }
      for (const TJSONObject* sub : EachJSONObject(part, "parts"))
        if (GetJSONText(sub, "mimeType") == "multipart/alternative") ReadAlternatives(Message, sub);
    }
    // Other parts (attachments and the like) hold no text of the message.
  }
}

}  // namespace

bool IsGMailError(const TRpcReply& Reply) {
  return IsGoogleError(Reply);
}

TStrArray SplitToArray(std::string_view Text, char Delimiter) {
  TStrArray pieces;
  std::size_t from = 0;
  for (std::size_t at = Text.find(Delimiter); at != std::string_view::npos;
       at = Text.find(Delimiter, from)) {
    pieces.emplace_back(Text.substr(from, at - from));
    from = at + 1;
  }
  pieces.emplace_back(Text.substr(from));
  return pieces;
}

TWexCustomGMail::TWexCustomGMail(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FMails(std::make_unique<TGmailMessageList>(this)),
      FLabels(std::make_unique<TGmailLabelList>(this)),
      FFiles(std::make_unique<TGmailFileList>(this)),
      FPosition(std::make_unique<TPagePosition>()) {}

TWexCustomGMail::~TWexCustomGMail() = default;

void TWexCustomGMail::AfterConstruction() {
  TCloudGoogleWin::AfterConstruction();
  for (const char* scope : {"gmail.modify", "gmail.compose", "gmail.readonly", "gmail.labels"})
    Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/" + scope);
  App()->Service = "GMail";
  App()->DevURL = kGMailDevURL;
}

void TWexCustomGMail::SetMails(const TGmailMessageList* Value) {
  FMails->Assign(Value);
}

void TWexCustomGMail::DoReceivedAccessToken() {
  const TFreedWatch watch(*this);
  TCloudGoogleWin::DoReceivedAccessToken();
  if (!watch.Freed()) GetUserInfo();
}

TRpcClient TWexCustomGMail::Rpc(bool Json) {
  TRpcClient client = GoogleRpc(IsGMailError, std::string("https://") + kGoogleAPIHost);
  if (Json) client.Header("Content-Type", "application/json; charset=UTF-8");
  return client;
}

std::string TWexCustomGMail::KeyQuery() const {
  return "?key=" + URLEncode(App()->Key());
}

bool TWexCustomGMail::TestTokens() {
  const TRpcReply reply = Rpc(true).Send("GET", kGMailLabels + KeyQuery());
  return !IsGMailError(reply) && GetJSONArrayMember(reply.Object(), "labels") != nullptr;
}

void TWexCustomGMail::GetLabels() {
  FillWhole(*this, *FLabels, [&] {
    const TRpcReply reply =
        SendListingItem(Rpc(true), TRpcRequest("GET", kGMailLabels + KeyQuery()));
    // Every account has its system labels: a reply without "labels" is no listing of them.
    for (const TJSONObject* o :
         ListingObjects(*this, ListingItems(reply, "labels"), "Gmail labels")) {
      TGmailLabel* label = FLabels->Add();
      label->ID = GetJSONText(o, "id");
      label->Name = GetJSONText(o, "name");
      label->LabelType = GetJSONText(o, "type");
    }
  });
}

bool TWexCustomGMail::GetMails(const std::string& Labels, int AMaxResults, bool GetNextPage) {
  const std::string list = kGMailMessages + KeyQuery() + "&labelIds=" + URLEncode(Labels) +
                           "&maxResults=" + IntToStr(AMaxResults);
  // The next page goes on from the position of the page before; PageToken, which the
  // application may set, names it.
  TPagePosition from;
  if (GetNextPage && !PageToken.empty()) from = TPagePosition{PageToken, FPosition->Trail};
  bool listed = false;
  const auto readPage = [&](const std::string& Token) {
    const TRpcClient rpc = Rpc(true);
    const TRpcReply page = SendListingItem(
        rpc, TRpcRequest("GET", Token.empty() ? list : list + "&pageToken=" + URLEncode(Token)));
    // Every page carries the estimate of the listing's size; one without it is no page of
    // it. An empty page leaves "messages" out.
    if (GetJSONMember(page.Object(), "resultSizeEstimate") == nullptr) RaiseNotAListing(page);
    const TJSONArray* messages = ListingItems(page, "messages", laNoItems);
    std::string next = GetJSONText(page.Object(), "nextPageToken");
    listed = messages != nullptr || !next.empty();
    // Each message is read by a request of its own; one refused, cut or that is no message
    // fails the page.
    for (const TJSONObject* message : ListingObjects(*this, messages, "Gmail messages")) {
      const std::string id = GetJSONText(message, "id");
      if (id.empty()) continue;
      const TRpcReply reply = SendListingItem(rpc, MessageRequest(id));
      if (ReadMessage(reply) == nullptr) RaiseNotAListing(reply);
    }
    return next;
  };
  if (!ListedWhole(
          [&] { ReadPageWhole(*this, *FMails, lfRefill, *FPosition, std::move(from), readPage); }))
    return false;
  PageToken = FPosition->Next;
  return listed;
}

TRpcRequest TWexCustomGMail::MessageRequest(const std::string& Id) const {
  return TRpcRequest("GET", kGMailMessages + ("/" + URLEncode(Id)) + KeyQuery() + "&format=full");
}

TGmailMessage* TWexCustomGMail::ReadMessage(const TRpcReply& Reply) {
  // A message always carries its identifier: a reply without one (an empty object) is none.
  const std::string id = GetJSONString(Reply.Object(), "id");
  if (id.empty()) return nullptr;
  TGmailMessage* message = FMails->Add();
  message->ID = id;
  message->Snippet = GetJSONText(Reply.Object(), "snippet");
  if (const TJSONObject* payload = GetJSONObjectMember(Reply.Object(), "payload")) {
    ReadHeaders(*message, payload);
    ReadTexts(*message, payload);
  }
  return message;
}

TGmailMessage* TWexCustomGMail::GetMessage(const std::string& Id) {
  // Without an identifier the address would name the listing, not a message.
  if (Id.empty()) return nullptr;
  const TRpcReply reply = Rpc(true).Send(MessageRequest(Id));
  if (IsGMailError(reply)) return nullptr;
  return ReadMessage(reply);
}

void TWexCustomGMail::GetMessage(TGmailMessage*& AMessage) {
  if (AMessage != nullptr) AMessage = GetMessage(AMessage->ID);
}

bool TWexCustomGMail::SendMessage(TGmailMessage* AMessage) {
  if (AMessage == nullptr) return false;
  const std::string raw = BuildRawUpload(AMessage);
  TRpcRequest request("POST", kGMailSend);
  const std::string boundary = internal::TopBoundary(raw);
  AddHeader(request.Headers, "Content-Type",
            "message/rfc822" + (boundary.empty() ? std::string() : "; boundary=" + boundary));
  request.Body = raw;
  const TRpcReply reply = Rpc(false).Send(std::move(request));
  if (IsGMailError(reply)) return false;
  const std::string id = GetJSONText(reply.Object(), "id");
  if (id.empty()) return false;
  AMessage->ID = id;
  std::string labels;
  for (int i = 0; i < AMessage->Labels()->Count(); ++i)
    labels += AMessage->Labels()->Strings(i) + ",";
  if (labels.size() > 1) labels.pop_back();
  return UpdateMessageLabels(id, labels);
}

bool TWexCustomGMail::SendMail(TGmailMessage* AMessage) {
  return SendMessage(AMessage);
}

bool TWexCustomGMail::UpdateMessageLabels(const std::string& AMessageId,
                                          const std::string& ALabels) {
  if (ALabels.empty()) return true;
  // Without a message the address would name the listing's "modify", no message.
  if (AMessageId.empty()) return false;
  // Labels that cannot be listed cannot be put on the message.
  if (FLabels->Count() == 0 && !ListedWhole([&] { GetLabels(); })) return false;
  std::string names = ALabels;
  for (std::size_t at = names.find("\r\n"); at != std::string::npos; at = names.find("\r\n", at))
    names.erase(at, 2);
  std::vector<std::string> ids;
  for (std::string piece : SplitToArray(names)) {
    if (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
    if (const TGmailLabel* label = FLabels->GetItem(piece)) ids.push_back(label->ID);
  }
  // {"addLabelIds": ["A","B"]}: no blank between the identifiers.
  TJSONLayout layout;
  layout.ArraySeparator = ",";
  TRpcRequest request("POST",
                      kGMailMessages + ("/" + URLEncode(AMessageId)) + "/modify" + KeyQuery());
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = TJSONBody().Add("addLabelIds", ids).Text(layout);
  const TRpcReply reply = Rpc(false).Send(std::move(request));
  return !IsGMailError(reply) && !GetJSONText(reply.Object(), "id").empty();
}

}  // namespace nephora::gmail
