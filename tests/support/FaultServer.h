#pragma once
// A plain-HTTP server on 127.0.0.1 that misbehaves on purpose, for the time limits of the HTTP
// clients: where the fake services answer promptly (or pause between body pieces), this one
// drips a whole reply, status line and headers included, one byte at a time.
//
// It listens on a free loopback port and serves one connection at a time on a thread of its
// own: it reads the request head, then sends Reply one byte every Interval and closes. The
// destructor stops it within about 100 ms, also in the middle of a reply, and joins the
// thread. Tests drive it from one thread.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace nephora::test {

class TFaultServer {
 public:
  /// Starts listening; raises std::runtime_error when no socket can be had.
  TFaultServer(std::string Reply, std::chrono::milliseconds Interval);
  ~TFaultServer();
  TFaultServer(const TFaultServer&) = delete;
  TFaultServer& operator=(const TFaultServer&) = delete;

  int Port() const { return FPort; }
  /// "http://127.0.0.1:<port>" followed by Path.
  std::string Url(std::string_view Path = "") const;
  /// Requests whose head arrived so far.
  int Requests() const { return FRequests.load(); }
  /// Bytes of replies sent so far.
  std::size_t BytesSent() const { return FBytesSent.load(); }

 private:
  void Serve();
  /// Sleeps Duration in slices; false when the server is stopping.
  bool Pause(std::chrono::milliseconds Duration) const;

  const std::string FReply;
  const std::chrono::milliseconds FInterval;
  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FRequests{0};
  std::atomic<std::size_t> FBytesSent{0};
  std::thread FThread;
};

}  // namespace nephora::test
