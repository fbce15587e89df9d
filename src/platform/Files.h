#pragma once
// File and folder routines of the run-time library stand-in. Local paths use "/"; the name
// splitting routines accept "/" and "\" alike as delimiters. Folder names are returned
// without a trailing delimiter.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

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

/// Writes data to a temporary file beside fileName and renames it over fileName, so the
/// target holds either its old or its new content. The new file gets `mode` (not filtered by
/// the umask). Raises EFCreateError "Cannot create file \"<name>\". <reason>" or
/// EInOutError when writing or renaming fails; the temporary file is removed then.
void WriteFileAtomic(const std::string& fileName, std::string_view data, mode_t mode = 0644);
/// Writes all of `data` to an open file descriptor, retrying short and interrupted writes.
/// False (errno set) when a write fails.
bool WriteAll(int fd, std::string_view data);

/// The bytes of a file. Raises EFOpenError "Cannot open file \"<name>\". <reason>".
std::string ReadFileBytes(const std::string& fileName);
/// The file's text as UTF-8: a UTF-8 byte-order mark is dropped, invalid bytes become
/// U+FFFD. Raises as ReadFileBytes.
std::string ReadFileText(const std::string& fileName);

}  // namespace nephora
