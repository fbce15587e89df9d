// Font families found through fontconfig (the configuration Pango's font map uses as well),
// the empty private collections, and fonts.

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/SysUtils.h"
#include "platform/gdiplus/GdiPlusText.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

// Deleters that let std::unique_ptr destroy fontconfig objects on every way out, so the early
// returns in ListFamily and ConfiguredFamilies release what they created.
struct FcPatternFree {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
struct FcFontSetFree {
  void operator()(FcFontSet* S) const { FcFontSetDestroy(S); }
};
struct FcObjectSetFree {
  void operator()(FcObjectSet* S) const { FcObjectSetDestroy(S); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternFree>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetFree>;

// The pointer stays valid only while S lives unchanged, so callers pass it straight into the
// fontconfig call that needs it.
const FcChar8* FcText(const std::string& S) {
  return reinterpret_cast<const FcChar8*>(S.c_str());
}

// Only ASCII A to Z are lowered; any other byte, including each byte of a UTF-8 sequence, must
// match exactly.
char FamilyNameChar(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Whether two family names are the same to fontconfig: ASCII letter case and blanks aside.
bool SameFamilyName(std::string_view A, std::string_view B) {
  // Both names are walked together, skipping spaces (not tabs) on each side: "DejaVu Sans" and
  // "dejavusans" compare equal, "Arial" and "Arial Black" do not.
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < A.size() && A[i] == ' ') ++i;
    while (j < B.size() && B[j] == ' ') ++j;
    // The names match only when both run out at the same step; trailing blanks are skipped first,
    // so "Sans" equals "Sans " but not "Sans Mono".
    if (i == A.size() || j == B.size()) return i == A.size() && j == B.size();
    if (FamilyNameChar(A[i]) != FamilyNameChar(B[j])) return false;
    ++i, ++j;
  }
}

// The installed fonts of the family Name (or of every family when Name is empty).
FcFontSetPtr ListFamily(const std::string& Name) {
  // With no family added, the empty pattern matches every installed font, which GenericFamily uses
  // for its last fallback.
  FcPatternPtr pattern(FcPatternCreate());
  if (!Name.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, FcText(Name));
  // The object set limits each listed pattern to its family values, so a font appears with one
  // value per family name it carries.
  std::unique_ptr<FcObjectSet, FcObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  // A null config means fontconfig's current configuration; a null result is passed on, and
  // callers test it before use.
  return FcFontSetPtr(FcFontList(nullptr, pattern.get(), objects.get()));
}

// The installed family called Name, spelt as fontconfig has it; empty when there is none.
std::string InstalledFamily(const std::string& Name) {
  if (Name.empty()) return {};
  FcFontSetPtr fonts = ListFamily(Name);
  // No font listed means the name is not installed, and the empty string reports that to
  // ResolveFamily and GenericFamily.
  if (!fonts || fonts->nfont == 0) return {};
  // A font may carry several family names (a face's own and its family's).
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // Values are read by index until fontconfig stops matching, so every family name of the font
    // is tried before the next font.
    for (int v = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, v, &family) == FcResultMatch;
         ++v)
      if (SameFamilyName(reinterpret_cast<const char*>(family), Name))
        return reinterpret_cast<const char*>(family);
  }
  // Fonts were listed for Name but none of their family values compared equal under
  // SameFamilyName, so Name is returned as given rather than empty.
  return Name;
}

// The families fontconfig's configuration puts in place of Name, in its order of preference;
// with Strong, only those it binds strongly (aliases, not the weak defaults every name gets).
std::vector<std::string> ConfiguredFamilies(const std::string& Name, bool Strong) {
  std::vector<std::string> families;
  FcPatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, FcText(Name));
  // A failed substitution gives an empty list, which callers treat as no alternatives.
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return families;
  FcPatternIter it;
  FcPatternIterStart(pattern.get(), &it);
  if (!FcPatternIterIsValid(pattern.get(), &it)) return families;
  // The family value added above is among those substitution works on, so Name itself can come
  // back in the list; GenericFamily skips it by name.
  do {
    // A continue inside do-while jumps to the while condition, so the iterator still advances past
    // objects that are not the family.
    if (std::string(FcPatternIterGetObject(pattern.get(), &it)) != FC_FAMILY) continue;
    const int count = FcPatternIterValueCount(pattern.get(), &it);
    for (int v = 0; v < count; ++v) {
      FcValue value;
      FcValueBinding binding;
      if (FcPatternIterGetValue(pattern.get(), &it, v, &value, &binding) != FcResultMatch ||
          value.type != FcTypeString)
        continue;
      // Strong keeps every binding except weak; without Strong every string value is kept, in the
      // pattern's order.
      if (!Strong || binding != FcValueBindingWeak)
        families.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
  } while (FcPatternIterNext(pattern.get(), &it));
  return families;
}

// The values index the Names and Known arrays in GenericFamily, so their order must match the rows
// of both.
enum TGeneric { gfSansSerif, gfSerif, gfMonospace };

// The family that stands for a generic name: the configuration's first installed choice, else
// a well-known family, else any installed family (the first by name).
std::string GenericFamily(TGeneric Kind) {
  static const char* const Names[] = {"sans-serif", "serif", "monospace"};
  // Weak values are kept here because a generic name is filled mostly by default bindings; the
  // first installed entry wins.
  for (const std::string& f : ConfiguredFamilies(Names[Kind], false)) {
    if (SameFamilyName(f, Names[Kind])) continue;
    std::string installed = InstalledFamily(f);
    if (!installed.empty()) return installed;
  }
  // Each row is indexed by Kind and tried left to right only when no configured family for the
  // generic name is installed.
  static const char* const Known[][4] = {
      {"DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans"},
      {"DejaVu Serif", "Liberation Serif", "Noto Serif", "FreeSerif"},
      {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "FreeMono"}};
  for (const char* f : Known[Kind]) {
    std::string installed = InstalledFamily(f);
    if (!installed.empty()) return installed;
  }
  std::string first;
  // The comparison is byte-wise and case-sensitive, so "Zeta" sorts before "alpha"; only the first
  // family value of each font counts, and no fonts at all leaves the result empty, which NewFamily
  // turns into FontFamilyNotFound.
  if (FcFontSetPtr all = ListFamily({}))
    for (int i = 0; i < all->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(all->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
      const std::string name = reinterpret_cast<const char*>(family);
      if (first.empty() || name < first) first = name;
    }
  return first;
}

// The family for Name: installed under that name, a generic name, or a configured alias.
std::string ResolveFamily(const std::string& Name) {
  // Generic names are matched through SameFamilyName, so "Monospace" and "mono space" both select
  // gfMonospace, while "sans serif" does not match "sans-serif".
  static const struct {
    const char* Name;
    TGeneric Kind;
  } Generics[] = {{"sans-serif", gfSansSerif}, {"serif", gfSerif}, {"monospace", gfMonospace}};
  for (const auto& g : Generics)
    if (SameFamilyName(Name, g.Name)) return GenericFamily(g.Kind);
  // Order matters: generics first, then the installed name, then only strong aliases, so weak
  // defaults never turn an unknown name into an unrelated family; nothing found gives the empty
  // string.
  std::string installed = InstalledFamily(Name);
  if (!installed.empty()) return installed;
  for (const std::string& alias : ConfiguredFamilies(Name, true)) {
    installed = InstalledFamily(alias);
    if (!installed.empty()) return installed;
  }
  return {};
}

// Family is written only on success; the caller owns the new family and frees it with
// GdipDeleteFontFamily.
Status NewFamily(const std::string& Name, GpFontFamily** Family) {
  if (Name.empty()) return FontFamilyNotFound;
  auto family = std::make_unique<GpFontFamily>();
  family->Name = Name;
  *Family = family.release();
  return Ok;
}

Status GenericFontFamily(TGeneric Kind, GpFontFamily** Family) {
  if (!Family) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  // The generic family is resolved anew on each call, so a change in fontconfig's configuration
  // shows in the next result.
  return Guarded([&] { return NewFamily(GenericFamily(Kind), Family); });
}

}  // namespace

// ---- Collections ----------------------------------------------------------------------------

Status GdipNewPrivateFontCollection(GpFontCollection** Collection) noexcept {
  // Private collections hold no families here: the count call always reports 0 and
  // GdipCreateFontFamilyFromName rejects any non-null collection.
  if (!Collection) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Collection = new GpFontCollection();
    return Ok;
  });
}

// Deleting needs no running session, so collections can still be freed after the session ends.
Status GdipDeletePrivateFontCollection(GpFontCollection* Collection) noexcept {
  if (!Collection) return InvalidParameter;
  delete Collection;
  return Ok;
}

Status GdipGetFontCollectionFamilyCount(GpFontCollection* Collection,
                                        std::int32_t* Count) noexcept {
  if (!Collection || !Count) return InvalidParameter;
  *Count = 0;
  return Ok;
}

// ---- Families -------------------------------------------------------------------------------

Status GdipCreateFontFamilyFromName(std::string_view Name, GpFontCollection* Collection,
                                    GpFontFamily** Family) noexcept {
  if (!Family) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  // Only the system lookup, with a null collection, can find a family; any collection gives
  // FontFamilyNotFound.
  if (Collection) return FontFamilyNotFound;
  return Guarded([&] {
    // Fontconfig's names are C strings: a name ends at its first NUL.
    const std::string name = SanitizeUTF8(Name.substr(0, Name.find('\0')));
    // A name that resolves to nothing reaches NewFamily empty and ends as FontFamilyNotFound.
    return NewFamily(ResolveFamily(name), Family);
  });
}

Status GdipGetGenericFontFamilySansSerif(GpFontFamily** Family) noexcept {
  return GenericFontFamily(gfSansSerif, Family);
}

Status GdipGetGenericFontFamilySerif(GpFontFamily** Family) noexcept {
  return GenericFontFamily(gfSerif, Family);
}

Status GdipGetGenericFontFamilyMonospace(GpFontFamily** Family) noexcept {
  return GenericFontFamily(gfMonospace, Family);
}

// The clone is a separate object owned by the caller, so deleting either family leaves the other
// intact.
Status GdipCloneFontFamily(const GpFontFamily* Family, GpFontFamily** Clone) noexcept {
  if (!Family || !Clone) return InvalidParameter;
  return Guarded([&] {
    *Clone = new GpFontFamily(*Family);
    return Ok;
  });
}

Status GdipDeleteFontFamily(GpFontFamily* Family) noexcept {
  if (!Family) return InvalidParameter;
  delete Family;
  return Ok;
}

Status GdipGetFamilyName(const GpFontFamily* Family, std::string* Name) noexcept {
  if (!Family || !Name) return InvalidParameter;
  return Guarded([&] {
    *Name = Family->Name;
    return Ok;
  });
}

// ---- Fonts ----------------------------------------------------------------------------------

Status GdipCreateFont(const GpFontFamily* Family, float EmSize, std::int32_t Style, Unit SizeUnit,
                      GpFont** Font) noexcept {
  // EmSize must be finite and positive, Style may hold only the bold, italic, underline and
  // strikeout bits, and SizeUnit needs a nonzero pixel scale and must not be UnitDisplay; any
  // other value gives InvalidParameter before the session is checked.
  if (!Family || !Font || !std::isfinite(EmSize) || EmSize <= 0 ||
      (Style & ~(FontStyleBoldItalic | FontStyleUnderline | FontStyleStrikeout)) != 0 ||
      SizeUnit == UnitDisplay || PixelsPerUnit(SizeUnit) == 0)
    return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    auto font = std::make_unique<GpFont>();
    // The family is held by value, so the caller may delete its family right after creating the
    // font.
    font->Family = *Family;
    font->EmSize = EmSize;
    font->Style = Style;
    font->SizeUnit = SizeUnit;
    *Font = font.release();
    return Ok;
  });
}

Status GdipCloneFont(const GpFont* Font, GpFont** Clone) noexcept {
  if (!Font || !Clone) return InvalidParameter;
  return Guarded([&] {
    *Clone = new GpFont(*Font);
    return Ok;
  });
}

Status GdipDeleteFont(GpFont* Font) noexcept {
  if (!Font) return InvalidParameter;
  delete Font;
  return Ok;
}

Status GdipGetFamily(const GpFont* Font, GpFontFamily** Family) noexcept {
  if (!Font || !Family) return InvalidParameter;
  // The returned family is a new clone of the font's own, which the caller must free with
  // GdipDeleteFontFamily.
  return GdipCloneFontFamily(&Font->Family, Family);
}

Status GdipGetFontSize(const GpFont* Font, float* Size) noexcept {
  if (!Font || !Size) return InvalidParameter;
  *Size = Font->EmSize;
  return Ok;
}

Status GdipGetFontStyle(const GpFont* Font, std::int32_t* Style) noexcept {
  if (!Font || !Style) return InvalidParameter;
  *Style = Font->Style;
  return Ok;
}

Status GdipGetFontUnit(const GpFont* Font, Unit* SizeUnit) noexcept {
  if (!Font || !SizeUnit) return InvalidParameter;
  *SizeUnit = Font->SizeUnit;
  return Ok;
}

}  // namespace nephora::gdiplus
