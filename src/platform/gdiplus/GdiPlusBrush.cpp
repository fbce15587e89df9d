// Brushes: the solid brush, the calls every brush answers, and the colour helpers the
// gradients share.

#include "platform/gdiplus/GdiPlusBrush.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

// Unpacks the ARGB bytes (red in bits 16 to 23, green 8 to 15, blue 0 to 7, alpha 24 to 31) into
// cairo's 0 to 1 range, so 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1. Cairo
// returns a new pattern, which the caller must destroy.
cairo_pattern_t* ColourPattern(ARGB Color) {
  return cairo_pattern_create_rgba((Color >> 16 & 0xFF) / 255.0, (Color >> 8 & 0xFF) / 255.0,
                                   (Color & 0xFF) / 255.0, (Color >> 24) / 255.0);
}

namespace {

// sRGB-like transfer with gamma 2.2: a channel (0 to 255) to linear light and back.
double ToLinear(unsigned Channel) {
  // For example, channel 128 gives (128 / 255)^2.2, about 0.22.
  return std::pow(Channel / 255.0, 2.2);
}

unsigned FromLinear(double Value) {
  // The clamp keeps an out-of-range blend from taking a fractional power of a negative number.
  // About 0.22 comes back as 128.
  return static_cast<unsigned>(std::lround(std::pow(std::clamp(Value, 0.0, 1.0), 1 / 2.2) * 255));
}

struct TSolidBrush : GpBrush {
  explicit TSolidBrush(ARGB AColor) : Color(AColor) {}
  BrushType Type() const noexcept override { return BrushTypeSolidColor; }
  cairo_pattern_t* Pattern(const GpGraphics&) const override { return ColourPattern(Color); }
  std::unique_ptr<GpBrush> Clone() const override { return std::make_unique<TSolidBrush>(*this); }
  ARGB Color;
};

}  // namespace

// Blends each of the four bytes on its own; T 0 gives A and T 1 gives B. With Gamma the alpha byte
// (shift 24) still blends straight. For example, 0xFF000000 to 0xFFFFFFFF at T 0.5 gives
// 0xFF808080 straight, but 0xFFBABABA in linear light, since 0.5^(1 / 2.2) × 255 rounds to 186.
ARGB BlendColour(ARGB A, ARGB B, double T, bool Gamma) noexcept {
  ARGB out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned a = A >> shift & 0xFF, b = B >> shift & 0xFF;
    unsigned v;
    if (Gamma && shift < 24)
      v = FromLinear(ToLinear(a) + (ToLinear(b) - ToLinear(a)) * T);
    else
      v = static_cast<unsigned>(std::lround(a + (static_cast<double>(b) - a) * T));
    // Capping at 255 keeps a value from spilling into the next byte.
    out |= static_cast<ARGB>(std::min(v, 255u)) << shift;
  }
  return out;
}

// Positions needs an entry for each colour. With Gamma, fifteen extra stops at 1/16 to 15/16 of
// each gap give n colours n + 15(n − 1) stops, so two colours give 17.
void AddColourStops(cairo_pattern_t* Pattern, const std::vector<ARGB>& Colors,
                    const std::vector<double>& Positions, bool Gamma) {
  // Cairo blends stops linearly; in linear light the blend is sampled at extra stops.
  constexpr int GammaSteps = 16;
  const auto add = [&](double At, ARGB C) {
    cairo_pattern_add_color_stop_rgba(Pattern, At, (C >> 16 & 0xFF) / 255.0,
                                      (C >> 8 & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                                      (C >> 24) / 255.0);
  };
  for (std::size_t i = 0; i < Colors.size(); ++i) {
    add(Positions[i], Colors[i]);
    // The last colour has no next colour to blend toward.
    if (!Gamma || i + 1 == Colors.size()) continue;
    for (int s = 1; s < GammaSteps; ++s) {
      const double t = static_cast<double>(s) / GammaSteps;
      add(Positions[i] + (Positions[i + 1] - Positions[i]) * t,
          BlendColour(Colors[i], Colors[i + 1], t, true));
    }
  }
}

bool ValidBlend(const ARGB* Colors, const float* Positions, std::int32_t Count) noexcept {
  if (!Colors || !Positions || Count < 2 || Positions[0] != 0 || Positions[Count - 1] != 1)
    return false;
  for (std::int32_t i = 1; i < Count; ++i)
    if (!(Positions[i] >= Positions[i - 1])) return false;
  return true;
}

std::unique_ptr<GpBrush> NewSolidBrush(ARGB Color) {
  return std::make_unique<TSolidBrush>(Color);
}

Status GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush) noexcept {
  if (!Brush) return InvalidParameter;
  // The null check comes first, so a null Brush answers InvalidParameter even with no session. The
  // caller owns the new brush and frees it with GdipDeleteBrush.
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Brush = NewSolidBrush(Color).release();
    return Ok;
  });
}

Status GdipDeleteBrush(GpBrush* Brush) noexcept {
  if (!Brush) return InvalidParameter;
  delete Brush;
  return Ok;
}

Status GdipGetBrushType(GpBrush* Brush, BrushType* Type) noexcept {
  if (!Brush || !Type) return InvalidParameter;
  *Type = Brush->Type();
  return Ok;
}

}  // namespace nephora::gdiplus
