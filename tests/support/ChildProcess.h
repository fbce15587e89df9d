#pragma once
// A server process a test starts and always stops: the shared part of the real peers
// (ApacheDav, DavPeers).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace nephora::test {

/// One child process started with posix_spawn: standard input from /dev/null, standard output
/// and error appended to a log file, no other descriptor inherited. Stopped on destruction.
/// Not thread-safe.
class TChildProcess {
 public:
  TChildProcess() = default;
  ~TChildProcess() { Stop(); }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  /// Starts Args[0] (a full path) with Args; Env replaces the environment when not empty.
  /// Throws std::runtime_error (naming What) when the program cannot be started.
  void Start(const std::string& What, const std::vector<std::string>& Args,
             const std::string& LogFile, const std::vector<std::string>& Env = {});
  /// Whether it still runs (reaps it once it has exited).
  bool Alive();
  /// SIGTERM, a wait of at most Limit, then SIGKILL; does nothing when it is not running.
  void Stop(std::chrono::milliseconds Limit = std::chrono::seconds(10));
  pid_t Pid() const { return FPid; }

 private:
  pid_t FPid = -1;
};

}  // namespace nephora::test
