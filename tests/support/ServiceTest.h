#pragma once
// Small helpers shared by the tests of the request routines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/Files.h"

namespace nephora::test {

/// n letters a..z repeated: a body whose every byte is easy to check.
inline std::string LetterPattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

/// The lines of a component's log file without their 16-character time stamps ("" when absent).
inline std::vector<std::string> LogLinesWithoutStamps(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!FileExists(fileName)) return lines;
  const std::string text = ReadFileBytes(fileName);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    const std::string line = text.substr(pos, end - pos);
    lines.push_back(line.size() > 16 ? line.substr(16) : line);
    pos = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

/// A free port on 127.0.0.1 with nobody listening on it; raises std::runtime_error when there
/// is none. It is drawn below the system's range of ephemeral ports, from which every client
/// connection of the test programs running beside this one takes its local port: a port of
/// that range, free a moment ago, may be some connection's by the time a listener binds it.
inline int ClosedLoopbackPort() {
  static std::atomic<unsigned> draws{static_cast<unsigned>(::getpid()) * 7919u};
  auto bindable = [](int Port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(Port));
    socklen_t len = sizeof addr;
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? static_cast<int>(ntohs(addr.sin_port)) : 0;
  };
  // The ephemeral range starts at 32768 unless the system says otherwise (read once).
  static const int first = [] {
    int from = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
      if (std::fscanf(f, "%d", &from) != 1) from = 32768;
      std::fclose(f);
    }
    return from;
  }();
  constexpr int kLowest = 10000;
  if (first - kLowest >= 1000) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const unsigned draw = draws.fetch_add(1) * 2654435761u;
      const int port = kLowest + static_cast<int>(draw % static_cast<unsigned>(first - kLowest));
      if (bindable(port) != 0) return port;
    }
  }
  const int port = bindable(0);  // one the system hands out
  if (port == 0) throw std::runtime_error("no free port on 127.0.0.1");
  return port;
}

}  // namespace nephora::test
