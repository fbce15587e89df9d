/*
 * Tests TIdHTTPServer from the outside by talking to it over raw loopback TCP sockets: a request
 * is written verbatim, the reply is read until the server closes the connection, and it is split
 * into head, body and status code. Each test creates a server with MakeComponent, starts it with
 * SetActive(true), reads the real port from BoundPort and checks the reply against what the
 * OnCommandGet handler recorded. The cases cover query and path decoding, built-in replies for
 * refused or failed requests, bind errors, restarting on a new port and loopback-only listening,
 * and how stopping interacts with running handlers.
 */
#include "platform/net/HttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nephora {
namespace {

using namespace std::chrono_literals;

// Connected stays false when the connection could not be made; Status stays 0 when no complete
// head arrived or the head is too short to hold a status code.
struct Reply {
  bool Connected = false;
  int Status = 0;
  std::string Head;
  std::string Body;
};

// Any Family other than AF_INET is treated as IPv6. Returns a connected descriptor or -1, and
// closes the socket itself when connect fails.
int Connect(int Family, int Port) {
  const int fd = ::socket(Family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc;
  if (Family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<std::uint16_t>(Port));
    a.sin6_addr = in6addr_loopback;
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// Sends Raw on a new connection and reads the reply until the server closes (at most 5 s).
Reply Exchange(int Port, const std::string& Raw, int Family = AF_INET) {
  Reply r;
  const int fd = Connect(Family, Port);
  if (fd < 0) return r;
  r.Connected = true;
  ::send(fd, Raw.data(), Raw.size(), MSG_NOSIGNAL);
  std::string all;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 200 ms poll lets the loop recheck the deadline; a time-out or poll error simply loops
    // again.
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // recv returns 0 once the server closes, which is how the loop knows the reply is complete,
    // because every reply is expected to carry Connection: close.
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t end = all.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  // Head keeps the CRLF of its last header line, so searches such as "Connection: close\r\n" also
  // match the final header.
  r.Head = all.substr(0, end + 2);
  r.Body = all.substr(end + 4);
  // In "HTTP/1.1 200 OK" the code occupies characters 9 to 11; the length check keeps substr
  // inside the string.
  if (r.Head.size() > 12) r.Status = std::stoi(r.Head.substr(9, 3));
  return r;
}

Reply Get(int Port, const std::string& Target, int Family = AF_INET) {
  return Exchange(Port, "GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", Family);
}

/// A port nobody listens on right now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Probes for ::1 by binding to it on port 0; when this fails, the IPv6 part of the restart test is
// skipped.
bool HasIPv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

/// What the handler saw, copied out on the connection thread.
struct Seen {
  std::mutex Mutex;
  std::vector<std::string> Lines;
  std::string Document, Query, Command, Peer;
  int Calls = 0;
};

TEST(HttpServer, HandlerGetsTheDecodedQueryAndSetsTheReply) {
  // The expected lines show the decoding rules: empty pieces are dropped, repeated names are kept,
  // a plus sign becomes a space, broken escapes stay literal, and the path is decoded on its own
  // with the fragment removed.
  struct Case {
    const char* name;
    const char* target;
    std::vector<std::string> lines;
    const char* document;
  } const cases[] = {
      {"plain pairs", "/?code=abc&state=xyz", {"code=abc", "state=xyz"}, "/"},
      {"percent and plus", "/cb?v=a%2Fb+c%26d&w=%7E", {"v=a/b c&d", "w=~"}, "/cb"},
      {"repeated name kept", "/?a=1&a=2&b=", {"a=1", "a=2", "b="}, "/"},
      {"no equals sign, empty pieces", "/?flag&&x=1&", {"flag", "x=1"}, "/"},
      {"utf-8 and invalid bytes", "/?n=%C3%A9%FF", {"n=\xC3\xA9\xEF\xBF\xBD"}, "/"},
      {"broken escape kept", "/?p=%zz%4", {"p=%zz%4"}, "/"},
      {"encoded path, fragment dropped", "/a%20b?x=%3D#frag", {"x=="}, "/a b"},
      {"no query", "/favicon.ico", {}, "/favicon.ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    // A fresh server per case keeps Calls and Lines from carrying over between cases.
    auto server = MakeComponent<TIdHTTPServer>();
    server->OnCommandGet = [&seen](TIdContext* ctx, TIdHTTPRequestInfo* req,
                                   TIdHTTPResponseInfo* resp) {
      std::lock_guard lock(seen.Mutex);
      ++seen.Calls;
      for (int i = 0; i < req->Params()->Count(); ++i)
        seen.Lines.push_back(req->Params()->Strings(i));
      seen.Document = req->Document;
      seen.Command = req->Command;
      seen.Peer = ctx->PeerIP;
      resp->ContentText = "<p>done</p>";
    };
    server->SetActive(true);
    // Get returns only after the server closes the connection, so the handler has finished before
    // the fields of seen are checked.
    const Reply r = Get(server->BoundPort(), c.target);
    server->SetActive(false);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "<p>done</p>");
    // 11 is the byte length of "<p>done</p>".
    EXPECT_NE(r.Head.find("Content-Length: 11\r\n"), std::string::npos) << r.Head;
    EXPECT_NE(r.Head.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_EQ(seen.Lines, c.lines);
    EXPECT_EQ(seen.Document, c.document);
    EXPECT_EQ(seen.Command, "GET");
    EXPECT_EQ(seen.Peer, "127.0.0.1");
  }
}

TEST(HttpServer, DefaultRepliesAndRefusals) {
  std::atomic<int> calls{0};
  auto answering = MakeComponent<TIdHTTPServer>();
  answering->OnCommandGet = [&calls](TIdContext*, TIdHTTPRequestInfo* req,
                                     TIdHTTPResponseInfo* resp) {
    ++calls;
    // A throwing handler must turn into a 500 reply with an empty body rather than a lost
    // connection.
    if (req->Params()->Values("fail") == "throw") throw std::runtime_error("handler failed");
    // The CR LF inside the content type must not reach the wire as an extra header line; the case
    // expects status 200 and no "\r\nX-Evil" in the head.
    if (req->Params()->Values("fail") == "type") resp->ContentType = "text/html\r\nX-Evil: 1";
  };
  answering->SetActive(true);
  auto silent = MakeComponent<TIdHTTPServer>();
  silent->SetActive(true);  // no handler at all

  struct Case {
    const char* name;
    TIdHTTPServer* server;
    std::string raw;
    int status;
    const char* mustNotContain;
  } const cases[] = {
      {"handler leaves the reply alone", answering.get(), "GET /?x=1 HTTP/1.1\r\n\r\n", 200, ""},
      {"no handler", silent.get(), "GET /?code=1 HTTP/1.1\r\n\r\n", 200, ""},
      {"handler raises", answering.get(), "GET /?fail=throw HTTP/1.1\r\n\r\n", 500, ""},
      {"line break in content type", answering.get(), "GET /?fail=type HTTP/1.1\r\n\r\n", 200,
       "\r\nX-Evil"},
      {"other method", answering.get(), "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, ""},
      {"not http", answering.get(), "HELLO\r\n\r\n", 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = Exchange(c.server->BoundPort(), c.raw);
    EXPECT_EQ(r.Status, c.status);
    // No handler here sets ContentText, so every built-in reply is expected to have an empty body.
    EXPECT_EQ(r.Body, "");
    if (*c.mustNotContain) {
      EXPECT_EQ(r.Head.find(c.mustNotContain), std::string::npos) << r.Head;
    }
  }
  // Three handler calls come from the first, third and fourth cases; POST gets 405 and non-HTTP
  // input gets 400 without reaching the handler, and the silent server has no handler.
  EXPECT_EQ(calls.load(), 3);  // the GETs only
  // A HEAD request also goes through OnCommandGet, which raises the count to 4.
  const Reply head = Exchange(answering->BoundPort(), "HEAD /?x=1 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(head.Status, 200);
  EXPECT_EQ(calls.load(), 4);
}

TEST(HttpServer, APortInUseRaisesTheBindErrorAndLeavesNothingListening) {
  auto first = MakeComponent<TIdHTTPServer>();
  first->SetActive(true);
  auto second = MakeComponent<TIdHTTPServer>();
  second->DefaultPort = first->BoundPort();
  // A failed bind must throw EIdCouldNotBindSocket and leave the server inactive with BoundPort 0,
  // so it can be started again later.
  EXPECT_THROW(second->SetActive(true), EIdCouldNotBindSocket);
  EXPECT_FALSE(second->Active());
  EXPECT_EQ(second->BoundPort(), 0);
  first->SetActive(false);
  // The port is free again and the failed server can take it.
  second->SetActive(true);
  EXPECT_TRUE(second->Active());
  EXPECT_EQ(Get(second->BoundPort(), "/").Status, 200);

  auto low = MakeComponent<TIdHTTPServer>();
  // 70000 is above 65535, the largest TCP port, and it is reported with the same exception as a
  // busy port.
  low->DefaultPort = 70000;
  EXPECT_THROW(low->SetActive(true), EIdCouldNotBindSocket);
}

TEST(HttpServer, RestartsOnTheCurrentPortAndListensOnLoopbackOnly) {
  auto server = MakeComponent<TIdHTTPServer>();
  const int p1 = FreePort();
  server->DefaultPort = p1;
  server->SetActive(true);
  server->SetActive(true);  // already active: nothing changes
  EXPECT_EQ(server->BoundPort(), p1);
  EXPECT_EQ(Get(p1, "/").Status, 200);
  // Without ListenIPv6 the server accepts connections only on the IPv4 loopback, so the IPv6
  // connect is refused.
  EXPECT_FALSE(Get(p1, "/", AF_INET6).Connected);  // IPv4 loopback only unless asked

  const int p2 = FreePort();
  // A new DefaultPort has no effect while the server is active; it is used only by the next start.
  server->DefaultPort = p2;
  server->SetActive(false);
  server->SetActive(true);
  EXPECT_EQ(server->BoundPort(), p2);
  EXPECT_FALSE(Get(p1, "/").Connected);
  EXPECT_EQ(Get(p2, "/").Status, 200);
  server->SetActive(false);
  EXPECT_FALSE(Get(p2, "/").Connected);

  if (HasIPv6Loopback()) {
    server->ListenIPv6 = true;
    server->SetActive(true);
    // With ListenIPv6 set, both address families reach the same BoundPort.
    EXPECT_EQ(Get(server->BoundPort(), "/", AF_INET6).Status, 200);
    EXPECT_EQ(Get(server->BoundPort(), "/", AF_INET).Status, 200);
  }
}

TEST(HttpServer, StoppingWaitsForARunningHandlerAndDropsIdleConnections) {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false, finished = false;
  auto server = MakeComponent<TIdHTTPServer>();
  server->OnCommandGet = [&](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo*) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    // The 5 s limit keeps the test from hanging forever if release is never set.
    cv.wait_for(lock, 5s, [&] { return release; });
    finished = true;
  };
  server->SetActive(true);
  const int port = server->BoundPort();
  // This connection never sends a request; stopping must drop it instead of waiting for its read
  // time-out.
  const int idle = Connect(AF_INET, port);  // connects and never sends
  ASSERT_GE(idle, 0);
  // The request runs on its own thread because Get blocks until the server closes the connection.
  std::thread client([port] { Get(port, "/?slow=1"); });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return entered; }));
  }
  // release is set 200 ms after the stop begins, so SetActive(false) has to wait for the blocked
  // handler before it can return.
  std::thread releaser([&] {
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(m);
    release = true;
    cv.notify_all();
  });
  const auto t0 = std::chrono::steady_clock::now();
  server->SetActive(false);
  const auto took = std::chrono::steady_clock::now() - t0;
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(finished);  // joined only after the handler returned
  }
  EXPECT_LT(took, 3s);  // the idle connection did not hold the stop for its read time-out
  releaser.join();
  client.join();
  ::close(idle);
}

TEST(HttpServer, AHandlerCannotStopItsOwnServer) {
  TIdHTTPServer* self = nullptr;
  std::atomic<bool> refused{false};
  auto server = MakeComponent<TIdHTTPServer>();
  // self is captured by reference and is set here, before the server starts, so the handler sees
  // the real pointer.
  self = server.get();
  server->OnCommandGet = [&](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* resp) {
    try {
      // Calling SetActive(false) from inside a handler throws EInvalidOperation; the server stays
      // active and the reply is still sent.
      self->SetActive(false);
    } catch (const EInvalidOperation&) {
      refused = true;
    }
    resp->ContentText = "ok";
  };
  server->SetActive(true);
  EXPECT_EQ(Get(server->BoundPort(), "/").Body, "ok");
  EXPECT_TRUE(refused.load());
  EXPECT_TRUE(server->Active());
}

}  // namespace
}  // namespace nephora
