#pragma once
// Helpers the benchmark programs share.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <map>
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

/// A console reporter that also keeps the seconds per iteration of each benchmark function
/// at each size (its complexity N; the mean of repetitions where there are several), and
/// prints how they grow per tenfold size.
class TGrowthReporter : public benchmark::ConsoleReporter {
 public:
  /// Cpu: CPU seconds, which a busy machine inflates less than wall seconds.
  explicit TGrowthReporter(bool Cpu) : FCpu(Cpu) {}

  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      TMean& mean = FSeconds[run.run_name.function_name][run.complexity_n];
      mean.Sum += (FCpu ? run.cpu_accumulated_time : run.real_accumulated_time) /
                  static_cast<double>(run.iterations);
      ++mean.Runs;
    }
    ConsoleReporter::ReportRuns(Runs);
  }

  /// The seconds per run of the function at size N; 0 when it did not run.
  double Seconds(const std::string& Function, std::int64_t N) const {
    const auto function = FSeconds.find(Function);
    if (function == FSeconds.end()) return 0;
    const auto size = function->second.find(N);
    return size == function->second.end() ? 0 : size->second.Sum / size->second.Runs;
  }

  /// Prints each function's seconds per run at each size and the growth from the size
  /// before, with the goal (at most Goal times per tenfold).
  void PrintGrowth(const char* What, double Goal) const {
    std::printf("\n%s: %s seconds per run and growth per tenfold size (goal: at most x%.0f)\n",
                What, FCpu ? "CPU" : "wall", Goal);
    for (const auto& [function, sizes] : FSeconds) {
      std::printf("%s\n", function.c_str());
      double last = 0;
      for (const auto& [n, mean] : sizes) {
        const double seconds = mean.Sum / mean.Runs;
        std::printf("%10lld: %.5f s", static_cast<long long>(n), seconds);
        if (last > 0) std::printf("  x%.1f", seconds / last);
        std::printf("\n");
        last = seconds;
      }
    }
  }

 private:
  struct TMean {
    double Sum = 0;
    int Runs = 0;
  };
  bool FCpu;
  std::map<std::string, std::map<std::int64_t, TMean>> FSeconds;
};

}  // namespace nephora::bench
