// The uploads of TCloudBase: HttpsPut of a local file or of a stream, raw or in a multipart
// body, streamed in 4096-byte blocks over the HTTP client stand-in (platform/Http.h).

#include "core/CloudUpload.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "core/CloudBase.h"
#include "core/CloudTransfer_p.h"
#include "core/CloudUpload_p.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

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

const char* FileVerb(THTTPCommand Command) {
  switch (Command) {
    case hcPost:
    case hcPostMultiPart:
    case hcPostMultiPartRelated:
      return "POST";
    case hcPatch:
      return "PATCH";
    default:
      return "PUT";
  }
}

// Whether Needle stands in the text at Pos as the caller's own boundary line: "--" right
// before it, at the start of the text or of a line.
bool IsDelimiterAt(std::string_view Text, std::size_t Pos) {
  if (Pos < 2 || Text.substr(Pos - 2, 2) != "--") return false;
  return Pos == 2 || Text[Pos - 3] == '\n';
}

// Whether Needle occurs in Text other than as a boundary line.
bool ContainsOutsideDelimiters(std::string_view Text, std::string_view Needle) {
  for (std::size_t pos = Text.find(Needle); pos != std::string_view::npos;
       pos = Text.find(Needle, pos + 1))
    if (!IsDelimiterAt(Text, pos)) return true;
  return false;
}

// Whether Stream from its position to its end contains Needle; the position is restored.
bool StreamContains(TStream& Stream, std::string_view Needle) {
  const std::int64_t start = Stream.Position();
  std::vector<char> buffer(1 << 16);
  std::string window;
  bool found = false;
  for (;;) {
    const std::int64_t n = Stream.Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (n <= 0) break;
    window.append(buffer.data(), static_cast<std::size_t>(n));
    if (window.find(Needle) != std::string::npos) {
      found = true;
      break;
    }
    // Keep the tail that may begin a match spanning two blocks.
    if (window.size() >= Needle.size()) window.erase(0, window.size() - Needle.size() + 1);
  }
  Stream.SetPosition(start);
  return found;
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

}  // namespace

internal::TMultipartFrame internal::FrameMultipart(
    THTTPCommand Command, std::string_view CustomData,
    const std::function<bool(std::string_view)>& BodyContains) {
  TMultipartFrame frame;
  frame.Boundary = std::string(kMultipartBoundary);
  frame.CustomData = std::string(CustomData);
  if (ContainsOutsideDelimiters(CustomData, kMultipartBoundary) ||
      BodyContains(kMultipartBoundary)) {
    std::string boundary;
    for (int attempt = 0; attempt < 16; ++attempt) {
      boundary = "nephora" + HexEncode(RandomBytes(12));
      if (CustomData.find(boundary) == std::string_view::npos && !BodyContains(boundary)) break;
    }
    // The caller's boundary lines move to the new boundary.
    std::string custom;
    std::size_t from = 0;
    for (std::size_t pos = CustomData.find(kMultipartBoundary); pos != std::string_view::npos;
         pos = CustomData.find(kMultipartBoundary, pos + 1)) {
      if (!IsDelimiterAt(CustomData, pos)) continue;
      custom.append(CustomData.substr(from, pos - from));
      custom += boundary;
      from = pos + kMultipartBoundary.size();
    }
    custom.append(CustomData.substr(from));
    frame.Boundary = std::move(boundary);
    frame.CustomData = std::move(custom);
  }
  const bool related = Command == hcPostMultiPartRelated;
  frame.ContentType = std::string(related ? "multipart/related" : "multipart/form-data") +
                      "; boundary=" + frame.Boundary;
  frame.Opening = related ? "\r\n" : "--" + frame.Boundary + "\r\n";
  frame.Closing = "\r\n--" + frame.Boundary + "--\r\n";
  return frame;
}

namespace {

using internal::FrameMultipart;
using internal::TMultipartFrame;

// The steps of both uploads over the request frame.
struct TUpload {
  struct THeaders {
    std::string Text;
    THttpHeaderMode Mode;
  };

  // Body is read from its position; Size bytes of it are sent.
  static std::string Send(TCloudBase& c, const std::string& Url, const char* Verb,
                          const std::vector<THeaders>& Headers, const TMultipartFrame* Frame,
                          TStream& Body, std::int64_t Size, const std::string& ProgressName,
                          bool Pause, std::string* ResponseHeader) {
    using internal::TCloudTransfer;
    std::string result;
    auto frame =
        TCloudTransfer::Open(c, ExtractServer(Url), 443, Verb, RemoveServer(Url), "HTTP/1.1",
                             hfNoCacheWrite | (c.UseSSL ? hfSecure : 0u), {}, {}, false);
    if (!frame.Request) return result;
    THttpRequest& request = *frame.Request;
    for (const THeaders& h : Headers)
      if (!h.Text.empty() && request.AddHeaders(h.Text, h.Mode) != 0) return result;

    std::int64_t total = Size;
    if (Frame != nullptr)
      total += static_cast<std::int64_t>(Frame->Opening.size() + Frame->CustomData.size() +
                                         Frame->Closing.size());
    if (const std::uint32_t error = request.SendBegin(total)) {
      TCloudTransfer::RecordFailure(c, error);
      return result;
    }

    // The body is read in blocks of 4096 bytes with one progress event per block, but handed
    // to the connection up to kBlocksPerWrite blocks at a time: a write per block would cost
    // more than the transfer itself. Never more than announced is read, so a file that grows
    // meanwhile cannot break the framing.
    internal::TSendPlan plan;
    plan.Block = kBlock;
    plan.BlocksPerWrite = kBlocksPerWrite;
    plan.Limit = Size;
    plan.StopOnShortBlock = true;
    plan.EventOnEmptyRead = false;
    plan.ProgressName = ProgressName;
    plan.EventTotal = Size;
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
    const std::uint32_t failure =
        TCloudTransfer::SendBody(c, request, Body, plan, opening, closing, pause);

    // LastError keeps the first failure of the request.
    if (!TCloudTransfer::ReadReply(c, request, kBlock, result) && failure != 0)
      TCloudTransfer::RecordFailure(c, failure);
    if (c.LogLevel == llDetail) TCloudTransfer::LogBody(c, "HTTPS PUT RESULT:", result);
    if (ResponseHeader != nullptr)
      *ResponseHeader = request.RawHeaders().substr(0, kMaxResponseHeader);
    return result;
  }

  // The headers an upload adds, and its framing for the multipart commands.
  static std::vector<THeaders> HeadersFor(THTTPCommand Command, bool StreamForm,
                                          const std::string& Custom, std::int64_t Size,
                                          const TMultipartFrame* Frame) {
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

  static std::string Upload(TCloudBase& c, const std::string& Url, const char* Verb,
                            bool StreamForm, const TCoreCloudHeaders& CustomHeaders,
                            const std::string& CustomData, THTTPCommand Command, TStream& Body,
                            const std::string& ProgressName, std::string* ResponseHeader) {
    const std::int64_t size = std::max<std::int64_t>(0, Body.Size() - Body.Position());
    std::unique_ptr<TMultipartFrame> frame;
    if (IsMultipart(Command))
      frame = std::make_unique<TMultipartFrame>(FrameMultipart(
          Command, CustomData, [&](std::string_view b) { return StreamContains(Body, b); }));
    const std::string custom = internal::TCloudTransfer::HeaderText(CustomHeaders);
    return Send(c, Url, Verb, HeadersFor(Command, StreamForm, custom, size, frame.get()),
                frame.get(), Body, size, ProgressName, !StreamForm, ResponseHeader);
  }
};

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
  return TUpload::Upload(*this, url, FileVerb(HttpCommand), false, customheaders, customdata,
                         HttpCommand, file, path, &HttpResponseHeader);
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
  const bool post = HttpCommand == hcPost || HttpCommand == hcPostMultiPart ||
                    HttpCommand == hcPostMultiPartRelated;
  return TUpload::Upload(*this, url, post ? "POST" : "PUT", true, customheaders, customdata,
                         HttpCommand, AStream, LastSegment(url), nullptr);
}

}  // namespace nephora
