// The write requests of TCloudBase: HttpsPost, HttpsPatch, the text HttpsPut, HttpsUpdate,
// HttpPost and DoRequest, over the HTTP client stand-in (platform/net/Http.h).

#include <initializer_list>
#include <memory>
#include <optional>

#include "core/base/CloudBase.h"
#include "core/base/CloudHttp.h"
#include "core/base/CloudTransfer_p.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

using internal::TCloudTransfer;

// The write routines read replies in pieces of 1025 bytes and stream bodies in writes of
// 1024 bytes.
constexpr std::size_t kWritePiece = 1025;
constexpr std::size_t kWriteBlock = 1024;
// DoRequest hands back no reply headers longer than this.
constexpr std::size_t kMaxReplyHeaders = 65535;

using TStatusSet = std::initializer_list<int>;
// The statuses for which each routine reads the reply body.
constexpr TStatusSet kPostStatuses = {200, 201, 400, 401, 402, 403};
// The streamed routines and HttpsPatch read the body for these; 402 is the one status of
// kPostStatuses left out.
constexpr TStatusSet kStreamStatuses = {200, 201, 400, 401, 403};
// The text HttpsPut also reads the body of a 409 reply.
constexpr TStatusSet kPutStatuses = {200, 201, 400, 401, 403, 409};
constexpr TStatusSet kEveryStatus = {};  // empty: the reply is read whatever the status

// An empty set matches every status; otherwise a linear search, e.g. 402 is found in kPostStatuses
// but not in kStreamStatuses.
bool InSet(int Status, TStatusSet Set) {
  if (Set.size() == 0) return true;
  for (int s : Set)
    if (s == Status) return true;
  return false;
}

// How a routine with a body given as text talks to the server.
struct TCall {
  TCall(const char* AVerb, const char* ARequestPrefix, const char* AStatusPrefix)
      : Verb(AVerb), RequestPrefix(ARequestPrefix), StatusPrefix(AStatusPrefix) {}
  const char* Verb;
  const char* RequestPrefix;  // nullptr: no request line is logged
  const char* StatusPrefix;
  THttpFlags Flags = 0;  // hfSecure included where it applies
  // Only HttpPost changes this, to 80; the other routines connect on 443.
  int DefaultPort = 443;
  std::string UserName;
  std::string Password;
  // One send failing because the server asks for a client certificate is repeated.
  bool RepeatOnClientCertificate = false;
};

// Passive mode and a kept connection are set every time; hfSecure joins only when the component's
// UseSSL is on.
THttpFlags FrameFlags(const TCloudBase& c) {
  return hfPassive | hfKeepConnection | (c.UseSSL ? hfSecure : 0u);
}

// The verb is PATCH only for hcPatch and any other command gives POST, while the log prefixes stay
// "HTTPS POST" either way. It is the only TCall set-up that repeats a send on a client certificate
// request.
TCall PostCall(const TCloudBase& c, THTTPCommand Command, std::string UserName = {},
               std::string Password = {}) {
  TCall call{Command == hcPatch ? "PATCH" : "POST", "HTTPS POST: ", "HTTPS POST RES:"};
  call.Flags = FrameFlags(c);
  call.UserName = std::move(UserName);
  call.Password = std::move(Password);
  call.RepeatOnClientCertificate = true;
  return call;
}

// The frame up to the status line, then OnReply(request, status); answers the status.
template <class OnReply>
int SendText(TCloudBase& c, const TCall& Call, const std::string& ServerName,
             const std::string& Resource, const std::string& HeaderText, const std::string& Body,
             OnReply Reply) {
  if (Call.RequestPrefix != nullptr)
    TCloudTransfer::Log(c, Call.RequestPrefix + ServerName + Resource);
  // The text routines send HTTP/1.0 request lines, where HttpsDelete sends HTTP/1.1.
  auto frame = TCloudTransfer::Open(c, ServerName, Call.DefaultPort, Call.Verb, Resource,
                                    "HTTP/1.0", Call.Flags, Call.UserName, Call.Password);
  // The exchange up to the reply's status is an API call whatever the reply is read into.
  std::optional<THttpCallLimit> call;
  // BeginApiCall may fill the optional limit so the send and the wait for the status line are
  // timed; the reset below ends it before Reply reads the body. TextReply holds its own limit,
  // which keeps timing that read.
  TCloudTransfer::BeginApiCall(call);
  std::uint32_t error = frame.Request->Send(HeaderText, Body);
  // Only one repeat: a second hecClientAuthCertNeeded, like any other error, raises.
  if (error == hecClientAuthCertNeeded && Call.RepeatOnClientCertificate)
    error = frame.Request->Send(HeaderText, Body);
  // No status is read after a failed send; the error raises with the step name.
  if (error != 0) throw Exception(internal::HttpStepError("HttpSendRequest", error));
  const int status = TCloudTransfer::Status(*frame.Request);
  call.reset();
  TCloudTransfer::Log(c, Call.StatusPrefix + IntToStr(status));
  // Reply runs after the status is logged; whatever it throws leaves SendText without a status.
  Reply(*frame.Request, status);
  return status;
}

// Reads the reply into Response when Status is in Set, logging it at llDetail after
// ResultPrefix; a reply not read to its end raises the transport error.
void ReadText(TCloudBase& c, THttpRequest& Request, int Status, TStatusSet Set,
              const char* ResultPrefix, std::string& Response) {
  // For a status outside Set the body is left unread and Response stays as the caller cleared it.
  if (InSet(Status, Set)) TCloudTransfer::ReadWhole(c, Request, kWritePiece, Response);
  // At llDetail Response is logged even when unread, so an error status whose body was skipped
  // logs empty text.
  if (c.LogLevel == llDetail) TCloudTransfer::LogBody(c, ResultPrefix, Response);
}

int TextReply(TCloudBase& c, const TCall& Call, const std::string& ServerName,
              const std::string& Resource, const std::string& HeaderText,
              const std::string& PostData, std::string& Response, TStatusSet Set,
              const char* ResultPrefix) {
  // Cleared first so a send that raises, or a status whose body is not read, leaves it empty.
  Response.clear();
  // This limit spans the whole routine, body read included, outside the one SendText holds only up
  // to the status.
  const THttpCallLimit limit = TCloudTransfer::ApiCall();
  return SendText(c, Call, ServerName, Resource, HeaderText, PostData,
                  [&](THttpRequest& request, int status) {
                    ReadText(c, request, status, Set, ResultPrefix, Response);
                  });
}

// The streamed send of DoRequest (FromStart false) and HttpsPost (FromStart true).
int SendStream(TCloudBase& c, const std::string& Verb, const std::string& FileName,
               const std::string& ServerName, const std::string& Resource,
               const TCoreCloudHeaders& Headers, TStream& Stream, bool FromStart,
               const char* RequestPrefix, std::string& Response, TCoreCloudHeaders* ReplyHeaders) {
  // HttpsPost restarts the stream; DoRequest sends from where the stream stands, e.g. a 1000-byte
  // stream at position 200 with FromStart false announces and sends 800 bytes.
  if (FromStart) Stream.SetPosition(0);
  // The length announced is what is sent: the stream from its position to its end.
  const std::int64_t length = Stream.Size() - Stream.Position();
  TCoreCloudHeaders all = Headers;
  // Content-Length is added only when the caller gave headers or wants the reply headers, so
  // DoRequest always sends it and a streamed HttpsPost with no headers sends none.
  if (!all.empty() || ReplyHeaders != nullptr) AddHeader(all, "Content-Length", IntToStr(length));
  const std::string headerText = TCloudTransfer::HeaderText(all);
  TCloudTransfer::Log(c, RequestPrefix + ServerName + Resource);
  Response.clear();

  // Port 443 and HTTP/1.0 whatever UseSSL, which only decides hfSecure.
  auto frame = TCloudTransfer::Open(c, ServerName, 443, Verb, Resource, "HTTP/1.0", FrameFlags(c));
  THttpRequest& request = *frame.Request;
  // SendBegin takes only the body length, so the headers go onto the request first; a failure to
  // add them raises.
  if (const std::uint32_t error = request.AddHeaders(headerText, hmAdd))
    throw Exception(internal::HttpStepError("HttpSendRequest", error));

  std::optional<THttpCallLimit> replyCall;
  // A failure to begin is recorded, not raised: the status is still asked for with that failure
  // passed along, and the body read as for any reply.
  std::uint32_t failure = request.SendBegin(length);
  if (failure != 0) {
    TCloudTransfer::RecordFailure(c, failure);
  } else {
    // Progress carries FileName and counts from the stream's position out of its full size, e.g.
    // 200 of 1000 at the start when 800 bytes remain.
    internal::TSendPlan plan;
    plan.Block = kWriteBlock;
    plan.ProgressName = FileName;
    plan.EventBase = Stream.Position();
    plan.EventTotal = Stream.Size();
    // replyCall is handed to SendBody, which may begin the reply's API-call limit once the body is
    // out; it is declared outside the branch so that limit lasts through the status and body read.
    failure = TCloudTransfer::SendBody(c, request, Stream, plan, replyCall);
  }

  const int status = TCloudTransfer::Status(request, failure);
  // The log prefixes name POST whatever Verb DoRequest gave.
  TCloudTransfer::Log(c, "HTTPS POST RES:" + IntToStr(status));
  ReadText(c, request, status, kStreamStatuses, "HTTPS POST RESULT:", Response);
  // Raw reply headers over 65535 bytes give an empty list, not a cut one.
  if (ReplyHeaders != nullptr) {
    const std::string& raw = request.RawHeaders();
    *ReplyHeaders =
        raw.size() > kMaxReplyHeaders ? TCoreCloudHeaders() : internal::SplitRawHeaders(raw);
  }
  return status;
}

}  // namespace

// Shares kPostStatuses with the text HttpsPost, so 402 counts here though the streamed routines
// leave it out.
bool PostReadsReplyBody(int Status) noexcept {
  return InSet(Status, kPostStatuses);
}

// Forwards with empty user name and password.
int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          const TCoreCloudHeaders& Headers, const std::string& PostData,
                          std::string& Response, THTTPCommand HttpCommand) {
  return HttpsPost(ServerName, Resource, std::string(), std::string(), Headers, PostData, Response,
                   HttpCommand);
}

// GenerateHeader runs while the arguments are built, so a bad header raises before the API call
// limit starts or anything connects.
int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          const std::string& UserName, const std::string& Password,
                          const TCoreCloudHeaders& Headers, const std::string& PostData,
                          std::string& Response, THTTPCommand HttpCommand) {
  return TextReply(*this, PostCall(*this, HttpCommand, UserName, Password), ServerName, Resource,
                   GenerateHeader(Headers), PostData, Response, kPostStatuses,
                   "HTTPS POST RESULT:");
}

// No outer limit here: only the exchange up to the status is timed, not writing the reply to the
// file. The status is returned as is; a body outside kPostStatuses is left unread.
int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          const std::string& FileName, const TCoreCloudHeaders& Headers,
                          const std::string& PostData) {
  const std::string headerText = GenerateHeader(Headers);
  return SendText(*this, PostCall(*this, hcPost), ServerName, Resource, headerText, PostData,
                  [&](THttpRequest& request, int status) {
                    // Streamed into a part file; only a whole success reply replaces the
                    // file, an error page never does.
                    if (InSet(status, kPostStatuses))
                      TCloudTransfer::ReplyToFile(*this, request, kWritePiece, FileName, FileName,
                                                  0, status >= 200 && status < 300);
                    if (LogLevel == llDetail) Log("HTTPS POST RESULT:" + IntToStr(status));
                  });
}

// The body goes into Stream only for kPostStatuses, with no memory limit, and is logged under the
// GET prefix; for other statuses the callback leaves Stream alone.
int TCloudBase::HttpsPost(const std::string& ServerName, const std::string& Resource,
                          TStream& Stream, const TCoreCloudHeaders& Headers,
                          const std::string& PostData) {
  const std::string headerText = GenerateHeader(Headers);
  return SendText(*this, PostCall(*this, hcPost), ServerName, Resource, headerText, PostData,
                  [&](THttpRequest& request, int status) {
                    if (InSet(status, kPostStatuses)) {
                      internal::TStreamSink sink(Stream);
                      const internal::TReadProgress progress{
                          std::string(), TCloudTransfer::ContentLength(request)};
                      TCloudTransfer::ReadWhole(*this, request, kWritePiece, sink, &progress);
                      Log("HTTPS GET RESULT:", Stream);
                    }
                    if (LogLevel == llDetail) Log("HTTPS POST RESULT:" + IntToStr(status));
                  });
}

// Sends RequestStream from its start; no reply headers are kept, so Content-Length goes out only
// when Headers is not empty.
int TCloudBase::HttpsPost(const std::string& FileName, const std::string& ServerName,
                          const std::string& Resource, const TCoreCloudHeaders& Headers,
                          TStream& RequestStream, std::string& Response, THTTPCommand HttpCommand) {
  return SendStream(*this, HttpCommand == hcPatch ? "PATCH" : "POST", FileName, ServerName,
                    Resource, Headers, RequestStream, true, "HTTPS POST: ", Response, nullptr);
}

// As the credentialed form with empty user name and password.
int TCloudBase::HttpsPatch(const std::string& ServerName, const std::string& Resource,
                           const TCoreCloudHeaders& Headers, const std::string& PostData,
                           std::string& Response) {
  return HttpsPatch(ServerName, Resource, std::string(), std::string(), Headers, PostData,
                    Response);
}

// Unlike a PATCH through HttpsPost, a client certificate request is not repeated and a 402 body is
// not read.
int TCloudBase::HttpsPatch(const std::string& ServerName, const std::string& Resource,
                           const std::string& UserName, const std::string& Password,
                           const TCoreCloudHeaders& Headers, const std::string& PostData,
                           std::string& Response) {
  TCall call{"PATCH", "HTTPS Patch: ", "HTTPS Patch RES:"};
  call.Flags = FrameFlags(*this);
  call.UserName = UserName;
  call.Password = Password;
  return TextReply(*this, call, ServerName, Resource, GenerateHeader(Headers), PostData, Response,
                   kStreamStatuses, "HTTPS Patch RESULT:");
}

// No request line is logged, and a 409 reply's body is read too.
int TCloudBase::HttpsPut(const std::string& ServerName, const std::string& Resource,
                         const TCoreCloudHeaders& Headers, const std::string& PostData,
                         std::string& Response) {
  TCall call{"PUT", nullptr, "HTTPS PUT RES:"};
  call.Flags = FrameFlags(*this);
  // The entries joined by CR LF, without a line break after the last.
  std::string headerText = GenerateHeader(Headers);
  // GenerateHeader ends every entry in CR LF, so dropping two bytes removes the last one, e.g. "A:
  // 1\r\nB: 2\r\n" becomes "A: 1\r\nB: 2".
  if (!headerText.empty()) headerText.resize(headerText.size() - 2);
  return TextReply(*this, call, ServerName, Resource, headerText, PostData, Response, kPutStatuses,
                   "HTTPS PUT RESULT:");
}

// A PUT with hfSecure as its only possible flag, logged under POST prefixes, that reads the body
// whatever the status.
int TCloudBase::HttpsUpdate(const std::string& ServerName, const std::string& Resource,
                            const TCoreCloudHeaders& Headers, const std::string& PostData,
                            std::string& Response) {
  TCall call{"PUT", "HTTPS POST: ", "HTTPS POST RES:"};
  call.Flags = UseSSL ? hfSecure : 0u;
  return TextReply(*this, call, ServerName, Resource, GenerateHeader(Headers), PostData, Response,
                   kEveryStatus, "HTTPS POST RESULT:");
}

// Plain HTTP on port 80, body read whatever the status; the result is logged under the HTTPS
// prefix.
int TCloudBase::HttpPost(const std::string& ServerName, const std::string& Resource,
                         const TCoreCloudHeaders& Headers, const std::string& PostData,
                         std::string& Response) {
  TCall call{"POST", "HTTP POST: ", "HTTP POST RES:"};
  call.Flags = hfReload | hfKeepConnection | hfPragmaNoCache;  // never secure
  call.DefaultPort = 80;
  return TextReply(*this, call, ServerName, Resource, GenerateHeader(Headers), PostData, Response,
                   kEveryStatus, "HTTPS POST RESULT:");
}

int TCloudBase::DoRequest(const std::string& Verb, const std::string& FileName,
                          const std::string& Server, const std::string& ObjectName,
                          TCoreCloudHeaders& Headers, const std::string& Text,
                          std::string& Response) {
  // The text is wrapped in a stream set to its start, as the stream form sends from the current
  // position.
  TStringStream stream(Text);
  stream.SetPosition(0);
  return DoRequest(Verb, FileName, Server, ObjectName, Headers, stream, Response);
}

int TCloudBase::DoRequest(const std::string& Verb, const std::string& FileName,
                          const std::string& Server, const std::string& ObjectName,
                          TCoreCloudHeaders& Headers, TStream& Stream, std::string& Response) {
  TCoreCloudHeaders replyHeaders;
  const int status = SendStream(*this, Verb, FileName, Server, ObjectName, Headers, Stream, false,
                                "HTTPS DoRequest: ", Response, &replyHeaders);
  // Headers is in and out: on return it holds the reply's headers, and it is left as given when
  // SendStream raises.
  Headers = std::move(replyHeaders);
  return status;
}

}  // namespace nephora
