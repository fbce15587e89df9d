/*
 * Turns a service-sent file name into one local name. For one folder download, it hands out names
 * that don't clash, keeping each taken name upper-cased in FTaken.
 */
#include "social/internal/DownloadNames.h"

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace nephora::internal {

std::string ServiceFileName(std::string_view Name) {
  const std::size_t slash = Name.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? Name : Name.substr(slash + 1));
  // This returns before the control-character pass, so "." gives "_" and ".." gives "__", and
  // neither can name the folder or its parent.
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
      // Example: with "a.jpg" taken and Index 2, base is "a" and ext is ".jpg". It tries
      // "a(2).jpg", then "a(3).jpg" if that is taken too.
      name = base + "(" + std::to_string(n) + ")" + ext;
      if (!FTaken.contains(UpperCase(name))) break;
    }
  }
  FTaken.insert(UpperCase(name));
  return name;
}

}  // namespace nephora::internal
