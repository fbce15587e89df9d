// The write requests of TCloudBase: HttpsPost, HttpsPatch, the text HttpsPut, HttpsUpdate,
// HttpPost and DoRequest, over the HTTP client stand-in (platform/Http.h).

#include "core/CloudHttpWrite.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "core/CloudBase.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace {

// The write routines read replies in pieces of 1025 bytes and stream bodies in writes of
// 1024 bytes.
constexpr std::size_t kPiece = 1025;
constexpr std::size_t kWriteBlock = 1024;
// DoRequest hands back no reply headers longer than this.
constexpr std::size_t kMaxReplyHeaders = 65535;

using TStatusSet = std::initializer_list<int>;
// The statuses for which each routine reads the reply body.
constexpr TStatusSet kPostStatuses = {200, 201, 400, 401, 402, 403};
// This set lacks 402. HttpsPatch and every streamed send use it.
constexpr TStatusSet kStreamStatuses = {200, 201, 400, 401, 403};
// Only HttpsPut also reads the body of a 409 reply.
constexpr TStatusSet kPutStatuses = {200, 201, 400, 401, 403, 409};
constexpr TStatusSet kEveryStatus = {};  // empty: the reply is read whatever the status

bool InSet(int Status, TStatusSet Set) {
  // An empty set matches every status; HttpsUpdate and HttpPost rely on this to read any reply.
  if (Set.size() == 0) return true;
  for (int s : Set)
    if (s == Status) return true;
  return false;
}

// The reply's Content-Length (0 when absent or not a number).
std::int64_t ContentLength(const THttpRequest& Request) {
  std::int64_t length = 0;
  if (!TryStrToInt64(Request.HeaderValue("Content-Length"), length) || length < 0) return 0;
  return length;
}

}  // namespace

// Shared by every write routine for the text of a failed step.
std::string internal::HttpStepError(const char* Step, std::uint32_t Code) {
  return std::string(Step) + " Error " + IntToStr(Code) + " Description " +
         TCloudBase::HttpError(Code);
}

TCoreCloudHeaders internal::SplitRawHeaders(std::string_view Raw) {
  TCoreCloudHeaders headers;
  while (!Raw.empty()) {
    const std::size_t end = Raw.find("\r\n");
    const std::string_view line = Raw.substr(0, end);
    // With no further CR LF, the rest is the last line and the loop ends.
    Raw.remove_prefix(end == std::string_view::npos ? Raw.size() : end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      headers.push_back({std::string(), std::string(line)});
    else
      headers.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))});
  }
  return headers;
}

std::uint32_t internal::ReadReplyBody(THttpRequest& Request, std::size_t Piece, std::string& Body) {
  std::vector<char> buffer(Piece);
  for (;;) {
    std::size_t n = 0;
    // Answers the first read error, with Body keeping what arrived before it. Answers 0 after the
    // empty read that ends the reply.
    if (const std::uint32_t error = Request.Read(buffer.data(), buffer.size(), n)) return error;
    if (n == 0) return 0;
    Body.append(buffer.data(), n);
  }
}

// Steps of the write routines. A friend of TCloudBase: they log, fire the progress events
// and keep the port and the last error in the component.
struct internal::TCloudHttpWrite {
  // How a routine with a body given as text talks to the server.
  struct TCall {
    TCall(const char* AVerb, const char* ARequestPrefix, const char* AStatusPrefix)
        : Verb(AVerb), RequestPrefix(ARequestPrefix), StatusPrefix(AStatusPrefix) {}
    const char* Verb;
    const char* RequestPrefix;  // nullptr: no request line is logged
    const char* StatusPrefix;
    THttpFlags Flags = 0;  // hfSecure included where it applies
    int DefaultPort = 443;
    std::string UserName;
    std::string Password;
    // One send failing because the server asks for a client certificate is repeated.
    bool RepeatOnClientCertificate = false;
  };

  static THttpFlags FrameFlags(const TCloudBase& c) {
    // These flags are shared by POST, PATCH, the text PUT and the streamed send. hfSecure is added
    // only when UseSSL is set.
    return hfPassive | hfKeepConnection | (c.UseSSL ? hfSecure : 0u);
  }

  static void SplitServer(TCloudBase& c, const std::string& ServerName, int DefaultPort,
                          std::string& Host) {
    Host = RemovePortNumber(ServerName);
    std::int32_t port = ExtractPortNumber(ServerName);
    if (port == 0) port = DefaultPort;
    // A port in ServerName wins; 0 takes DefaultPort. FPort keeps the port that was used.
    c.FPort = port;
  }

  static int QueryStatus(THttpRequest& Request, std::uint32_t Failure) {
    const int status = Request.StatusCode();
    // A send failure passed in as Failure is reported in place of the missing-header code, so a
    // streamed send that failed raises with its own error.
    if (status == 0)
      throw Exception(HttpStepError("HttpQueryInfo", Failure != 0 ? Failure : hecHeaderNotFound));
    return status;
  }

  // The frame up to the status line, then OnReply(request, status); answers the status.
  template <class OnReply>
  static int SendText(TCloudBase& c, const TCall& Call, const std::string& ServerName,
                      const std::string& Resource, const std::string& HeaderText,
                      const std::string& Body, OnReply Reply) {
    std::string host;
    SplitServer(c, ServerName, Call.DefaultPort, host);
    if (Call.RequestPrefix != nullptr) c.Log(Call.RequestPrefix + ServerName + Resource);
    THttpSession session(c.Agent);
    THttpConnection connection(session, host, c.FPort, Call.UserName, Call.Password);
    std::uint32_t error = 0;
    auto request =
        THttpRequest::Open(connection, Call.Verb, Resource, "HTTP/1.0", Call.Flags, error);
    if (!request) throw Exception(HttpStepError("HttpOpenRequest", error));
    error = request->Send(HeaderText, Body);
    // The send is repeated only once, and only when the call allows it; PostCall sets that flag. A
    // second failure raises like any other.
    if (error == hecClientAuthCertNeeded && Call.RepeatOnClientCertificate)
      error = request->Send(HeaderText, Body);
    if (error != 0) throw Exception(HttpStepError("HttpSendRequest", error));
    const int status = QueryStatus(*request, 0);
    c.Log(Call.StatusPrefix + IntToStr(status));
    // Reply runs while the request is still open. The body can be read only inside this call,
    // before the request, connection and session go out of scope.
    Reply(*request, status);
    return status;
  }

  // Reads the reply into Response when Status is in Set, logging it at llDetail after
  // ResultPrefix; a reply cut short keeps what arrived and leaves its error in LastError.
  static void ReadText(TCloudBase& c, THttpRequest& Request, int Status, TStatusSet Set,
                       const char* ResultPrefix, std::string& Response) {
    // A status outside Set leaves Response empty, but the empty text is still logged at llDetail.
    if (InSet(Status, Set)) {
      if (const std::uint32_t error = ReadReplyBody(Request, kPiece, Response))
        c.FLastError = static_cast<std::int32_t>(error);
    }
    if (c.LogLevel == llDetail) c.LogBody(ResultPrefix, Response);
  }

  static int TextReply(TCloudBase& c, const TCall& Call, const std::string& ServerName,
                       const std::string& Resource, const std::string& HeaderText,
                       const std::string& PostData, std::string& Response, TStatusSet Set,
                       const char* ResultPrefix) {
    // Response is cleared first, so nothing the caller's string held survives into the reply.
    Response.clear();
    return SendText(c, Call, ServerName, Resource, HeaderText, PostData,
                    [&](THttpRequest& request, int status) {
                      ReadText(c, request, status, Set, ResultPrefix, Response);
                    });
  }

  // Reads the reply in pieces, handing each to Sink and firing DoDownloadProgress after
  // every read (the last, empty one included). Answers whether it was read to its end.
  template <class Sink>
  static bool ReadWithProgress(TCloudBase& c, THttpRequest& Request,
                               const std::string& ProgressName, Sink sink) {
    // Here the total is always Content-Length, since no size comes from the caller. Example: 1500
    // bytes report 1025, 1500, then 1500 again.
    const std::int64_t total = ContentLength(Request);
    std::vector<char> buffer(kPiece);
    std::int64_t position = 0;
    for (;;) {
      std::size_t n = 0;
      if (const std::uint32_t error = Request.Read(buffer.data(), buffer.size(), n)) {
        // false tells HttpsPost not to replace the file with a reply cut short.
        c.FLastError = static_cast<std::int32_t>(error);
        return false;
      }
      if (n > 0) {
        sink(buffer.data(), n);
        position += static_cast<std::int64_t>(n);
      }
      c.DoDownloadProgress(ProgressName, position, total);
      if (n == 0) return true;
    }
  }

  // The streamed send of DoRequest (FromStart false) and HttpsPost (FromStart true).
  static int SendStream(TCloudBase& c, const std::string& Verb, const std::string& FileName,
                        const std::string& ServerName, const std::string& Resource,
                        const TCoreCloudHeaders& Headers, TStream& Stream, bool FromStart,
                        const char* RequestPrefix, std::string& Response,
                        TCoreCloudHeaders* ReplyHeaders) {
    std::string host;
    SplitServer(c, ServerName, 443, host);
    // HttpsPost sends the whole stream; DoRequest sends from the caller's position. Example: a
    // 5000-byte stream at position 1000 announces 4000 for DoRequest and 5000 for HttpsPost.
    if (FromStart) Stream.SetPosition(0);
    // The length announced is what is sent: the stream from its position to its end.
    const std::int64_t length = Stream.Size() - Stream.Position();
    TCoreCloudHeaders all = Headers;
    // Content-Length is added only when there are caller headers or reply headers are wanted.
    // DoRequest always adds it; HttpsPost adds it only when it has headers.
    if (!all.empty() || ReplyHeaders != nullptr) AddHeader(all, "Content-Length", IntToStr(length));
    const std::string headerText = TCloudBase::GenerateHeader(all);
    c.Log(RequestPrefix + ServerName + Resource);
    Response.clear();

    THttpSession session(c.Agent);
    THttpConnection connection(session, host, c.FPort);
    std::uint32_t error = 0;
    auto request = THttpRequest::Open(connection, Verb, Resource, "HTTP/1.0", FrameFlags(c), error);
    if (!request) throw Exception(HttpStepError("HttpOpenRequest", error));
    // The headers are attached before SendBegin, which announces the body length.
    if ((error = request->AddHeaders(headerText, hmAdd)) != 0)
      throw Exception(HttpStepError("HttpSendRequest", error));

    // failure holds the first error of the begin, write or end step; once it is set, the later
    // steps are skipped.
    std::uint32_t failure = request->SendBegin(length);
    if (failure == 0) {
      char buffer[kWriteBlock];
      for (;;) {
        // Each round reads up to 1024 bytes and then reports upload progress, the final empty
        // round included. Example: 2500 bytes from position 0 report 1024, 2048, 2500, then 2500
        // again.
        const std::int64_t n = Stream.Read(buffer, sizeof buffer);
        if (n > 0) {
          std::size_t written = 0;
          failure = request->Write(buffer, static_cast<std::size_t>(n), written);
          if (failure != 0) break;
        }
        c.DoUploadProgress(FileName, Stream.Position(), Stream.Size());
        if (n <= 0) break;
      }
    }
    if (failure == 0) failure = request->EndRequest();
    // A send failure does not raise here. If no status can be read, QueryStatus raises with this
    // code; with a status, the failure stays in FLastError and the reply is still read.
    if (failure != 0) c.FLastError = static_cast<std::int32_t>(failure);

    const int status = QueryStatus(*request, failure);
    c.Log("HTTPS POST RES:" + IntToStr(status));
    ReadText(c, *request, status, kStreamStatuses, "HTTPS POST RESULT:", Response);
    if (ReplyHeaders != nullptr) {
      const std::string& raw = request->RawHeaders();
      *ReplyHeaders = raw.size() > kMaxReplyHeaders ? TCoreCloudHeaders() : SplitRawHeaders(raw);
    }
    return status;
  }

  static TCall PostCall(const TCloudBase& c, THTTPCommand Command, std::string UserName = {},
                        std::string Password = {}) {
    // PATCH is used only for hcPatch; every other command posts.
    TCall call{Command == hcPatch ? "PATCH" : "POST", "HTTPS POST: ", "HTTPS POST RES:"};
    call.Flags = FrameFlags(c);
    call.UserName = std::move(UserName);
    call.Password = std::move(Password);
    call.RepeatOnClientCertificate = true;
    return call;
  }
};

using internal::TCloudHttpWrite;

int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          const TCoreCloudHeaders& Headers, const std::string& PostData,
                          std::string& Response, THTTPCommand HttpCommand) {
  // With empty user name and password, the connection carries no credentials.
  return HttpsPost(ServerName, Resource, std::string(), std::string(), Headers, PostData, Response,
                   HttpCommand);
}

int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          const std::string& UserName, const std::string& Password,
                          const TCoreCloudHeaders& Headers, const std::string& PostData,
                          std::string& Response, THTTPCommand HttpCommand) {
  return TCloudHttpWrite::TextReply(
      *this, TCloudHttpWrite::PostCall(*this, HttpCommand, UserName, Password), ServerName,
      Resource, GenerateHeader(Headers), PostData, Response, kPostStatuses, "HTTPS POST RESULT:");
}

int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          const std::string& FileName, const TCoreCloudHeaders& Headers,
                          const std::string& PostData) {
  const std::string headerText = GenerateHeader(Headers);
  return TCloudHttpWrite::SendText(
      *this, TCloudHttpWrite::PostCall(*this, hcPost), ServerName, Resource, headerText, PostData,
      [&](THttpRequest& request, int status) {
        // The reply is read whole into memory first, with FileName as the progress name, before
        // the file is touched.
        if (InSet(status, kPostStatuses)) {
          std::string body;
          const bool complete = TCloudHttpWrite::ReadWithProgress(
              *this, request, FileName,
              [&](const char* data, std::size_t n) { body.append(data, n); });
          // Only a whole success reply replaces the file; an error page never does.
          if (complete && status >= 200 && status < 300) WriteFileAtomic(FileName, body);
          // The body is logged whether or not it went to the file, and so is an error page.
          LogBody("HTTPS GET RESULT:", body);
        }
        if (LogLevel == llDetail) Log("HTTPS POST RESULT:" + IntToStr(status));
      });
}

int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          TStream& Stream, const TCoreCloudHeaders& Headers,
                          const std::string& PostData) {
  const std::string headerText = GenerateHeader(Headers);
  return TCloudHttpWrite::SendText(
      *this, TCloudHttpWrite::PostCall(*this, hcPost), ServerName, Resource, headerText, PostData,
      [&](THttpRequest& request, int status) {
        if (InSet(status, kPostStatuses)) {
          // Data is appended at Stream's position. A failed read keeps the partial data, and its
          // error is found only in FLastError.
          TCloudHttpWrite::ReadWithProgress(
              *this, request, std::string(), [&](const char* data, std::size_t n) {
                Stream.WriteBuffer(data, static_cast<std::int64_t>(n));
              });
          Log("HTTPS GET RESULT:", Stream);
        }
        if (LogLevel == llDetail) Log("HTTPS POST RESULT:" + IntToStr(status));
      });
}

int TCloudBase::HttpsPost(const std::string& FileName, const std::string& ServerName,
                          const std::string& Resource, const TCoreCloudHeaders& Headers,
                          TStream& RequestStream, std::string& Response, THTTPCommand HttpCommand) {
  return TCloudHttpWrite::SendStream(*this, HttpCommand == hcPatch ? "PATCH" : "POST", FileName,
                                     ServerName, Resource, Headers, RequestStream, true,
                                     "HTTPS POST: ", Response, nullptr);
}

int TCloudBase::HttpsPatch(const std::string& ServerName, const std::string& Resource,
                           const TCoreCloudHeaders& Headers, const std::string& PostData,
                           std::string& Response) {
  return HttpsPatch(ServerName, Resource, std::string(), std::string(), Headers, PostData,
                    Response);
}

int TCloudBase::HttpsPatch(const std::string& ServerName, const std::string& Resource,
                           const std::string& UserName, const std::string& Password,
                           const TCoreCloudHeaders& Headers, const std::string& PostData,
                           std::string& Response) {
  // PATCH logs with its own prefixes and reads the body for the same statuses as a streamed send,
  // 402 excluded.
  TCloudHttpWrite::TCall call{"PATCH", "HTTPS Patch: ", "HTTPS Patch RES:"};
  call.Flags = TCloudHttpWrite::FrameFlags(*this);
  call.UserName = UserName;
  call.Password = Password;
  return TCloudHttpWrite::TextReply(*this, call, ServerName, Resource, GenerateHeader(Headers),
                                    PostData, Response, kStreamStatuses, "HTTPS Patch RESULT:");
}

int TCloudBase::HttpsPut(const std::string& ServerName, const std::string& Resource,
                         const TCoreCloudHeaders& Headers, const std::string& PostData,
                         std::string& Response) {
  // With no request prefix, the PUT logs only its status and its result.
  TCloudHttpWrite::TCall call{"PUT", nullptr, "HTTPS PUT RES:"};
  call.Flags = TCloudHttpWrite::FrameFlags(*this);
  // The entries joined by CR LF, without a line break after the last.
  std::string headerText = GenerateHeader(Headers);
  // Drops the final CR LF. Example: "A: 1\r\nB: 2\r\n" becomes "A: 1\r\nB: 2". An empty list stays
  // empty.
  if (!headerText.empty()) headerText.resize(headerText.size() - 2);
  return TCloudHttpWrite::TextReply(*this, call, ServerName, Resource, headerText, PostData,
                                    Response, kPutStatuses, "HTTPS PUT RESULT:");
}

int TCloudBase::HttpsUpdate(const std::string& ServerName, const std::string& Resource,
                            const TCoreCloudHeaders& Headers, const std::string& PostData,
                            std::string& Response) {
  TCloudHttpWrite::TCall call{"PUT", "HTTPS POST: ", "HTTPS POST RES:"};
  // Only hfSecure applies here, without passive or keep-connection, and a send that asks for a
  // client certificate is not repeated.
  call.Flags = UseSSL ? hfSecure : 0u;
  return TCloudHttpWrite::TextReply(*this, call, ServerName, Resource, GenerateHeader(Headers),
                                    PostData, Response, kEveryStatus, "HTTPS POST RESULT:");
}

int TCloudBase::HttpPost(const std::string& ServerName, const std::string& Resource,
                         const TCoreCloudHeaders& Headers, const std::string& PostData,
                         std::string& Response) {
  TCloudHttpWrite::TCall call{"POST", "HTTP POST: ", "HTTP POST RES:"};
  // Plain HTTP: with no port in ServerName, the connection goes to port 80.
  call.Flags = hfReload | hfKeepConnection | hfPragmaNoCache;  // never secure
  call.DefaultPort = 80;
  return TCloudHttpWrite::TextReply(*this, call, ServerName, Resource, GenerateHeader(Headers),
                                    PostData, Response, kEveryStatus, "HTTPS POST RESULT:");
}

int TCloudBase::DoRequest(const std::string& Verb, const std::string& FileName,
                          const std::string& Server, const std::string& ObjectName,
                          TCoreCloudHeaders& Headers, const std::string& Text,
                          std::string& Response) {
  TStringStream stream(Text);
  // The streamed DoRequest sends from the stream's position, so starting at 0 sends the whole of
  // Text.
  stream.SetPosition(0);
  return DoRequest(Verb, FileName, Server, ObjectName, Headers, stream, Response);
}

int TCloudBase::DoRequest(const std::string& Verb, const std::string& FileName,
                          const std::string& Server, const std::string& ObjectName,
                          TCoreCloudHeaders& Headers, TStream& Stream, std::string& Response) {
  TCoreCloudHeaders replyHeaders;
  const int status =
      TCloudHttpWrite::SendStream(*this, Verb, FileName, Server, ObjectName, Headers, Stream, false,
                                  "HTTPS DoRequest: ", Response, &replyHeaders);
  // Headers is in-out: it carries the request headers in and, on return, holds the reply's
  // headers. An exception from the send leaves it unchanged.
  Headers = std::move(replyHeaders);
  return status;
}

}  // namespace nephora
