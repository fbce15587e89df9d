#pragma once
// Helpers the benchmark programs share.

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace nephora::bench {

/// Runs the program Args[0] (looked up on PATH) with the rest of Args as its arguments and
/// waits for it: its exit status, or -1 when it did not start or did not exit normally.
inline int RunProgram(std::vector<std::string> Args) {
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nephora::bench
