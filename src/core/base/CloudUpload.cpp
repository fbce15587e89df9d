// The uploads of TCloudBase: HttpsPut of a local file or of a stream, raw or in a multipart
// body, streamed in 4096-byte blocks over the HTTP client stand-in (platform/net/Http.h).

#include "core/base/CloudUpload.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudTransfer_p.h"
#include "core/base/CloudUpload_p.h"
#include "platform/net/Http.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "platform/system/Files.h"

namespace nephora {

TUploadPauseProc UploadPauseHook = [](std::chrono::milliseconds Duration) {
  std::this_thread::sleep_for(Duration);
};

std::string FormDataPartHeader(std::string_view Name, std::string_view FileName,
                               std::string_view ContentType) {
  return "Content-Disposition: form-data; name=" + MultipartQuoted(Name) +
         "; filename=" + MultipartQuoted(FileName) +
         "\r\nContent-Type: " + std::string(ContentType) + "\r\n\r\n";
}

namespace {

constexpr std::size_t kBlock = 4096;
constexpr std::size_t kBlocksPerWrite = 16;
constexpr std::size_t kMaxResponseHeader = 2048;
constexpr std::chrono::milliseconds kEndPause{200};

bool IsMultipart(THTTPCommand Command) {
  return Command == hcPostMultiPart || Command == hcPostMultiPartRelated ||
         Command == hcPutMultiPart;
}

// Whether the fixed boundary at Pos stands as the caller's own boundary line: "--" right
// before it at the start of the text or of a line, and the line ending right after it.
// Anything else ("--AaB03x--", "--AaB03xyz", a boundary inside a line) is the caller's data.
bool IsDelimiterLineAt(std::string_view Text, std::size_t Pos) {
  if (Pos < 2 || Text.substr(Pos - 2, 2) != "--") return false;
  if (Pos > 2 && Text[Pos - 3] != '\n') return false;
  const std::string_view rest = Text.substr(Pos + internal::kMultipartBoundary.size());
  return rest.starts_with("\r\n") || rest.starts_with("\n");
}

// A new boundary of Base that Text does not hold, so that no data can be read as a
// boundary line.
std::string BoundaryNotIn(std::string_view Base, std::string_view Text) {
  std::string boundary;
  do {
    boundary = internal::NewMultipartBoundary(Base);
  } while (Text.find(boundary) != std::string_view::npos);
  return boundary;
}

// Everything after the last "/", then after the last "\".
std::string LastSegment(std::string_view Text) {
  std::size_t p = Text.rfind('/');
  if (p != std::string_view::npos) Text.remove_prefix(p + 1);
  p = Text.rfind('\\');
  if (p != std::string_view::npos) Text.remove_prefix(p + 1);
  return std::string(Text);
}

// Folder and file name joined by one path delimiter ("/" or a "\" the folder ends with).
std::string JoinPath(const std::string& Dir, const std::string& Name) {
  if (Dir.empty()) return Name;
  if (Dir.back() == '/' || Dir.back() == '\\') return Dir + Name;
  return Dir + "/" + Name;
}

internal::TMultipartFrame FrameWith(THTTPCommand Command, std::string Boundary,
                                    std::string CustomData, bool Quoted, bool FinalLineBreak) {
  internal::TMultipartFrame frame;
  const bool related = Command == hcPostMultiPartRelated;
  frame.ContentType = std::string(related ? "multipart/related" : "multipart/form-data") +
                      "; boundary=" + (Quoted ? "\"" + Boundary + "\"" : Boundary);
  frame.Opening = related ? "\r\n" : "--" + Boundary + "\r\n";
  frame.Closing = "\r\n--" + Boundary + "--" + (FinalLineBreak ? "\r\n" : "");
  frame.CustomData = std::move(CustomData);
  frame.Boundary = std::move(Boundary);
  return frame;
}

}  // namespace

std::string internal::NewMultipartBoundary(std::string_view Base) {
  return std::string(Base) + HexEncode(RandomBytes(12));
}

internal::TMultipartFrame internal::FrameMultipart(THTTPCommand Command,
                                                   std::string_view CustomData) {
  const std::string boundary = BoundaryNotIn(kMultipartBoundary, CustomData);
  // The caller's boundary lines move to the request's boundary; the rest stays as written.
  std::string custom;
  std::size_t from = 0;
  for (std::size_t pos = CustomData.find(kMultipartBoundary); pos != std::string_view::npos;
       pos = CustomData.find(kMultipartBoundary, pos + 1)) {
    if (!IsDelimiterLineAt(CustomData, pos)) continue;
    custom.append(CustomData.substr(from, pos - from));
    custom += boundary;
    from = pos + kMultipartBoundary.size();
  }
  custom.append(CustomData.substr(from));
  return FrameWith(Command, boundary, std::move(custom), false, true);
}

internal::TMultipartFrame internal::FrameMultipart(THTTPCommand Command,
                                                   const TMultipartForm& Form) {
  // The parts go out exactly as given: the boundary is one that none of them holds.
  std::string boundary = BoundaryNotIn(Form.Base(), Form.PreambleText() + Form.CustomData({}));
  std::string custom = Form.CustomData(boundary);
  internal::TMultipartFrame frame = FrameWith(Command, std::move(boundary), std::move(custom),
                                              Form.Quoted(), Form.FinalLineBreak());
  // A related body opens with its first boundary line after the empty line.
  if (Command == hcPostMultiPartRelated)
    frame.Opening += Form.PreambleText() + "--" + frame.Boundary + "\r\n";
  else
    frame.Opening.insert(0, Form.PreambleText());
  return frame;
}

const char* internal::UploadVerb(THTTPCommand Command, bool Stream) {
  switch (Command) {
    case hcPost:
    case hcPostMultiPart:
    case hcPostMultiPartRelated:
      return "POST";
    case hcPatch:
      return Stream ? "PUT" : "PATCH";
    default:
      return "PUT";
  }
}

TMultipartForm& TMultipartForm::Part(std::string_view HeaderLines, std::string_view Body) {
  FParts.emplace_back(std::string(HeaderLines), std::string(Body));
  return *this;
}

TMultipartForm& TMultipartForm::Field(std::string_view Name, std::string_view Value) {
  return Part("Content-Disposition: form-data; name=" + MultipartQuoted(Name) + "\r\n", Value);
}

TMultipartForm& TMultipartForm::FileHeader(std::string_view Header) {
  FFileHeader = Header;
  return *this;
}

TMultipartForm& TMultipartForm::BoundaryBase(std::string_view Base) {
  FBase = Base;
  return *this;
}

TMultipartForm& TMultipartForm::Preamble(std::string_view Text) {
  FPreamble = Text;
  return *this;
}

TMultipartForm& TMultipartForm::QuotedBoundary() {
  FQuoted = true;
  return *this;
}

TMultipartForm& TMultipartForm::NoFinalLineBreak() {
  FFinalLineBreak = false;
  return *this;
}

std::string TMultipartForm::CustomData(std::string_view Boundary) const {
  std::string out;
  for (const auto& [headers, body] : FParts) {
    out += headers;
    out += "\r\n";
    out += body;
    out += "\r\n--";
    out += Boundary;
    out += "\r\n";
  }
  return out + FFileHeader;
}

namespace {

// The headers an upload adds, and its framing for the multipart commands.
std::vector<std::pair<std::string, THttpHeaderMode>> UploadHeaders(
    THTTPCommand Command, bool StreamForm, const std::string& Custom, std::int64_t Size,
    const internal::TMultipartFrame* Frame) {
  const std::string content = "Content-Length: " + IntToStr(Size) +
                              "\r\nContent-Type: application/octet-stream"
                              "\r\nContent-Transfer-Encoding: binary";
  switch (Command) {
    case hcPost:
      return {{Custom, hmAdd}, {content, hmAddOrReplace}};
    case hcPut:
      return {{Custom, hmAdd}, {content, hmAdd}};
    case hcPostMultiPart:
    case hcPostMultiPartRelated:
    case hcPutMultiPart:
      return {{Custom + "Content-Type: " + Frame->ContentType + "\r\n\r\n", hmAdd}};
    case hcPutNoHeader:
      if (StreamForm) return {};
      return {{"Content-Type: text/plain", hmAdd}};
    case hcPutData:
      return {{Custom, hmAdd}};
    case hcPatch:
      if (StreamForm) return {};
      return {{Custom, hmAdd}, {content, hmAdd}};
  }
  return {};
}

}  // namespace

internal::TUploadOutcome internal::SendUpload(TCloudBase& c, const std::string& Url,
                                              THTTPCommand Command, bool StreamForm,
                                              const TCoreCloudHeaders& CustomHeaders,
                                              const TMultipartFrame* Frame, TStream& Body,
                                              const std::string& ProgressName, bool Pause,
                                              void (*OnReply)(THttpRequest&, void*),
                                              void* Context) {
  TUploadOutcome outcome;
  const std::int64_t size = std::max<std::int64_t>(0, Body.Size() - Body.Position());
  const std::string custom = TCloudTransfer::HeaderText(CustomHeaders);
  auto frame = TCloudTransfer::Open(c, ExtractServer(Url), 443, UploadVerb(Command, StreamForm),
                                    RemoveServer(Url), "HTTP/1.1",
                                    hfNoCacheWrite | (c.UseSSL ? hfSecure : 0u), {}, {}, false);
  if (!frame.Request) {
    outcome.Failure = hecInvalidUrl;
    return outcome;
  }
  THttpRequest& request = *frame.Request;
  for (const auto& [text, mode] : UploadHeaders(Command, StreamForm, custom, size, Frame))
    if (!text.empty() && request.AddHeaders(text, mode) != 0) {
      outcome.Failure = hecInvalidHeader;
      return outcome;
    }

  std::int64_t total = size;
  if (Frame != nullptr)
    total += static_cast<std::int64_t>(Frame->Opening.size() + Frame->CustomData.size() +
                                       Frame->Closing.size());
  if (const std::uint32_t error = request.SendBegin(total)) {
    TCloudTransfer::RecordFailure(c, error);
    outcome.Failure = error;
    return outcome;
  }

  // The body is read in blocks of 4096 bytes with one progress event per block, but handed
  // to the connection up to kBlocksPerWrite blocks at a time: a write per block would cost
  // more than the transfer itself. Never more than announced is read, so a file that grows
  // meanwhile cannot break the framing.
  TSendPlan plan;
  plan.Block = kBlock;
  plan.BlocksPerWrite = kBlocksPerWrite;
  plan.Limit = size;
  plan.StopOnShortBlock = true;
  plan.EventOnEmptyRead = false;
  plan.ProgressName = ProgressName;
  plan.EventTotal = size;
  std::string opening, closing;
  if (Frame != nullptr) {
    opening = Frame->Opening + Frame->CustomData;
    closing = Frame->Closing;
  }
  void (*pause)() = nullptr;
  if (Pause)
    pause = [] {
      if (UploadPauseHook != nullptr) UploadPauseHook(kEndPause);
    };
  std::optional<THttpCallLimit> replyCall;
  const std::uint32_t failure =
      TCloudTransfer::SendBody(c, request, Body, plan, replyCall, opening, closing, pause);

  internal::TTextSink sink(outcome.Body);
  if (!TCloudTransfer::ReadReply(c, request, kBlock, sink, nullptr,
                                 TCloudTransfer::MemoryLimit(c))) {
    // LastError keeps the first failure of the request.
    if (failure != 0) TCloudTransfer::RecordFailure(c, failure);
    outcome.Failure = c.LastRequestError();
  }
  if (c.LogLevel == llDetail) TCloudTransfer::LogBody(c, "HTTPS PUT RESULT:", outcome.Body);
  outcome.Status = request.StatusCode();
  if (OnReply != nullptr) OnReply(request, Context);
  return outcome;
}

namespace {

using internal::TMultipartFrame;

// HttpsPut over the engine: the reply's bytes, and its first raw header lines.
std::string PutWithCustomData(TCloudBase& c, const std::string& Url, bool StreamForm,
                              const TCoreCloudHeaders& CustomHeaders, const std::string& CustomData,
                              THTTPCommand Command, TStream& Body, const std::string& ProgressName,
                              std::string* ResponseHeader) {
  std::unique_ptr<TMultipartFrame> frame;
  if (IsMultipart(Command))
    frame = std::make_unique<TMultipartFrame>(internal::FrameMultipart(Command, CustomData));
  void (*onReply)(THttpRequest&, void*) = nullptr;
  if (ResponseHeader != nullptr)
    onReply = [](THttpRequest& Request, void* Out) {
      *static_cast<std::string*>(Out) = Request.RawHeaders().substr(0, kMaxResponseHeader);
    };
  internal::TUploadOutcome outcome =
      internal::SendUpload(c, Url, Command, StreamForm, CustomHeaders, frame.get(), Body,
                           ProgressName, !StreamForm, onReply, ResponseHeader);
  // A request that got no reply reports its error in LastError only; a reply that came but
  // was not read to its end is never handed on as whole.
  if (outcome.Status != 0 && outcome.Failure != 0) internal::TCloudTransfer::RaiseReadFailure(c);
  return std::move(outcome.Body);
}

}  // namespace

std::string MultipartQuoted(std::string_view Text) {
  std::string out = "\"";
  for (const char ch : SanitizeUTF8(Text)) {
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) continue;
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + '"';
}

std::string TCloudBase::HttpsPut(const std::string& url, const std::string& tgtdir,
                                 const std::string& tgtfn, const TCoreCloudHeaders& customheaders,
                                 const std::string& customdata, THTTPCommand HttpCommand,
                                 std::string& HttpResponseHeader) {
  Log("HTTPS PUT: " + url);
  HttpResponseHeader.clear();
  const std::string path = JoinPath(tgtdir, tgtfn.empty() ? LastSegment(url) : tgtfn);
  if (!FileExists(path)) return std::string();
  TFileStream file(path, fmOpenRead);
  return PutWithCustomData(*this, url, false, customheaders, customdata, HttpCommand, file, path,
                           &HttpResponseHeader);
}

std::string TCloudBase::HttpsPut(const std::string& url, const std::string& tgtdir,
                                 const std::string& tgtfn, const TCoreCloudHeaders& customheaders,
                                 const std::string& customdata, THTTPCommand HttpCommand) {
  std::string ignored;
  return HttpsPut(url, tgtdir, tgtfn, customheaders, customdata, HttpCommand, ignored);
}

std::string TCloudBase::HttpsPut(const std::string& url, TStream& AStream,
                                 const TCoreCloudHeaders& customheaders,
                                 const std::string& customdata, THTTPCommand HttpCommand) {
  Log("HTTPS PUT: " + url);
  return PutWithCustomData(*this, url, true, customheaders, customdata, HttpCommand, AStream,
                           LastSegment(url), nullptr);
}

}  // namespace nephora
