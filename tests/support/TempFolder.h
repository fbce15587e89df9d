#pragma once
// Test helpers for code that writes files: a private temporary folder removed afterwards, an
// environment variable or the current folder set for a scope, and the permission bits of a
// file.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace nephora::test {

/// Sets (or, with nullptr, removes) an environment variable and restores it on destruction.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (FOld)
      ::setenv(FName.c_str(), FOld->c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

/// A fresh folder under the temporary folder, removed with everything in it on destruction.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "nephora") {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    FPath = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return FPath; }
  std::string Path(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

/// A temporary folder that is also the user's configuration folder while it lives.
class TempConfigFolder : public TempFolder {
 public:
  explicit TempConfigFolder(const std::string& prefix = "nephora-config")
      : TempFolder(prefix), FConfig("XDG_CONFIG_HOME", (Path() + "/config").c_str()) {}

 private:
  ScopedEnv FConfig;
};

/// Makes a folder the process's current folder and goes back to the one before on
/// destruction. The current folder is the whole process's: no other thread of the test may
/// depend on it meanwhile.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir) : FOld(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(FOld, ec);
  }
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::filesystem::path FOld;
};

/// The permission bits of a file, 0 when it does not exist.
inline unsigned FileMode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace nephora::test
