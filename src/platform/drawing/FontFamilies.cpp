// The installed font families, listed through fontconfig (in the drawing library).

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/drawing/Drawing_p.h"

namespace nephora::internal::codecs {

namespace {
struct FontPatternFree {
  void operator()(FcPattern* P) const noexcept { FcPatternDestroy(P); }
};
struct FontObjectSetFree {
  void operator()(FcObjectSet* S) const noexcept { FcObjectSetDestroy(S); }
};
struct FontSetFree {
  void operator()(FcFontSet* S) const noexcept { FcFontSetDestroy(S); }
};
}  // namespace

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> families;
  if (FcInit() == FcFalse) return families;
  std::unique_ptr<FcPattern, FontPatternFree> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, FontObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return families;
  // The current configuration: the one Pango's font map reads as well.
  std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return families;
  std::set<std::string> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    // A font may answer to several family names (its typographic family and the family of
    // its face, "DejaVu Sans" and "DejaVu Sans Condensed"); each is a name the canvas finds.
    FcChar8* name = nullptr;
    for (int v = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, v, &name) == FcResultMatch;
         ++v) {
      std::string family(reinterpret_cast<const char*>(name));
      if (seen.insert(family).second) families.push_back(std::move(family));
    }
  }
  return families;
}

}  // namespace nephora::internal::codecs
