#pragma once
// The component palette of the development environment, reduced to what the registration
// modules need: each module's Register routine puts its components on a page, and the
// design-time side reads the palette back. Nothing registers while the library loads; the
// Register routines run when the design-time plug-in calls them.
//
// Threads: every function may run on any thread; the palette is guarded by a lock.

#include <initializer_list>
#include <string>
#include <vector>

namespace nephora {

class TClass;

/// The palette page on which the library's components are registered.
inline constexpr const char* kPalettePage = "Quarn Cloud";

/// One component on the palette.
struct TPaletteEntry {
  std::string Page;
  const TClass* Class = nullptr;
};

/// Puts Classes on the palette page Page, in the order given, after those already there. A
/// class already on the palette keeps its first entry (page and place); registering it again,
/// on any page, changes nothing. Raises EArgumentException, recording nothing, when Page is
/// empty or a class is nullptr.
void RegisterComponents(const std::string& Page, std::initializer_list<const TClass*> Classes);

/// Every component on the palette, in registration order.
std::vector<TPaletteEntry> PaletteComponents();

/// The page of the component class named ClassName (letter case counting); "" when that class
/// is not on the palette.
std::string PalettePage(const std::string& ClassName);

}  // namespace nephora
