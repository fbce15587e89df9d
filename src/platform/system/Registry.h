#pragma once
// The current user's registry, as a per-user key-value store: keys are paths of names
// separated by "\" (compared without regard to ASCII case), each key holds named string and
// integer values. The store is one file, RegistryStoreFileName(), under the user's
// configuration folder; it is written to a temporary file and renamed, with mode 0600, in a
// folder created with mode 0700. Every call reads the file afresh and every change is in
// the file when the call returns, so several objects (and programs) share one store.
// Calls are serialised within the process.

#include <cstdint>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

/// Raised for values of the wrong kind, values that cannot be read, and writes that fail.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

/// The file that holds the store: <GetConfigFolder()>/nephora/registry.json.
std::string RegistryStoreFileName();

/// Access to keys and values of the current user's store. Key arguments are relative to the
/// open key unless they start with "\"; without an open key they are relative to the root.
class TRegistry : public TObject {
 public:
  TRegistry() = default;

  std::string ClassName() const override { return "TRegistry"; }

  /// Makes Key the open key; creates it when missing and CanCreate is true. False (and the
  /// open key unchanged) when it does not exist and is not created.
  bool OpenKey(const std::string& Key, bool CanCreate);
  /// OpenKey without creating; writes through this object raise until another key is opened.
  bool OpenKeyReadOnly(const std::string& Key);
  /// Goes back to the root.
  void CloseKey();
  /// Path of the open key without a leading "\" (empty for the root).
  const std::string& CurrentPath() const noexcept { return FCurrentPath; }

  bool KeyExists(const std::string& Key);
  /// Creates Key and the keys above it; true when it exists afterwards.
  bool CreateKey(const std::string& Key);
  /// Removes Key with its values and every key below it; false when it did not exist.
  bool DeleteKey(const std::string& Key);

  // Values of the open key.
  bool ValueExists(const std::string& Name);
  /// False when there was no such value.
  bool DeleteValue(const std::string& Name);
  /// The string value; empty when absent. Raises ERegistryException "Invalid data type for
  /// '<Name>'" when the value is an integer.
  std::string ReadString(const std::string& Name);
  void WriteString(const std::string& Name, const std::string& Value);
  /// Raises ERegistryException "Failed to get data for '<Name>'" when absent, "Invalid data
  /// type for '<Name>'" when the value is a string.
  std::int32_t ReadInteger(const std::string& Name);
  void WriteInteger(const std::string& Name, std::int32_t Value);

 protected:
  /// Full path of Key seen from the open key.
  std::string FullPath(const std::string& Key) const;

 private:
  void CheckWritable(const std::string& Name) const;
  std::string FCurrentPath;
  bool FReadOnly = false;
};

/// A key of the store used like an INI file: sections are its sub-keys, idents their values.
/// Nothing is created until a value is written.
class TRegIniFile : public TRegistry {
 public:
  /// FileName is the key path, from the root.
  explicit TRegIniFile(const std::string& FileName);

  std::string ClassName() const override { return "TRegIniFile"; }

  const std::string& FileName() const noexcept { return FFileName; }

  /// The string value Ident of sub-key Section; Default when absent.
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default);
  /// Writes the value, creating the key and the sub-key when missing.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  /// Removes the sub-key Section.
  void EraseSection(const std::string& Section);
  /// Removes the value Ident of sub-key Section.
  void DeleteKey(const std::string& Section, const std::string& Ident);
  bool SectionExists(const std::string& Section);
  bool ValueExists(const std::string& Section, const std::string& Ident);

  using TRegistry::DeleteKey;
  using TRegistry::ReadString;
  using TRegistry::ValueExists;
  using TRegistry::WriteString;

 private:
  std::string SectionPath(const std::string& Section) const;
  std::string FFileName;
};

}  // namespace nephora
