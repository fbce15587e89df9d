// The request frame shared by every request routine of TCloudBase and by the service request
// layer.

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudTransfer_p.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {
// Milliseconds, two minutes unless set. It is atomic so it can be set while calls begin on other
// threads. Zero or less means no deadline.
std::atomic<std::int64_t> GApiCallDeadlineMs{120000};
}  // namespace

// The value is read when each call begins, so a change reaches only calls begun after it.
void SetApiCallDeadline(std::chrono::milliseconds Deadline) {
  GApiCallDeadlineMs.store(Deadline.count());
}

std::chrono::milliseconds ApiCallDeadline() {
  return std::chrono::milliseconds(GApiCallDeadlineMs.load());
}

}  // namespace nephora

namespace nephora::internal {

namespace {
// When an API call begun now must end.
std::chrono::steady_clock::time_point ApiCallEnd() {
  const std::chrono::milliseconds deadline = ApiCallDeadline();
  // No deadline puts the end at the clock's maximum. With 120000 ms, a call begun now must end 120
  // s from now.
  if (deadline.count() <= 0) return std::chrono::steady_clock::time_point::max();
  return std::chrono::steady_clock::now() + deadline;
}
}  // namespace

THttpCallLimit TCloudTransfer::ApiCall() {
  return THttpCallLimit(ApiCallEnd());
}

// The deadline counts from this moment, not from the start of the transfer.
void TCloudTransfer::BeginApiCall(std::optional<THttpCallLimit>& Limit) {
  Limit.emplace(ApiCallEnd());
}

// Example: Step "HttpOpenRequest" and Code 5 give "HttpOpenRequest Error 5 Description " followed
// by HttpError's text for 5.
std::string HttpStepError(const char* Step, std::uint32_t Code) {
  return std::string(Step) + " Error " + IntToStr(Code) + " Description " +
         TCloudBase::HttpError(Code);
}

// Trace of "Host: x\r\n\r\n": the first line gives {"Host", " x"}, the remaining "\r\n" gives an
// empty line {"", ""}, and then Raw is empty. A last line without CR LF is taken whole.
TCoreCloudHeaders SplitRawHeaders(std::string_view Raw) {
  TCoreCloudHeaders headers;
  while (!Raw.empty()) {
    const std::size_t end = Raw.find("\r\n");
    const std::string_view line = Raw.substr(0, end);
    Raw.remove_prefix(end == std::string_view::npos ? Raw.size() : end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      headers.push_back({std::string(), std::string(line)});
    else
      headers.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))});
  }
  return headers;
}

void TStreamSink::Write(const char* Data, std::size_t Size) {
  FOut.WriteBuffer(Data, static_cast<std::int64_t>(Size));
}

void TPartFileSink::Write(const char* Data, std::size_t Size) {
  FOut.Write(Data, Size);
}

std::string TCloudTransfer::SplitServer(TCloudBase& c, std::string_view ServerName,
                                        int DefaultPort) {
  // A port of 0 counts as none written: "host:8443" sets FPort to 8443 and answers "host", while
  // "host" sets DefaultPort.
  std::int32_t port = ExtractPortNumber(ServerName);
  c.FPort = port != 0 ? port : DefaultPort;
  return RemovePortNumber(ServerName);
}

TCloudTransfer::TFrame TCloudTransfer::Open(TCloudBase& c, std::string_view ServerName,
                                            int DefaultPort, std::string_view Verb,
                                            std::string_view Resource, std::string_view Version,
                                            THttpFlags Flags, const std::string& UserName,
                                            const std::string& Password, bool Raise) {
  TFrame frame;
  const std::string host = SplitServer(c, ServerName, DefaultPort);
  c.FLastRequestError = 0;
  // The frame owns the session and the connection so they live as long as the request. Its members
  // are destroyed in reverse order, request first.
  frame.Session = std::make_unique<THttpSession>(c.Agent);
  frame.Connection =
      std::make_unique<THttpConnection>(*frame.Session, host, c.FPort, UserName, Password);
  std::uint32_t error = 0;
  frame.Request = THttpRequest::Open(*frame.Connection, Verb, Resource, Version, Flags, error);
  // With Raise false, the caller gets a frame whose Request is null and must check it.
  if (!frame.Request && Raise) throw Exception(HttpStepError("HttpOpenRequest", error));
  return frame;
}

std::unique_ptr<THttpRequest> TCloudTransfer::OpenUrl(TCloudBase& c, const std::string& Url,
                                                      const TCoreCloudHeaders& Headers) {
  const std::string headerText = TCloudBase::GenerateHeader(Headers);
  c.Log("HTTPS GET: " + Url);
  c.FLastRequestError = 0;
  THttpSession session(c.Agent);
  std::uint32_t error = 0;
  // Up to the reply's headers a download is an API call; its body then moves under the
  // HTTP client's low-speed rule.
  const THttpCallLimit limit = ApiCall();
  auto request = THttpRequest::OpenUrl(session, Url, headerText,
                                       hfNoCacheWrite | hfHyperlink | hfPragmaNoCache, error);
  if (!request) {
    // The error is recorded before raising so LastRequestError still tells it. The URL is masked
    // because its query may carry credentials.
    c.FLastRequestError = error;
    throw Exception("Cannot open URL " + c.MaskedText(Url));
  }
  return request;
}

int TCloudTransfer::Status(THttpRequest& Request, std::uint32_t Failure) {
  const int status = Request.StatusCode();
  // A status of 0 means there is none; Failure lets the caller name a cause it already knows.
  if (status == 0)
    throw Exception(HttpStepError("HttpQueryInfo", Failure != 0 ? Failure : hecHeaderNotFound));
  return status;
}

std::int64_t TCloudTransfer::ContentLength(const THttpRequest& Request) {
  std::int64_t length = 0;
  // Absent, non-numeric and negative lengths all read as 0.
  if (!TryStrToInt64(Request.HeaderValue("Content-Length"), length) || length < 0) return 0;
  return length;
}

void TCloudTransfer::RecordFailure(TCloudBase& c, std::uint32_t Error) {
  c.FLastRequestError = Error;
  c.FLastError = static_cast<std::int32_t>(Error);
}

bool TCloudTransfer::ReadReply(TCloudBase& c, THttpRequest& Request, std::size_t Piece,
                               TReplySink& Sink, const TReadProgress* Progress,
                               std::int64_t Limit) {
  // This is the early refusal by announced length. A reply without a length reads as 0, passes,
  // and is caught by the running check below.
  if (Limit >= 0 && ContentLength(Request) > Limit) {
    RecordFailure(c, kReplyTooLarge);
    return false;
  }
  std::vector<char> buffer(Piece);
  std::int64_t position = 0;
  for (;;) {
    std::size_t n = 0;
    if (const std::uint32_t error = Request.Read(buffer.data(), buffer.size(), n)) {
      RecordFailure(c, error);
      return false;
    }
    // The check comes before the piece goes to the sink, so the sink never gets more than Limit
    // bytes. With Limit 100, position 90 and a piece of 20, the read fails and the 20 bytes are
    // dropped.
    if (Limit >= 0 && position + static_cast<std::int64_t>(n) > Limit) {
      RecordFailure(c, kReplyTooLarge);
      return false;
    }
    if (n > 0) {
      Sink.Write(buffer.data(), n);
      position += static_cast<std::int64_t>(n);
    }
    // Also fired for the final empty read, so listeners see the finished total.
    if (Progress != nullptr) c.DoDownloadProgress(Progress->Name, position, Progress->Total);
    // A read with no error and no bytes is the end of the reply.
    if (n == 0) return true;
  }
}

void TCloudTransfer::ReadWhole(TCloudBase& c, THttpRequest& Request, std::size_t Piece,
                               TReplySink& Sink, const TReadProgress* Progress,
                               std::int64_t Limit) {
  if (!ReadReply(c, Request, Piece, Sink, Progress, Limit)) RaiseReadFailure(c);
}

void TCloudTransfer::ReadWhole(TCloudBase& c, THttpRequest& Request, std::size_t Piece,
                               std::string& Out) {
  const std::int64_t limit = MemoryLimit(c);
  // One allocation for a reply of announced length, rather than doubling as it arrives.
  const std::int64_t length = ContentLength(Request);
  // Reserved only when the announced length fits the limit, so an oversized reply is refused by
  // ReadReply without first allocating for it.
  if (length > 0 && (limit < 0 || length <= limit))
    Out.reserve(Out.size() + static_cast<std::size_t>(length));
  TTextSink sink(Out);
  ReadWhole(c, Request, Piece, sink, nullptr, limit);
}

std::int64_t TCloudTransfer::MemoryLimit(const TCloudBase& c) {
  return c.MaxReplyBytes > 0 ? c.MaxReplyBytes : -1;
}

void TCloudTransfer::RaiseReadFailure(const TCloudBase& c) {
  // When no failure was recorded, the step reports hecConnectionAborted.
  throw Exception(HttpStepError("InternetReadFile", c.FLastRequestError != 0
                                                        ? c.FLastRequestError
                                                        : std::uint32_t{hecConnectionAborted}));
}

std::uint32_t TCloudTransfer::SendBody(TCloudBase& c, THttpRequest& Request, TStream& Body,
                                       const TSendPlan& Plan,
                                       std::optional<THttpCallLimit>& ReplyCall,
                                       std::string_view Opening, std::string_view Closing,
                                       void (*BeforeEnd)()) {
  std::uint32_t failure = 0;
  bool answered = false;  // the server answered before the body was sent
  // Writes nothing once a failure is set, or for empty data.
  auto write = [&](const char* data, std::size_t n) {
    std::size_t written = 0;
    if (failure != 0 || n == 0 || (failure = Request.Write(data, n, written)) == 0) return;
    // A server that refuses a request early answers before it has read the body: the
    // failed write is no transport failure then, and the answer's status tells the outcome.
    if (Request.StatusCode() != 0)
      answered = true;
    else
      RecordFailure(c, failure);
  };
  write(Opening.data(), Opening.size());

  // Example with Block 1024, BlocksPerWrite 4 and a body of 5000 bytes: four reads fill 4096
  // bytes, which go out in one write with events at 1024, 2048, 3072 and 4096. The read of 904
  // goes out at once with StopOnShortBlock. Otherwise it goes with the next, empty read, which
  // with EventOnEmptyRead fires 5000 a second time.
  std::vector<char> buffer(Plan.Block * Plan.BlocksPerWrite);
  std::vector<std::int64_t> marks;  // bytes sent once each block in the buffer has gone out
  std::size_t filled = 0;
  std::int64_t sent = 0;
  std::int64_t left = Plan.Limit;
  const auto block = static_cast<std::int64_t>(Plan.Block);
  for (bool last = false; failure == 0 && !last;) {
    // With a Limit, the last reads shrink to what is left. Once nothing is left, no read is made
    // and n is 0, which ends the loop in either stop mode.
    const std::int64_t want = left < 0 ? block : std::min(block, left);
    const std::int64_t n = want > 0 ? Body.Read(buffer.data() + filled, want) : 0;
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
      if (left > 0) left -= n;
      marks.push_back(sent + static_cast<std::int64_t>(filled));
    }
    last = Plan.StopOnShortBlock ? n < block : n <= 0;
    // Flushes on the last read, or when the buffer cannot take another whole block.
    if (filled > 0 && (last || filled + Plan.Block > buffer.size())) {
      write(buffer.data(), filled);
      if (failure != 0) break;
      for (const std::int64_t mark : marks)
        c.DoUploadProgress(Plan.ProgressName, Plan.EventBase + mark, Plan.EventTotal);
      sent += static_cast<std::int64_t>(filled);
      filled = 0;
      marks.clear();
    }
    if (n <= 0 && Plan.EventOnEmptyRead)
      c.DoUploadProgress(Plan.ProgressName, Plan.EventBase + sent, Plan.EventTotal);
  }
  write(Closing.data(), Closing.size());
  // ReplyCall is begun whatever the outcome of the sending, so it is engaged when SendBody
  // returns.
  BeginApiCall(ReplyCall);
  // An early answer skips BeforeEnd and EndRequest; the caller then reads the reply's status.
  if (answered) return 0;
  if (BeforeEnd != nullptr) BeforeEnd();
  // EndRequest runs only when every write succeeded, and after BeforeEnd.
  if (failure == 0 && (failure = Request.EndRequest()) != 0) RecordFailure(c, failure);
  return failure;
}

bool TCloudTransfer::ReplyToFile(TCloudBase& c, THttpRequest& Request, std::size_t Piece,
                                 const std::string& FileName, const std::string& ProgressName,
                                 std::int64_t Total, bool Keep) {
  TPartFile part(FileName);
  TPartFileSink sink(part);
  // A Total of 0 falls back to the reply's Content-Length for the progress events.
  const TReadProgress progress{ProgressName, Total != 0 ? Total : ContentLength(Request)};
  const bool whole = ReadReply(c, Request, Piece, sink, &progress);
  // The reply is logged even when the read failed. The part file is flushed first so the log reads
  // every byte written so far.
  if (c.CheckLog()) {
    part.Flush();
    TFileStream file(part.Name(), fmOpenRead);
    c.Log("HTTPS GET RESULT:", file);
  }
  // The part file goes with `part`: the target stays as it was.
  if (!whole) RaiseReadFailure(c);
  // With Keep false, the answer is false and the target is not replaced.
  if (!Keep) return false;
  part.Keep();
  return true;
}

void TCloudTransfer::Log(TCloudBase& c, const std::string& Text) {
  c.Log(Text);
}

void TCloudTransfer::LogBody(TCloudBase& c, const std::string& Prefix, std::string_view Body) {
  c.LogBody(Prefix, Body);
}

std::string TCloudTransfer::HeaderText(const TCoreCloudHeaders& Headers) {
  return TCloudBase::GenerateHeader(Headers);
}

}  // namespace nephora::internal
