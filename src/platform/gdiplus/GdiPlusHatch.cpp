// Hatch brushes: 8x8 patterns of foreground and background pixels, laid on the surface's
// pixels. The patterns are our own; each row is a byte whose high bit is the leftmost pixel.

#include <array>
#include <cmath>

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

using THatchRows = std::array<std::uint8_t, 8>;

// An ordered-dither threshold (0 to 63) for each pixel of the tile: a pattern that covers
// N of 64 pixels takes those below N, spread evenly.
int DitherThreshold(int X, int Y) {
  static constexpr int Quadrant[2][2] = {{0, 2}, {3, 1}};
  int value = 0;
  // The finest scale weighs most, so that neighbouring pixels get far-apart thresholds.
  for (int size = 1; size <= 4; size *= 2) value = value * 4 + Quadrant[Y / size % 2][X / size % 2];
  return value;
}

THatchRows Percent(int Percentage) {
  const int covered = static_cast<int>(std::lround(Percentage * 64 / 100.0));
  THatchRows rows{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (DitherThreshold(x, y) < covered) rows[y] |= static_cast<std::uint8_t>(0x80 >> x);
  return rows;
}

const THatchRows& HatchRows(HatchStyle Style) {
  static const std::array<THatchRows, HatchStyleTotal> rows = {{
      {0xFF, 0, 0, 0, 0, 0, 0, 0},                       // Horizontal
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // Vertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // ForwardDiagonal
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // BackwardDiagonal
      {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // Cross
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // DiagonalCross
      Percent(5),
      Percent(10),
      Percent(20),
      Percent(25),
      Percent(30),
      Percent(40),
      Percent(50),
      Percent(60),
      Percent(70),
      Percent(75),
      Percent(80),
      Percent(90),
      {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},  // LightDownwardDiagonal
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // LightUpwardDiagonal
      {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},  // DarkDownwardDiagonal
      {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},  // DarkUpwardDiagonal
      {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // WideDownwardDiagonal
      {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // WideUpwardDiagonal
      {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},  // LightVertical
      {0xFF, 0, 0, 0, 0xFF, 0, 0, 0},                    // LightHorizontal
      {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},  // NarrowVertical
      {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0},              // NarrowHorizontal
      {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},  // DarkVertical
      {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},              // DarkHorizontal
      {0, 0, 0, 0, 0x88, 0x44, 0x22, 0x11},              // DashedDownwardDiagonal
      {0, 0, 0, 0, 0x11, 0x22, 0x44, 0x88},              // DashedUpwardDiagonal
      {0xF0, 0, 0, 0, 0x0F, 0, 0, 0},                    // DashedHorizontal
      {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08},  // DashedVertical
      {0x80, 0x08, 0x40, 0x02, 0x10, 0x01, 0x20, 0x04},  // SmallConfetti
      {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D},  // LargeConfetti
      {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18},  // ZigZag
      {0, 0x18, 0xA4, 0x03, 0, 0x18, 0xA4, 0x03},        // Wave
      {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81},  // DiagonalBrick
      {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // HorizontalBrick
      {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51},  // Weave
      {0xAA, 0x55, 0xAA, 0x55, 0x0F, 0x0F, 0x0F, 0x0F},  // Plaid
      {0, 0x20, 0x10, 0x20, 0, 0x02, 0x01, 0x02},        // Divot
      {0xAA, 0, 0x80, 0, 0x80, 0, 0x80, 0},              // DottedGrid
      {0x80, 0, 0x22, 0, 0x08, 0, 0x22, 0},              // DottedDiamond
      {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01},  // Shingle
      {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99},  // Trellis
      {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8},  // Sphere
      {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // SmallGrid
      {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},  // SmallCheckerBoard
      {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // LargeCheckerBoard
      {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80},  // OutlinedDiamond
      {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0},     // SolidDiamond
  }};
  return rows[static_cast<std::size_t>(Style)];
}

struct THatchBrush : GpBrush {
  THatchBrush(HatchStyle AStyle, ARGB AFore, ARGB ABack)
      : Style(AStyle), Fore(AFore), Back(ABack) {}
  BrushType Type() const noexcept override { return BrushTypeHatchFill; }
  std::unique_ptr<GpBrush> Clone() const override { return std::make_unique<THatchBrush>(*this); }

  cairo_pattern_t* Pattern(const GpGraphics& On) const override {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    const auto premultiplied = [](ARGB C) {
      return nephora::internal::PackPixel(C >> 16 & 0xFF, C >> 8 & 0xFF, C & 0xFF, C >> 24);
    };
    const std::uint32_t fore = premultiplied(Fore), back = premultiplied(Back);
    const THatchRows& rows = HatchRows(Style);
    for (int y = 0; data && y < 8; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < 8; ++x) row[x] = rows[y] & (0x80 >> x) ? fore : back;
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    // Pattern space is the pixels of the view drawn on, which starts on a whole tile (views
    // start at multiples of 64): the hatch does not turn or scale with the world, and lies on
    // every view as on the whole surface.
    const cairo_matrix_t toPattern = On.ViewWorld();
    cairo_pattern_set_matrix(pattern, &toPattern);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
  }

  HatchStyle Style;
  ARGB Fore;
  ARGB Back;
};

THatchBrush* AsHatch(GpBrush* Brush) {
  return BrushOfKind<THatchBrush>(Brush, BrushTypeHatchFill);
}

}  // namespace

Status GdipCreateHatchBrush(HatchStyle Style, ARGB ForeColor, ARGB BackColor,
                            GpHatch** Brush) noexcept {
  if (!Brush || Style < HatchStyleMin || Style > HatchStyleMax) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Brush = new THatchBrush(Style, ForeColor, BackColor);
    return Ok;
  });
}

Status GdipGetHatchStyle(GpHatch* Brush, HatchStyle* Style) noexcept {
  THatchBrush* hatch = AsHatch(Brush);
  if (!hatch || !Style) return InvalidParameter;
  *Style = hatch->Style;
  return Ok;
}

Status GdipGetHatchForegroundColor(GpHatch* Brush, ARGB* Color) noexcept {
  THatchBrush* hatch = AsHatch(Brush);
  if (!hatch || !Color) return InvalidParameter;
  *Color = hatch->Fore;
  return Ok;
}

Status GdipGetHatchBackgroundColor(GpHatch* Brush, ARGB* Color) noexcept {
  THatchBrush* hatch = AsHatch(Brush);
  if (!hatch || !Color) return InvalidParameter;
  *Color = hatch->Back;
  return Ok;
}

}  // namespace nephora::gdiplus
