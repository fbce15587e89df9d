#pragma once
// Local names for files a service names: a service-sent name made a plain file name inside
// the caller's folder, and the names of one download of many files into a folder. Private
// to the social services; no public header includes it.

#include <set>
#include <string>
#include <string_view>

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

}  // namespace nephora::internal
