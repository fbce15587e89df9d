#pragma once
// Brushes of the flat drawing interface. A brush paints in world coordinates: the drawing
// surface's transform applies to it as to the shape it fills.

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

Status GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush) noexcept;
Status GdipDeleteBrush(GpBrush* Brush) noexcept;
Status GdipGetBrushType(GpBrush* Brush, BrushType* Type) noexcept;

}  // namespace nephora::gdiplus
