/*
 * Local-file helpers for photo transfers. ServiceFileName cuts a sent name to its last component,
 * and TFolderDownloadNames keeps one download's names apart. FolderDownloadTargets combines both
 * into full paths inside a created folder, and FolderUploadFiles lists a folder's files, sorted,
 * for upload.
 */
#include "social/internal/LocalFiles.h"

#include <algorithm>

#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::internal {

std::string ServiceFileName(std::string_view Name) {
  const std::size_t slash = Name.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? Name : Name.substr(slash + 1));
  if (name == "." || name == "..") return std::string(name.size(), '_');
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '_';
  }
  return name;
}

std::string TFolderDownloadNames::Take(std::string_view Name, int Index) {
  if (Name.empty()) return std::string();
  std::string name(Name);
  if (FTaken.contains(UpperCase(name))) {
    const std::string ext = ExtractFileExt(Name);
    const std::string base(Name.substr(0, Name.size() - ext.size()));
    // A made name may be the own name of a file already written: count on past it.
    for (long long n = Index;; ++n) {
      name = base + "(" + std::to_string(n) + ")" + ext;
      if (!FTaken.contains(UpperCase(name))) break;
    }
  }
  FTaken.insert(UpperCase(name));
  return name;
}

std::vector<std::string> FolderDownloadTargets(const std::string& Folder,
                                               const std::vector<std::string>& SentNames) {
  // The folder and its missing parents are made before any target path is answered.
  ForceDirectories(Folder);
  const std::string folder = IncludeTrailingPathDelimiter(Folder);
  TFolderDownloadNames names;
  std::vector<std::string> targets;
  targets.reserve(SentNames.size());
  for (std::size_t i = 0; i < SentNames.size(); ++i) {
    // There is one TFolderDownloadNames per call, so names only clash within this download. An
    // empty ServiceFileName gives an empty target and takes no name.
    const std::string name = names.Take(ServiceFileName(SentNames[i]), static_cast<int>(i));
    targets.push_back(name.empty() ? std::string() : folder + name);
  }
  return targets;
}

std::vector<std::string> FolderUploadFiles(const std::string& Folder) {
  // ExtractFilePath keeps the text through the last delimiter, so "/pics" lists "/" and "/pics/"
  // lists "/pics".
  const std::string folder = ExtractFilePath(Folder);
  std::vector<std::string> files = FindMaskedFiles(folder + "*");
  // Bare names are sorted before the folder is prefixed, in byte order, so "B.jpg" comes before
  // "a.jpg".
  std::sort(files.begin(), files.end());
  for (std::string& file : files) file = folder + file;
  return files;
}

}  // namespace nephora::internal
