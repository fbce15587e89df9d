#pragma once
// What the storages' paging suite traits share: the component that keeps the collection its
// last listing answered, the text of what a collection holds, and the listing halves of the
// traits of GetFolderList and GetDriveInfo over a service's scripting half.

#include <string>

#include "core/storage/CloudStorage.h"
#include "support/PagingConformance.h"

namespace nephora::test {

/// Component, keeping the collection that the last listing answered (a folder list or the
/// search results, which the storage keeps to itself).
template <class Component>
class WithListed : public Component {
 public:
  using Component::Component;
  TCloudItems* Listed = nullptr;
  /// Keeps Answered, the collection a listing answered; nullptr changes nothing.
  void Keep(TCloudItems* Answered) {
    if (Answered != nullptr) Listed = Answered;
  }
};

/// The names of the items of Items, each followed by ";".
inline std::string HeldNames(const TCloudItems* Items) {
  std::string names;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
    names += Items->Items(i)->FileName + ";";
  return names;
}

/// The traits of GetFolderList(nullptr) over Pages, the scripting half of the service's
/// traits (its Component a WithListed).
template <class Pages>
struct FolderListPaging : Pages {
  static std::string Held(typename Pages::Component& Storage) { return HeldNames(Storage.Listed); }
  static std::string List(typename Pages::Component& Storage) {
    return ListingError([&] { Storage.Keep(Storage.GetFolderList(nullptr)); });
  }
};

/// The traits of GetDriveInfo (into Drive) over Pages.
template <class Pages>
struct DriveInfoPaging : Pages {
  static std::string Held(typename Pages::Component& Storage) { return HeldNames(Storage.Drive()); }
  static std::string List(typename Pages::Component& Storage) {
    return ListingError([&] { Storage.GetDriveInfo(); });
  }
};

}  // namespace nephora::test
