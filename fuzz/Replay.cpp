// Runs fuzz targets without libFuzzer, so that any compiler builds them and the test suite
// replays their seeds and kept reproducers:
//
//   fuzz_replay --data DIR --fuzz DIR [TARGET...]   every seed and reproducer of the targets
//                                                   (all when none is named)
//   fuzz_replay --run TARGET FILE...                the target over the given files
//   fuzz_replay --data DIR --fuzz DIR --seeds TARGET   the seed folders, one per line
//   fuzz_replay --list                              the target names
//
// Each input's name is printed before it runs, so a crash report names its input. Inputs in
// fuzz/pending/<target>/ show faults not mended yet: they are not replayed, and a seed with
// the same content as one of them is skipped, until the reproducer moves to regressions/.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace nephora::fuzz {

std::vector<TTarget>& Targets() {
  static std::vector<TTarget> targets;
  return targets;
}

}  // namespace nephora::fuzz

namespace {

using nephora::fuzz::Targets;
using nephora::fuzz::TTarget;

const TTarget* FindTarget(std::string_view name) {
  for (const TTarget& t : Targets())
    if (name == t.Name) return &t;
  std::cerr << "no fuzz target " << name << "\n";
  return nullptr;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The regular files under path (path itself when it is one), sorted for a stable order.
std::vector<fs::path> FilesUnder(const fs::path& path) {
  std::vector<fs::path> files;
  if (fs::is_regular_file(path)) {
    files.push_back(path);
  } else if (fs::is_directory(path)) {
    for (const auto& e : fs::recursive_directory_iterator(path))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> SeedFolders(const TTarget& t, const fs::path& data, const fs::path& fuzz) {
  std::vector<fs::path> folders;
  for (const char* seed : t.Seeds) {
    const std::string_view s(seed);
    folders.push_back(s.starts_with("fuzz/") ? fuzz / s.substr(5) : data / s);
  }
  folders.push_back(fuzz / "regressions" / t.Name);
  return folders;
}

std::size_t Run(const TTarget& t, const fs::path& file) {
  std::cout << t.Name << " " << file.string() << std::endl;
  t.Entry(ReadFile(file));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path data, fuzz;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--data" || a == "--fuzz") && i + 1 < argc) {
      (a == "--data" ? data : fuzz) = argv[++i];
    } else {
      args.push_back(a);
    }
  }
  if (!args.empty() && args[0] == "--list") {
    for (const TTarget& t : Targets()) std::cout << t.Name << "\n";
    return 0;
  }
  if (args.size() >= 2 && args[0] == "--run") {
    const TTarget* t = FindTarget(args[1]);
    if (t == nullptr) return 2;
    for (std::size_t i = 2; i < args.size(); ++i)
      for (const fs::path& f : FilesUnder(args[i])) Run(*t, f);
    return 0;
  }
  if (data.empty() || fuzz.empty()) {
    std::cerr << "usage: fuzz_replay --data DIR --fuzz DIR [--seeds TARGET | TARGET...]\n"
                 "       fuzz_replay --run TARGET FILE...\n       fuzz_replay --list\n";
    return 2;
  }
  if (args.size() == 2 && args[0] == "--seeds") {
    const TTarget* t = FindTarget(args[1]);
    if (t == nullptr) return 2;
    for (const fs::path& f : SeedFolders(*t, data, fuzz))
      if (fs::exists(f)) std::cout << f.string() << "\n";
    return 0;
  }
  auto pendingOf = [&](const TTarget& t) {
    std::set<std::string> pending;
    for (const fs::path& f : FilesUnder(fuzz / "pending" / t.Name)) pending.insert(ReadFile(f));
    return pending;
  };
  std::vector<const TTarget*> chosen;
  for (const std::string& name : args) {
    const TTarget* t = FindTarget(name);
    if (t == nullptr) return 2;
    chosen.push_back(t);
  }
  if (chosen.empty())
    for (const TTarget& t : Targets()) chosen.push_back(&t);
  for (const TTarget* t : chosen) {
    std::size_t inputs = 0;
    const std::set<std::string> pending = pendingOf(*t);
    for (const fs::path& folder : SeedFolders(*t, data, fuzz)) {
      for (const fs::path& f : FilesUnder(folder)) {
        if (pending.count(ReadFile(f)) != 0)
          std::cout << t->Name << " " << f.string() << " skipped: pending" << std::endl;
        else
          inputs += Run(*t, f);
      }
    }
    if (inputs == 0) {
      std::cerr << t->Name << ": no seed found\n";
      return 1;
    }
    std::cout << t->Name << ": " << inputs << " inputs passed" << std::endl;
  }
  return 0;
}
