/*
 * Runs one child process through posix_spawn, with standard input from /dev/null and both output
 * streams appended to a log file, then polls and stops it. FPid is the only state: -1 when no
 * child is held. Start calls Stop first, so an object never holds two children. Stop's wait loop
 * relies on Alive, which reaps the child and resets FPid once it exits.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace nephora::test {

void TChildProcess::Start(const std::string& What, const std::vector<std::string>& Args,
                          const std::string& LogFile, const std::vector<std::string>& Env) {
  Stop();
  // Copies give argv and envp writable char pointers that stay valid until posix_spawn returns.
  std::vector<std::string> args = Args, env = Env;
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  // Runs after descriptor 1 is opened, so standard error goes to the same log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Nothing else goes with it: a socket another thread holds open without close-on-exec
  // would otherwise stay open in the child for as long as the child runs.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const int rc = ::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(),
                               Env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    FPid = -1;
    throw std::runtime_error(What + ": cannot start " + Args.at(0));
  }
}

bool TChildProcess::Alive() {
  if (FPid <= 0) return false;
  // A return of FPid means the child has exited and is now reaped, leaving no zombie.
  if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
    FPid = -1;
    return false;
  }
  return true;
}

void TChildProcess::Stop(std::chrono::milliseconds Limit) {
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + Limit;
  while (Alive() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Alive has reset FPid if the child exited, so this runs only when it outlived Limit.
  if (FPid > 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
}

}  // namespace nephora::test
