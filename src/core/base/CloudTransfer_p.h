#pragma once
// The one request frame under TCloudBase's request routines (CloudHttp.cpp, CloudHttpWrite.cpp,
// CloudUpload.cpp) and the service request layer (CloudRpc.cpp): server split, step-error
// text, opening a request, the send loop of streamed bodies, and the read loop that hands a
// reply to a sink (text, stream or part file) with download progress. Not part of the public
// API: no public header includes this one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/CloudHttp.h"
#include "platform/net/Http.h"

namespace nephora {

class TCloudBase;
class TStream;
class TPartFile;

namespace internal {

/// The error a reply longer than the limit for a reply held in memory fails with.
inline constexpr std::uint32_t kReplyTooLarge = hecInvalidServerResponse;

/// "<Step> Error <Code> Description <text of Code>", the text a failed frame step raises.
std::string HttpStepError(const char* Step, std::uint32_t Code);

/// Raw reply headers (lines ending in CR LF, an empty line last) as one entry per line:
/// the name before the first colon and the rest after it, blank included; a line without a
/// colon (the status line) has an empty name and the line as value; the empty last line an
/// entry with both empty.
TCoreCloudHeaders SplitRawHeaders(std::string_view Raw);

/// Where the read loop puts a reply body.
class TReplySink {
 public:
  virtual ~TReplySink() = default;
  virtual void Write(const char* Data, std::size_t Size) = 0;
};

class TTextSink final : public TReplySink {
 public:
  explicit TTextSink(std::string& Out) : FOut(Out) {}
  void Write(const char* Data, std::size_t Size) override { FOut.append(Data, Size); }

 private:
  std::string& FOut;
};

class TStreamSink final : public TReplySink {
 public:
  explicit TStreamSink(TStream& Out) : FOut(Out) {}
  void Write(const char* Data, std::size_t Size) override;

 private:
  TStream& FOut;
};

class TPartFileSink final : public TReplySink {
 public:
  explicit TPartFileSink(TPartFile& Out) : FOut(Out) {}
  void Write(const char* Data, std::size_t Size) override;

 private:
  TPartFile& FOut;
};

/// Download progress of a read: the name and total the events carry.
struct TReadProgress {
  std::string Name;
  std::int64_t Total = 0;
};

/// How a streamed body goes out: read in blocks of Block bytes, handed to the connection up to
/// BlocksPerWrite blocks at a time, one upload progress event per block once it went out.
struct TSendPlan {
  std::size_t Block = 1024;
  std::size_t BlocksPerWrite = 1;
  /// At most this many bytes are read from the body (< 0: up to its end).
  std::int64_t Limit = -1;
  /// Stop after a block shorter than Block rather than after an empty read.
  bool StopOnShortBlock = false;
  /// Fire one more event for the last, empty read.
  bool EventOnEmptyRead = true;
  std::string ProgressName;
  /// Events report this plus the bytes sent, of EventTotal.
  std::int64_t EventBase = 0;
  std::int64_t EventTotal = 0;
};

/// The frame's steps. The one friend of TCloudBase among the request pieces: the steps log,
/// fire the progress events and record the port and the outcome of a request in the component.
struct TCloudTransfer {
  /// A request with the session and connection it needs to live.
  struct TFrame {
    std::unique_ptr<THttpSession> Session;
    std::unique_ptr<THttpConnection> Connection;
    std::unique_ptr<THttpRequest> Request;
  };

  /// Host part of ServerName ("host" or "host:port"); the port (DefaultPort when none is
  /// written) goes to the component's FPort.
  static std::string SplitServer(TCloudBase& c, std::string_view ServerName, int DefaultPort);

  /// Opens Verb on ServerName and Resource with Version and Flags, without credentials unless
  /// given; raises "HttpOpenRequest Error ..." (or answers a frame without request when
  /// Raise is false). Resets the component's LastRequestError.
  static TFrame Open(TCloudBase& c, std::string_view ServerName, int DefaultPort,
                     std::string_view Verb, std::string_view Resource, std::string_view Version,
                     THttpFlags Flags, const std::string& UserName = {},
                     const std::string& Password = {}, bool Raise = true);

  /// The address opener (GET with redirects), within the deadline of an API call; raises
  /// "Cannot open URL <masked address>".
  static std::unique_ptr<THttpRequest> OpenUrl(TCloudBase& c, const std::string& Url,
                                               const TCoreCloudHeaders& Headers);

  /// The status of the reply; raises "HttpQueryInfo Error ..." with Failure (or "header not
  /// found") when there is none.
  static int Status(THttpRequest& Request, std::uint32_t Failure = 0);

  /// Reads the rest of the reply in pieces of Piece bytes into Sink. With Progress, fires
  /// DoDownloadProgress after every read (the last, empty one included) with the running
  /// total. A failed read ends the loop and is recorded (LastError, LastRequestError), and so
  /// is a reply longer than Limit bytes (kReplyTooLarge; Limit < 0: no limit), which is
  /// refused by its announced length before anything is read; answers whether the reply was
  /// read to its end.
  static bool ReadReply(TCloudBase& c, THttpRequest& Request, std::size_t Piece, TReplySink& Sink,
                        const TReadProgress* Progress = nullptr, std::int64_t Limit = -1);

  /// ReadReply that raises the transport error (RaiseReadFailure) unless the reply was read
  /// to its end: a reply cut, stalled, reset or over Limit is never handed on as whole.
  static void ReadWhole(TCloudBase& c, THttpRequest& Request, std::size_t Piece, TReplySink& Sink,
                        const TReadProgress* Progress = nullptr, std::int64_t Limit = -1);
  /// The reply into Out, within the component's MaxReplyBytes.
  static void ReadWhole(TCloudBase& c, THttpRequest& Request, std::size_t Piece, std::string& Out);

  /// The component's limit for a reply held in memory (< 0: none).
  static std::int64_t MemoryLimit(const TCloudBase& c);

  /// Raises the transport error of a reply not read to its end: "InternetReadFile Error
  /// <code> Description <text>" with the failure recorded in LastRequestError.
  [[noreturn]] static void RaiseReadFailure(const TCloudBase& c);

  /// Sends Body as Plan says after a SendBegin that succeeded, then ends the request. Answers
  /// 0 or the failure, which is also recorded in LastError. A server that answers before the
  /// whole body went out ends the sending; that is no failure: its answer is the reply.
  /// Once the body has gone out, ReplyCall is begun (BeginApiCall): the wait for the reply and
  /// its reading are an API call, however long the body took.
  static std::uint32_t SendBody(TCloudBase& c, THttpRequest& Request, TStream& Body,
                                const TSendPlan& Plan, std::optional<THttpCallLimit>& ReplyCall,
                                std::string_view Opening = {}, std::string_view Closing = {},
                                void (*BeforeEnd)() = nullptr);

  /// The total deadline of one API call (ApiCallDeadline from now), for the scope of the call.
  static THttpCallLimit ApiCall();
  /// The same, begun in Limit (which must not be engaged): for a phase of a transfer that is
  /// an API call, such as waiting for the reply of an upload whose body went out.
  static void BeginApiCall(std::optional<THttpCallLimit>& Limit);

  /// Records a transport failure in the component.
  static void RecordFailure(TCloudBase& c, std::uint32_t Error);

  /// Reads the reply into a part file beside FileName, with progress events (ProgressName
  /// and the reply's length), logs it and puts it in FileName's place when Keep holds for
  /// the status. Answers whether it did. A reply not read to its end raises the transport
  /// error (RaiseReadFailure) and leaves FileName as it was.
  static bool ReplyToFile(TCloudBase& c, THttpRequest& Request, std::size_t Piece,
                          const std::string& FileName, const std::string& ProgressName,
                          std::int64_t Total, bool Keep);

  /// The reply's Content-Length (0 when absent or not a number).
  static std::int64_t ContentLength(const THttpRequest& Request);

  /// TCloudBase::GenerateHeader, for the pieces outside TCloudBase.
  static std::string HeaderText(const TCoreCloudHeaders& Headers);
  // Logging of the component, for the pieces outside TCloudBase.
  static void Log(TCloudBase& c, const std::string& Text);
  static void LogBody(TCloudBase& c, const std::string& Prefix, std::string_view Body);
};

}  // namespace internal
}  // namespace nephora
