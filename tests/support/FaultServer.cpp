#include "support/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace nephora::test {

namespace {

// The longest the thread waits in poll or sleep before it checks the stop flag again.
constexpr std::chrono::milliseconds kSlice{50};
constexpr std::size_t kMaxRequestHead = 64 * 1024;

// Waits up to kSlice for Fd to be readable; true when it is.
bool Readable(int Fd) {
  pollfd p{Fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(kSlice.count())) > 0;
}

}  // namespace

TFaultServer::TFaultServer(std::string Reply, std::chrono::milliseconds Interval)
    : FReply(std::move(Reply)), FInterval(Interval) {
  FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FListener < 0) throw std::runtime_error("fault server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(FListener, 4) != 0 ||
      ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(FListener);
    throw std::runtime_error("fault server: cannot listen on 127.0.0.1");
  }
  FPort = ntohs(address.sin_port);
  FThread = std::thread([this] { Serve(); });
}

TFaultServer::~TFaultServer() {
  // The stop flag is set before the join because Serve and Pause only look at it between slices.
  FStop = true;
  if (FThread.joinable()) FThread.join();
  ::close(FListener);
}

std::string TFaultServer::Url(std::string_view Path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + std::string(Path);
}

bool TFaultServer::Pause(std::chrono::milliseconds Duration) const {
  const auto until = std::chrono::steady_clock::now() + Duration;
  while (!FStop) {
    const auto left = until - std::chrono::steady_clock::now();
    // The full duration passed: true. A stop request ends the wait early with false.
    if (left <= std::chrono::milliseconds::zero()) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kSlice));
  }
  return false;
}

void TFaultServer::Serve() {
  while (!FStop) {
    if (!Readable(FListener)) continue;
    const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The request head, up to its empty line (a body, if any, is not waited for).
    std::string head;
    while (!FStop && head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
      if (!Readable(client)) continue;
      char buffer[4096];
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    // A peer that closes early, or a head of 64 KiB without its empty line, gets no reply and is
    // not counted.
    if (head.find("\r\n\r\n") != std::string::npos) {
      ++FRequests;
      for (const char byte : FReply) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A failed send ends the reply
        // early.
        if (::send(client, &byte, 1, MSG_NOSIGNAL) != 1) break;
        ++FBytesSent;
        if (!Pause(FInterval)) break;
      }
    }
    ::close(client);
  }
}

}  // namespace nephora::test
