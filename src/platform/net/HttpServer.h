#pragma once
// The small HTTP server that catches sign-in redirects on the loopback interface.
//
// It listens on 127.0.0.1 (and on ::1 when asked) at DefaultPort, runs each connection on a
// thread of its own and hands a GET request to OnCommandGet with the request's decoded
// query parameters and a reply whose content text the handler sets. One request per
// connection; the reply always closes it.

#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora {

/// Raised when the server cannot bind its port (in use, or not allowed).
class EIdCouldNotBindSocket : public Exception {
 public:
  using Exception::Exception;
};

/// The connection a request came on; opaque to handlers.
class TIdContext {
 public:
  /// The peer's address ("127.0.0.1" or "::1").
  std::string PeerIP;
};

/// A request as the handler sees it.
class TIdHTTPRequestInfo {
 public:
  TIdHTTPRequestInfo();
  ~TIdHTTPRequestInfo();

  /// "GET" or "HEAD".
  std::string Command;
  /// The path, percent-decoded.
  std::string Document;
  /// The query as sent (after "?", before any "#"), not decoded.
  std::string QueryParams;
  /// The query's parameters in the order sent, one "name=value" line each, decoded ("+" is
  /// a blank; invalid UTF-8 becomes U+FFFD). A name sent twice gives two lines; a piece
  /// without "=" gives a line with the name alone.
  TStrings* Params() const noexcept { return FParams.get(); }

 private:
  std::unique_ptr<TStringList> FParams;
};

/// The reply; an empty 200 unless the handler sets it.
class TIdHTTPResponseInfo {
 public:
  int ResponseNo = 200;
  std::string ContentType = "text/html; charset=utf-8";
  std::string ContentText;
};

/// GET handler: connection, request, reply. Runs on a connection thread.
using TIdHTTPCommandEvent = TEvent<TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo*>;

/// The loopback HTTP server.
///
/// Properties are set while it is inactive; SetActive(true) takes a copy of OnCommandGet,
/// so changing the event later affects the next activation only. Deactivating (and the
/// destructor) closes the listening sockets and joins every connection thread, waiting for
/// a handler that is still running. A handler must not deactivate its own server
/// (EInvalidOperation) and must not let an exception escape (the reply is then a 500).
class TIdHTTPServer : public TComponent {
 public:
  explicit TIdHTTPServer(TComponent* AOwner);
  ~TIdHTTPServer() override;
  std::string ClassName() const override { return "TIdHTTPServer"; }

  /// The port to listen on; 0 lets the system choose (see BoundPort).
  int DefaultPort = 0;
  /// Also listen on the IPv6 loopback address ::1 (on the same port).
  bool ListenIPv6 = false;
  TIdHTTPCommandEvent OnCommandGet;

  bool Active() const noexcept;
  /// Starts or stops listening. Activating an active server changes nothing. Raises
  /// EIdCouldNotBindSocket when a port cannot be bound; nothing is left listening then.
  void SetActive(bool Value);
  /// The port listened on while active; 0 otherwise.
  int BoundPort() const noexcept;

  struct Impl;

 private:
  std::unique_ptr<Impl> FImpl;
};

}  // namespace nephora
