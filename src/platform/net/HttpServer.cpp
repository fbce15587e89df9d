#include "platform/net/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// Checked before each read, so the buffer can grow up to 4 KiB past this before a head with no
// blank line gets a 431.
constexpr std::size_t kMaxHead = 16 * 1024;
// Finished connections still count until the next Reap, which runs once per turn of the accept
// loop.
constexpr std::size_t kMaxConnections = 32;
// A browser sends its request right after connecting; an idle connection is dropped.
constexpr int kReadTimeoutMs = 5000;
// Applied as SO_SNDTIMEO, so a send to a peer that stops reading fails after this long and SendAll
// gives up instead of holding the thread, and so Stop's join.
constexpr int kSendTimeoutSec = 5;

// The server whose connection thread is running, so that a handler cannot deactivate (and
// so join) its own thread.
thread_local const void* CurrentServer = nullptr;

/// Percent-decodes; a "%" without two hex digits stays as it is.
std::string Decode(std::string_view s, bool PlusIsBlank) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // The i + 2 < size test makes sure two characters follow, so a trailing "%4" stays literal;
    // "%41" gives 4 * 16 + 1 = 65.
    if (c == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 &&
        HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else if (c == '+' && PlusIsBlank) {
      out += ' ';
    } else {
      out += c;
    }
  }
  // Decoded bytes may form invalid UTF-8, so the text goes through SanitizeUTF8 before a handler
  // sees it.
  return SanitizeUTF8(out);
}

// A handler may set any code from 100 to 999; codes not listed here get the generic phrase
// "Status".
const char* Reason(int Status) {
  switch (Status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Loops because send may write only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error rather than SIGPIPE, and EINTR is retried. Any other error, a timeout or a zero write
// returns false.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Builds the status line, headers and body in one string and sends it once. The send result is
// ignored because the connection is closed afterwards either way.
void SendReply(int fd, int Status, const std::string& ContentType, const std::string& Body,
               bool WithBody, const char* Extra = "") {
  std::string head = "HTTP/1.1 " + std::to_string(Status) + ' ' + Reason(Status) + "\r\n";
  // A handler's content type reaches a header line: keep line breaks out of it.
  std::string type = ContentType;
  std::erase_if(type, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  if (!type.empty()) head += "Content-Type: " + type + "\r\n";
  // Content-Length is always the body's size, even when WithBody is false, as a HEAD reply needs.
  head += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n";
  // Extra must already end in CRLF, as "Allow: GET, HEAD\r\n" does.
  head += Extra;
  head += "\r\n";
  if (WithBody) head += Body;
  SendAll(fd, head);
}

std::string PeerAddress(const sockaddr_storage& addr) {
  // Zeroed so that an unknown family or an inet_ntop failure yields an empty string.
  char buf[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, buf, sizeof buf);
  else if (addr.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, buf, sizeof buf);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TIdHTTPRequestInfo::TIdHTTPRequestInfo() : FParams(std::make_unique<TStringList>()) {}
TIdHTTPRequestInfo::~TIdHTTPRequestInfo() = default;

struct TIdHTTPServer::Impl {
  struct Connection {
    std::thread Thread;
    // Set by the connection thread as its last step, so Reap can join only threads that are
    // already finishing.
    std::atomic<bool> Done{false};
  };

  mutable std::mutex Mutex;
  bool Active = false;
  int Port = 0;
  std::vector<int> ListenFds;
  // Wake[0] is polled by every thread of the server and Wake[1] is written by Stop; -1 marks a
  // closed end.
  int Wake[2] = {-1, -1};
  std::thread AcceptThread;
  std::list<Connection> Connections;  // touched by the accept thread, and by Stop after it
  TIdHTTPCommandEvent Handler;        // the copy taken at activation

  // Stop returns at once when the server is inactive.
  ~Impl() { Stop(); }

  void Bind(int Family, int APort);
  void Start(int APort, bool IPv6, TIdHTTPCommandEvent AHandler);
  void Stop();
  void AcceptLoop();
  void Reap(bool All);
  void Serve(int fd, const std::string& Peer);
  void CloseAll();
};

// Resets every descriptor to -1 and empties ListenFds, so a second call closes nothing.
void TIdHTTPServer::Impl::CloseAll() {
  for (int fd : ListenFds) ::close(fd);
  ListenFds.clear();
  for (int& fd : Wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TIdHTTPServer::Impl::Bind(int Family, int APort) {
  const char* host = Family == AF_INET ? "127.0.0.1" : "::1";
  const int fd = ::socket(Family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    // On a machine without IPv6, the ::1 socket is skipped silently and the IPv4 listener still
    // serves.
    if (Family == AF_INET6 && (errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL)) return;
    throw EIdCouldNotBindSocket(std::string("Could not create a socket: ") +
                                std::system_category().message(errno));
  }
  int yes = 1;
  // SO_REUSEADDR only: it lets a restart reuse a port in TIME_WAIT, and unlike SO_REUSEPORT
  // it never lets a second listener share the port.
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  int rc;
  if (Family == AF_INET) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(APort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } else {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_port = htons(static_cast<std::uint16_t>(APort));
    addr.sin6_addr = in6addr_loopback;
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  // A bind or listen failure closes the socket before reporting, so a throwing Bind leaves nothing
  // open of its own.
  if (rc != 0 || ::listen(fd, 16) != 0) {
    const int err = errno;
    ::close(fd);
    // A machine without IPv6 still serves the IPv4 loopback.
    if (Family == AF_INET6 && (err == EADDRNOTAVAIL || err == EAFNOSUPPORT)) return;
    throw EIdCouldNotBindSocket("Could not bind socket to " + std::string(host) + " port " +
                                std::to_string(APort) + ": " + std::system_category().message(err));
  }
  ListenFds.push_back(fd);
}

// Holds Mutex throughout, so concurrent Start calls cannot both bind; a second call on an active
// server returns without change.
void TIdHTTPServer::Impl::Start(int APort, bool IPv6, TIdHTTPCommandEvent AHandler) {
  std::lock_guard lock(Mutex);
  if (Active) return;
  if (APort < 0 || APort > 65535)
    throw EIdCouldNotBindSocket("Could not bind socket: port " + std::to_string(APort) +
                                " out of range");
  try {
    // IPv4 is bound first so a port of 0 is resolved by the system and read back with getsockname.
    // ::1 then binds the same number: if APort 0 yields 40123, ::1 listens on 40123 too.
    Bind(AF_INET, APort);
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(ListenFds.front(), reinterpret_cast<sockaddr*>(&bound), &len);
    Port = ntohs(bound.sin_port);
    if (IPv6) Bind(AF_INET6, Port);
    // Any failure up to here reaches the catch, which closes whatever was opened and clears Port,
    // so nothing stays listening.
    if (::pipe2(Wake, O_CLOEXEC) != 0)
      throw EIdCouldNotBindSocket(std::string("Could not create a pipe: ") +
                                  std::system_category().message(errno));
  } catch (...) {
    CloseAll();
    Port = 0;
    throw;
  }
  // The handler is stored only after every resource exists. The accept thread is started last,
  // when Active and Handler are already set.
  Handler = std::move(AHandler);
  Active = true;
  AcceptThread = std::thread([this] { AcceptLoop(); });
}

void TIdHTTPServer::Impl::Stop() {
  {
    std::lock_guard lock(Mutex);
    if (!Active) return;
    // CurrentServer is set on connection threads, so a handler calling Stop is caught here;
    // joining would otherwise wait on its own thread.
    if (CurrentServer == this)
      throw EInvalidOperation("A request handler cannot stop its own server");
    Active = false;
    // The pipe stays readable from now on: every poll of the server sees it.
    const char c = 'x';
    // The byte is never read, so one write is enough; its result is ignored.
    [[maybe_unused]] const ssize_t n = ::write(Wake[1], &c, 1);
  }
  // Joined outside the lock: a running handler may call Active or BoundPort, which take Mutex, and
  // would otherwise block the join.
  AcceptThread.join();
  // After the accept thread has ended, Connections no longer changes; this waits for every handler
  // still running.
  Reap(true);
  std::lock_guard lock(Mutex);
  // Descriptors and Handler are cleared only after all threads are joined, since those threads
  // poll Wake[0] and call Handler.
  CloseAll();
  Port = 0;
  Handler = nullptr;
}

// With All, every thread is joined, blocking on running handlers. Otherwise only threads marked
// Done are joined, which return almost at once. Erasing from a std::list keeps the other
// Connection objects in place.
void TIdHTTPServer::Impl::Reap(bool All) {
  for (auto it = Connections.begin(); it != Connections.end();) {
    if (All || it->Done.load()) {
      it->Thread.join();
      it = Connections.erase(it);
    } else {
      ++it;
    }
  }
}

void TIdHTTPServer::Impl::AcceptLoop() {
  std::vector<pollfd> fds;
  // Slot 0 is the wake pipe; the listening sockets follow from slot 1.
  fds.push_back({Wake[0], POLLIN, 0});
  for (int fd : ListenFds) fds.push_back({fd, POLLIN, 0});
  for (;;) {
    for (auto& p : fds) p.revents = 0;
    // The one-second timeout lets finished threads be reaped even when no connection arrives.
    const int n = ::poll(fds.data(), fds.size(), 1000);
    if (n < 0 && errno != EINTR) break;
    // Any event on the pipe ends the loop, including an error or hangup.
    if (fds[0].revents != 0) break;
    Reap(false);
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      sockaddr_storage peer{};
      socklen_t len = sizeof peer;
      const int fd = ::accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Over the limit, the connection is accepted and closed at once rather than left queued.
      if (Connections.size() >= kMaxConnections) {
        ::close(fd);
        continue;
      }
      // Added before the thread starts. List nodes never move, so the reference c captured below
      // stays valid until Reap erases it after the join.
      Connection& c = Connections.emplace_back();
      std::string address = PeerAddress(peer);
      c.Thread = std::thread([this, fd, address, &c] {
        // Marks this thread as serving this server, which Stop checks.
        CurrentServer = this;
        Serve(fd, address);
        ::close(fd);
        CurrentServer = nullptr;
        // Done is set only after the socket is closed and all other work is finished.
        c.Done.store(true);
      });
    }
  }
}

void TIdHTTPServer::Impl::Serve(int fd, const std::string& Peer) {
  // Limits each send of the reply; reading is bounded separately by the deadline below.
  timeval tv{kSendTimeoutSec, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

  std::string head;
  // One deadline covers the whole head, so a peer trickling bytes is still dropped after five
  // seconds.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  std::size_t end;
  for (;;) {
    // The request head ends at the first blank line; any bytes after it are ignored.
    end = head.find("\r\n\r\n");
    if (end != std::string::npos) break;
    if (head.size() > kMaxHead) {
      SendReply(fd, 431, std::string(), std::string(), true);
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // When the deadline passes, the connection is closed without a reply.
    if (left.count() <= 0) return;
    // The wake pipe is polled too, so Stop interrupts a connection still waiting for its request.
    pollfd p[2] = {{fd, POLLIN, 0}, {Wake[0], POLLIN, 0}};
    const int n = ::poll(p, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    // A poll timeout, a poll error or a readable wake pipe all end the connection without a reply.
    if (n <= 0 || p[1].revents != 0) return;
    char buf[4096];
    const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
    if (got < 0 && errno == EINTR) continue;
    // A zero result means the peer closed before finishing its head.
    if (got <= 0) return;
    head.append(buf, static_cast<std::size_t>(got));
  }

  const std::string_view line = std::string_view(head).substr(0, head.find("\r\n"));
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // For "GET /cb?code=a HTTP/1.1", sp1 is 3 and sp2 is 14, so the target is the 10 characters
  // "/cb?code=a". The version must start with "HTTP/1.", or the reply is 400.
  if (sp2 == std::string_view::npos || line.substr(sp2 + 1).rfind("HTTP/1.", 0) != 0) {
    SendReply(fd, 400, std::string(), std::string(), true);
    return;
  }
  const std::string method(line.substr(0, sp1));
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  // The method comparison is case-sensitive; anything else gets 405 with an Allow header.
  if (method != "GET" && method != "HEAD") {
    SendReply(fd, 405, std::string(), std::string(), true, "Allow: GET, HEAD\r\n");
    return;
  }
  // Any fragment is cut off before the path and query are split.
  target = target.substr(0, target.find('#'));
  const std::size_t q = target.find('?');

  TIdContext context;
  context.PeerIP = Peer;
  TIdHTTPRequestInfo request;
  request.Command = method;
  // The path is decoded with "+" kept literal; the raw query is kept undecoded in QueryParams.
  request.Document = Decode(target.substr(0, q), false);
  if (q != std::string_view::npos) {
    request.QueryParams = std::string(target.substr(q + 1));
    std::string_view rest = request.QueryParams;
    // Splits on "&"; empty pieces such as the middle of "a=1&&b" are skipped because rest has
    // already moved past them.
    while (!rest.empty()) {
      const std::size_t amp = rest.find('&');
      const std::string_view piece = rest.substr(0, amp);
      rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
      if (piece.empty()) continue;
      const std::size_t eq = piece.find('=');
      // A piece without "=" becomes a line with its decoded name alone.
      if (eq == std::string_view::npos)
        request.Params()->Add(Decode(piece, true));
      else
        request.Params()->Add(Decode(piece.substr(0, eq), true) + '=' +
                              Decode(piece.substr(eq + 1), true));
    }
  }
  TIdHTTPResponseInfo response;
  try {
    Handler(&context, &request, &response);
  } catch (...) {
    // A throwing handler's partial settings are discarded: the reply is an empty 500 with the
    // default content type.
    response = TIdHTTPResponseInfo();
    response.ResponseNo = 500;
  }
  // Keeps the status line at three digits; for example, a handler-set 0 or 1000 is sent as 500.
  if (response.ResponseNo < 100 || response.ResponseNo > 999) response.ResponseNo = 500;
  // A HEAD request gets the same headers, including the body's length, but no body.
  SendReply(fd, response.ResponseNo, response.ContentType, response.ContentText, method != "HEAD");
  ::shutdown(fd, SHUT_WR);
}

// ---------------------------------------------------------------------------------------------

TIdHTTPServer::TIdHTTPServer(TComponent* AOwner)
    : TComponent(AOwner), FImpl(std::make_unique<Impl>()) {}

// Stops first, so no connection thread still uses Impl or the handler when it is destroyed.
TIdHTTPServer::~TIdHTTPServer() {
  FImpl->Stop();
}

// Read under the lock because handler threads may ask while Start or Stop runs.
bool TIdHTTPServer::Active() const noexcept {
  std::lock_guard lock(FImpl->Mutex);
  return FImpl->Active;
}

// Start takes the handler by value, so later changes to OnCommandGet apply only from the next
// activation.
void TIdHTTPServer::SetActive(bool Value) {
  if (Value)
    FImpl->Start(DefaultPort, ListenIPv6, OnCommandGet);
  else
    FImpl->Stop();
}

int TIdHTTPServer::BoundPort() const noexcept {
  std::lock_guard lock(FImpl->Mutex);
  return FImpl->Port;
}

}  // namespace nephora
