/*
 * Keeps one process-wide palette of component classes, each filed under a page name. It answers
 * lookups by class name, and every access holds the palette's mutex.
 */
#include "platform/objects/Registration.h"

#include <algorithm>
#include <mutex>

#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"

namespace nephora {
namespace {

struct TPalette {
  std::mutex Lock;
  std::vector<TPaletteEntry> Entries;
};

TPalette& Palette() {
  // A function-local static, so the palette exists before any registration that runs during static
  // initialisation.
  static TPalette palette;
  return palette;
}

}  // namespace

void RegisterComponents(const std::string& Page, std::initializer_list<const TClass*> Classes) {
  // Check everything first so that a bad call leaves the palette as it was.
  if (Page.empty()) throw EArgumentException("RegisterComponents: the palette page name is empty");
  for (const TClass* c : Classes)
    if (c == nullptr)
      throw EArgumentException("RegisterComponents: a component class for the page \"" + Page +
                               "\" is nil");

  TPalette& palette = Palette();
  std::lock_guard<std::mutex> guard(palette.Lock);
  for (const TClass* c : Classes) {
    const bool known = std::any_of(palette.Entries.begin(), palette.Entries.end(),
                                   [c](const TPaletteEntry& e) { return e.Class == c; });
    // A class already on the palette keeps the page it was first given; registering it again under
    // another page is ignored.
    if (!known) palette.Entries.push_back(TPaletteEntry{Page, c});
  }
}

std::vector<TPaletteEntry> PaletteComponents() {
  TPalette& palette = Palette();
  std::lock_guard<std::mutex> guard(palette.Lock);
  // Returned by value, so callers walk their own copy after the lock is released.
  return palette.Entries;
}

std::string PalettePage(const std::string& ClassName) {
  TPalette& palette = Palette();
  std::lock_guard<std::mutex> guard(palette.Lock);
  // Entries are scanned in registration order, so the first class with a matching name wins. If no
  // class matches, the result is an empty string.
  for (const TPaletteEntry& e : palette.Entries)
    if (e.Class->ClassName() == ClassName) return e.Page;
  return std::string();
}

}  // namespace nephora
