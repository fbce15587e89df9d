#pragma once
// Regions of the flat drawing interface: a rectangle or a path combined with others. A
// region keeps its shapes; it becomes pixels (an alpha mask of the surface, without
// anti-aliasing) under the world transform of the surface it clips when it is set.

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

/// How a shape combines with a region or clip: the result is the shape alone (Replace), the
/// common part, either, one of them only, the old without the shape (Exclude) or the shape
/// without the old (Complement).
enum CombineMode : std::int32_t {
  CombineModeReplace,
  CombineModeIntersect,
  CombineModeUnion,
  CombineModeXor,
  CombineModeExclude,
  CombineModeComplement
};

Status GdipCreateRegionRect(const TGPRectF* Rect, GpRegion** Region) noexcept;
/// Takes a copy of the path, with its fill mode.
Status GdipCreateRegionPath(GpPath* Path, GpRegion** Region) noexcept;
Status GdipDeleteRegion(GpRegion* Region) noexcept;
Status GdipCombineRegionPath(GpRegion* Region, GpPath* Path, CombineMode Mode) noexcept;
/// Takes a copy of Other as it is now.
Status GdipCombineRegionRegion(GpRegion* Region, GpRegion* Other, CombineMode Mode) noexcept;

}  // namespace nephora::gdiplus
