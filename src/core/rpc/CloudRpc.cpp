// The service request layer over the request frame (CloudTransfer_p.h) and the upload engine
// (CloudUpload_p.h).

#include "core/rpc/CloudRpc.h"

#include <cmath>
#include <optional>
#include <variant>

#include "core/base/CloudBase.h"
#include "core/base/CloudLog.h"
#include "core/base/CloudTransfer_p.h"
#include "core/base/CloudUpload_p.h"
#include "platform/markup/Json.h"
#include "platform/markup/Xml.h"
#include "platform/net/Http.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

using internal::TCloudTransfer;

// Replies are read in the write routines' piece size.
constexpr std::size_t kRpcPiece = 1025;

// Text escaped for JSON carried in a header: only printable ASCII stays as it is.
void WriteHeaderString(std::string& Out, std::string_view Text) {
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

// The JSON value of the reply's text, and the XML document of its bytes when asked.
void DecodeValue(TRpcReply& Reply, std::string_view Bytes, bool Xml) {
  Reply.Value = ParseJSONValue(Reply.Text);
  if (!Xml) return;
  // The document decodes the bytes itself, by the encoding its declaration names.
  auto document = std::make_unique<TXmlDocument>();
  try {
    document->LoadFromBytes(Bytes);
    Reply.Xml = std::move(document);
  } catch (const Exception&) {
    // Not well-formed: no document, and the parser's error kept for callers that raise it.
    Reply.XmlError = std::current_exception();
  }
}

// The reply's body decoded once: byte-order mark dropped, invalid UTF-8 as U+FFFD, parsed as
// JSON whatever its kind, and as XML (from the bytes) when asked.
void DecodeReply(TRpcReply& Reply, std::string_view Bytes, bool Xml) {
  if (Bytes.starts_with("\xEF\xBB\xBF")) Bytes.remove_prefix(3);
  Reply.Text = SanitizeUTF8(Bytes);
  DecodeValue(Reply, Bytes, Xml);
}

// The same for a body the caller hands over: valid UTF-8 becomes the text without a copy,
// so that a large reply is not held twice.
void DecodeReply(TRpcReply& Reply, std::string&& Bytes, bool Xml) {
  if (std::string_view(Bytes).starts_with("\xEF\xBB\xBF")) Bytes.erase(0, 3);
  if (!IsValidUTF8(Bytes)) return DecodeReply(Reply, std::string_view(Bytes), Xml);
  Reply.Text = std::move(Bytes);
  DecodeValue(Reply, Reply.Text, Xml);
}

// The headers asked for that came, under the name as the server wrote it.
void KeepHeaders(TRpcReply& Reply, THttpRequest& Request, const std::vector<std::string>& Names) {
  if (Names.empty()) return;
  const TCoreCloudHeaders lines = internal::SplitRawHeaders(Request.RawHeaders());
  for (const std::string& name : Names) {
    bool found = false;
    std::string value = Request.HeaderValue(name, &found);
    if (!found) continue;
    std::string written = name;
    for (const TCoreCloudHeader& line : lines)
      if (!line.header.empty() && SameText(Trim(line.header), name)) {
        written = Trim(line.header);
        break;
      }
    Reply.Headers.push_back({std::move(written), std::move(value)});
  }
}

// Whether Url starts with a scheme and "://" (RFC 3986: a letter, then letters, digits, "+",
// "-" or "."). A relative address whose query carries an address ("?ref=https://...") is
// still relative.
bool IsAbsolute(std::string_view Url) {
  const std::size_t sep = Url.find("://");
  if (sep == std::string_view::npos || sep == 0) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(Url[0])) return false;
  for (const char c : Url.substr(0, sep))
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// "scheme://host:port" of an absolute http or https address, in lower case, the port
// written out; empty for anything else (a control character, a blank or a backslash in the
// address, which a client may read differently, included).
std::string OriginOf(std::string_view Url) {
  for (const char c : Url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') return std::string();
  const std::size_t sep = Url.find("://");
  if (sep == std::string_view::npos) return std::string();
  const std::string scheme = LowerCase(std::string(Url.substr(0, sep)));
  if (scheme != "http" && scheme != "https") return std::string();
  std::string_view authority = Url.substr(sep + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string host(authority);
  std::string port = scheme == "https" ? "443" : "80";
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    port = host.substr(colon + 1);
    host.erase(colon);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
      return std::string();
  }
  if (host.empty()) return std::string();
  return scheme + "://" + LowerCase(host) + ":" + port;
}

// The host (and port when written) of an address, as an error text names it; the whole
// authority when the address holds what a client may read otherwise.
std::string HostOf(std::string_view Url) {
  std::string_view rest = Url;
  if (const std::size_t sep = rest.find("://"); sep != std::string_view::npos)
    rest.remove_prefix(sep + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const bool odd = rest.find('\\') != std::string_view::npos;
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos && !odd)
    rest.remove_prefix(at + 1);
  std::string host;
  for (const char c : SanitizeUTF8(rest))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) host += c;
  return host;
}

}  // namespace

// --- Replies ------------------------------------------------------------------------------

TRpcReply::TRpcReply() = default;
TRpcReply::~TRpcReply() = default;
TRpcReply::TRpcReply(TRpcReply&&) noexcept = default;
TRpcReply& TRpcReply::operator=(TRpcReply&&) noexcept = default;

const TJSONObject* TRpcReply::Object() const noexcept {
  return dynamic_cast<const TJSONObject*>(Value.get());
}

const TJSONArray* TRpcReply::Array() const noexcept {
  return dynamic_cast<const TJSONArray*>(Value.get());
}

std::unique_ptr<TJSONObject> TRpcReply::TakeObject() noexcept {
  if (dynamic_cast<TJSONObject*>(Value.get()) == nullptr) return nullptr;
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(Value.release()));
}

const TJSONObject* TRpcReply::CutObject() {
  if (Object() == nullptr) {
    std::unique_ptr<TJSONValue> cut = ParseJSONValue(TCloudBase::CleanUpJSON(Text));
    if (dynamic_cast<const TJSONObject*>(cut.get()) != nullptr) Value = std::move(cut);
  }
  return Object();
}

const TSecretMasker& TRpcReply::Masker() const noexcept {
  if (Component != nullptr) return *Component;
  return NoSecretsHeld();
}

std::string TRpcReply::Header(std::string_view Name) const {
  for (const TCoreCloudHeader& h : Headers)
    if (SameText(h.header, Name)) return h.value;
  return std::string();
}

namespace {

// Text, masked already, as an error text: at most kMaxErrorText bytes.
std::string CutErrorText(std::string Text) {
  if (Text.size() <= kMaxErrorText) return Text;
  Text.resize(UTF8CharacterStart(Text, kMaxErrorText));
  Text += kErrorTextCut;
  return Text;
}

// The error text of a reply, masked by its component's secrets (by name without one).
std::string ReplyErrorText(const TRpcReply& Reply) {
  return ErrorTextOf(Reply.Masker(), Reply.Text);
}

}  // namespace

const TSecretMasker& NoSecretsHeld() {
  class TNamesOnly final : public TSecretMasker {
   public:
    std::string MaskedHead(std::string_view Text, std::size_t Keep) const override {
      return internal::MaskCredentials(Text.substr(0, UTF8CharacterStart(Text, Keep)));
    }
  };
  static const TNamesOnly masker;
  return masker;
}

std::string ErrorTextOf(const TSecretMasker& Component, std::string_view Text) {
  if (Text.size() <= kMaxErrorText) return CutErrorText(Component.MaskedText(Text));
  // Only what is kept is masked, read on past the cut as far as a secret echoed across it
  // needs: a huge reply costs what its first kMaxErrorText bytes cost.
  std::string kept = Component.MaskedHead(Text, kMaxErrorText);
  if (kept.size() > kMaxErrorText) return CutErrorText(std::move(kept));
  return kept += kErrorTextCut;
}

// --- Requests and uploads -------------------------------------------------------------------

TRpcReply SendRpc(TCloudBase& Component, const TRpcRequest& Request) {
  std::optional<TCloudBase::TWithholdLogBodies> withhold;
  if (Request.CarriesTokens) withhold.emplace(Component);
  const std::string server = ExtractServer(Request.Url);
  const std::string resource = RemoveServer(Request.Url);
  const std::string headerText = TCloudTransfer::HeaderText(Request.Headers);
  const THttpCallLimit limit = TCloudTransfer::ApiCall();
  const std::string& logged = Request.LoggedUrl.empty() ? Request.Url : Request.LoggedUrl;
  TCloudTransfer::Log(Component, "HTTPS POST: " + ExtractServer(logged) + RemoveServer(logged));
  const bool secure = Component.UseSSL && !Request.PlainHttp;
  auto frame =
      TCloudTransfer::Open(Component, server, Request.PlainHttp ? 80 : 443, Request.Verb, resource,
                           "HTTP/1.0", hfPassive | hfKeepConnection | (secure ? hfSecure : 0u));
  std::uint32_t error = frame.Request->Send(headerText, Request.Body);
  // As HttpsPost: one send refused for want of a client certificate is repeated.
  if (error == hecClientAuthCertNeeded) error = frame.Request->Send(headerText, Request.Body);
  if (error != 0) {
    // No reply at all: the transport's number is the failure callers read in LastError.
    TCloudTransfer::RecordFailure(Component, error);
    throw Exception(internal::HttpStepError("HttpSendRequest", error));
  }

  TRpcReply reply;
  reply.Component = &Component;
  reply.Status = TCloudTransfer::Status(*frame.Request);
  TCloudTransfer::Log(Component, "HTTPS POST RES:" + IntToStr(reply.Status));
  std::string body;
  TCloudTransfer::ReadWhole(Component, *frame.Request, kRpcPiece, body);
  if (Component.LogLevel == llDetail)
    TCloudTransfer::LogBody(Component, "HTTPS POST RESULT:", body);
  KeepHeaders(reply, *frame.Request, Request.ReplyHeaders);
  DecodeReply(reply, std::move(body), Request.ParseXml);
  return reply;
}

TRpcReply RpcReplyOf(int Status, std::string_view Body, const TCloudBase& Component) {
  TRpcReply reply;
  reply.Component = &Component;
  reply.Status = Status;
  DecodeReply(reply, Body, false);
  return reply;
}

TRpcReply RpcReplyOf(int Status, std::string_view Body) {
  TRpcReply reply;
  reply.Status = Status;
  DecodeReply(reply, Body, false);
  return reply;
}

TRpcReply UploadRpc(TCloudBase& Component, const TRpcUpload& Upload) {
  TCloudTransfer::Log(Component, "HTTPS PUT: " + Upload.Url);
  TRpcReply reply;
  reply.Component = &Component;
  std::unique_ptr<TFileStream> file;
  TStream* body = Upload.Stream;
  std::string progress = Upload.ProgressName;
  if (body == nullptr) {
    if (!FileExists(Upload.FileName)) return reply;
    file = std::make_unique<TFileStream>(Upload.FileName, fmOpenRead);
    body = file.get();
    if (progress.empty()) progress = Upload.FileName;
  } else if (progress.empty()) {
    progress = Upload.Url.substr(Upload.Url.rfind('/') + 1);
  }
  std::optional<internal::TMultipartFrame> frame;
  if (Upload.Command == hcPostMultiPart || Upload.Command == hcPostMultiPartRelated ||
      Upload.Command == hcPutMultiPart)
    frame = internal::FrameMultipart(Upload.Command, Upload.Form);
  struct TContext {
    TRpcReply* Reply;
    const std::vector<std::string>* Names;
  } context{&reply, &Upload.ReplyHeaders};
  internal::TUploadOutcome outcome = internal::SendUpload(
      Component, Upload.Url, Upload.Command, Upload.Stream != nullptr, Upload.Headers,
      frame ? &*frame : nullptr, *body, progress, Upload.Stream == nullptr,
      [](THttpRequest& Request, void* Context) {
        auto* c = static_cast<TContext*>(Context);
        KeepHeaders(*c->Reply, Request, *c->Names);
      },
      &context);
  // A reply that came but was not read to its end is never handed on as whole; a request
  // that got no reply leaves its error in LastError, as the core's uploads do.
  if (outcome.Status != 0 && outcome.Failure != 0)
    throw Exception(internal::HttpStepError("InternetReadFile", outcome.Failure));
  reply.Status = outcome.Status;
  DecodeReply(reply, std::move(outcome.Body), false);
  return reply;
}

// --- The client -----------------------------------------------------------------------------

TRpcClient& TRpcClient::Base(std::string Address) {
  FBase = std::move(Address);
  return *this;
}

TRpcClient& TRpcClient::Authorization(std::string Value) {
  FHeaders.insert(FHeaders.begin(), TCoreCloudHeader{"Authorization", std::move(Value)});
  return *this;
}

TRpcClient& TRpcClient::Bearer(std::string_view Token) {
  return Authorization("Bearer " + std::string(Token));
}

TRpcClient& TRpcClient::Header(std::string_view Name, std::string_view Value) {
  AddHeader(FHeaders, Name, Value);
  return *this;
}

TRpcClient& TRpcClient::OAuth1(TOAuth1Keys Keys, unsigned Where) {
  FSigned = true;
  FKeys = std::move(Keys);
  FWhere = Where;
  return *this;
}

std::string TRpcClient::Address(std::string Url) const {
  return IsAbsolute(Url) ? Url : FBase + Url;
}

TRpcRequest TRpcClient::Prepare(TRpcRequest Request) const {
  // A base address the application set to plain http keeps its requests in the clear; an
  // absolute address (a link a service sent, say) never turns TLS off by its scheme.
  if (!IsAbsolute(Request.Url) && StartsText("http://", FBase)) Request.PlainHttp = true;
  Request.Url = Address(std::move(Request.Url));
  if (!Request.LoggedUrl.empty()) Request.LoggedUrl = Address(std::move(Request.LoggedUrl));
  if (!FHeaders.empty())
    Request.Headers.insert(Request.Headers.begin(), FHeaders.begin(), FHeaders.end());
  if (FSigned) SignOAuth1(FComponent, Request, FKeys, FWhere);
  return Request;
}

TRpcReply TRpcClient::Send(TRpcRequest Request) const {
  return SendRpc(FComponent, Prepare(std::move(Request)));
}

TRpcReply TRpcClient::Send(std::string_view Verb, std::string_view Url, std::string Body) const {
  TRpcRequest request;
  request.Verb = Verb;
  request.Url = Url;
  request.Body = std::move(Body);
  return Send(std::move(request));
}

std::unique_ptr<TJSONObject> TRpcClient::Call(TRpcRequest Request) const {
  TRpcReply reply = Send(std::move(Request));
  if (IsError(reply)) return nullptr;
  return reply.TakeObject();
}

std::unique_ptr<TJSONObject> TRpcClient::Call(std::string_view Verb, std::string_view Url,
                                              std::string Body) const {
  TRpcReply reply = Send(Verb, Url, std::move(Body));
  if (IsError(reply)) return nullptr;
  return reply.TakeObject();
}

TRpcReply TRpcClient::Upload(TRpcUpload Upload) const {
  Upload.Url = Address(std::move(Upload.Url));
  if (!FHeaders.empty())
    Upload.Headers.insert(Upload.Headers.begin(), FHeaders.begin(), FHeaders.end());
  if (FSigned) {
    TRpcRequest request;
    request.Verb = internal::UploadVerb(Upload.Command, Upload.Stream != nullptr);
    request.Url = std::move(Upload.Url);
    request.Headers = std::move(Upload.Headers);
    SignOAuth1(FComponent, request, FKeys, FWhere, Upload.SignedFields);
    Upload.Url = std::move(request.Url);
    Upload.Headers = std::move(request.Headers);
  }
  return UploadRpc(FComponent, Upload);
}

// --- JSON bodies ----------------------------------------------------------------------------

TJSONBody& TJSONBody::Push(std::string_view Name, decltype(TMember::Value) Value) {
  FMembers.push_back({std::string(Name), std::move(Value)});
  return *this;
}

TJSONBody& TJSONBody::Add(std::string_view Name, std::string_view Text) {
  return Push(Name, TText{std::string(Text)});
}

TJSONBody& TJSONBody::Add(std::string_view Name, bool Value) {
  return Push(Name, TLiteral{Value ? "true" : "false"});
}

TJSONBody& TJSONBody::Add(std::string_view Name, std::int64_t Value) {
  return Push(Name, TLiteral{IntToStr(Value)});
}

TJSONBody& TJSONBody::AddNull(std::string_view Name) {
  return Push(Name, TLiteral{"null"});
}

TJSONBody& TJSONBody::AddJSON(std::string_view Name, std::string_view JsonText) {
  return Push(Name, TLiteral{std::string(JsonText)});
}

TJSONBody& TJSONBody::AddNumber(std::string_view Name, double Value) {
  return Push(
      Name, TLiteral{std::isfinite(Value) ? FloatToStr(Value, InvariantFormatSettings()) : "null"});
}

TJSONBody& TJSONBody::Add(std::string_view Name, const std::vector<std::int64_t>& Numbers) {
  TLiteralArray texts;
  for (std::int64_t n : Numbers) texts.Items.push_back(IntToStr(n));
  return Push(Name, std::move(texts));
}

TJSONBody& TJSONBody::Add(std::string_view Name, const TJSONBody& Object) {
  return Push(Name, TObject{Object.FMembers});
}

TJSONBody& TJSONBody::Add(std::string_view Name, const std::vector<TJSONBody>& Objects) {
  return Push(Name, TObjectArray{Objects});
}

TJSONBody& TJSONBody::Add(std::string_view Name, const std::vector<std::string>& Texts) {
  return Push(Name, TTextArray{Texts});
}

TJSONBody& TJSONBody::Add(std::string_view Name,
                          const std::vector<std::vector<std::string>>& Rows) {
  return Push(Name, TRows{Rows});
}

namespace {

// Writes "[", each element through Element (given the element), joined by Separator, "]".
template <class T, class F>
void WriteArray(std::string& Out, const std::vector<T>& Items, std::string_view Separator,
                F Element) {
  Out += '[';
  for (std::size_t k = 0; k < Items.size(); ++k) {
    if (k > 0) Out += Separator;
    Element(Items[k]);
  }
  Out += ']';
}

template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

}  // namespace

void TJSONBody::Write(std::string& Out, const std::vector<TMember>& Members,
                      const TJSONLayout& Layout, bool Ascii) {
  if (Members.empty()) {
    Out += Layout.EmptyObject;
    return;
  }
  Out += Layout.Open;
  const TJSONLayout& inner = Layout.Nested != nullptr ? *Layout.Nested : Layout;
  const std::string_view comma = Layout.ArraySeparator;
  const auto text = [&](const std::string& Value) { WriteString(Out, Value, Ascii); };
  const auto literal = [&](const std::string& Value) { Out += Value; };
  for (std::size_t i = 0; i < Members.size(); ++i) {
    const TMember& m = Members[i];
    if (i > 0) Out += Layout.Separator;
    Out += Layout.Indent;
    WriteString(Out, m.Name, Ascii);
    Out += Layout.NameSeparator;
    std::visit(TOverloaded{
                   [&](const TText& v) { text(v.Value); },
                   [&](const TLiteral& v) { literal(v.Value); },
                   [&](const TObject& v) { Write(Out, v.Members, inner, Ascii); },
                   [&](const TObjectArray& v) {
                     WriteArray(Out, v.Items, comma, [&](const TJSONBody& Item) {
                       Write(Out, Item.FMembers, inner, Ascii);
                     });
                   },
                   [&](const TTextArray& v) { WriteArray(Out, v.Items, comma, text); },
                   [&](const TLiteralArray& v) { WriteArray(Out, v.Items, comma, literal); },
                   [&](const TRows& v) {
                     WriteArray(Out, v.Items, comma, [&](const std::vector<std::string>& Row) {
                       WriteArray(Out, Row, comma, text);
                     });
                   },
               },
               m.Value);
  }
  Out += Layout.Close;
}

std::string TJSONBody::Text(const TJSONLayout& Layout) const {
  std::string out;
  Write(out, FMembers, Layout, false);
  return out;
}

std::string TJSONBody::HeaderText() const {
  std::string out;
  Write(out, FMembers, kJSONOneLine, true);
  return out;
}

// --- Paging ---------------------------------------------------------------------------------

TPageTrail::TPageTrail(std::string_view FirstPage, std::vector<std::string> OwnOrigins)
    : FFirstPage(FirstPage), FOrigin(OriginOf(FirstPage)) {
  for (const std::string& origin : OwnOrigins) {
    const std::string own = OriginOf(origin);
    if (!own.empty()) FOwnOrigins.push_back(own);
  }
  FFollowed.insert(FFirstPage);
}

bool TPageTrail::Accept(std::string& Next, std::string& Why) {
  if (!FFirstPage.empty()) {
    // A next link: it names where the token goes, so it must stay on the service.
    if (!IsAbsolute(Next)) Next = ResolveHttpUrl(FFirstPage, Next);
    const std::string origin = OriginOf(Next);
    bool own = !origin.empty() && origin == FOrigin;
    for (const std::string& o : FOwnOrigins) own = own || origin == o;
    if (!own) {
      // The token would travel in clear: say so rather than name the host alone.
      const bool downgrade = StartsText("https://", FOrigin) && StartsText("http://", Next);
      Why = (downgrade ? "Next page downgrades https to http: " : "Next page on another host: ") +
            HostOf(Next);
      return false;
    }
  }
  if (!FFollowed.insert(Next).second) {
    Why = "Next page repeats an earlier one";
    return false;
  }
  return true;
}

void TPageTrail::Restart() {
  FFollowed.clear();
  if (!FFirstPage.empty()) FFollowed.insert(FFirstPage);
}

void RaiseListingRefused(const TRpcReply& Reply) {
  throw EListingError(
      "Listing refused (HTTP " + IntToStr(Reply.Status) + "): " + ReplyErrorText(Reply),
      Reply.Status >= 400 ? Reply.Status : kInvalidServerResponse);
}

void RaiseNotAListing(const TRpcReply& Reply) {
  throw EListingError("Listing reply is not a listing (HTTP " + IntToStr(Reply.Status) +
                          "): " + ReplyErrorText(Reply),
                      kInvalidServerResponse);
}

const TJSONArray* ListingItems(const TRpcReply& Page, std::string_view Name,
                               TListingAbsent Absent) {
  return ListingItems(Page, Page.Object(), Name, Absent);
}

const TJSONArray* ListingItems(const TRpcReply& Page, const TJSONObject* Holder,
                               std::string_view Name, TListingAbsent Absent) {
  if (Holder == nullptr) RaiseNotAListing(Page);
  const TJSONValue* items = GetJSONMember(Holder, Name);
  if (items == nullptr) {
    if (Absent == laNoItems) return nullptr;
    RaiseNotAListing(Page);
  }
  const auto* array = dynamic_cast<const TJSONArray*>(items);
  if (array == nullptr) RaiseNotAListing(Page);
  return array;
}

std::vector<const TJSONObject*> ListingObjects(const TSecretMasker& Component,
                                               const TJSONArray* Items, std::string_view What) {
  std::vector<const TJSONObject*> objects;
  if (Items == nullptr) return objects;
  objects.reserve(static_cast<std::size_t>(Items->Count()));
  for (int i = 0; i < Items->Count(); ++i) {
    const TJSONValue* item = Items->Items(i);
    const auto* object = dynamic_cast<const TJSONObject*>(item);
    if (object == nullptr)
      throw EConvertError(std::string(What) +
                          " holds an element that is no object: " + JSONFound(Component, *item));
    objects.push_back(object);
  }
  return objects;
}

TRpcReply SendListingItem(const TRpcClient& Rpc, TRpcRequest Request) {
  return MaskingErrors(Rpc.Component(), [&] {
    TRpcReply reply = Rpc.Send(std::move(Request));
    if (Rpc.IsError(reply)) RaiseListingRefused(reply);
    return reply;
  });
}

void AcceptNextPage(TPageTrail& Trail, std::string& Next) {
  std::string why;
  if (!Next.empty() && !Trail.Accept(Next, why)) throw EListingError(why, kInvalidServerResponse);
}

int PageThrough(const TRpcClient& Rpc, TPageTrail Trail, const TPageRequest& Request,
                const TPageReader& Read) {
  return MaskingErrors(Rpc.Component(), [&] {
    const int maxPages = Rpc.Component().MaxListingPages;
    std::string next;
    int pages = 0;
    for (;;) {
      ++pages;
      next = Read(SendListingItem(Rpc, Request(next)));
      if (next.empty()) return pages;
      // A listing that would go on past its bound is not whole either.
      if (pages >= maxPages)
        throw EListingError(
            "Listing stopped: it would read more than " + IntToStr(maxPages) + " pages",
            kInvalidServerResponse);
      AcceptNextPage(Trail, next);
    }
  });
}

int PageThrough(const TRpcClient& Rpc, const TPageRequest& Request, const TPageReader& Read) {
  return PageThrough(Rpc, TPageTrail(), Request, Read);
}

// --- Filling a collection -------------------------------------------------------------------

namespace {

/// What a collection held before a listing, put back unless the listing ended whole. Made
/// before the listing, it takes the collection's items out (lfRefill) or notes how many it
/// holds (lfAppend); Commit, once the listing ended whole and the collection heard of it, lets
/// the listing stand and frees the former items. Rollback (and a guard that ends without
/// Commit) frees what the listing added and puts the former items back, in their order; that
/// never raises.
class TListingRefill {
 public:
  explicit TListingRefill(TCollection& Items, TListingFill Fill);
  ~TListingRefill() { Rollback(); }
  TListingRefill(const TListingRefill&) = delete;
  TListingRefill& operator=(const TListingRefill&) = delete;
  void Commit() noexcept;
  void Rollback() noexcept;

 private:
  TCollection& FItems;
  TListingFill FFill;
  /// lfRefill: the items the collection held, taken out.
  std::vector<std::unique_ptr<TCollectionItem>> FHeldItems;
  /// lfAppend: how many items the collection held.
  int FHeldCount = 0;
  bool FDone = false;
};

TListingRefill::TListingRefill(TCollection& Items, TListingFill Fill) : FItems(Items), FFill(Fill) {
  if (Fill == lfRefill)
    FHeldItems = Items.TakeItems();
  else
    FHeldCount = Items.Count();
}

void TListingRefill::Rollback() noexcept {
  if (FDone) return;
  FDone = true;
  // Run while an error unwinds: nothing here may raise. Putting the items back takes no
  // memory (the collection keeps its room); a change hook that raises is not heard, as the
  // error under way is the one to report.
  try {
    if (FFill == lfRefill) {
      FItems.RestoreItems(std::move(FHeldItems));
    } else {
      const internal::TUpdateScope<TCollection> update(FItems);
      while (FItems.Count() > FHeldCount) FItems.Delete(FItems.Count() - 1);
    }
  } catch (...) {
  }
}

void TListingRefill::Commit() noexcept {
  FDone = true;
  FHeldItems.clear();
}

// Ends the update FillWhole began without a word from the change hooks: an error is under way.
void EndUpdateQuietly(TCollection& Items) noexcept {
  try {
    Items.EndUpdate();
  } catch (...) {
  }
}

}  // namespace

void FillWhole(const TSecretMasker& Component, TCollection& Items,
               const std::function<void()>& List, TListingFill Fill) {
  Items.BeginUpdate();
  std::optional<TListingRefill> held;
  try {
    held.emplace(Items, Fill);
    MaskingErrors(Component, List);
  } catch (...) {
    if (held) held->Rollback();
    EndUpdateQuietly(Items);
    throw;
  }
  // The listing ended whole: the collection hears of it once, here. A change hook that
  // refuses the new items gets the former ones back (the same objects), and its exception
  // goes on, so that a raise always means the collection is as it was.
  try {
    Items.EndUpdate();
  } catch (...) {
    Items.BeginUpdate();
    held->Rollback();
    EndUpdateQuietly(Items);
    throw;
  }
  held->Commit();
}

void ReadPageWhole(const TSecretMasker& Component, TCollection& Items, TListingFill Fill,
                   TPagePosition& Position, TPagePosition From,
                   const std::function<std::string(const std::string& Next)>& Read) {
  FillWhole(
      Component, Items,
      [&] {
        std::string next = Read(From.Next);
        AcceptNextPage(From.Trail, next);
        From.Next = std::move(next);
      },
      Fill);
  Position = std::move(From);
}

bool TCloudBase::ListedWhole(const std::function<void()>& List) {
  try {
    List();
    return true;
  } catch (const EListingError& e) {
    FLastError = e.Code();
    FLastErrorText = ErrorTextOf(*this, e.Message());
  } catch (const Exception& e) {
    // A transport error (no reply, or one cut short) left its number in LastError already.
    if (LastRequestError() == 0) FLastError = kInvalidServerResponse;
    // Whatever raised it, what the listing read may be in its text.
    FLastErrorText = ErrorTextOf(*this, e.Message());
  }
  return false;
}

bool TCloudBase::FilledWhole(TCollection& Items, const std::function<void()>& List,
                             TListingFill Fill) {
  return ListedWhole([&] { FillWhole(*this, Items, List, Fill); });
}

}  // namespace nephora
