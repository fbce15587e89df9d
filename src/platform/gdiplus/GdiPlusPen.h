#pragma once
// Pens of the flat drawing interface: a brush (a solid colour or any other brush) and a
// width in world units; dash styles and the cap at the end of open lines.

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

enum PenType : std::int32_t {
  PenTypeSolidColor = BrushTypeSolidColor,
  PenTypeHatchFill = BrushTypeHatchFill,
  PenTypeTextureFill = BrushTypeTextureFill,
  PenTypePathGradient = BrushTypePathGradient,
  PenTypeLinearGradient = BrushTypeLinearGradient,
  PenTypeUnknown = -1
};

/// Dashes and gaps in multiples of the pen's width.
enum DashStyle : std::int32_t {
  DashStyleSolid,
  DashStyleDash,
  DashStyleDot,
  DashStyleDashDot,
  DashStyleDashDotDot,
  DashStyleCustom
};

enum LineCap : std::int32_t {
  LineCapFlat = 0,
  LineCapSquare = 1,
  LineCapRound = 2,
  LineCapTriangle = 3,
  LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11,
  LineCapRoundAnchor = 0x12,
  LineCapDiamondAnchor = 0x13,
  LineCapArrowAnchor = 0x14,
  LineCapCustom = 0xFF
};

/// Width 0 draws lines one pixel wide whatever the transform. Only UnitWorld is offered
/// (other units answer NotImplemented).
Status GdipCreatePen1(ARGB Color, float Width, Unit WidthUnit, GpPen** Pen) noexcept;
/// Paints with a copy of Brush.
Status GdipCreatePen2(GpBrush* Brush, float Width, Unit WidthUnit, GpPen** Pen) noexcept;
Status GdipDeletePen(GpPen* Pen) noexcept;

/// A new copy of the pen's brush; the caller deletes it.
Status GdipGetPenBrushFill(GpPen* Pen, GpBrush** Brush) noexcept;
/// The pen takes a copy of Brush.
Status GdipSetPenBrushFill(GpPen* Pen, GpBrush* Brush) noexcept;
/// The kind of the pen's brush.
Status GdipGetPenFillType(GpPen* Pen, PenType* Type) noexcept;
/// DashStyleCustom answers NotImplemented (no dash arrays here).
Status GdipSetPenDashStyle(GpPen* Pen, DashStyle Style) noexcept;
Status GdipGetPenDashStyle(GpPen* Pen, DashStyle* Style) noexcept;
/// Flat, square, round and triangle caps; anchors and custom caps answer NotImplemented.
/// The start of a line stays flat.
Status GdipSetPenEndCap(GpPen* Pen, LineCap Cap) noexcept;

}  // namespace nephora::gdiplus
