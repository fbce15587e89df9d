/*
 * Provides path splitting, file and folder queries, the user's standard folders from the
 * environment, private temporary files, atomic whole-file writes and whole-file reads on POSIX
 * calls. Writing goes through TPartFile: MakePrivateFile creates a 0600 file beside the target
 * with mkostemp, Write fills a 256 KiB buffer, and Keep flushes, sets the final mode, closes and
 * renames it over the target. Unless Keep finished, the destructor removes the file.
 * WriteFileAtomic is that sequence in one call, and ReadFileText layers BOM removal and UTF-8
 * repair over ReadFileBytes.
 */
#include "platform/system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"

namespace nephora {

namespace {

constexpr bool IsDelimiter(char c) noexcept {
  return c == '/' || c == '\\';
}

// Index of the last "/" or "\", or npos.
std::size_t LastDelimiter(std::string_view path) noexcept {
  // Scans from the end, so with "a/b\c" the backslash at index 3 is found.
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsDelimiter(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

// Index of the extension's dot within the name part, or npos.
std::size_t ExtensionDot(std::string_view path) noexcept {
  // Stops at the first delimiter met from the end, so a dot in a folder name is never taken:
  // "a.d/b" has no extension, while "c.tar.gz" gives the dot before "gz".
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsDelimiter(path[i - 1])) return std::string_view::npos;
    if (path[i - 1] == '.') return i - 1;
  }
  return std::string_view::npos;
}

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Falls back to the password entry when HOME is unset or empty. If getpwuid_r fails or finds no
// entry, the result stays empty and callers then return empty too.
std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (home.empty()) {
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
      home = result->pw_dir;
  }
  return ExcludeTrailingPathDelimiter(home);
}

std::string QuotedName(const std::string& fileName) {
  return "\"" + fileName + "\"";
}

}  // namespace

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FileExists(const std::string& fileName) {
  struct stat st;
  return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
  struct stat st;
  return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& fileName) {
  return !fileName.empty() && ::unlink(fileName.c_str()) == 0;
}

// lstat does not follow links, so even a dangling symbolic link at newName counts as existing and
// blocks the rename.
bool RenameFile(const std::string& oldName, const std::string& newName) {
  if (oldName.empty() || newName.empty()) return false;
  struct stat st;
  if (::lstat(newName.c_str(), &st) == 0) return false;  // never replace another file
  return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

// i walks to each "/" after the first character and to the end, creating each prefix. For "/a/b"
// that is "/a" then "/a/b". EEXIST is tolerated for existing ancestors, and the final check
// catches a prefix that exists as a non-folder.
bool ForceDirectories(const std::string& dir, mode_t mode) {
  std::string path = ExcludeTrailingPathDelimiter(dir);
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  // Create each missing folder from the top down.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return DirectoryExists(path);
}

std::int64_t FileSize(const std::string& fileName) {
  struct stat st;
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::string GetDocumentsFolder() {
  const std::string xdg = EnvValue("XDG_DOCUMENTS_DIR");
  if (!xdg.empty()) return ExcludeTrailingPathDelimiter(xdg);
  const std::string home = HomeFolder();
  if (home.empty()) return std::string();
  const std::string documents = home + "/Documents";
  return DirectoryExists(documents) ? documents : home;
}

std::string GetConfigFolder() {
  const std::string xdg = EnvValue("XDG_CONFIG_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (!xdg.empty() && xdg[0] == '/') return ExcludeTrailingPathDelimiter(xdg);
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

std::string GetTempFolder() {
  const std::string tmp = EnvValue("TMPDIR");
  return tmp.empty() ? std::string("/tmp") : ExcludeTrailingPathDelimiter(tmp);
}

// Starts at 256 bytes and doubles up to 1 MiB. ERANGE past that, or any other error, gives an
// empty string.
std::string GetCurrentDir() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only a buffer too small is worth another try; a removed folder has no name.
    if (errno != ERANGE || buffer.size() >= (std::size_t{1} << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return ExcludeTrailingPathDelimiter(buffer.data());
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string r(path);
  // An empty path stays empty: a bare "/" would turn a relative name into one under the root.
  if (!r.empty() && !IsDelimiter(r.back())) r += PathDelim;
  return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  // Requires a length above 1 so that the root "/" survives. Only one delimiter is removed, so
  // "a//" becomes "a/".
  if (path.size() > 1 && IsDelimiter(path.back())) path.remove_suffix(1);
  return std::string(path);
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t d = LastDelimiter(path);
  return std::string(d == std::string_view::npos ? path : path.substr(d + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t d = LastDelimiter(path);
  return d == std::string_view::npos ? std::string() : std::string(path.substr(0, d + 1));
}

std::string ExtractFileDir(std::string_view path) {
  const std::size_t d = LastDelimiter(path);
  if (d == std::string_view::npos) return std::string();
  // Keeps one character when the only delimiter is the first, so the root is returned rather than
  // an empty string.
  return std::string(path.substr(0, d == 0 ? 1 : d));  // "/a" gives the root "/"
}

// dir keeps its trailing delimiter, so dir + name is the entry's path. With no folder, "." is
// listed and names are checked relative to the current folder. Flags 0 lets "*" match a leading
// dot. stat follows links, so links to regular files are listed.
std::vector<std::string> FindMaskedFiles(std::string_view pathWithMask) {
  std::vector<std::string> names;
  const std::string mask = ExtractFileName(pathWithMask);
  const std::string dir = ExtractFilePath(pathWithMask);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || ::fnmatch(mask.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st {};
    if (::stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(d);
  return names;
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

// Replaces everything from the extension's dot, or appends when there is none. "a/b.txt" with
// ".bak" gives "a/b.bak", and "a.d/b" gives "a.d/b.bak".
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::size_t dot = ExtensionDot(path);
  std::string r(dot == std::string_view::npos ? path : path.substr(0, dot));
  r.append(ext);
  return r;
}

std::string ExtractFileNameWithoutExt(std::string_view path) {
  return ChangeFileExt(ExtractFileName(path), "");
}

namespace {
// CreatePrivateFile without raising: the descriptor, or minus the error number.
int MakePrivateFile(const std::string& prefix, std::string& name) {
  // mkostemp rewrites the six X characters in pattern in place. name is assigned only on success,
  // so the caller's string is untouched on failure.
  std::string pattern = prefix + "XXXXXX";
  // mkostemp creates the file with O_EXCL and mode 0600, whatever the umask.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -errno;
  name = std::move(pattern);
  return fd;
}
}  // namespace

int CreatePrivateFile(const std::string& prefix, std::string& name) {
  const int fd = MakePrivateFile(prefix, name);
  if (fd < 0)
    throw EFCreateError("Cannot create file " + QuotedName(prefix + "XXXXXX") + ". " +
                        SysErrorMessage(-fd));
  return fd;
}

// The descriptor is closed at once: only the name is kept, and the file stays on disk until the
// destructor unlinks it.
TTempFile::TTempFile(std::string_view prefix) {
  const int fd =
      CreatePrivateFile(IncludeTrailingPathDelimiter(GetTempFolder()) + std::string(prefix), FName);
  ::close(fd);
}

TTempFile::~TTempFile() {
  ::unlink(FName.c_str());
}

// If Write or Keep throws, part's destructor unlinks the part file and the target is left as it
// was.
void WriteFileAtomic(const std::string& fileName, std::string_view data, mode_t mode) {
  TPartFile part(fileName, mode);
  part.Write(data.data(), data.size());
  part.Keep();
}

namespace {
// Large enough that a download in 1 KiB pieces makes few system calls, small enough to stay
// out of the way of the memory a transfer may use.
constexpr std::size_t kPartBuffer = 256 * 1024;

// The process's file mode creation mask, read without changing it (umask() would, for a
// moment, for every thread); 022 when the system does not tell.
mode_t CurrentUmask() {
  // The value after "Umask:" is read as octal digits, skipping blanks: "Umask:\t0022" gives 022.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Umask:")) continue;
    mode_t mask = 0;
    for (const char c : line.substr(6)) {
      if (c >= '0' && c <= '7') mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(c - '0'));
    }
    return mask & 0777;
  }
  return 022;
}
}  // namespace

TPartFile::TPartFile(const std::string& target) : FTarget(target) {
  Create();
}

TPartFile::TPartFile(const std::string& target, mode_t mode)
    : FTarget(target), FMode(static_cast<int>(mode & 07777)) {
  Create();
}

// The six random characters are appended to "<target>.part-", so the part file sits in the
// target's folder, and rename stays within one file system.
void TPartFile::Create() {
  const int fd = MakePrivateFile(FTarget + ".part-", FName);
  if (fd < 0)
    throw EFCreateError("Cannot create file " + QuotedName(FTarget) + ". " + SysErrorMessage(-fd));
  FFd = fd;
}

TPartFile::~TPartFile() {
  if (FFd >= 0) ::close(FFd);
  // FKept is set only after a successful rename, so every earlier failure leaves the part file to
  // be removed here.
  if (!FKept) ::unlink(FName.c_str());
}

// The buffer is flushed before a piece that would overflow it, so bytes reach the file in call
// order. With 200 KiB buffered, a 100 KiB piece flushes and is then buffered, while a 300 KiB
// piece flushes and is written directly. The buffer is allocated on the first small write only.
void TPartFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  if (FFilled + size > kPartBuffer) Flush();
  if (size >= kPartBuffer) {
    if (!WriteAll(FFd, std::string_view(p, size))) Fail(errno);
    return;
  }
  if (FBuffer.empty()) FBuffer.resize(kPartBuffer);
  std::copy(p, p + size, FBuffer.data() + FFilled);
  FFilled += size;
}

// FFilled is reset before writing, so after a failed write the buffer counts as empty.
void TPartFile::Flush() {
  if (FFilled == 0) return;
  const std::size_t n = FFilled;
  FFilled = 0;
  if (!WriteAll(FFd, std::string_view(FBuffer.data(), n))) Fail(errno);
}

// Without a given mode, an existing regular target lends its permission bits; otherwise 0666 less
// the umask is used, giving 0644 for umask 022.
void TPartFile::Keep() {
  Flush();
  // The file is private while it is written; it takes its final permissions only now, in
  // the moment before it replaces the target.
  mode_t mode = static_cast<mode_t>(FMode);
  if (FMode < 0) {
    struct stat st {};
    mode = ::stat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                    : (0666 & ~CurrentUmask());
  }
  if (::fchmod(FFd, mode) != 0) Fail(errno);
  // FFd is set to -1 before close, so the destructor never closes the descriptor a second time,
  // even if this close fails.
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) Fail(errno);
  if (::rename(FName.c_str(), FTarget.c_str()) != 0) Fail(errno);
  FKept = true;
}

void TPartFile::Fail(int err) {
  throw EInOutError("Cannot write file " + QuotedName(FTarget) + ". " + SysErrorMessage(err), err);
}

std::string ReadFileBytes(const std::string& fileName) {
  // Opening a folder read-only can succeed, so fstat detects it and the open error is reported as
  // EISDIR.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) err = EISDIR;
  if (err != 0) {
    if (fd >= 0) ::close(fd);
    throw EFOpenError("Cannot open file " + QuotedName(fileName) + ". " + SysErrorMessage(err));
  }
  std::string r;
  char buf[65536];
  while (true) {
    // Reads in 64 KiB pieces until end of file, retrying reads interrupted by a signal.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      ::close(fd);
      throw EInOutError("Cannot read file " + QuotedName(fileName) + ". " + SysErrorMessage(err),
                        err);
    }
    if (n == 0) break;
    r.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return r;
}

std::string ReadFileText(const std::string& fileName) {
  std::string bytes = ReadFileBytes(fileName);
  std::string_view text = bytes;
  // Only a leading UTF-8 byte-order mark is removed.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return SanitizeUTF8(text);
}

}  // namespace nephora
