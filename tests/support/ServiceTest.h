#pragma once
// Small helpers shared by the tests of the request routines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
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

/// A free port on 127.0.0.1 with nobody listening on it (one the system hands out); raises
/// std::runtime_error when there is none.
inline int ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok) throw std::runtime_error("no free port on 127.0.0.1");
  return ntohs(addr.sin_port);
}

}  // namespace nephora::test
