// Image attributes: colour adjustments per category, applied to a copy of an image's pixels.

#include "platform/gdiplus/GdiPlusAttributes.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace raster = nephora::internal;

// Any counts NoOp as a setting too. For uses Any to decide whether a category falls back to the
// default one.
bool TColorAdjust::Any() const noexcept {
  return NoOp || HasMatrix || HasThreshold || HasGamma || HasKey || !Remap.empty();
}

// False for a NoOp category, even one with other settings.
bool TColorAdjust::Adjusts() const noexcept {
  return !NoOp && Any();
}

namespace {

// A channel (0 to 255) as a fraction and back, rounded and clamped.
double Fraction(ARGB C, int Shift) {
  // For example, 0x80 gives 128/255, about 0.502.
  return (C >> Shift & 0xFF) / 255.0;
}

ARGB ChannelByte(double V, int Shift) {
  // Clamped before scaling, so out-of-range results saturate: 1.2 gives 255 and -0.1 gives 0.
  return static_cast<ARGB>(std::lround(std::clamp(V, 0.0, 1.0) * 255)) << Shift;
}

ARGB Transformed(const ColorMatrix& M, ARGB C) {
  // A row vector in R, G, B, A, 1 order, so the fifth matrix row adds an offset. The output
  // columns 0 to 3 are R, G, B and A.
  const double in[5] = {Fraction(C, 16), Fraction(C, 8), Fraction(C, 0), Fraction(C, 24), 1};
  double out[4];
  for (int col = 0; col < 4; ++col) {
    double v = 0;
    for (int row = 0; row < 5; ++row) v += in[row] * M.m[row][col];
    out[col] = v;
  }
  return ChannelByte(out[3], 24) | ChannelByte(out[0], 16) | ChannelByte(out[1], 8) |
         ChannelByte(out[2], 0);
}

// Applies F (a fraction to a fraction) to red, green and blue.
template <class F>
ARGB MapColourChannels(ARGB C, F&& Map) {
  // Alpha is kept; only shifts 0, 8 and 16 are mapped.
  ARGB out = C & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= ChannelByte(Map(Fraction(C, shift)), shift);
  return out;
}

bool InKeyRange(ARGB C, ARGB Low, ARGB High) {
  for (int shift = 0; shift < 24; shift += 8) {
    const ARGB v = C >> shift & 0xFF;
    // Each of R, G and B must lie within its low and high byte, and alpha is ignored. If Low is
    // above High in any channel, nothing matches.
    if (v < (Low >> shift & 0xFF) || v > (High >> shift & 0xFF)) return false;
  }
  return true;
}

}  // namespace

ARGB TColorAdjust::Apply(ARGB C) const noexcept {
  // NoOp overrides every other setting.
  if (NoOp) return C;
  // A keyed colour keeps its RGB and becomes fully transparent; no later step runs.
  if (HasKey && InKeyRange(C, KeyLow, KeyHigh)) return C & 0x00FFFFFFu;
  // Only the first entry whose whole ARGB value, alpha included, equals C applies.
  for (const ColorMap& m : Remap)
    if (m.OldColor == C) {
      C = m.NewColor;
      break;
    }
  if (HasMatrix) {
    // Grey means R equals G equals B. A non-grey pixel always uses Matrix. A grey pixel uses
    // Matrix under the default flag, Grey under AltGray, and stays unchanged under any other flag.
    const bool grey = (C >> 16 & 0xFF) == (C >> 8 & 0xFF) && (C >> 8 & 0xFF) == (C & 0xFF);
    if (!grey || MatrixFlags == ColorMatrixFlagsDefault)
      C = Transformed(Matrix, C);
    else if (MatrixFlags == ColorMatrixFlagsAltGray)
      C = Transformed(Grey, C);
  }
  // Gamma runs before threshold: gamma 2 maps 0.5 to 0.25, which is 64.
  if (HasGamma) C = MapColourChannels(C, [this](double V) { return std::pow(V, Gamma); });
  // Strictly greater: with threshold 0.5, a channel of 128 (0.502) becomes 255 and 127 becomes 0.
  if (HasThreshold)
    C = MapColourChannels(C, [this](double V) { return V > Threshold ? 1.0 : 0.0; });
  return C;
}

const TColorAdjust& GpImageAttributes::For(ColorAdjustType Type) const noexcept {
  // Type must be in range. A category with no setting falls back to the default category.
  return Types[Type].Any() ? Types[Type] : Types[ColorAdjustTypeDefault];
}

raster::TRaster AdjustedRaster(const TColorAdjust& Adjust, const raster::TRaster& Pixels) {
  // A copy: the source is untouched, and the output always carries alpha.
  raster::TRaster out = Pixels;
  out.Alpha = true;
  // Images hold few distinct colours as a rule: the last one adjusted is remembered.
  std::uint32_t lastIn = 0, lastOut = 0;
  bool known = false;
  for (std::uint32_t& p : out.Pixels) {
    // Repeats of the last input value reuse its result. known is needed because 0 is a valid
    // pixel.
    if (known && p == lastIn) {
      p = lastOut;
      continue;
    }
    lastIn = p;
    unsigned r, g, b, a;
    raster::UnpackPixel(p, r, g, b, a);
    // Pixels of a source without alpha count as opaque.
    if (!Pixels.Alpha) a = 255;
    const ARGB c =
        Adjust.Apply(MakeARGB(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(r),
                              static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)));
    p = raster::PackPixel(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, c >> 24);
    lastOut = p;
    known = true;
  }
  return out;
}

// ---- Calls ----------------------------------------------------------------------------------

namespace {

bool ValidAdjustType(ColorAdjustType Type) {
  return Type >= ColorAdjustTypeDefault && Type < ColorAdjustTypeCount;
}

// The category Type of Attributes, or null when either is not valid.
TColorAdjust* Category(GpImageAttributes* Attributes, ColorAdjustType Type) {
  // A null Attributes and an out-of-range Type both give nullptr, which callers turn into
  // InvalidParameter.
  return Attributes && ValidAdjustType(Type) ? &Attributes->Types[Type] : nullptr;
}

bool FiniteMatrix(const ColorMatrix& M) {
  for (const auto& row : M.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

Status GdipCreateImageAttributes(GpImageAttributes** Attributes) noexcept {
  if (!Attributes) return InvalidParameter;
  // Of these calls, only creation checks that the session is running.
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Attributes = new GpImageAttributes();
    return Ok;
  });
}

Status GdipCloneImageAttributes(const GpImageAttributes* Attributes,
                                GpImageAttributes** Clone) noexcept {
  if (!Attributes || !Clone) return InvalidParameter;
  return Guarded([&] {
    *Clone = new GpImageAttributes(*Attributes);
    return Ok;
  });
}

Status GdipDisposeImageAttributes(GpImageAttributes* Attributes) noexcept {
  if (!Attributes) return InvalidParameter;
  delete Attributes;
  return Ok;
}

Status GdipSetImageAttributesToIdentity(GpImageAttributes* Attributes,
                                        ColorAdjustType Type) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  if (!c) return InvalidParameter;
  // Clears only the matrices; the other adjustments of the category stay.
  c->HasMatrix = c->HasGrey = false;
  return Ok;
}

Status GdipResetImageAttributes(GpImageAttributes* Attributes, ColorAdjustType Type) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  if (!c) return InvalidParameter;
  *c = TColorAdjust();
  return Ok;
}

Status GdipSetImageAttributesColorMatrix(GpImageAttributes* Attributes, ColorAdjustType Type,
                                         bool Enable, const ColorMatrix* Color,
                                         const ColorMatrix* Grey, ColorMatrixFlags Flags) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  if (!c) return InvalidParameter;
  if (!Enable) {
    c->HasMatrix = c->HasGrey = false;
    return Ok;
  }
  // Everything is checked before any field is written, so a refused call leaves the category as it
  // was. AltGray needs a grey matrix, and any grey matrix given must be finite.
  if (!Color || !FiniteMatrix(*Color) || Flags < ColorMatrixFlagsDefault ||
      Flags > ColorMatrixFlagsAltGray || (Flags == ColorMatrixFlagsAltGray && !Grey) ||
      (Grey && !FiniteMatrix(*Grey)))
    return InvalidParameter;
  c->HasMatrix = true;
  c->Matrix = *Color;
  c->MatrixFlags = Flags;
  c->HasGrey = Grey != nullptr;
  // Without a grey matrix, Grey is reset to a default ColorMatrix.
  c->Grey = Grey ? *Grey : ColorMatrix();
  return Ok;
}

Status GdipSetImageAttributesThreshold(GpImageAttributes* Attributes, ColorAdjustType Type,
                                       bool Enable, float Threshold) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  // A non-finite threshold is refused only when enabling.
  if (!c || (Enable && !std::isfinite(Threshold))) return InvalidParameter;
  c->HasThreshold = Enable;
  c->Threshold = Enable ? Threshold : 0;
  return Ok;
}

Status GdipSetImageAttributesGamma(GpImageAttributes* Attributes, ColorAdjustType Type, bool Enable,
                                   float Gamma) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  // Gamma must be finite and above zero. Disabling resets it to 1.
  if (!c || (Enable && !(std::isfinite(Gamma) && Gamma > 0))) return InvalidParameter;
  c->HasGamma = Enable;
  c->Gamma = Enable ? Gamma : 1;
  return Ok;
}

Status GdipSetImageAttributesNoOp(GpImageAttributes* Attributes, ColorAdjustType Type,
                                  bool Enable) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  if (!c) return InvalidParameter;
  c->NoOp = Enable;
  return Ok;
}

Status GdipSetImageAttributesColorKeys(GpImageAttributes* Attributes, ColorAdjustType Type,
                                       bool Enable, ARGB Low, ARGB High) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  if (!c) return InvalidParameter;
  c->HasKey = Enable;
  c->KeyLow = Enable ? Low : 0;
  c->KeyHigh = Enable ? High : 0;
  return Ok;
}

Status GdipSetImageAttributesOutputChannel(GpImageAttributes* Attributes, ColorAdjustType Type,
                                           bool Enable, ColorChannelFlags Channel) noexcept {
  if (!Category(Attributes, Type) || Channel < ColorChannelFlagsC ||
      Channel > ColorChannelFlagsLast)
    return InvalidParameter;
  // Enabling reports NotImplemented; disabling succeeds and stores nothing.
  return Enable ? NotImplemented : Ok;
}

Status GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes* Attributes,
                                                       ColorAdjustType Type, bool Enable,
                                                       std::string_view) noexcept {
  if (!Category(Attributes, Type)) return InvalidParameter;
  return Enable ? NotImplemented : Ok;
}

Status GdipSetImageAttributesRemapTable(GpImageAttributes* Attributes, ColorAdjustType Type,
                                        bool Enable, std::uint32_t Size,
                                        const ColorMap* Map) noexcept {
  TColorAdjust* c = Category(Attributes, Type);
  // Guarded covers the allocation that assign may make.
  if (!c || (Enable && (!Map || Size == 0))) return InvalidParameter;
  return Guarded([&] {
    if (Enable)
      c->Remap.assign(Map, Map + Size);
    else
      c->Remap.clear();
    return Ok;
  });
}

Status GdipSetImageAttributesWrapMode(GpImageAttributes* Attributes, WrapMode Wrap, ARGB Color,
                                      bool) noexcept {
  if (!Attributes || !ValidWrapMode(Wrap)) return InvalidParameter;
  // The wrap mode is stored for the whole attributes object, not per category. The last argument
  // is ignored.
  Attributes->HasWrap = true;
  Attributes->Wrap = Wrap;
  Attributes->WrapColor = Color;
  return Ok;
}

Status GdipGetImageAttributesAdjustedPalette(const GpImageAttributes* Attributes,
                                             ColorPalette* Palette, ColorAdjustType Type) noexcept {
  if (!Attributes || !Palette || Palette->Count == 0 || !ValidAdjustType(Type))
    return InvalidParameter;
  // Uses the fallback category from For and adjusts the entries in place, so a NoOp category
  // leaves them unchanged.
  const TColorAdjust& adjust = Attributes->For(Type);
  ARGB* entries = Palette->Entries;
  for (std::uint32_t i = 0; i < Palette->Count; ++i) entries[i] = adjust.Apply(entries[i]);
  return Ok;
}

}  // namespace nephora::gdiplus
