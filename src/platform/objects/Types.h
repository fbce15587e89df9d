#pragma once
// Integer points, sizes and rectangles of the drawing surface (device pixels, y downwards),
// and their floating-point counterparts (single precision).

namespace nephora {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

/// A rectangle from (Left, Top) up to, but not including, (Right, Bottom).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const noexcept { return Right - Left; }
  constexpr int Height() const noexcept { return Bottom - Top; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

/// A rectangle in floating-point coordinates.
struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  constexpr float Width() const noexcept { return Right - Left; }
  constexpr float Height() const noexcept { return Bottom - Top; }
  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};

/// A point in floating-point coordinates.
struct TPointF {
  float X = 0;
  float Y = 0;
  friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
};

/// A width (cx) and a height (cy).
struct TSize {
  int cx = 0;
  int cy = 0;
  constexpr int Width() const noexcept { return cx; }
  constexpr int Height() const noexcept { return cy; }
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TSizeF {
  float cx = 0;
  float cy = 0;
  constexpr float Width() const noexcept { return cx; }
  constexpr float Height() const noexcept { return cy; }
  friend constexpr bool operator==(const TSizeF&, const TSizeF&) = default;
};

constexpr TPoint Point(int X, int Y) noexcept {
  return {X, Y};
}
constexpr TRect Rect(int Left, int Top, int Right, int Bottom) noexcept {
  return {Left, Top, Right, Bottom};
}

}  // namespace nephora
