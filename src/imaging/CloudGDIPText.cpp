// String formats, font collections, font families and fonts.

#include "imaging/CloudGDIPText.h"

#include <memory>

#include "platform/objects/Exceptions.h"

namespace nephora {

// ---- String formats -------------------------------------------------------------------------

TGPStringFormat::TGPStringFormat(gdiplus::StringFormatFlags FormatFlags,
                                 std::uint16_t Language) noexcept {
  // The created handle and the call's status are both kept; callers check LastStatus for failure.
  FLastStatus = gdiplus::GdipCreateStringFormat(FormatFlags, Language, &FNative);
}

TGPStringFormat::TGPStringFormat(const TGPStringFormat* Format) noexcept {
  // A null Format creates no handle.
  if (Format) FLastStatus = gdiplus::GdipCloneStringFormat(Format->FNative, &FNative);
}

// Adopts an existing native handle, which the destructor will free.
TGPStringFormat::TGPStringFormat(gdiplus::GpStringFormat* Native, Status S) noexcept
    : TGdiplusBase(S), FNative(Native) {}

TGPStringFormat::~TGPStringFormat() {
  if (FNative) gdiplus::GdipDeleteStringFormat(FNative);
}

Status TGPStringFormat::SetAlignment(StringAlignment Align) {
  // Each setter records the native call's status through SetStatus and returns it.
  return SetStatus(gdiplus::GdipSetStringFormatAlign(FNative, Align));
}

StringAlignment TGPStringFormat::GetAlignment() {
  return ReadValue(gdiplus::GdipGetStringFormatAlign, FNative, gdiplus::StringAlignmentNear);
}

Status TGPStringFormat::SetLineAlignment(StringAlignment Align) {
  return SetStatus(gdiplus::GdipSetStringFormatLineAlign(FNative, Align));
}

StringAlignment TGPStringFormat::GetLineAlignment() {
  return ReadValue(gdiplus::GdipGetStringFormatLineAlign, FNative, gdiplus::StringAlignmentNear);
}

Status TGPStringFormat::SetFormatFlags(gdiplus::StringFormatFlags Flags) {
  return SetStatus(gdiplus::GdipSetStringFormatFlags(FNative, Flags));
}

gdiplus::StringFormatFlags TGPStringFormat::GetFormatFlags() {
  return ReadValue(gdiplus::GdipGetStringFormatFlags, FNative, 0);
}

Status TGPStringFormat::SetTrimming(StringTrimming Trimming) {
  return SetStatus(gdiplus::GdipSetStringFormatTrimming(FNative, Trimming));
}

StringTrimming TGPStringFormat::GetTrimming() {
  return ReadValue(gdiplus::GdipGetStringFormatTrimming, FNative, gdiplus::StringTrimmingNone);
}

Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix Prefix) {
  return SetStatus(gdiplus::GdipSetStringFormatHotkeyPrefix(FNative, Prefix));
}

HotkeyPrefix TGPStringFormat::GetHotkeyPrefix() {
  return ReadValue(gdiplus::GdipGetStringFormatHotkeyPrefix, FNative, gdiplus::HotkeyPrefixNone);
}

void TGPStringFormat::Assign(const TGPStringFormat* Format) {
  // Raises before touching the current handle, so a null argument leaves this format unchanged.
  if (!Format) throw EAssertionFailed("TGPStringFormat.Assign: no format to copy");
  if (FNative) gdiplus::GdipDeleteStringFormat(FNative);
  // Cleared first so that a failed clone leaves no freed handle for the destructor to delete
  // again.
  FNative = nullptr;
  FLastStatus = gdiplus::GdipCloneStringFormat(Format->FNative, &FNative);
}

// ---- Collections ----------------------------------------------------------------------------

TGPFontCollection::TGPFontCollection() noexcept = default;

TGPFontCollection::~TGPFontCollection() {
  // Frees a private collection only when a handle was ever set.
  if (FNative) gdiplus::GdipDeletePrivateFontCollection(FNative);
}

// ---- Families -------------------------------------------------------------------------------

TGPFontFamily::TGPFontFamily(std::string_view Name, const TGPFontCollection* Collection) noexcept {
  // A null Collection passes a null collection, which GDI+ takes to mean the installed fonts.
  FLastStatus = gdiplus::GdipCreateFontFamilyFromName(
      Name, Collection ? Collection->Native() : nullptr, &FNative);
}

TGPFontFamily::TGPFontFamily(gdiplus::GpFontFamily* Native, Status S) noexcept
    : TGdiplusBase(S), FNative(Native) {}

TGPFontFamily::~TGPFontFamily() {
  if (FNative) gdiplus::GdipDeleteFontFamily(FNative);
}

namespace {

// A generic family made once and kept for the life of the process.
using TGenericFamilyCall = Status (*)(gdiplus::GpFontFamily**) noexcept;

// Each generic getter owns its own cache. The first call creates the family and keeps it even if
// creation failed, with that status; later calls return the same pointer and never retry.
TGPFontFamily* CachedGenericFamily(std::unique_ptr<TGPFontFamily>& Cache, TGenericFamilyCall Make) {
  if (!Cache) {
    gdiplus::GpFontFamily* native = nullptr;
    const Status status = Make(&native);
    Cache = std::make_unique<TGPFontFamily>(native, status);
  }
  return Cache.get();
}

}  // namespace

TGPFontFamily* TGPFontFamily::GenericSansSerif() {
  static std::unique_ptr<TGPFontFamily> cache;
  return CachedGenericFamily(cache, gdiplus::GdipGetGenericFontFamilySansSerif);
}

TGPFontFamily* TGPFontFamily::GenericSerif() {
  static std::unique_ptr<TGPFontFamily> cache;
  return CachedGenericFamily(cache, gdiplus::GdipGetGenericFontFamilySerif);
}

TGPFontFamily* TGPFontFamily::GenericMonospace() {
  static std::unique_ptr<TGPFontFamily> cache;
  return CachedGenericFamily(cache, gdiplus::GdipGetGenericFontFamilyMonospace);
}

// ---- Fonts ----------------------------------------------------------------------------------

TGPFont::TGPFont(const TGPFontFamily* Family, float EmSize, std::int32_t Style,
                 Unit_ SizeUnit) noexcept {
  // A null Family passes a null native family, and the failure shows in LastStatus.
  FLastStatus = gdiplus::GdipCreateFont(Family ? Family->Native() : nullptr, EmSize, Style,
                                        SizeUnit, &FNative);
}

namespace {

// The same style mapping as TGPGraphics::MakeFont: regular, plus bold, italic, underline and
// strikeout bits.
std::int32_t FontStyleBits(TFontStyles Style) {
  std::int32_t bits = gdiplus::FontStyleRegular;
  if (Style.Contains(fsBold)) bits |= gdiplus::FontStyleBold;
  if (Style.Contains(fsItalic)) bits |= gdiplus::FontStyleItalic;
  if (Style.Contains(fsUnderline)) bits |= gdiplus::FontStyleUnderline;
  if (Style.Contains(fsStrikeOut)) bits |= gdiplus::FontStyleStrikeout;
  return bits;
}

}  // namespace

TGPFont::TGPFont(std::string_view FamilyName, float EmSize, TFontStyles Style, Unit_ SizeUnit,
                 const TGPFontCollection* Collection) noexcept {
  const std::int32_t style = FontStyleBits(Style);
  {
    // The temporary family is freed at the end of this block, right after the font is made from
    // it.
    const TGPFontFamily family(FamilyName, Collection);
    FLastStatus = gdiplus::GdipCreateFont(family.Native(), EmSize, style, SizeUnit, &FNative);
  }
  // Any failure, including an unknown family name, retries with the generic sans-serif family at
  // the same size, style and unit.
  if (FLastStatus != gdiplus::Ok)
    FLastStatus = gdiplus::GdipCreateFont(TGPFontFamily::GenericSansSerif()->Native(), EmSize,
                                          style, SizeUnit, &FNative);
}

// Adopts an existing native font, which the destructor frees.
TGPFont::TGPFont(gdiplus::GpFont* Native, Status S) noexcept : TGdiplusBase(S), FNative(Native) {}

TGPFont::~TGPFont() {
  if (FNative) gdiplus::GdipDeleteFont(FNative);
}

}  // namespace nephora
