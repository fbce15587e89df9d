/*
 * Resolves resources in a module's table: the library's own handle is the address of its generated
 * table, and each lookup scans the entries in order. A name matches only a named entry (compared
 * with SameText) and a number matches only an unnamed entry. TResourceStream copies the found
 * entry's bytes into its memory data and refuses every write.
 */
#include "platform/objects/Resources.h"

#include "platform/objects/SysUtils.h"

namespace nephora {

namespace internal {
// The library's own table, generated from the files CMake lists (NEPHORA_RESOURCE_FILES).
extern const TResourceModule LibraryResources;
}  // namespace internal

HINST HInstance() noexcept {
  return &internal::LibraryResources;
}

const TResourceEntry* FindResource(HINST Instance, std::string_view Name) noexcept {
  if (Instance == nullptr || Name.empty()) return nullptr;
  // The first match wins, so when two entries share a name the earlier one is returned.
  for (const TResourceEntry& e : Instance->Entries)
    if (!e.Name.empty() && SameText(e.Name, Name)) return &e;
  return nullptr;
}

const TResourceEntry* FindResource(HINST Instance, int Id) noexcept {
  // A named entry carries Id 0, so asking for 0 returns nothing rather than some named resource.
  if (Instance == nullptr || Id == 0) return nullptr;
  for (const TResourceEntry& e : Instance->Entries)
    if (e.Name.empty() && e.Id == Id) return &e;
  return nullptr;
}

TResourceStream::TResourceStream(const TResourceEntry& Entry) {
  FData.assign(Entry.Data);
}

TResourceStream::TResourceStream(HINST Instance, std::string_view ResName) {
  const TResourceEntry* entry = FindResource(Instance, ResName);
  // The lookup fails before any bytes are copied, so no stream is built for a missing name.
  if (entry == nullptr) throw EResNotFound("Resource " + std::string(ResName) + " not found");
  FData.assign(entry->Data);
}

std::unique_ptr<TResourceStream> TResourceStream::CreateFromID(HINST Instance, int ResID) {
  const TResourceEntry* entry = FindResource(Instance, ResID);
  if (entry == nullptr) throw EResNotFound("Resource " + IntToStr(ResID) + " not found");
  // The constructor is private, so the object is made with new inside the class rather than
  // through make_unique.
  return std::unique_ptr<TResourceStream>(new TResourceStream(*entry));
}

std::int64_t TResourceStream::Write(const void*, std::int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}

}  // namespace nephora
