#include "webdav/protocol/CloudWebDavHttp.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

#include "core/convert/CloudEncoders.h"
#include "platform/markup/Xml.h"
#include "platform/net/Crypto.h"
#include "platform/net/Gzip.h"
#include "platform/net/Http.h"
#include "platform/net/HttpInternal_p.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudDavReports_p.h"
#include "webdav/protocol/CloudWebDav_p.h"

namespace nephora::webdav {

using internal::DavTargetOf;
using internal::TDavTarget;

namespace {

constexpr const char* kAgent = "User-Agent: rI Zuziru/5.4.17595.0";
constexpr int kMaxPasses = 3;
constexpr int kMaxRedirectHops = 5;
// Reply bodies are read in pieces of this size.
constexpr std::size_t kBodyChunk = std::size_t{64} << 10;
// The most memory a reply's Content-Length makes the client set aside before the body
// arrives: a larger body still comes in whole, but a false length takes no memory it never
// fills.
constexpr std::size_t kMaxReserve = std::size_t{64} << 20;

[[noreturn]] void RaiseSendError(std::uint32_t Code) {
  throw Exception("HttpSendRequest Error " + IntToStr(Code) + " Description " +
                  TProxyHttp::HttpError(Code));
}

[[noreturn]] void RaiseHttpStatus(int Status) {
  throw EWebDavHttpError(Status, std::string(), "HTTP Error " + IntToStr(Status));
}

// Verbs whose 207 Multi-Status reply reports the outcome of a change rather than a listing.
bool IsWriteVerb(const std::string& Method) {
  for (const char* verb : {"PUT", "DELETE", "MKCOL", "MOVE", "COPY", "LOCK"})
    if (Method == verb) return true;
  return false;
}

// The first status outside 2xx that a write's multistatus body names, with the precondition
// element of the same response; 0 when every status is 2xx. A body that is no multistatus
// tells nothing about the outcome, which counts as a failure (207).
int FailedMultiStatus(const std::string& Body, std::string& Precondition) {
  TXmlDocument doc;
  try {
    doc.LoadFromXML(Body);
  } catch (const Exception&) {
    return 207;
  }
  const TXmlNode root = doc.DocumentElement();
  if (root.IsNull() || root.LocalName() != "multistatus") return 207;
  for (const TXmlNode& response : root.ChildNodes()) {
    if (response.NodeType() != ntElement) continue;
    int failed = 0;
    // The response's own status, or that of any of its propstat elements.
    auto check = [&failed](const TXmlNode& node) {
      for (const TXmlNode& c : node.ChildNodes()) {
        if (c.NodeType() != ntElement || c.LocalName() != "status" || failed) continue;
        int code = internal::StatusCodeOf(Trim(c.Text()));
        if (code == 0) code = 207;
        if (code < 200 || code > 299) failed = code;
      }
    };
    check(response);
    for (const TXmlNode& c : response.ChildNodes())
      if (c.NodeType() == ntElement && c.LocalName() == "propstat") check(c);
    if (!failed) continue;
    for (const TXmlNode& c : response.ChildNodes())
      if (c.NodeType() == ntElement && c.LocalName() == "error")
        for (const TXmlNode& e : c.ChildNodes())
          if (e.NodeType() == ntElement && Precondition.empty()) Precondition = e.LocalName();
    return failed;
  }
  return 0;
}

bool IsFollowedRedirect(int Status) {
  return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

// The object path as it goes onto the request line: the blank, "#" (which would end the
// path as a fragment) and every byte outside printable ASCII percent-encoded (from UTF-8),
// everything else as it stands: the path is an href as a server wrote it, or a name the
// client encoded already (internal::EncodeNamePath), so "%" is never encoded twice.
std::string EncodeRequestObject(const std::string& Object) {
  std::string out;
  out.reserve(Object.size());
  for (const char ch : Object) {
    const auto b = static_cast<unsigned char>(ch);
    if (b <= 0x20 || b >= 0x7F || b == '#')
      AppendHexEscape(out, '%', b);
    else
      out += ch;
  }
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

// No CR, LF or other control character (a tab aside) may reach the header block, where it
// would end a line and let a value add headers of its own.
void CheckHeaderLines(const THeaderDictionary& Headers) {
  for (int i = 0; i < Headers.Count(); ++i) {
    const std::string line = Headers.Strings(i);
    for (const char ch : line) {
      const auto b = static_cast<unsigned char>(ch);
      if ((b < 0x20 && b != '\t') || b == 0x7F)
        throw EArgumentException("Invalid value of the HTTP header \"" + Headers.GetName(i) + "\"");
    }
  }
}

void DropHeaderLine(THeaderDictionary& Headers, const std::string& Name) {
  for (int i = Headers.FindNamePos(Name); i >= 0; i = Headers.FindNamePos(Name)) Headers.Delete(i);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THeaderDictionary

int THeaderDictionary::FindNamePos(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Strings(i);
    const std::size_t colon = line.find(FNameValueSeparator);
    if (colon != std::string::npos && SameText(std::string_view(line).substr(0, colon), Name))
      return i;
  }
  return -1;
}

std::string THeaderDictionary::GetValue(const std::string& Name) const {
  const int i = FindNamePos(Name);
  if (i < 0) return std::string();
  const std::string line = Strings(i);
  std::size_t p = line.find(FNameValueSeparator) + FNameValueSeparator.size();
  // Servers write "Name:value" as well as "Name: value".
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  return line.substr(p);
}

void THeaderDictionary::SetValue(const std::string& Name, const std::string& Value) {
  const int i = FindNamePos(Name);
  if (Trim(Value).empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const std::string line = Name + FNameValueSeparator + " " + Value;
  if (i >= 0)
    SetStrings(i, line);
  else
    Add(line);
}

std::string THeaderDictionary::GetName(int Index) const {
  const std::string line = Strings(Index);
  const std::size_t colon = line.find(FNameValueSeparator);
  return colon == std::string::npos ? std::string() : line.substr(0, colon);
}

void THeaderDictionary::SetName(int Index, const std::string& Value) {
  const std::string line = Strings(Index);
  const std::size_t colon = line.find(FNameValueSeparator);
  if (colon == std::string::npos || line.compare(0, colon, Value) == 0) return;
  SetStrings(Index, Value + FNameValueSeparator + line.substr(colon + FNameValueSeparator.size()));
}

// ---------------------------------------------------------------------------------------------
// TProxyHttp: URL splitting

std::string TProxyHttp::GetProtocol(const std::string& Url) {
  const std::size_t p = Url.find("://");
  return p == std::string::npos ? std::string() : Url.substr(0, p);
}

namespace {
// The host part: after the first "://" (the whole text without one), up to the first "/".
std::string HostPartOf(const std::string& Url) {
  const std::size_t p = Url.find("://");
  const std::string rest = p == std::string::npos ? Url : Url.substr(p + 3);
  return rest.substr(0, rest.find('/'));
}
}  // namespace

std::string TProxyHttp::GetServerAddress(const std::string& Url, bool WithoutPort) {
  const std::string host = HostPartOf(Url);
  return WithoutPort ? host.substr(0, host.find(':')) : host;
}

std::string TProxyHttp::GetPort(const std::string& Url) {
  if (Url.find("://") == std::string::npos) return std::string();
  const std::string host = HostPartOf(Url);
  const std::size_t colon = host.find(':');
  return colon == std::string::npos ? std::string() : host.substr(colon + 1, 255);
}

std::string TProxyHttp::GetPath(const std::string& Url) {
  const std::size_t p = Url.find("://");
  if (p == std::string::npos) return Url;
  const std::size_t slash = Url.find('/', p + 3);
  return slash == std::string::npos ? std::string() : Url.substr(slash);
}

TDavTarget internal::DavTargetOf(const std::string& Url) {
  TDavTarget t;
  t.Scheme = LowerCase(TProxyHttp::GetProtocol(Url));
  t.Host = LowerCase(TProxyHttp::GetServerAddress(Url, true));
  t.Port = t.Scheme == "https" ? 443 : 80;
  const std::string port = TProxyHttp::GetPort(Url);
  // The port text is not quoted: in "https://user:password@host/" it holds the password.
  if (!port.empty() && !TryStrToInt(port, t.Port))
    throw EConvertError("The port of the URL is not a valid integer value");
  return t;
}

std::string TProxyHttp::HttpError(std::uint32_t Code) {
  std::string text = HttpErrorMessage(Code);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
    text.pop_back();
  return text;
}

// ---------------------------------------------------------------------------------------------
// TProxyHttp: requests

TProxyHttp::TProxyHttp(TComponent* AOwner)
    : TComponent(AOwner), FHSession(std::make_unique<THttpSession>(kAgent)) {}

TProxyHttp::~TProxyHttp() = default;

void TProxyHttp::ProcessResponseHeader() {
  ResponseContentEncoding = ResponseHeaders.GetValue("Content-Encoding");
  const std::string ct = ResponseHeaders.GetValue("Content-Type");
  const std::size_t semi = ct.find(';');
  ResponseContentType = ct.substr(0, semi);
  ResponseContentCharset = semi == std::string::npos ? std::string() : ct.substr(semi + 1, 255);
}

namespace {

// One URL of a DoRequest: up to three sends (the later ones after a 401 or 407). Gives 0
// once a 2xx reply was read, or the status of a redirect for the caller to follow.
struct TDavExchange {
  TProxyHttp& Http;
  THttpSession& Session;
  bool Conditional = false;  // the request carries If-Match or If-None-Match
  bool CreateOnly = false;   // ... and it is If-None-Match

  int Run(const std::string& Method, const std::string& Url, const std::string& HeaderBlock,
          const std::string& Body, TStream* ResponseContent, void (*Received)(TProxyHttp&)) {
    const TDavTarget target = DavTargetOf(Url);
    THttpFlags flags = hfKeepConnection | hfNoCacheWrite | hfPassive;
    if (target.Scheme == "https") flags |= hfSecure;
    // No credentials on the connection: the Basic header is the only authentication sent,
    // and no Digest or NTLM challenge is answered.
    THttpConnection connection(Session, TProxyHttp::GetServerAddress(Url, true), target.Port);
    const std::string object = EncodeRequestObject(TProxyHttp::GetPath(Url));

    for (int pass = 0; pass < kMaxPasses; ++pass) {
      // A request of its own for each pass, so each goes out on a fresh connection: an
      // HTTP/1.0 server may close the one it answered on.
      std::uint32_t error = 0;
      auto request = THttpRequest::Open(connection, Method, object, "HTTP/1.0", flags, error);
      if (!request) RaiseSendError(error);
      if (Http.IgnoreCertificateError) nephora::internal::SkipCertificateChecks(*request);
      if (const std::uint32_t e = request->Send(HeaderBlock, Body)) RaiseSendError(e);
      const int status = request->StatusCode();
      if (status == 0) {
        throw Exception("HttpQueryInfo Error " + IntToStr(std::uint32_t{hecHeaderNotFound}) +
                        " Description " + TProxyHttp::HttpError(hecHeaderNotFound));
      }
      Http.ResponseRawHeader = request->RawHeaders();
      Http.ResponseHeaders.SetText(Http.ResponseRawHeader);
      for (int i = Http.ResponseHeaders.Count() - 1; i >= 0; --i)
        if (Http.ResponseHeaders.Strings(i).empty()) Http.ResponseHeaders.Delete(i);
      Received(Http);

      if (status == 207 && IsWriteVerb(Method)) {
        // The outcome of a write inside a multistatus body: read even when nobody asked.
        TMemoryStream body;
        ReadBody(*request, body);
        body.SetPosition(0);
        const std::string text = ReadAll(body);
        std::string precondition;
        if (const int failed = FailedMultiStatus(text, precondition)) {
          throw EWebDavHttpError(failed, precondition,
                                 "HTTP Error " + IntToStr(failed) +
                                     (precondition.empty() ? "" : " (" + precondition + ")"));
        }
        if (ResponseContent != nullptr) {
          ResponseContent->SetSize(0);
          ResponseContent->WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        }
        return 0;
      }
      if (status >= 200 && status <= 299) {
        if (ResponseContent != nullptr) ReadBody(*request, *ResponseContent);
        return 0;
      }
      if (IsFollowedRedirect(status)) return status;
      if (status == 401 || status == 407) continue;
      if (status == 412 && Conditional) {
        const std::string what = URLDecode(object);
        throw EWebDavConflict(
            status, std::string(),
            "HTTP Error 412: " + what +
                (CreateOnly ? " already exists on the server" : " was changed on the server") +
                "; nothing was written");
      }
      // Every other status is final: sending it again would not change the answer.
      RaiseHttpStatus(status);
    }
    throw Exception("Invalid Username or password");
  }

  // The body replaces the stream's content; a failing read (a dropped connection, a body
  // shorter than its Content-Length) is an error, never a short body taken as whole. Only a
  // body the reply labels gzip is inflated.
  void ReadBody(THttpRequest& Request, TStream& Target) {
    Target.SetSize(0);
    Target.SetPosition(0);
    const bool gzip = SameText(Http.ResponseContentEncoding, "gzip");
    std::int64_t announced = 0;
    if (!TryStrToInt64(Trim(Http.ResponseHeaders.GetValue("Content-Length")), announced))
      announced = 0;
    const std::size_t room =
        announced > 0 ? std::min(static_cast<std::size_t>(announced), kMaxReserve) : 0;
    auto* whole = dynamic_cast<internal::TReplyBuffer*>(&Target);
    std::string packed;
    if (gzip)
      packed.reserve(room);
    else if (whole != nullptr)
      whole->Reserve(room);
    std::unique_ptr<char[]> chunk(new char[kBodyChunk]);
    for (;;) {
      std::size_t n = 0;
      if (const std::uint32_t e = Request.Read(chunk.get(), kBodyChunk, n)) RaiseSendError(e);
      if (n == 0) break;
      if (gzip) {
        // The packed body is bounded like the inflated one.
        if (packed.size() + n > kGzipInflateLimit) RaiseSendError(hecDecodingFailed);
        packed.append(chunk.get(), n);
      } else {
        Target.WriteBuffer(chunk.get(), static_cast<std::int64_t>(n));
      }
    }
    if (!gzip) return;
    std::string plain;
    if (!GzipInflate(packed, plain)) RaiseSendError(hecDecodingFailed);
    packed = std::string();
    if (whole != nullptr)
      whole->Adopt(std::move(plain));
    else
      Target.WriteBuffer(plain.data(), static_cast<std::int64_t>(plain.size()));
  }
};

}  // namespace

void TProxyHttp::DoRequest(const std::string& Method, const std::string& Url, TStream* Source,
                           TStream* ResponseContent) {
  struct TClearRequestHeaders {
    THeaderDictionary& Headers;
    ~TClearRequestHeaders() { Headers.Clear(); }
  } clearOnExit{RequestHeaders};

  RequestHeaders.SetValue("Authorization", "Basic " + Base64EncodeBytes(Username + ":" + Password));
  ResponseHeaders.Clear();
  RequestHeaders.SetValue("Content-Type", ContentType);
  RequestHeaders.SetValue("Accept-Charset", CharSet);
  CheckHeaderLines(RequestHeaders);

  std::string body;
  if (Source != nullptr) {
    Source->SetPosition(0);
    body.resize(static_cast<std::size_t>(Source->Size()));
    if (!body.empty()) Source->ReadBuffer(body.data(), static_cast<std::int64_t>(body.size()));
  }
  FHSession->Timeouts.ReceiveMs = static_cast<std::int32_t>(
      std::min<std::uint32_t>(Timeout, std::numeric_limits<std::int32_t>::max()));
  // The idle time-out alone lets a server that sends a byte now and then hold the caller
  // for ever: the whole exchange, redirects included, also has a deadline.
  std::optional<THttpCallLimit> deadline;
  if (TotalTimeout != 0)
    deadline.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(TotalTimeout));

  const TDavTarget origin = DavTargetOf(Url);
  std::string method = Method;
  std::string url = Url;
  THeaderDictionary headers;
  headers.Assign(&RequestHeaders);
  TDavExchange exchange{*this, *FHSession};
  exchange.CreateOnly = headers.FindNamePos("If-None-Match") >= 0;
  exchange.Conditional = exchange.CreateOnly || headers.FindNamePos("If-Match") >= 0;
  for (int hop = 0;; ++hop) {
    const int status = exchange.Run(method, url, headers.HeaderText(), body, ResponseContent,
                                    [](TProxyHttp& h) { h.ProcessResponseHeader(); });
    if (status == 0) return;

    // A redirect: followed at most kMaxRedirectHops times, never from https to http.
    const std::string location = ResponseHeaders.GetValue("Location");
    const std::string next = location.empty() ? std::string() : ResolveHttpUrl(url, location);
    if (hop >= kMaxRedirectHops || next.empty()) RaiseHttpStatus(status);
    const TDavTarget to = DavTargetOf(next);
    if (DavTargetOf(url).Scheme == "https" && to.Scheme != "https") RaiseHttpStatus(status);
    // The credentials stay with the scheme, host and port they were given for.
    if (!(to == origin)) DropHeaderLine(headers, "Authorization");
    if (status == 303) {
      method = "GET";
      body.clear();
      DropHeaderLine(headers, "Content-Type");
    }
    if (Source != nullptr) Source->SetPosition(0);
    if (ResponseContent != nullptr) ResponseContent->SetSize(0);
    url = next;
  }
}

}  // namespace nephora::webdav
