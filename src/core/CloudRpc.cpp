// The service request layer over the request frame (CloudTransfer_p.h).

#include "core/CloudRpc.h"

#include <optional>

#include "core/CloudBase.h"
#include "core/CloudTransfer_p.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace {

using internal::TCloudTransfer;

// Replies are read in the write routines' piece size.
constexpr std::size_t kRpcPiece = 1025;

// Text escaped for JSON carried in a header: only printable ASCII stays as it is.
void WriteHeaderString(std::string& Out, std::string_view Text) {
  // Each UTF-16 code unit is handled on its own, so a character beyond the basic plane comes out
  // as two escapes, one per surrogate.
  Out += '"';
  for (const char16_t unit : UTF8ToUTF16(Text)) {
    if (unit >= 32 && unit < 127 && unit != '"' && unit != '\\') {
      Out += static_cast<char>(unit);
    } else {
      Out += "\\u";
      Out += IntToHex(static_cast<unsigned>(unit), 4);
    }
  }
  Out += '"';
}

void WriteString(std::string& Out, std::string_view Text, bool Ascii) {
  if (Ascii)
    WriteHeaderString(Out, Text);
  else
    TJSONString(std::string(Text)).WriteTo(Out);
}

}  // namespace

TRpcReply::TRpcReply() = default;
TRpcReply::~TRpcReply() = default;
TRpcReply::TRpcReply(TRpcReply&&) noexcept = default;
TRpcReply& TRpcReply::operator=(TRpcReply&&) noexcept = default;

// A linear, case-insensitive search where the first match wins; an absent header and one with an
// empty value both give an empty string.
std::string TRpcReply::Header(std::string_view Name) const {
  for (const TCoreCloudHeader& h : Headers)
    if (SameText(h.header, Name)) return h.value;
  return std::string();
}

TRpcReply SendRpc(TCloudBase& Component, const TRpcRequest& Request) {
  // The optional builds the guard only for token requests, and it lives until SendRpc returns, so
  // the whole call is covered.
  std::optional<TCloudBase::TWithholdLogBodies> withhold;
  if (Request.CarriesTokens) withhold.emplace(Component);
  const std::string server = ExtractServer(Request.Url);
  const std::string resource = RemoveServer(Request.Url);
  const std::string headerText = TCloudTransfer::HeaderText(Request.Headers);
  const THttpCallLimit limit = TCloudTransfer::ApiCall();
  TCloudTransfer::Log(Component, "HTTPS POST: " + server + resource);
  auto frame =
      TCloudTransfer::Open(Component, server, 443, Request.Verb, resource, "HTTP/1.0",
                           hfPassive | hfKeepConnection | (Component.UseSSL ? hfSecure : 0u));
  std::uint32_t error = frame.Request->Send(headerText, Request.Body);
  // As HttpsPost: one send refused for want of a client certificate is repeated.
  if (error == hecClientAuthCertNeeded) error = frame.Request->Send(headerText, Request.Body);
  // Only send failures throw; an HTTP error status such as 404 still yields a reply that is read
  // in full.
  if (error != 0) throw Exception(internal::HttpStepError("HttpSendRequest", error));

  TRpcReply reply;
  reply.Status = TCloudTransfer::Status(*frame.Request);
  TCloudTransfer::Log(Component, "HTTPS POST RES:" + IntToStr(reply.Status));
  std::string body;
  TCloudTransfer::ReadReply(Component, *frame.Request, kRpcPiece, body);
  if (Component.LogLevel == llDetail)
    TCloudTransfer::LogBody(Component, "HTTPS POST RESULT:", body);

  // Headers are kept in the order asked, and missing ones are skipped, so reply.Headers can be
  // shorter than ReplyHeaders.
  for (const std::string& name : Request.ReplyHeaders) {
    bool found = false;
    std::string value = frame.Request->HeaderValue(name, &found);
    if (found) reply.Headers.push_back({name, std::move(value)});
  }
  std::string_view bytes = body;
  // Drops the UTF-8 byte-order mark (EF BB BF) before decoding.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  reply.Text = SanitizeUTF8(bytes);
  // The body is parsed once; an array, a scalar or unparsable text leaves Object null while Text
  // still holds the body.
  std::unique_ptr<TJSONValue> value = ParseJSONValue(reply.Text);
  if (dynamic_cast<TJSONObject*>(value.get()) != nullptr)
    reply.Object.reset(static_cast<TJSONObject*>(value.release()));
  return reply;
}

std::unique_ptr<TJSONObject> TRpcClient::Call(const TRpcRequest& Request) const {
  TRpcReply reply = Send(Request);
  // The service's rule alone decides; the status is not checked here, and a rejected reply's text
  // is discarded.
  if (IsError(reply)) return nullptr;
  return std::move(reply.Object);
}

TJSONBody& TJSONBody::Add(std::string_view Name, std::string_view Text) {
  FMembers.push_back({std::string(Name), kString, std::string(Text), nullptr, nullptr});
  return *this;
}

TJSONBody& TJSONBody::Add(std::string_view Name, bool Value) {
  FMembers.push_back({std::string(Name), kLiteral, Value ? "true" : "false", nullptr, nullptr});
  return *this;
}

TJSONBody& TJSONBody::Add(std::string_view Name, std::int64_t Value) {
  FMembers.push_back({std::string(Name), kLiteral, IntToStr(Value), nullptr, nullptr});
  return *this;
}

// The argument is copied into a shared const object, so later changes to it do not reach this
// body.
TJSONBody& TJSONBody::Add(std::string_view Name, const TJSONBody& Object) {
  FMembers.push_back({std::string(Name), kObject, std::string(),
                      std::make_shared<const TJSONBody>(Object), nullptr});
  return *this;
}

TJSONBody& TJSONBody::Add(std::string_view Name, const std::vector<TJSONBody>& Objects) {
  FMembers.push_back({std::string(Name), kArray, std::string(), nullptr,
                      std::make_shared<const std::vector<TJSONBody>>(Objects)});
  return *this;
}

// Members are written in the order added, duplicates included; for example Add("a", 1).Add("b",
// true) gives {"a": 1, "b": true}.
void TJSONBody::Write(std::string& Out, bool Ascii) const {
  Out += '{';
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    const TMember& m = FMembers[i];
    if (i > 0) Out += ", ";
    WriteString(Out, m.Name, Ascii);
    Out += ": ";
    if (m.Kind == kString)
      WriteString(Out, m.Value, Ascii);
    else if (m.Kind == kLiteral)
      Out += m.Value;
    else if (m.Kind == kObject)
      m.Object->Write(Out, Ascii);
    else
      WriteArray(Out, *m.Objects, Ascii);
  }
  Out += '}';
}

// An empty vector writes [].
void TJSONBody::WriteArray(std::string& Out, const std::vector<TJSONBody>& Objects, bool Ascii) {
  Out += '[';
  for (std::size_t i = 0; i < Objects.size(); ++i) {
    if (i > 0) Out += ", ";
    Objects[i].Write(Out, Ascii);
  }
  Out += ']';
}

std::string TJSONBody::Text() const {
  std::string out;
  Write(out, false);
  return out;
}

std::string TJSONBody::HeaderText() const {
  std::string out;
  Write(out, true);
  return out;
}

// Fetch first gets an empty cursor. If MaxPages is 3 and every page returns a cursor, the result
// is 3 even though the listing goes on. An empty first answer gives 1. A MaxPages of zero or less
// gives 0 and never calls Fetch.
int PageThrough(const std::function<std::string(const std::string& Next)>& Fetch, int MaxPages) {
  std::string next;
  int pages = 0;
  while (pages < MaxPages) {
    ++pages;
    next = Fetch(next);
    if (next.empty()) break;
  }
  return pages;
}

}  // namespace nephora
