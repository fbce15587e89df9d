/*
 * Runs a scripted HTTP/1.1 server on a loopback port, plain or over TLS, for tests. An acceptor
 * thread gives each accepted connection its own worker thread. The worker parses requests, records
 * them, and picks a reply from the routes set up with On, OnPrefix or Play. It then writes the
 * reply with whatever framing, pacing or breakage the reply asks for. Routes, recorded requests,
 * unmatched request lines and the connection count are shared under one mutex, and a condition
 * variable wakes tests waiting for requests. Stop sets a flag and signals an eventfd so every poll
 * ends, joins all threads and removes the host mappings; the destructor then checks that every
 * scripted reply was used.
 */
#include "FakeService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/net/Http.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::test {

namespace {

using Clock = std::chrono::steady_clock;

// A connection that sends nothing for this long is dropped.
constexpr auto kIdleLimit = std::chrono::seconds(20);
// Upper bound for a request's header block and for a single chunk-size or trailer line; once the
// buffer grows past it without a terminator, the request is dropped and the connection closes.
constexpr std::size_t kMaxHead = 1 << 20;

// Standard reason phrase for the status line when a reply gives none; any code not listed gets the
// generic word "Status", so the status line stays well formed.
const char* ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Lower-case hex without leading zeros, used for chunk sizes: 26 gives "1a", and 0 gives "0"
// because the do-while always emits at least one digit.
std::string Hex(std::size_t n) {
  static const char* const digits = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[n % 16]);
    n /= 16;
  } while (n > 0);
  return s;
}

// Strips spaces and tabs from both ends, and also a trailing CR, so a header value read up to LF
// or CRLF comes out bare.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Compares names with SameText, so the answer is the same for request headers and for reply
// headers.
bool HasHeader(const std::vector<std::pair<std::string, std::string>>& headers,
               std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return SameText(h.first, name); });
}

// A socket, with TLS when Ssl is set, read and written with bounded waits.
class Conn {
 public:
  // Takes ownership of fd and ssl (both released in the destructor), and only borrows the
  // service's stop flag and wake eventfd, which must outlive the connection.
  Conn(int fd, SSL* ssl, const std::atomic<bool>& stop, int wake)
      : FFd(fd), FSsl(ssl), FStop(stop), FWake(wake) {}
  ~Conn() {
    if (FSsl != nullptr) SSL_free(FSsl);
    ::close(FFd);
  }

  // Retries SSL_accept while OpenSSL asks for more I/O, within one 10-second deadline for the
  // whole handshake; any other SSL error fails it at once.
  bool Handshake() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      const int r = SSL_accept(FSsl);
      if (r == 1) return true;
      if (!WaitFor(SSL_get_error(FSsl, r), deadline)) return false;
    }
  }

  // Bytes read (> 0), 0 when the peer closed, -1 on an error, a time-out or a stop.
  long Read(char* buf, std::size_t n) {
    // The deadline is set once per call, so a peer that trickles nothing useful for kIdleLimit
    // fails the read, even across several want-read rounds.
    const auto deadline = Clock::now() + kIdleLimit;
    for (;;) {
      if (FSsl != nullptr) {
        ERR_clear_error();
        const int r = SSL_read(FSsl, buf, static_cast<int>(n));
        if (r > 0) return r;
        const int e = SSL_get_error(FSsl, r);
        if (e == SSL_ERROR_ZERO_RETURN) return 0;
        // A syscall or protocol error with an empty error queue is reported as an orderly close.
        // This covers a peer that drops TCP without sending close_notify.
        if (e == SSL_ERROR_SYSCALL || e == SSL_ERROR_SSL) return ERR_peek_error() == 0 ? 0 : -1;
        if (!WaitFor(e, deadline)) return -1;
      } else {
        const ssize_t r = ::recv(FFd, buf, n, 0);
        if (r >= 0) return static_cast<long>(r);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!Wait(POLLIN, deadline)) return -1;
      }
    }
  }

  bool Write(std::string_view data) {
    // One deadline covers the whole write, however many partial sends it takes.
    const auto deadline = Clock::now() + kIdleLimit;
    while (!data.empty()) {
      if (FSsl != nullptr) {
        ERR_clear_error();
        const int r = SSL_write(FSsl, data.data(), static_cast<int>(data.size()));
        if (r > 0) {
          data.remove_prefix(static_cast<std::size_t>(r));
          continue;
        }
        if (!WaitFor(SSL_get_error(FSsl, r), deadline)) return false;
      } else {
        // MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE on this send; the
        // constructor also ignores the signal for the whole process.
        const ssize_t r = ::send(FFd, data.data(), data.size(), MSG_NOSIGNAL);
        if (r >= 0) {
          data.remove_prefix(static_cast<std::size_t>(r));
          continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!Wait(POLLOUT, deadline)) return false;
      }
    }
    return true;
  }

  // Ends a body delimited by the close of the connection: TLS close_notify, then FIN.
  void CloseCleanly() {
    // Sends close_notify without waiting for the peer's reply, then half-closes. The peer can
    // still send, so it reads everything up to EOF.
    if (FSsl != nullptr) SSL_shutdown(FSsl);
    ::shutdown(FFd, SHUT_WR);
  }

  // Drops the connection without ending TLS properly: a truncated reply.
  void Abort() {
    // A zero linger time makes the later close in the destructor discard unsent data and reset the
    // connection rather than finish gracefully.
    linger l{1, 0};
    ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::shutdown(FFd, SHUT_RDWR);
  }

  // Holds the connection open until the peer closes it or the fake stops.
  void HoldUntilClosed() {
    // Incoming bytes are read raw and thrown away, even on a TLS connection, since only the peer's
    // close matters here.
    char buf[512];
    for (;;) {
      if (FStop) return;
      pollfd p[2] = {{FFd, POLLIN, 0}, {FWake, POLLIN, 0}};
      // The 50 ms timeout makes the loop recheck FStop even if the wake descriptor was missed.
      const int r = ::poll(p, 2, 50);
      if (r < 0 && errno != EINTR) return;
      if (r > 0 && p[0].revents != 0) {
        const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
      }
    }
  }

  // Sleeps for d in small slices; false when the fake stops meanwhile.
  bool Sleep(std::chrono::milliseconds d) {
    // Sleeps in slices of at most 10 ms, so Stop never waits on a long piece delay.
    const auto until = Clock::now() + d;
    while (Clock::now() < until) {
      if (FStop) return false;
      std::this_thread::sleep_for(
          std::min<Clock::duration>(std::chrono::milliseconds(10), until - Clock::now()));
    }
    return !FStop;
  }

 private:
  // Only want-read and want-write are worth waiting on; every other SSL error ends the operation.
  bool WaitFor(int sslError, Clock::time_point deadline) {
    if (sslError == SSL_ERROR_WANT_READ) return Wait(POLLIN, deadline);
    if (sslError == SSL_ERROR_WANT_WRITE) return Wait(POLLOUT, deadline);
    return false;
  }

  // Returns true only when the socket itself is ready. The wake descriptor just makes poll return
  // early so that FStop and the deadline are rechecked, each at least every 50 ms.
  bool Wait(short events, Clock::time_point deadline) {
    for (;;) {
      if (FStop || Clock::now() >= deadline) return false;
      pollfd p[2] = {{FFd, events, 0}, {FWake, POLLIN, 0}};
      const int r = ::poll(p, 2, 50);
      if (r > 0 && p[0].revents != 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
  }

  int FFd;
  SSL* FSsl;
  const std::atomic<bool>& FStop;
  int FWake;  // readable once the fake stops
};

}  // namespace

// ---------------------------------------------------------------------------------------------

FakeReply FakeReply::Text(int Status, std::string Body, std::string ContentType) {
  // Adds a Content-Type header only; framing headers such as Content-Length are added later by
  // SendReply.
  FakeReply r;
  r.Status = Status;
  r.Headers.emplace_back("Content-Type", std::move(ContentType));
  r.Body = std::move(Body);
  return r;
}

FakeReply FakeReply::Json(int Status, std::string Body) {
  return Text(Status, std::move(Body), "application/json");
}

// No body: the reply carries just the status and a Location header.
FakeReply FakeReply::Redirect(int Status, std::string Location) {
  FakeReply r;
  r.Status = Status;
  r.Headers.emplace_back("Location", std::move(Location));
  return r;
}

// A 401 with a short text body plus the given WWW-Authenticate value.
FakeReply FakeReply::Challenge(std::string Challenge) {
  FakeReply r = Text(401, "unauthorized");
  r.Headers.emplace_back("WWW-Authenticate", std::move(Challenge));
  return r;
}

std::string RecordedRequest::Path() const {
  // Everything before the first '?', or the whole target when it has none: "/a?x=1" gives "/a".
  return Target.substr(0, Target.find('?'));
}

// First matching header, compared with SameText; an absent header and an empty value both give "",
// so use HasHeader to tell them apart.
std::string RecordedRequest::Header(std::string_view Name) const {
  for (const auto& h : Headers)
    if (SameText(h.first, Name)) return h.second;
  return std::string();
}

bool RecordedRequest::HasHeader(std::string_view Name) const {
  return nephora::test::HasHeader(Headers, Name);
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& h : Headers) names.push_back(h.first);
  return names;
}

// One route's script, kept in Impl::Routes. Replies is consumed front to back, unless Repeat keeps
// the last one. BreakAfter and AnswerAfter each fire once. Handler, when set, answers every
// request instead of Replies. Used counts matches for Verify. Handle is the builder returned to
// the test; it points back at this State.
struct FakeRoute::State {
  std::string Method;
  std::string Target;
  std::deque<FakeReply> Replies;
  bool Repeat = false;
  bool Sink = false;
  bool Prefix = false;  // Target is a path prefix (OnPrefix)
  std::optional<std::size_t> BreakAfter;
  std::optional<std::size_t> AnswerAfter;
  std::function<FakeReply(const RecordedRequest&)> Handler;
  int Used = 0;
  std::unique_ptr<FakeRoute> Handle;
};

// Shared state of one fake. Routes is a std::list, so each State keeps its address while routes
// are added, which the FakeRoute handles pointing into it need. Everything but Opts, the
// descriptors, Port, Ctx and Stopping is guarded by Lock.
struct FakeService::Impl {
  Options Opts;
  int ListenFd = -1;
  // Closed only after all threads are joined, since every poll in the acceptor and workers watches
  // it.
  int WakeFd = -1;  // an eventfd made readable by Stop, so waits end at once
  int Port = 0;
  SSL_CTX* Ctx = nullptr;
  std::atomic<bool> Stopping{false};
  std::thread Acceptor;
  mutable std::mutex Lock;
  mutable std::condition_variable Arrived;
  std::vector<std::thread> Workers;
  std::list<FakeRoute::State> Routes;
  std::vector<RecordedRequest> Recorded;
  std::vector<std::string> Unexpected;
  // Host and port pairs passed to SetHttpConnectTo; Stop removes each mapping again.
  std::vector<std::pair<std::string, int>> Mapped;
  // Count of accepted connections; it also gives each connection its 1-based number.
  int Connections = 0;
  int ClientCertsRequired = 0;
  // Set by Verify, so the destructor does not report the same unused scripts twice.
  bool Verified = false;

  // The reply for a request, or nullopt when no script matches. Scripts for the whole
  // target come before scripts for its path.
  std::optional<FakeReply> Pick(const RecordedRequest& req) {
    // Copied out under the lock so that a route's handler runs without holding it.
    std::function<FakeReply(const RecordedRequest&)> handler;
    {
      std::lock_guard lock(Lock);
      std::optional<FakeReply> scripted = PickScripted(req, handler);
      if (!handler) return scripted;
    }
    // Outside the lock: a handler may take its time, and other connections go on.
    return handler(req);
  }

  // Under Lock: the scripted reply, or the handler of a served route.
  std::optional<FakeReply> PickScripted(const RecordedRequest& req,
                                        std::function<FakeReply(const RecordedRequest&)>& handler) {
    // Two passes: routes whose target has a query must equal the full target, then routes without
    // one are compared to the path. With routes "/a?x=1" and "/a", a request for "/a?x=1" takes
    // the first and "/a?y=2" the second. Routes are tried in the order they were added, and spent
    // ones are skipped, so a later route with the same target takes over once an earlier one runs
    // out.
    for (const bool withQuery : {true, false}) {
      for (auto& route : Routes) {
        if (route.Prefix || route.Method != req.Method || (route.Replies.empty() && !route.Handler))
          continue;
        const bool hasQuery = route.Target.find('?') != std::string::npos;
        if (hasQuery != withQuery) continue;
        if (hasQuery ? route.Target != req.Target : route.Target != req.Path()) continue;
        return Take(route, handler);
      }
    }
    // Prefix routes only when no exact route matched.
    for (auto& route : Routes)
      if (route.Prefix && route.Method == req.Method && (!route.Replies.empty() || route.Handler) &&
          req.Path().starts_with(route.Target))
        return Take(route, handler);
    // Kept for Verify to report; the caller answers such a request with a 404.
    Unexpected.push_back(req.RequestLine);
    return std::nullopt;
  }

  // Under Lock: the next reply of a matched route, or its handler.
  static std::optional<FakeReply> Take(FakeRoute::State& route,
                                       std::function<FakeReply(const RecordedRequest&)>& handler) {
    // Counted before the handler check, so routes with handlers count their uses too.
    ++route.Used;
    if (route.Handler) {
      handler = route.Handler;
      return std::nullopt;
    }
    // With Repeat, replies are popped until one remains, and that one is then served by copy for
    // every later request.
    if (route.Repeat && route.Replies.size() == 1) return route.Replies.front();
    FakeReply r = std::move(route.Replies.front());
    route.Replies.pop_front();
    return r;
  }

  // Whether the request goes to a sink route (matched as Pick matches).
  bool IsSink(const RecordedRequest& req) {
    // Applies the same query rule as PickScripted, and prefix routes match on the path, but the
    // route need not have any replies left.
    std::lock_guard lock(Lock);
    for (const auto& route : Routes) {
      if (!route.Sink || route.Method != req.Method) continue;
      if (route.Prefix) {
        if (req.Path().starts_with(route.Target)) return true;
        continue;
      }
      const bool hasQuery = route.Target.find('?') != std::string::npos;
      if (hasQuery ? route.Target == req.Target : route.Target == req.Path()) return true;
    }
    return false;
  }

  // The body length after which a request of a BreakBody (or AnswerEarly) route is cut.
  std::optional<std::size_t> BreakLimit(
      const RecordedRequest& req,
      std::optional<std::size_t> FakeRoute::State::*which = &FakeRoute::State::BreakAfter) {
    // which selects BreakAfter or AnswerAfter through a pointer to member, so both one-shot limits
    // share one lookup.
    std::lock_guard lock(Lock);
    for (auto& route : Routes) {
      if (!(route.*which) || route.Method != req.Method) continue;
      const bool hasQuery = route.Target.find('?') != std::string::npos;
      if (hasQuery ? route.Target == req.Target : route.Target == req.Path()) {
        std::optional<std::size_t> limit;
        limit.swap(route.*which);  // once: later requests get the route's replies
        return limit;
      }
    }
    return std::nullopt;
  }

  // Reads n body bytes and drops them.
  bool Discard(Conn& conn, std::string& buffer, std::uint64_t n) {
    // Consumes what is already buffered first. Example: with n = 100 and 30 bytes buffered, 30 are
    // dropped, then more is read until the other 70 are gone. Extra bytes already read stay in the
    // buffer for the next request.
    for (;;) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer.size()));
      buffer.erase(0, take);
      n -= take;
      if (n == 0) return true;
      if (!ReadMore(conn, buffer)) return false;
    }
  }

  void Accept() {
    while (!Stopping) {
      pollfd p[2] = {{ListenFd, POLLIN, 0}, {WakeFd, POLLIN, 0}};
      const int r = ::poll(p, 2, 50);
      // Timeouts and wake-ups only loop back to recheck Stopping; the wake eventfd is never
      // drained, so once set each poll returns at once.
      if (r <= 0 || p[0].revents == 0) continue;
      const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) continue;
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(Lock);
      // The connection number and the client-certificate allowance are both taken under Lock, so
      // with a count of 2 exactly the first two accepted connections require a certificate.
      const int number = ++Connections;
      bool requireCert = false;
      if (ClientCertsRequired > 0) {
        --ClientCertsRequired;
        requireCert = true;
      }
      // Appended under Lock, which Stop also takes when it collects the workers to join.
      Workers.emplace_back([this, fd, number, requireCert] { Serve(fd, number, requireCert); });
    }
  }

  void Serve(int fd, int number, bool requireCert) {
    SSL* ssl = nullptr;
    if (Opts.Tls) {
      ssl = SSL_new(Ctx);
      SSL_set_fd(ssl, fd);
      // The callback accepts any certificate chain; only the fail-if-none flag forces the client
      // to present one.
      if (requireCert)
        SSL_set_verify(ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                       [](int, X509_STORE_CTX*) { return 1; });
    }
    Conn conn(fd, ssl, Stopping, WakeFd);
    // A failed handshake returns here; the Conn destructor frees the SSL object and closes the
    // socket.
    if (ssl != nullptr && !conn.Handshake()) return;
    std::string buffer;
    for (;;) {
      // One request per loop turn on the same connection; bytes read past a request stay in buffer
      // for the next one.
      RecordedRequest req;
      req.Tls = Opts.Tls;
      req.Connection = number;
      bool early = false;
      if (!ReadRequest(conn, buffer, req, early)) return;
      std::optional<FakeReply> reply = Pick(req);
      const bool head = req.Method == "HEAD";
      // Only HTTP/1.1 without "Connection: close" keeps the connection open; an HTTP/1.0 request
      // closes it after one reply.
      const bool keepAlive =
          req.Version == "HTTP/1.1" && !SameText(req.Header("Connection"), "close");
      if (!reply) reply = FakeReply::Text(404, "no script for " + req.RequestLine);
      {
        std::lock_guard lock(Lock);
        // Recorded and notified before the reply is written, so WaitForRequests can return before
        // the client has read its answer.
        Recorded.push_back(std::move(req));
      }
      Arrived.notify_all();
      // An early answer leaves the rest of the body unread. As a web server does, the fake
      // then closes its side and drains what still comes, so that the client's writes go on
      // until it has read the answer (closing at once would reset the connection under
      // them, and the answer could be lost unread).
      if (early) {
        if (SendReply(conn, *reply, head)) conn.CloseCleanly();
        conn.HoldUntilClosed();
        return;
      }
      // SendReply returns false when the reply's framing or breakage requires the connection to
      // end; it then closes even on keep-alive.
      if (!SendReply(conn, *reply, head) || !keepAlive) {
        conn.CloseCleanly();
        return;
      }
    }
  }

  bool ReadMore(Conn& conn, std::string& buffer) {
    const std::size_t old = buffer.size();
    // Grows the buffer by 64 KiB, reads into the new tail, then trims it to the bytes actually
    // read. On close, error or timeout the length is unchanged and the result is false.
    buffer.resize(old + 65536);
    const long n = conn.Read(buffer.data() + old, 65536);
    buffer.resize(old + static_cast<std::size_t>(std::max(n, 0L)));
    return n > 0;
  }

  // A line of the buffer (without CR LF), reading more as needed.
  bool ReadLine(Conn& conn, std::string& buffer, std::string& line) {
    // Reads more whenever the buffer still has no CRLF; the kMaxHead bound stops a peer from
    // sending an endless line.
    std::size_t end;
    while ((end = buffer.find("\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHead || !ReadMore(conn, buffer)) return false;
    }
    line = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    return true;
  }

  bool ReadBytes(Conn& conn, std::string& buffer, std::size_t n, std::string& out) {
    // Reserves once for the whole body, so a large Content-Length does not reallocate on every 64
    // KiB read.
    if (buffer.size() < n) buffer.reserve(n + 65536);
    while (buffer.size() < n)
      if (!ReadMore(conn, buffer)) return false;
    // An empty out takes over the buffer's storage, and only the bytes past n are copied back.
    // Later chunks of a chunked body are appended instead.
    if (out.empty()) {
      // Hand the buffer over instead of copying a large body.
      std::string rest = buffer.substr(n);
      out.swap(buffer);
      out.resize(n);
      buffer.swap(rest);
      // A small body kept with the request need not keep the room read ahead for it.
      if (out.capacity() - n > n / 8 + 4096) out.shrink_to_fit();
    } else {
      out.append(buffer, 0, n);
      buffer.erase(0, n);
    }
    return true;
  }

  bool ReadRequest(Conn& conn, std::string& buffer, RecordedRequest& req, bool& early) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHead || !ReadMore(conn, buffer)) return false;
    }
    // RawHead keeps the CRLF of the last header line but not the blank line after it.
    req.RawHead = buffer.substr(0, end + 2);
    buffer.erase(0, end + 4);
    std::string_view head = req.RawHead;
    std::size_t eol = head.find("\r\n");
    req.RequestLine = std::string(head.substr(0, eol));
    // Method ends at the first space and the version starts after the last one, so "GET /a b
    // HTTP/1.1" gives target "/a b". A line with fewer than two spaces drops the connection.
    const std::size_t sp1 = req.RequestLine.find(' ');
    const std::size_t sp2 = req.RequestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    req.Method = req.RequestLine.substr(0, sp1);
    req.Target = req.RequestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    req.Version = req.RequestLine.substr(sp2 + 1);
    head.remove_prefix(eol + 2);
    while (!head.empty()) {
      eol = head.find("\r\n");
      std::string_view line = head.substr(0, eol);
      head.remove_prefix(eol == std::string_view::npos ? head.size() : eol + 2);
      const std::size_t colon = line.find(':');
      // A header line with no colon is skipped rather than failing the request.
      if (colon == std::string_view::npos) continue;
      req.Headers.emplace_back(std::string(line.substr(0, colon)),
                               std::string(Trim(line.substr(colon + 1))));
    }
    // Sends the interim 100 answer before reading any body, so a client waiting for it starts
    // sending.
    if (SameText(req.Header("Expect"), "100-continue") &&
        !conn.Write("HTTP/1.1 100 Continue\r\n\r\n"))
      return false;
    // Chunked framing is checked first, so a Content-Length sent beside it is ignored. A request
    // with neither has an empty body.
    if (ContainsText(req.Header("Transfer-Encoding"), "chunked")) {
      req.Chunked = true;
      for (;;) {
        std::string line;
        if (!ReadLine(conn, buffer, line)) return false;
        std::size_t size = 0;
        // The size stops at the first non-hex character, so chunk extensions after ';' are
        // ignored, and a line that starts with a non-hex character counts as the last chunk.
        for (char c : line) {
          const int h = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
          if (h < 0) break;
          size = size * 16 + static_cast<std::size_t>(h);
        }
        if (size == 0) {
          do {  // trailers up to the empty line
            if (!ReadLine(conn, buffer, line)) return false;
          } while (!line.empty());
          break;
        }
        std::string crlf;
        // The CRLF after each chunk's data is read into a scratch string and dropped.
        if (!ReadBytes(conn, buffer, size, req.Body) || !ReadBytes(conn, buffer, 2, crlf))
          return false;
      }
    } else if (req.HasHeader("Content-Length")) {
      std::int64_t length = 0;
      if (!TryStrToInt64(req.Header("Content-Length"), length) || length < 0) return false;
      // A BreakBody route records the request with only the first limit bytes counted, and drops
      // the connection without a reply. A body no longer than the limit reads normally, and the
      // limit stays armed.
      if (const auto limit = BreakLimit(req);
          limit && static_cast<std::uint64_t>(length) > *limit) {
        // Recorded as far as it came; the connection then closes without a reply.
        Discard(conn, buffer, *limit);
        req.BodySize = *limit;
        {
          std::lock_guard lock(Lock);
          Recorded.push_back(req);
        }
        Arrived.notify_all();
        return false;
      }
      // An AnswerEarly limit reads only that much of the body, then sets early so Serve answers
      // and closes while the client is still sending.
      if (const auto limit = BreakLimit(req, &FakeRoute::State::AnswerAfter);
          limit && static_cast<std::uint64_t>(length) > *limit) {
        if (!Discard(conn, buffer, *limit)) return false;
        req.BodySize = *limit;
        early = true;
        return true;
      }
      // A sink route counts the body but keeps none of it, so very large uploads do not use
      // memory.
      if (IsSink(req)) {
        if (!Discard(conn, buffer, static_cast<std::uint64_t>(length))) return false;
        req.BodySize = static_cast<std::uint64_t>(length);
        return true;
      }
      if (!ReadBytes(conn, buffer, static_cast<std::size_t>(length), req.Body)) return false;
    }
    // Reached for chunked, Content-Length and bodyless requests; the early returns above set
    // BodySize themselves.
    req.BodySize = req.Body.size();
    return true;
  }

  // False when the connection must close after this reply.
  bool SendReply(Conn& conn, const FakeReply& r, bool head) {
    // A raw reply is written byte for byte with no framing added, and the connection always closes
    // after it.
    if (!r.Raw.empty()) {
      conn.Write(r.Raw);
      return false;
    }
    std::string out = "HTTP/1.1 " + IntToStr(r.Status) + " " +
                      (r.Reason.empty() ? std::string(ReasonPhrase(r.Status)) : r.Reason) + "\r\n";
    for (const auto& [name, value] : r.Headers) out += name + ": " + value + "\r\n";
    // HEAD, 204 and 304 get headers only. A ContentLength reply still announces its body's full
    // size, as a HEAD answer should.
    const bool bodyless = head || r.Status == 204 || r.Status == 304;
    if (r.Framing == FakeReply::ContentLength &&
        !nephora::test::HasHeader(r.Headers, "Content-Length"))
      out += "Content-Length: " + IntToStr(r.Body.size()) + "\r\n";
    else if (r.Framing == FakeReply::Chunked && !bodyless)
      out += "Transfer-Encoding: chunked\r\n";
    else if (r.Framing == FakeReply::NoLength)
      out += "Connection: close\r\n";
    out += "\r\n";
    if (!conn.Write(out)) return false;
    // A headers-only reply keeps the connection open unless its framing is NoLength.
    if (bodyless) return r.Framing != FakeReply::NoLength;

    // CloseAfter and StallAfter both cap the bytes sent; the smaller one wins.
    std::size_t limit = r.Body.size();
    if (r.CloseAfter) limit = std::min(limit, *r.CloseAfter);
    if (r.StallAfter) limit = std::min(limit, *r.StallAfter);
    // Without a piece size the body goes out in one write. The max with 1 keeps the step nonzero.
    const std::size_t piece = r.PieceSize > 0 ? r.PieceSize : std::max<std::size_t>(limit, 1);
    for (std::size_t pos = 0; pos < limit;) {
      if (r.PieceDelay.count() > 0 && !conn.Sleep(r.PieceDelay)) return false;
      const std::size_t n = std::min(piece, limit - pos);
      const std::string_view data = std::string_view(r.Body).substr(pos, n);
      if (r.Framing == FakeReply::Chunked) {
        // Each piece becomes a chunk of its own: a 10-byte body with PieceSize 4 is sent as chunks
        // of 4, 4 and 2 bytes, each with its own delay.
        if (!conn.Write(Hex(n) + "\r\n" + std::string(data) + "\r\n")) return false;
      } else if (!conn.Write(data)) {
        return false;
      }
      pos += n;
    }
    // Only a real cut resets the connection; a CloseAfter at or past the body's size ends the
    // reply normally.
    if (r.CloseAfter && *r.CloseAfter < r.Body.size()) {
      conn.Abort();
      return false;
    }
    // Leaves the reply unfinished and the connection open until the client gives up or the fake
    // stops.
    if (r.StallAfter && *r.StallAfter < r.Body.size()) {
      conn.HoldUntilClosed();
      return false;
    }
    // The zero-size last chunk; a NoLength body ends only when the connection closes.
    if (r.Framing == FakeReply::Chunked && !conn.Write("0\r\n\r\n")) return false;
    return r.Framing != FakeReply::NoLength;
  }
};

FakeRoute& FakeRoute::Reply(FakeReply Reply) {
  FState->Replies.push_back(std::move(Reply));
  return *this;
}

FakeRoute& FakeRoute::Repeat() {
  FState->Repeat = true;
  return *this;
}

FakeRoute& FakeRoute::Sink() {
  FState->Sink = true;
  return *this;
}

// The next request to this route whose Content-Length exceeds Bytes is cut off after Bytes body
// bytes and gets no reply.
FakeRoute& FakeRoute::BreakBody(std::size_t Bytes) {
  FState->BreakAfter = Bytes;
  return *this;
}

// The next request to this route whose Content-Length exceeds Bytes is answered after Bytes body
// bytes, while the client is still sending.
FakeRoute& FakeRoute::AnswerEarly(std::size_t Bytes) {
  FState->AnswerAfter = Bytes;
  return *this;
}

// A handler takes precedence over any scripted replies and answers every matching request; it runs
// on worker threads, without the service's lock held.
FakeRoute& FakeRoute::Serve(std::function<FakeReply(const RecordedRequest&)> Handler) {
  FState->Handler = std::move(Handler);
  return *this;
}

namespace {

// A server certificate and its key, read once per host list and kind for the whole program:
// issuing and reading them again took a few milliseconds of every fake's start.
struct TIssuedCertificate {
  X509* Cert = nullptr;
  EVP_PKEY* Key = nullptr;
};

// Issued through TestCA on the first call for a given host list and kind. On a parse failure the
// cache entry stays empty, the caller gets null pointers, and a later call tries again.
TIssuedCertificate IssuedCertificate(const std::vector<std::string>& Hosts, CertKind Kind) {
  static std::mutex lock;
  // Never freed: the certificates stay reachable until the leak check at the program's end.
  static auto* issued =
      new std::map<std::pair<std::vector<std::string>, CertKind>, TIssuedCertificate>;
  std::lock_guard guard(lock);
  // The host list and kind together are the cache key; the lock keeps fakes started on several
  // threads from issuing the same pair twice.
  TIssuedCertificate& entry = (*issued)[{Hosts, Kind}];
  if (entry.Cert == nullptr || entry.Key == nullptr) {
    const ServerCertificate cert = TestCA::Instance().Issue(Hosts, Kind);
    BIO* cb = BIO_new_mem_buf(cert.CertPem.data(), static_cast<int>(cert.CertPem.size()));
    X509* x = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    BIO_free(cb);
    BIO* kb = BIO_new_mem_buf(cert.KeyPem.data(), static_cast<int>(cert.KeyPem.size()));
    EVP_PKEY* k = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    BIO_free(kb);
    if (x == nullptr || k == nullptr) {
      X509_free(x);
      EVP_PKEY_free(k);
      return {};
    }
    entry = {x, k};
  }
  return entry;
}

void ReportToStandardError(const std::string& Message) {
  std::fprintf(stderr, "%s\n", Message.c_str());
}

// Held as an atomic function pointer so a test can swap it while worker threads may report.
std::atomic<FakeFailureReporter> gReporter{&ReportToStandardError};

void ReportFailure(const std::string& Message) {
  gReporter.load()(Message);
}

}  // namespace

void SetFakeFailureReporter(FakeFailureReporter Reporter) {
  // A null reporter puts back the default, which writes to standard error.
  gReporter.store(Reporter != nullptr ? Reporter : &ReportToStandardError);
}

FakeService::FakeService() : FakeService(Options{}) {}

// The TLS context, listening socket and host mappings are all ready before the acceptor starts; a
// failure throws before any thread exists.
FakeService::FakeService(Options AOptions) : FImpl(std::make_unique<Impl>()) {
  Impl& d = *FImpl;
  d.Opts = std::move(AOptions);
  // A peer that drops a connection must not end the test program.
  ::signal(SIGPIPE, SIG_IGN);

  if (d.Opts.Tls) {
    const TIssuedCertificate cert = IssuedCertificate(d.Opts.Hosts, d.Opts.Certificate);
    d.Ctx = SSL_CTX_new(TLS_server_method());
    const bool ok = d.Ctx != nullptr && cert.Cert != nullptr && cert.Key != nullptr &&
                    SSL_CTX_use_certificate(d.Ctx, cert.Cert) == 1 &&
                    SSL_CTX_use_PrivateKey(d.Ctx, cert.Key) == 1;
    if (!ok) throw std::runtime_error("fake service: TLS set-up failed");
    // Points the HTTP client at the test CA so the issued server certificate verifies.
    SetHttpCAFile(TestCA::Instance().CAFile());
  }

  d.WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  d.ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname then reads back the one it chose.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (d.ListenFd < 0 || ::bind(d.ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(d.ListenFd, 64) != 0 ||
      ::getsockname(d.ListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("fake service: cannot listen on 127.0.0.1");
  d.Port = ntohs(addr.sin_port);
  for (const std::string& host : d.Opts.Hosts) Route(host, d.Opts.Tls ? 443 : 80);
  // The thread holds a reference to Impl; that is stable because Impl lives on the heap behind
  // FImpl.
  d.Acceptor = std::thread([&d] { d.Accept(); });
}

FakeService::~FakeService() {
  // Stops first, so Verify sees every request that reached the fake.
  Stop();
  if (!FImpl->Verified) Verify();
  if (FImpl->Ctx != nullptr) SSL_CTX_free(FImpl->Ctx);
}

void FakeService::Stop() {
  Impl& d = *FImpl;
  // The exchange makes repeated calls, including the one from the destructor, do nothing after the
  // first.
  if (d.Stopping.exchange(true)) return;
  const std::uint64_t one = 1;
  if (::write(d.WakeFd, &one, sizeof one) < 0) {
    // The waits still end within their 50 ms poll.
  }
  // The acceptor is joined first so no new worker is added after the list is taken.
  if (d.Acceptor.joinable()) d.Acceptor.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(d.Lock);
    // Workers are joined outside the lock, because a worker may still need it to record a request.
    workers.swap(d.Workers);
  }
  for (auto& w : workers) w.join();
  if (d.ListenFd >= 0) ::close(d.ListenFd);
  d.ListenFd = -1;
  ::close(d.WakeFd);
  d.WakeFd = -1;
  for (const auto& [host, port] : d.Mapped) RemoveHttpConnectTo(host, port);
  d.Mapped.clear();
}

int FakeService::Port() const {
  return FImpl->Port;
}

std::string FakeService::Url(std::string_view PathAndQuery) const {
  const std::string host = FImpl->Opts.Hosts.empty() ? "127.0.0.1" : FImpl->Opts.Hosts.front();
  return std::string(FImpl->Opts.Tls ? "https://" : "http://") + host + std::string(PathAndQuery);
}

void FakeService::Route(std::string_view Host, int Port) {
  // Makes the HTTP client connect to this fake whenever it is asked for Host:Port.
  SetHttpConnectTo(Host, Port, "127.0.0.1", FImpl->Port);
  std::lock_guard lock(FImpl->Lock);
  FImpl->Mapped.emplace_back(std::string(Host), Port);
}

void FakeService::Play(const std::string& FileName) {
  std::string text;
  try {
    text = ReadFileBytes(FileName);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot read the script " + FileName + ": " + e.what());
  }
  std::vector<std::string> block;
  // Turns one block into a route. Line one is "METHOD TARGET", line two is "STATUS [content
  // type]", and the remaining lines, joined with "\n", form the body. For example, "GET /a", "200
  // application/json", "{}" scripts a JSON 200 for GET /a. Without a type the body is text/plain.
  auto play = [&] {
    if (block.empty()) return;
    const std::size_t blank = block[0].find(' ');
    const std::size_t statusEnd = block.size() > 1 ? block[1].find(' ') : std::string::npos;
    std::int32_t status = 0;
    if (blank == std::string::npos || block.size() < 2 ||
        !TryStrToInt(block[1].substr(0, statusEnd), status))
      throw std::runtime_error("malformed block in " + FileName + " at \"" + block[0] + "\"");
    const std::string type =
        statusEnd == std::string::npos ? "text/plain" : block[1].substr(statusEnd + 1);
    std::string body;
    for (std::size_t i = 2; i < block.size(); ++i) body += (i > 2 ? "\n" : "") + block[i];
    On(block[0].substr(0, blank), block[0].substr(blank + 1))
        .Reply(FakeReply::Text(status, std::move(body), type));
    block.clear();
  };
  std::size_t pos = 0;
  // Blank lines end blocks. A '#' line is a comment only before a block starts. The <= makes a
  // trailing newline yield a final empty line, which plays the last block.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    if (line.empty())
      play();
    else if (!(block.empty() && line.front() == '#'))
      block.push_back(std::move(line));
  }
  // Plays a last block that has no blank line after it.
  play();
}

FakeRoute& FakeService::On(std::string Method, std::string Target) {
  std::lock_guard lock(FImpl->Lock);
  FakeRoute::State& s = FImpl->Routes.emplace_back();
  s.Method = std::move(Method);
  s.Target = std::move(Target);
  // The handle is owned by its State and so lives as long as the service; tests add replies
  // through it.
  s.Handle = std::make_unique<FakeRoute>(&s);
  return *s.Handle;
}

FakeRoute& FakeService::OnPrefix(std::string Method, std::string PathPrefix) {
  FakeRoute& route = On(std::move(Method), std::move(PathPrefix));
  std::lock_guard lock(FImpl->Lock);
  // Marks the route that On just appended; prefix routes match only when no exact route does.
  FImpl->Routes.back().Prefix = true;
  return route;
}

void FakeService::RequireClientCertificate(int Count) {
  std::lock_guard lock(FImpl->Lock);
  // Replaces any earlier count; the acceptor uses it up one connection at a time.
  FImpl->ClientCertsRequired = Count;
}

std::vector<RecordedRequest> FakeService::Requests() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Recorded;
}

std::size_t FakeService::RequestCount() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Recorded.size();
}

// An index out of range is reported through the failure reporter and yields an empty request
// instead of throwing.
RecordedRequest FakeService::Request(std::size_t Index) const {
  std::lock_guard lock(FImpl->Lock);
  if (Index >= FImpl->Recorded.size()) {
    ReportFailure("the fake received " + std::to_string(FImpl->Recorded.size()) +
                  " requests, not " + std::to_string(Index + 1));
    return RecordedRequest();
  }
  return FImpl->Recorded[Index];
}

bool FakeService::WaitForRequests(std::size_t Count, std::chrono::milliseconds Timeout) const {
  std::unique_lock lock(FImpl->Lock);
  // The predicate is rechecked on every wake-up, so spurious wake-ups and requests that arrived
  // before the wait are both handled.
  return FImpl->Arrived.wait_for(lock, Timeout, [&] { return FImpl->Recorded.size() >= Count; });
}

int FakeService::ConnectionCount() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Connections;
}

void FakeService::Verify() {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Verified = true;
  for (const auto& route : FImpl->Routes) {
    // A Repeat route's kept last reply counts as used once the route has matched at least once.
    const bool repeatUsed = route.Repeat && route.Replies.size() == 1 && route.Used > 0;
    if (!route.Replies.empty() && !repeatUsed)
      ReportFailure("fake service: " + std::to_string(route.Replies.size()) + " scripted repl" +
                    (route.Replies.size() == 1 ? "y" : "ies") + " for " + route.Method + " " +
                    route.Target + " not used");
  }
  for (const auto& line : FImpl->Unexpected)
    ReportFailure("fake service: no script for \"" + line + "\"");
}

}  // namespace nephora::test
