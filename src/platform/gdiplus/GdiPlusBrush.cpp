// Brushes: each kind makes the Cairo pattern that paints it.

#include "platform/gdiplus/GdiPlusBrush.h"

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

struct TSolidBrush : GpBrush {
  explicit TSolidBrush(ARGB AColor) : Color(AColor) {}
  BrushType Type() const noexcept override { return BrushTypeSolidColor; }
  cairo_pattern_t* Pattern() const override {
    return cairo_pattern_create_rgba((Color >> 16 & 0xFF) / 255.0, (Color >> 8 & 0xFF) / 255.0,
                                     (Color & 0xFF) / 255.0, (Color >> 24) / 255.0);
  }
  ARGB Color;
};

}  // namespace

Status GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush) noexcept {
  if (!Brush) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Brush = new TSolidBrush(Color);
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
