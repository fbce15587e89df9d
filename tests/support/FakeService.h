#pragma once
// A fake web service on 127.0.0.1 that the library's real HTTP stack talks to.
//
// The fake listens on an ephemeral port, over TLS with a certificate of the test CA (or plain
// HTTP), and the service's real host names are routed to it through the HTTP client's
// connect-to setting, so requests keep their real addresses and certificates are verified.
// It records every request as received (request line, version, header lines in order and
// case, body) and answers from scripts: per route (method and target) a sequence of replies,
// each with its status, raw headers, body and delivery (length, no length, chunked, slow,
// stalled, closed mid-body). The destructor stops the fake, removes its routes and fails the
// test when a scripted reply was never used or a request found no script.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestCA.h"

namespace nephora::test {

/// One scripted reply.
struct FakeReply {
  enum TFraming {
    ContentLength,  // a Content-Length header is added unless Headers has one
    NoLength,       // the body ends when the connection closes
    Chunked,        // chunked transfer coding, one chunk per piece
  };

  int Status = 200;
  std::string Reason;  // empty: the usual phrase of Status
  /// Sent in this order, exactly as written, before the framing header.
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  TFraming Framing = ContentLength;
  std::size_t PieceSize = 0;                // send the body in pieces of this size (0: whole)
  std::chrono::milliseconds PieceDelay{0};  // pause before each piece: a slow reply
  std::optional<std::size_t> CloseAfter;    // drop the connection after this many body bytes
  std::optional<std::size_t> StallAfter;    // send this many body bytes, then nothing more
  std::string Raw;                          // when set: these bytes instead, then close

  static FakeReply Text(int Status, std::string Body, std::string ContentType = "text/plain");
  static FakeReply Json(int Status, std::string Body);
  static FakeReply Redirect(int Status, std::string Location);
  /// 401 with "WWW-Authenticate: <Challenge>".
  static FakeReply Challenge(std::string Challenge);
};

/// A request as the fake received it.
struct RecordedRequest {
  std::string RequestLine;  // "GET /x?y=1 HTTP/1.1"
  std::string Method;
  std::string Target;                                        // path and query as sent
  std::string Version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> Headers;  // in order and case as received
  std::string RawHead;         // request line and header lines exactly as received, CR LF included
  std::string Body;            // decoded when it came chunked
  std::uint64_t BodySize = 0;  // bytes of the body, also on a sink route (where Body stays empty)
  bool Chunked = false;
  bool Tls = false;
  int Connection = 0;  // number of the connection it came on, from 1

  /// Target without its query.
  std::string Path() const;
  /// Value of the first header of that name (any case); empty when absent.
  std::string Header(std::string_view Name) const;
  bool HasHeader(std::string_view Name) const;
  /// Header names in order, as received.
  std::vector<std::string> HeaderNames() const;
};

/// The replies of one route, used in order.
class FakeRoute {
 public:
  FakeRoute& Reply(FakeReply Reply);
  /// The last reply given is used for every further request (and must be used once).
  FakeRoute& Repeat();
  /// Bodies sent with a length to this route are read and counted (BodySize) but not kept,
  /// so that large uploads take no memory in the fake.
  FakeRoute& Sink();
  /// The next request of the route whose body is longer than Bytes (sent with a length) is
  /// cut: the fake reads Bytes of it, records the request (BodySize, no Body) and closes the
  /// connection without a reply, as a transfer broken mid-body. Later requests get the
  /// route's replies.
  FakeRoute& BreakBody(std::size_t Bytes);
  /// The next request of the route whose body is longer than Bytes (sent with a length) gets
  /// the route's next reply once Bytes of its body have been read, as a server that refuses
  /// an upload before its end: the rest of the body is drained unread until the client
  /// closes, and the connection ends. BodySize records Bytes.
  FakeRoute& AnswerEarly(std::size_t Bytes);
  /// Every request of the route is answered by Handler (on the connection's thread) instead
  /// of a script: a fake with state of its own. Such a route need not be used.
  FakeRoute& Serve(std::function<FakeReply(const RecordedRequest&)> Handler);

  struct State;
  explicit FakeRoute(State* AState) : FState(AState) {}

 private:
  State* FState;
};

/// Where the fake reports a fault of the test (an unused script, a request without one):
/// the test programs report it as a test failure; the default writes it to standard error.
using FakeFailureReporter = void (*)(const std::string& Message);
void SetFakeFailureReporter(FakeFailureReporter Reporter);

class FakeService {
 public:
  struct Options {
    /// Routed to the fake at the default port (443, or 80 without TLS) and named in its
    /// certificate.
    std::vector<std::string> Hosts{"api.fake.test"};
    bool Tls = true;
    CertKind Certificate = CertKind::Valid;
  };

  FakeService();
  explicit FakeService(Options AOptions);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  int Port() const;
  /// "https://<first host>" (or "http://") followed by PathAndQuery.
  std::string Url(std::string_view PathAndQuery = "") const;
  /// Routes Host:Port to this fake as well (the certificate covers only Options.Hosts).
  void Route(std::string_view Host, int Port);

  /// The script of Method and Target. A target with "?" matches the whole request target;
  /// one without matches the path whatever the query.
  FakeRoute& On(std::string Method, std::string Target);
  /// The script of Method for every path that starts with PathPrefix (whatever the query),
  /// used when no route of On matches: a service whose addresses carry names (objects in a
  /// container) served by one handler.
  FakeRoute& OnPrefix(std::string Method, std::string PathPrefix);

  /// Scripts the conversation of a script file: blocks separated by empty lines, each a line
  /// "METHOD TARGET", a line "STATUS [CONTENT-TYPE]" and the body lines (joined with LF);
  /// lines starting with "#" are comments. Each block is one reply of its route, in file
  /// order. Raises std::runtime_error when the file cannot be read or a block is malformed.
  void Play(const std::string& FileName);

  /// The next Count connections must present a client certificate (none will), so their TLS
  /// handshake fails as with a server that asks for one.
  void RequireClientCertificate(int Count);

  std::vector<RecordedRequest> Requests() const;
  std::size_t RequestCount() const;
  /// The request at Index (0-based); fails the test and gives an empty record when absent.
  RecordedRequest Request(std::size_t Index) const;
  /// Waits up to Timeout for Count requests; true when they arrived.
  bool WaitForRequests(std::size_t Count, std::chrono::milliseconds Timeout) const;
  /// Number of connections accepted so far.
  int ConnectionCount() const;

  /// Fails the test for every scripted reply not used and every request without a script.
  /// Runs once; the destructor calls it unless it ran already.
  void Verify();
  /// Stops listening and closes every connection (stalled ones included); idempotent.
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> FImpl;
};

}  // namespace nephora::test
