#pragma once
// Stand-in for the system HTTP client: a session (user agent, the proxy named by the
// environment, time-outs), a connection target (host, port, credentials) and requests that are
// opened, sent in one call or streamed, and read in caller-sized pieces. Built on libcurl.
//
// Every call runs on the caller's thread and blocks only as long as the time-outs allow.
// Failures are reported as the system client's error numbers (THttpErrorCode), whose texts
// HttpErrorMessage gives. Requests speak HTTP/1.0 or HTTP/1.1 only, never HTTP/2 (which changes
// the case of header names). Certificates are always verified, against the system's store or
// the CA file set with SetHttpCAFile; the one exception is the WebDAV client's own opt-in
// (IgnoreCertificateError, off by default), reached through a private header only.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace nephora {

class THttpRequest;
namespace internal {
void SkipCertificateChecks(THttpRequest& Request);
}  // namespace internal

/// Error numbers of the HTTP client, as the system client numbers them.
enum THttpErrorCode : std::uint32_t {
  hecOutOfHandles = 12001,
  hecTimeout = 12002,
  hecInternalError = 12004,
  hecInvalidUrl = 12005,
  hecUnrecognizedScheme = 12006,
  hecNameNotResolved = 12007,
  hecLoginFailure = 12015,
  hecInvalidOperation = 12016,
  hecOperationCancelled = 12017,
  hecIncorrectHandleState = 12019,
  hecCannotConnect = 12029,
  hecConnectionAborted = 12030,
  hecConnectionReset = 12031,
  hecCertDateInvalid = 12037,
  hecCertCNInvalid = 12038,
  hecClientAuthCertNeeded = 12044,
  hecInvalidCA = 12045,
  hecHeaderNotFound = 12150,
  hecInvalidServerResponse = 12152,
  hecInvalidHeader = 12153,
  hecRedirectFailure = 12156,
  hecSecurityChannelError = 12157,
  hecInvalidCert = 12169,
  hecCertRevoked = 12170,
  hecDecodingFailed = 12175,
};

/// The text of an error number of the HTTP client; empty for a number it does not know.
std::string HttpErrorMessage(std::uint32_t Code);

/// Request flags. hfSecure chooses TLS. The stand-in keeps no cache and gives every request a
/// connection of its own, so the cache flags are always met and the other flags are accepted
/// without further effect.
enum THttpFlag : unsigned {
  hfSecure = 1u << 0,
  hfNoCacheWrite = 1u << 1,
  hfPragmaNoCache = 1u << 2,
  hfReload = 1u << 3,
  hfKeepConnection = 1u << 4,
  hfPassive = 1u << 5,
  hfHyperlink = 1u << 6,
};
/// A combination of THttpFlag values.
using THttpFlags = unsigned;

/// How AddHeaders treats a header whose name is already on the request.
enum THttpHeaderMode {
  hmAdd,           // send it as well
  hmAddOrReplace,  // the new line takes the place of the first one of that name (others go)
};

/// Connect time-out (until the connection, TLS included, is up) and idle time-out (no byte
/// moved in either direction while a call waits), in milliseconds, and the low-speed rule:
/// once connected, a request fails with hecTimeout when fewer than LowSpeedBytes bytes per
/// second moved (both directions together) over the last LowSpeedSeconds seconds that its
/// calls spent waiting, so that a server that trickles cannot hold a request for ever. The
/// floor (100 bytes a second over 30 s: 3,000 bytes) is one no real transfer falls below
/// for a whole window, while a reply dripped at a few bytes a second ends after the window.
/// The rule is off when either of its numbers is 0.
struct THttpTimeouts {
  std::int32_t ConnectMs = 60000;
  std::int32_t ReceiveMs = 30000;
  std::int32_t LowSpeedBytes = 100;
  std::int32_t LowSpeedSeconds = 30;
};

// Process-wide settings; each is read when a request starts. Safe to call from any thread.

/// The time-outs new sessions start with (connect 60 s, idle 30 s, low speed 100 bytes per
/// second over 30 s unless changed).
void SetHttpDefaultTimeouts(const THttpTimeouts& Timeouts);
THttpTimeouts HttpDefaultTimeouts();
/// Sends connections for Host:Port to Address:AddressPort instead; TLS still checks the
/// certificate against Host. Replaces an earlier entry for the same Host and Port.
void SetHttpConnectTo(std::string_view Host, int Port, std::string_view Address, int AddressPort);
void RemoveHttpConnectTo(std::string_view Host, int Port);
void ClearHttpConnectTo();
/// A PEM file of the certificate authorities to trust instead of the system's store; empty
/// restores the system's store. Either is read once and shared by later connections, and read
/// again when the file changes.
void SetHttpCAFile(const std::string& FileName);
std::string HttpCAFile();
/// Ends the client's browser session, so that a sign-in page does not see the cookies of an
/// earlier sign-in. This client never keeps cookies (its cookie engine is not enabled), so
/// there is no store to clear and the call changes nothing else; it is counted, so that a
/// caller's use of it can be checked (HttpBrowserSessionsEnded).
void EndHttpBrowserSession();
std::uint64_t HttpBrowserSessionsEnded();
/// Called with the host name or address of a refused connection.
using THttpRefusedHandler = std::function<void(const std::string& Target)>;
/// Test mode: while a handler is set, only loopback addresses are reached. A host that is
/// neither a loopback address, "localhost", nor mapped by SetHttpConnectTo is refused
/// without being looked up (hecNameNotResolved), a socket to any other address is refused
/// (hecCannotConnect), and no proxy is used; each refusal calls the handler. Host-name
/// resolution (ResolveHostIPv4) refuses names the same way. An empty handler ends test mode.
void SetHttpLoopbackOnly(THttpRefusedHandler OnRefused);

/// Reference (an absolute URL, or a path or other relative form) resolved against the
/// absolute http or https URL Base, as a browser resolves a "Location"; empty when either
/// cannot be parsed.
std::string ResolveHttpUrl(std::string_view Base, std::string_view Reference);

/// Bounds the requests made on the creating thread while it lives: a request still running
/// when Deadline passes fails with hecTimeout, and one running when *Cancel becomes true fails
/// with hecOperationCancelled, each within about 100 ms (the next Write, Read or wait of the
/// request sees it, so a fast upload sends no more than the bytes it had already taken),
/// whatever the connect and idle time-outs say. Scopes nest and every enclosing one applies, so an inner scope can only
/// shorten the time left. A sign-in's code exchange runs inside one, so that stopping the
/// sign-in never waits on the network; so does every API call of the core.
class THttpCallLimit {
 public:
  THttpCallLimit(std::chrono::steady_clock::time_point Deadline,
                 const std::atomic<bool>* Cancel = nullptr);
  ~THttpCallLimit();
  THttpCallLimit(const THttpCallLimit&) = delete;
  THttpCallLimit& operator=(const THttpCallLimit&) = delete;

  /// The failure a scope of this thread calls for now (a cancel before a deadline); 0 when
  /// none does.
  static std::uint32_t Reached();

 private:
  std::chrono::steady_clock::time_point FDeadline;
  const std::atomic<bool>* FCancel;
  THttpCallLimit* FOuter;
};

/// A client session: the user agent sent with every request (none when empty) and the
/// time-outs of its requests. Proxies come from the environment (https_proxy, http_proxy,
/// all_proxy, no_proxy). Must outlive the requests made from it.
class THttpSession {
 public:
  explicit THttpSession(std::string AAgent);

  std::string Agent;
  THttpTimeouts Timeouts;
};

/// Where a request goes: host and port, and the user name and password given to the server
/// when it asks for HTTP authentication (Basic or Digest). Nothing is sent until a request is.
/// Must outlive the requests made on it.
class THttpConnection {
 public:
  THttpConnection(const THttpSession& ASession, std::string AHost, int APort,
                  std::string AUserName = std::string(), std::string APassword = std::string());

  const THttpSession& Session;
  std::string Host;
  int Port;
  std::string UserName;
  std::string Password;
};

/// One request and its reply.
///
/// Open it, add headers, then either Send once, or SendBegin / Write... / EndRequest. After
/// that StatusCode and RawHeaders describe the final reply and Read gives its body. Calls
/// answer 0 or an error number. The body is decoded from chunked framing but never from a
/// content coding (no Accept-Encoding is sent). No Accept and no Expect header is sent unless
/// the caller adds one. Not thread-safe: one thread uses a request at a time.
class THttpRequest {
 public:
  /// A request with Verb (an HTTP token), Resource (from "/", path and query, no blanks or
  /// control characters) and Version ("HTTP/1.0" or "HTTP/1.1", "" for HTTP/1.1) over TLS when
  /// Flags has hfSecure. Redirects are not followed: a 3xx reply is the reply. Gives nullptr
  /// and sets Error when an argument is invalid.
  static std::unique_ptr<THttpRequest> Open(const THttpConnection& Connection,
                                            std::string_view Verb, std::string_view Resource,
                                            std::string_view Version, THttpFlags Flags,
                                            std::uint32_t& Error);
  /// The address opener: a GET of Url (http or https; the address decides scheme, host and
  /// port) with HTTP/1.1 and the given header text, returned once the final reply's headers
  /// have arrived. Redirects are followed, at most 5, never from https to http, and an
  /// Authorization header never goes to another scheme, host or port. Gives nullptr and sets
  /// Error when the address cannot be opened.
  static std::unique_ptr<THttpRequest> OpenUrl(const THttpSession& Session, std::string_view Url,
                                               std::string_view Headers, THttpFlags Flags,
                                               std::uint32_t& Error);
  ~THttpRequest();
  THttpRequest(const THttpRequest&) = delete;
  THttpRequest& operator=(const THttpRequest&) = delete;

  /// Adds "Name: value" lines (separated by CR LF or LF; empty lines skipped). A line without
  /// a colon, a name that is not an HTTP token, or a control character in a value makes the
  /// whole text fail with hecInvalidHeader, and nothing is added.
  std::uint32_t AddHeaders(std::string_view Headers, THttpHeaderMode Mode = hmAdd);

  /// Adds Headers, sends the request with Body (none when empty, except that POST, PUT and
  /// PATCH always announce their length) and waits for the final reply's headers. May be
  /// called again after a failure to send the request once more.
  std::uint32_t Send(std::string_view Headers, std::string_view Body);

  /// Starts a streamed send of a body of Total bytes; with Total < 0 the length comes from a
  /// Content-Length header of the request, else the body is sent chunked (HTTP/1.1 only).
  std::uint32_t SendBegin(std::int64_t Total);
  /// Sends Size bytes of the body; Written tells how many were taken. Small writes are
  /// collected up to 64 KiB before they go out, so a failure of the connection may show only
  /// with a later Write or with EndRequest. Writing more than the announced total fails with
  /// hecInvalidOperation. A server may answer before it has read the whole body (a refusal):
  /// writes then fail, and StatusCode, RawHeaders and Read give that answer.
  std::uint32_t Write(const void* Data, std::size_t Size, std::size_t& Written);
  /// Ends the streamed body and waits for the final reply's headers. Fails with
  /// hecIncorrectHandleState when fewer bytes than announced were written.
  std::uint32_t EndRequest();

  /// Status code of the final reply; 0 before its headers arrived.
  int StatusCode() const;
  /// The final reply's status line and header lines as received, each ending in CR LF, and
  /// the empty line that ends them.
  const std::string& RawHeaders() const;
  /// Value of the first reply header of that name (any case), without surrounding blanks;
  /// Found tells whether there was one.
  std::string HeaderValue(std::string_view Name, bool* Found = nullptr) const;

  /// Reads up to Size bytes of the reply body; Count 0 at its end. Bytes received before a
  /// failure are delivered first; the failure comes with the call after them.
  std::uint32_t Read(void* Buffer, std::size_t Size, std::size_t& Count);

 private:
  friend void internal::SkipCertificateChecks(THttpRequest& Request);
  struct Impl;  // the libcurl transfer, defined in Http.cpp
  explicit THttpRequest(std::unique_ptr<Impl> AImpl);
  std::unique_ptr<Impl> FImpl;
};

}  // namespace nephora
