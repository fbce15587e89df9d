#pragma once
// Local files of the social services' photo transfers: a service-sent file name made a plain
// name inside the caller's folder, the names of one download of many files into a folder,
// and the files a folder upload sends. Private to the social services; no public header
// includes it.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nephora::internal {

/// Name (a file name a service sent) as a name inside a local folder: only its last
/// component (the text after the last "/" or "\"), with control characters as "_" and a
/// name "." or ".." as "_" or "__", so that it can neither leave the folder nor name it.
/// Empty when Name ends in a delimiter or is empty: such a file is not downloaded.
std::string ServiceFileName(std::string_view Name);

/// The names one download of several files into a folder gives them, so that no file of the
/// download overwrites another. Names are compared without regard to ASCII case.
class TFolderDownloadNames {
 public:
  /// The name of the file at Index (its position in the collection) whose own name is
  /// Name: Name while no earlier file took it, else Name without its last extension,
  /// "(Index)" and the extension ("a(2).jpg"), counting on from Index while that name is
  /// taken too. The name given counts as taken from now on. Empty (nothing taken) for an
  /// empty Name.
  std::string Take(std::string_view Name, int Index);

 private:
  std::set<std::string> FTaken;  // upper-cased
};

/// Makes Folder (with its missing parents) and answers, for the files that a service names
/// SentNames (in collection order), the local path each is downloaded to: Folder, a "/"
/// when it has no trailing delimiter, and the name TFolderDownloadNames gives the file's
/// ServiceFileName. Empty for a file without a name, which is not downloaded.
std::vector<std::string> FolderDownloadTargets(const std::string& Folder,
                                               const std::vector<std::string>& SentNames);

/// The files a folder upload sends: the regular files (hidden ones included, sub-folders
/// not) of Folder's folder part, the text up to and including its last "/" or "\" (so
/// "/pics" stands for "/", and "/pics/" for "/pics"), each as that folder part and its
/// name, in name order (byte order). None when the folder cannot be read.
std::vector<std::string> FolderUploadFiles(const std::string& Folder);

}  // namespace nephora::internal
