/*
 * Keeps the current user's registry as one JSON object whose member names are full key paths and
 * whose members are objects of named values. Each operation takes the process-wide lock, loads the
 * whole file afresh, works on that tree through the lookup helpers and, for a change, writes the
 * whole tree back before the lock is released. TRegistry turns key names into full paths through
 * its open key, and TRegIniFile maps a section to a sub-key of its own path.
 */
#include "platform/system/Registry.h"

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

using Json = nlohmann::ordered_json;

// One lock for every access of this process: a change is read, applied and written whole.
std::mutex gStoreLock;

// Damaged marks a file that exists but is not a JSON object; SaveStore then refuses every write.
struct Store {
  Json Root = Json::object();
  bool Damaged = false;
};

// A missing file gives an empty store; a read failure is raised again as ERegistryException.
Store LoadStore() {
  Store store;
  const std::string file = RegistryStoreFileName();
  if (!FileExists(file)) return store;
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const Exception& e) {
    throw ERegistryException(e.Message());
  }
  Json parsed = Json::parse(bytes, nullptr, false);
  // A damaged file reads as empty, and is never overwritten (that would lose what it holds).
  if (parsed.is_discarded() || !parsed.is_object())
    store.Damaged = true;
  else
    store.Root = std::move(parsed);
  return store;
}

// Failure is the message raised for any write failure, a damaged store included; the replace
// handler keeps dump from throwing on invalid UTF-8 in strings.
void SaveStore(const Store& store, const std::string& failure) {
  if (store.Damaged) throw ERegistryException(failure);
  const std::string file = RegistryStoreFileName();
  try {
    const std::string dir = ExtractFileDir(file);
    if (!DirectoryExists(dir)) ForceDirectories(dir, 0700);
    WriteFileAtomic(file, store.Root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n",
                    0600);
  } catch (const Exception&) {
    throw ERegistryException(failure);
  }
}

// Drops empty segments, so "\\A\\\\B\\" becomes "A\\B" and "" or "\\" becomes ""; the loop runs
// while pos <= size so the last segment is taken, then pos passes the end.
std::string Normalize(std::string_view path) {
  std::string out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return out;
}

// The entry of exactly this key; nullptr when it is not stored.
Json* FindKey(Json& root, const std::string& path) {
  // Linear, case-insensitive scan; a member that is not an object never counts as a key.
  for (auto it = root.begin(); it != root.end(); ++it)
    if (SameText(it.key(), path) && it->is_object()) return &*it;
  return nullptr;
}

// For path "A\\B", "a\\b\\C" matches but "A\\BC" does not, because the next character must be
// "\\"; an empty path matches every name.
bool IsAtOrBelow(const std::string& name, const std::string& path) {
  if (path.empty()) return true;
  if (name.size() < path.size() || !SameText(std::string_view(name).substr(0, path.size()), path))
    return false;
  return name.size() == path.size() || name[path.size()] == '\\';
}

// A key also exists when only keys below it are stored: storing "A\\B" makes "A" exist without an
// entry of its own.
bool KeyExistsIn(Json& root, const std::string& path) {
  if (path.empty()) return true;
  for (auto it = root.begin(); it != root.end(); ++it)
    if (IsAtOrBelow(it.key(), path)) return true;
  return false;
}

// A new entry keeps the spelling of path as given; an existing one keeps its stored spelling.
Json& EnsureKey(Json& root, const std::string& path) {
  if (Json* key = FindKey(root, path)) return *key;
  root[path] = Json::object();
  return root[path];
}

// The stored value of this name in a key's entry; nullptr when absent.
Json* FindValue(Json* key, const std::string& name) {
  if (key == nullptr) return nullptr;
  for (auto it = key->begin(); it != key->end(); ++it)
    if (SameText(it.key(), name)) return &*it;
  return nullptr;
}

// Replacing keeps the stored spelling of the name.
void SetValue(Json& key, const std::string& name, Json value) {
  if (Json* existing = FindValue(&key, name))
    *existing = std::move(value);
  else
    key[name] = std::move(value);
}

// The loop returns right after erase because the iterator is no longer valid.
bool EraseValue(Json* key, const std::string& name) {
  if (key == nullptr) return false;
  for (auto it = key->begin(); it != key->end(); ++it) {
    if (SameText(it.key(), name)) {
      key->erase(it);
      return true;
    }
  }
  return false;
}

// Removes the key and every key below it; an empty path would match all, so callers exclude it.
bool EraseKey(Json& root, const std::string& path) {
  bool erased = false;
  for (auto it = root.begin(); it != root.end();) {
    if (IsAtOrBelow(it.key(), path)) {
      it = root.erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  return erased;
}

std::string DataError(const char* text, const std::string& name) {
  return std::string(text) + " '" + name + "'";
}

// Found tells an absent value from an empty string; an integer value raises instead of converting.
std::string ReadStringAt(const std::string& path, const std::string& name, bool& found) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  const Json* value = FindValue(FindKey(store.Root, path), name);
  found = value != nullptr;
  if (value == nullptr) return std::string();
  if (!value->is_string()) throw ERegistryException(DataError("Invalid data type for", name));
  return value->get<std::string>();
}

// Only the exact key entry is created; the keys above it exist through KeyExistsIn.
void WriteValueAt(const std::string& path, const std::string& name, Json value) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  SetValue(EnsureKey(store.Root, path), name, std::move(value));
  SaveStore(store, DataError("Failed to set data for", name));
}

bool ValueExistsAt(const std::string& path, const std::string& name) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  return FindValue(FindKey(store.Root, path), name) != nullptr;
}

// The file is written only when a value was actually removed.
bool DeleteValueAt(const std::string& path, const std::string& name) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  if (!EraseValue(FindKey(store.Root, path), name)) return false;
  SaveStore(store, "Failed to delete value " + name);
  return true;
}

bool KeyExistsAt(const std::string& path) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  return KeyExistsIn(store.Root, path);
}

// Nothing is written when the path is the root or no key matched.
bool DeleteKeyAt(const std::string& path) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  if (path.empty() || !EraseKey(store.Root, path)) return false;
  SaveStore(store, "Failed to delete key " + path);
  return true;
}

}  // namespace

std::string RegistryStoreFileName() {
  return IncludeTrailingPathDelimiter(GetConfigFolder()) + "nephora/registry.json";
}

// A leading "\\" makes Key absolute; otherwise it follows the open key, so with open key
// "Software" and Key "App\\" the result is "Software\\App".
std::string TRegistry::FullPath(const std::string& Key) const {
  if (!Key.empty() && Key.front() == '\\') return Normalize(Key);
  return Normalize(FCurrentPath + '\\' + Key);
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const std::string path = FullPath(Key);
  // The "\\" prefix keeps CreateKey from resolving the already full path against the open key
  // again.
  if (!KeyExistsAt(path) && !(CanCreate && CreateKey('\\' + path))) return false;
  FCurrentPath = path;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  const std::string path = FullPath(Key);
  if (!KeyExistsAt(path)) return false;
  FCurrentPath = path;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& Key) {
  return KeyExistsAt(FullPath(Key));
}

// The root or an existing key answers true without writing; the lock is taken only after FullPath.
bool TRegistry::CreateKey(const std::string& Key) {
  const std::string path = FullPath(Key);
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  if (path.empty() || KeyExistsIn(store.Root, path)) return true;
  EnsureKey(store.Root, path);
  SaveStore(store, "Failed to create key " + path);
  return true;
}

bool TRegistry::DeleteKey(const std::string& Key) {
  return DeleteKeyAt(FullPath(Key));
}

bool TRegistry::ValueExists(const std::string& Name) {
  return ValueExistsAt(FCurrentPath, Name);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  // A key opened with OpenKeyReadOnly makes this raise before the store is touched.
  CheckWritable(Name);
  return DeleteValueAt(FCurrentPath, Name);
}

// Found is discarded, so an absent value reads as an empty string.
std::string TRegistry::ReadString(const std::string& Name) {
  bool found = false;
  return ReadStringAt(FCurrentPath, Name, found);
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  CheckWritable(Name);
  WriteValueAt(FCurrentPath, Name, Json(Value));
}

// Unsigned JSON numbers also count as integers; the range check before get keeps a large stored
// number from being narrowed silently.
std::int32_t TRegistry::ReadInteger(const std::string& Name) {
  std::lock_guard lock(gStoreLock);
  Store store = LoadStore();
  const Json* value = FindValue(FindKey(store.Root, FCurrentPath), Name);
  if (value == nullptr) throw ERegistryException(DataError("Failed to get data for", Name));
  if (!value->is_number_integer() || *value < INT32_MIN || *value > INT32_MAX)
    throw ERegistryException(DataError("Invalid data type for", Name));
  return value->get<std::int32_t>();
}

void TRegistry::WriteInteger(const std::string& Name, std::int32_t Value) {
  CheckWritable(Name);
  WriteValueAt(FCurrentPath, Name, Json(Value));
}

void TRegistry::CheckWritable(const std::string& Name) const {
  if (FReadOnly) throw ERegistryException(DataError("Failed to set data for", Name));
}

// With CanCreate false a missing key leaves the root open; writes through SectionPath do not
// depend on the open key.
TRegIniFile::TRegIniFile(const std::string& FileName) : FFileName(Normalize(FileName)) {
  OpenKey('\\' + FFileName, false);
}

// An empty Section yields the object's own key path.
std::string TRegIniFile::SectionPath(const std::string& Section) const {
  return Normalize(FFileName + '\\' + Section);
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  bool found = false;
  std::string value = ReadStringAt(SectionPath(Section), Ident, found);
  return found ? value : Default;
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Ident,
                              const std::string& Value) {
  WriteValueAt(SectionPath(Section), Ident, Json(Value));
}

// Skipping an empty Section keeps this from removing the whole key, since SectionPath would name
// the key itself.
void TRegIniFile::EraseSection(const std::string& Section) {
  if (!Section.empty()) DeleteKeyAt(SectionPath(Section));
}

// Whether a value was removed is not reported, and no read-only check applies to these section
// methods.
void TRegIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  DeleteValueAt(SectionPath(Section), Ident);
}

bool TRegIniFile::SectionExists(const std::string& Section) {
  return KeyExistsAt(SectionPath(Section));
}

bool TRegIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  return ValueExistsAt(SectionPath(Section), Ident);
}

}  // namespace nephora
