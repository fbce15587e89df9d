#pragma once
// Raw-data resources compiled into a module (the library, a program): a table of named or
// numbered byte blocks that CMake fills from files (cmake/NephoraResources.cmake), looked up
// through the module's handle, by name or by number.
//
//   nephora_add_resources(my_program SYMBOL app::Resources RESOURCES LOGO logo.png 7 help.txt)
//
//   extern const nephora::TResourceModule app::Resources;   // in the program's code
//   nephora::TResourceStream logo(&app::Resources, "LOGO");
//   auto help = nephora::TResourceStream::CreateFromID(&app::Resources, 7);
//
// A resource has a name or a number, not both; names compare without regard to ASCII case.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"

namespace nephora {

/// One resource: its name (empty for a numbered one), its number (0 for a named one) and its
/// bytes, which live as long as the module.
struct TResourceEntry {
  std::string_view Name;
  int Id = 0;
  std::string_view Data;
};

/// A module's resource table.
struct TResourceModule {
  std::string_view Module;
  std::span<const TResourceEntry> Entries;
};

/// The handle of a module: the address of its table; nullptr is no module.
using HINST = const TResourceModule*;

/// The library's own module.
HINST HInstance() noexcept;

/// The resource of that name in the module; nullptr when there is none (or no module).
const TResourceEntry* FindResource(HINST Instance, std::string_view Name) noexcept;
/// The resource of that number in the module; nullptr when there is none.
const TResourceEntry* FindResource(HINST Instance, int Id) noexcept;

/// Raised for a resource that does not exist: "Resource <name> not found".
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

/// A read-only stream over a copy of a resource's bytes. Writing raises EStreamError "Can't
/// write to a read-only resource stream".
class TResourceStream : public TMemoryStream {
 public:
  /// The resource of that name; raises EResNotFound when the module has none.
  TResourceStream(HINST Instance, std::string_view ResName);
  /// The resource of that number; raises EResNotFound "Resource <number> not found".
  static std::unique_ptr<TResourceStream> CreateFromID(HINST Instance, int ResID);

  std::string ClassName() const override { return "TResourceStream"; }
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;

 private:
  explicit TResourceStream(const TResourceEntry& Entry);
};

}  // namespace nephora
