#pragma once
// File and folder routines of the run-time library stand-in. Local paths use "/"; the name
// splitting routines accept "/" and "\" alike as delimiters. Folder names are returned
// without a trailing delimiter.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nephora {

inline constexpr char PathDelim = '/';

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
/// True when the file was removed.
bool DeleteFile(const std::string& fileName);
/// True when the file was renamed. Fails when newName exists (WriteFileAtomic replaces).
bool RenameFile(const std::string& oldName, const std::string& newName);
/// Creates dir and the missing folders above it with `mode` (filtered by the umask; pass
/// 0700 for folders only the user may read). True when dir exists afterwards.
bool ForceDirectories(const std::string& dir, mode_t mode = 0777);
/// Size in bytes (symbolic links followed); -1 when the file does not exist.
std::int64_t FileSize(const std::string& fileName);

/// $XDG_DOCUMENTS_DIR when set, else ~/Documents when that folder exists, else the home
/// folder ($HOME, else the password database); empty when none can be found.
std::string GetDocumentsFolder();
/// $XDG_CONFIG_HOME when set, else ~/.config.
std::string GetConfigFolder();
/// $TMPDIR when set, else /tmp.
std::string GetTempFolder();
/// The process's current folder (getcwd), without a trailing delimiter but the root "/";
/// empty when it cannot be read (it was removed, say).
std::string GetCurrentDir();

std::string IncludeTrailingPathDelimiter(std::string_view path);
/// Removes one trailing "/" or "\" (none from the root "/").
std::string ExcludeTrailingPathDelimiter(std::string_view path);
/// The part after the last "/" or "\".
std::string ExtractFileName(std::string_view path);
/// The part up to and including the last "/" or "\" (empty when there is none).
std::string ExtractFilePath(std::string_view path);
/// ExtractFilePath without its trailing delimiter (except for the root "/").
std::string ExtractFileDir(std::string_view path);
/// The extension with its dot (".txt"), from the last "." of the name part; empty if none.
std::string ExtractFileExt(std::string_view path);
/// path with its extension replaced by ext (which carries its own dot, or is empty).
std::string ChangeFileExt(std::string_view path, std::string_view ext);
/// The name part without its extension.
std::string ExtractFileNameWithoutExt(std::string_view path);
/// The names (without folder) of the files that a path ending in a mask with "*" and "?"
/// matches ("/photos/*.jpg"), directories excluded, in the order the file system lists
/// them; none when the folder cannot be read.
std::vector<std::string> FindMaskedFiles(std::string_view pathWithMask);

/// Creates a new file that only its owner may read and write (0600), named `prefix` followed
/// by six random characters, never over an existing file (mkstemp), and gives its name.
/// Answers its open descriptor (write access, close-on-exec), which the caller closes. The
/// one way the library makes a temporary file. Raises EFCreateError
/// "Cannot create file \"<prefix>XXXXXX\". <reason>".
int CreatePrivateFile(const std::string& prefix, std::string& name);

/// A temporary file for user data: a new, empty file in the temporary folder
/// (GetTempFolder), readable and writable by its owner only (0600, CreatePrivateFile), named
/// `prefix` followed by six random characters. The destructor removes it, on every path.
class TTempFile {
 public:
  /// Raises as CreatePrivateFile.
  explicit TTempFile(std::string_view prefix);
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const std::string& Name() const noexcept { return FName; }

 private:
  std::string FName;
};

/// Writes data to a temporary file beside fileName and renames it over fileName, so the
/// target holds either its old or its new content. The new file gets `mode` (not filtered by
/// the umask). Raises EFCreateError "Cannot create file \"<name>\". <reason>" or
/// EInOutError when writing or renaming fails; the temporary file is removed then.
void WriteFileAtomic(const std::string& fileName, std::string_view data, mode_t mode = 0644);
/// A new file beside a target that a transfer writes to until it is complete; Keep puts it in
/// the target's place, the destructor removes it otherwise, so the target holds either its
/// old or its whole new content. Writes are collected in a buffer (Write copies), so many
/// small pieces cost few system calls. Used on one thread at a time.
class TPartFile {
 public:
  /// Creates the file ("<target>.part-" and six random characters, never over an existing
  /// file) readable by its owner only (CreatePrivateFile) while it is written. Keep gives it
  /// exactly `mode` when one is given, else the permissions of the file it replaces, else
  /// those of a new file (0666 less the umask). Raises EFCreateError
  /// "Cannot create file \"<target>\". <reason>".
  explicit TPartFile(const std::string& target);
  TPartFile(const std::string& target, mode_t mode);
  ~TPartFile();
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  /// Raises EInOutError "Cannot write file \"<target>\". <reason>" when a write fails.
  void Write(const void* data, std::size_t size);
  /// Writes out what the buffer holds, so that the file can be read by name.
  void Flush();
  /// Flushes, closes the file and renames it over the target; raises EInOutError on failure
  /// (the part file is removed then).
  void Keep();
  const std::string& Name() const noexcept { return FName; }

 private:
  void Create();
  [[noreturn]] void Fail(int err);

  std::string FTarget;
  std::string FName;
  int FFd = -1;
  int FMode = -1;  // the mode Keep gives the file; -1: that of the target, or a new file's
  bool FKept = false;
  std::vector<char> FBuffer;
  std::size_t FFilled = 0;
};

/// Writes all of `data` to an open file descriptor, retrying short and interrupted writes.
/// False (errno set) when a write fails.
bool WriteAll(int fd, std::string_view data);

/// The bytes of a file. Raises EFOpenError "Cannot open file \"<name>\". <reason>".
std::string ReadFileBytes(const std::string& fileName);
/// The file's text as UTF-8: a UTF-8 byte-order mark is dropped, invalid bytes become
/// U+FFFD. Raises as ReadFileBytes.
std::string ReadFileText(const std::string& fileName);

}  // namespace nephora
