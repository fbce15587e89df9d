#pragma once
// The type module's geometry: rectangle, point and size routines over the platform's integer
// and floating-point records (platform/objects/Types.h), the floating-point rectangle's helpers,
// and two persistent classes that carry margins and a point with change notification.
//
// The floating-point routines compute in single precision, as the records hold. Where they
// round to whole numbers, halves go to the even neighbour; "empty" and "equal" use the
// platform's single-precision tolerance (SameValue in platform/objects/MathUtils.h).

#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Types.h"

namespace nephora {

/// Four margins (single precision, 0 at creation). A setter that changes a value fires
/// OnChange with the object as sender; a NaN always counts as a change. Form files keep a
/// margin only when it is not 0.
class TCloudMargins : public TPersistent {
 public:
  TCloudMargins() = default;
  /// Left, Top, Right and Bottom from the rectangle's four fields.
  explicit TCloudMargins(const TRectF& ARect) noexcept;
  std::string ClassName() const override { return "TCloudMargins"; }

  float Left() const noexcept { return FLeft; }
  void SetLeft(float Value);
  float Top() const noexcept { return FTop; }
  void SetTop(float Value);
  float Right() const noexcept { return FRight; }
  void SetRight(float Value);
  float Bottom() const noexcept { return FBottom; }
  void SetBottom(float Value);
  bool IsLeftStored() const noexcept { return FLeft != 0; }
  bool IsTopStored() const noexcept { return FTop != 0; }
  bool IsRightStored() const noexcept { return FRight != 0; }
  bool IsBottomStored() const noexcept { return FBottom != 0; }

  TNotifyEvent OnChange;

  /// From another TCloudMargins: the four values, without OnChange. Other sources are
  /// ignored.
  void Assign(const TPersistent* Source) override;
  /// (Left, Top, Right, Bottom) as a rectangle.
  TRectF Rect() const noexcept { return {FLeft, FTop, FRight, FBottom}; }
  /// Whether Rect is empty (RectIsEmpty): margins of four equal values are.
  bool Empty() const noexcept;
  /// R shrunk by the margins: (R.Left + Left, R.Top + Top, R.Right - Right, R.Bottom - Bottom).
  TRectF PaddingRect(const TRectF& R) const noexcept;

 private:
  void Change(float& Field, float Value);

  float FRight = 0;
  float FBottom = 0;
  float FTop = 0;
  float FLeft = 0;
};

/// A point (single precision, 0 at creation) with change notification, as TCloudMargins.
class TCloudPoint : public TPersistent {
 public:
  TCloudPoint() = default;
  explicit TCloudPoint(const TPointF& APoint) noexcept : FY(APoint.Y), FX(APoint.X) {}
  std::string ClassName() const override { return "TCloudPoint"; }

  float X() const noexcept { return FX; }
  void SetX(float Value);
  float Y() const noexcept { return FY; }
  void SetY(float Value);
  bool IsXStored() const noexcept { return FX != 0; }
  bool IsYStored() const noexcept { return FY != 0; }

  TNotifyEvent OnChange;

  /// From another TCloudPoint: X and Y, without OnChange. Other sources are ignored.
  void Assign(const TPersistent* Source) override;
  TPointF Point() const noexcept { return {FX, FY}; }

 private:
  float FY = 0;
  float FX = 0;
};

// ---- The floating-point rectangle's helpers (Self is the rectangle) ---------------------------

/// A copy of Self centred in ADesignatedArea (RectCenterEx).
TRectF CenterAt(const TRectF& Self, const TRectF& ADesignatedArea) noexcept;
/// Self scaled to fit ADesignatedArea and centred in it (RectFitIntoEx).
TRectF FitInto(const TRectF& Self, const TRectF& ADesignatedArea, float& Ratio) noexcept;
TRectF FitInto(const TRectF& Self, const TRectF& ADesignatedArea) noexcept;
/// Self aligned to the device pixel grid (RectSnapToPixelEx).
TRectF SnapToPixel(const TRectF& Self, float AScale, bool APlaceBetweenPixels) noexcept;

// ---- Module functions -------------------------------------------------------------------------

/// Exactly equal integer rectangles; floating-point ones equal within the default tolerance.
bool EqualRectEx(const TRect& R1, const TRect& R2) noexcept;
bool EqualRectEx(const TRectF& R1, const TRectF& R2) noexcept;
/// Whether the rectangles overlap (touching edges do not).
bool IntersectRectEx(const TRect& R1, const TRect& R2) noexcept;
bool IntersectRectEx(const TRectF& R1, const TRectF& R2) noexcept;
/// R becomes the common part of R1 and R2; the result is whether it is not empty. An empty
/// common part leaves R at (0, 0, 0, 0).
bool IntersectRectEx(TRect& R, const TRect& R1, const TRect& R2) noexcept;
bool IntersectRectEx(TRectF& R, const TRectF& R1, const TRectF& R2) noexcept;
/// Moves R by DX, DY.
void OffsetRectEx(TRect& R, int DX, int DY) noexcept;
void OffsetRectEx(TRectF& R, float DX, float DY) noexcept;
/// Grows R by DX on the left and the right and by DY at the top and the bottom.
void InflateRectEx(TRect& R, int DX, int DY) noexcept;
void InflateRectEx(TRectF& R, float DX, float DY) noexcept;
/// Whether P lies in R: its left and top edges in, its right and bottom edges out.
bool PtInRectEx(const TRect& R, const TPoint& P) noexcept;
bool PtInRectEx(const TRectF& R, const TPointF& P) noexcept;
int RectWidthEx(const TRect& R) noexcept;
float RectWidthEx(const TRectF& R) noexcept;
int RectHeightEx(const TRect& R) noexcept;
float RectHeightEx(const TRectF& R) noexcept;
/// R2.Right > R1.Left, R1.Right > R2.Left, R2.Bottom > R1.Top and R1.Bottom > R2.Top.
bool RectIntersectsWithEx(const TRectF& R1, const TRectF& R2) noexcept;
/// Left > Right or Top > Bottom, or a width or height of 0 within the default tolerance.
bool RectIsEmpty(const TRectF& R) noexcept;
/// (0, 0, 0, 0).
TRectF EmptyRect() noexcept;
TRectF MakeRectF(float X, float Y, float AWidth, float AHeight) noexcept;
TPointF CenterPointEx(const TRectF& R) noexcept;
/// The distance of P from the origin.
float GetPointLength(const TPointF& P) noexcept;
/// 0 when A and B are equal within Epsilon (0: the default tolerance), else -1 when A < B,
/// else 1.
int CompareValueEx(float A, float B, float Epsilon = 0) noexcept;
/// Moves R so that it is centred in Bounds and returns it: the offset is half the difference
/// of the sizes, by integer division for integer rectangles and rounded (halves to even) for
/// floating-point ones.
TRect RectCenterEx(TRect& R, const TRect& Bounds) noexcept;
TRectF RectCenterEx(TRectF& R, const TRectF& Bounds) noexcept;
/// A copy of R centred in Bounds; R stays.
TRect RectCenterAtEx(const TRect& R, const TRect& Bounds) noexcept;
TRectF RectCenterAtEx(const TRectF& R, const TRectF& Bounds) noexcept;
/// R scaled by 1 / Ratio and centred in Bounds, where Ratio is the greater of the width and
/// height ratios of R to Bounds, so that R fits (it grows as well as shrinks). Without a
/// positive width and height of Bounds: R as it is, Ratio 1.
TRectF RectFitIntoEx(const TRectF& R, const TRectF& Bounds, float& Ratio) noexcept;
TRectF RectFitIntoEx(const TRectF& R, const TRectF& Bounds) noexcept;
/// With s = AScale (1 when not above 0): Left and Top truncated to the grid of 1 / s, the
/// width and height rounded to it (halves to even); with APlaceBetweenPixels moved by
/// 1 / (2 s) to the right and down.
TRectF RectSnapToPixelEx(const TRectF& R, float AScale, bool APlaceBetweenPixels) noexcept;

/// Conversions: the same kind is copied, integer to floating-point is exact (within the
/// 24 bits a float holds), floating-point to integer rounds each coordinate to the nearest integer
/// (halves to even; held to the range of int, NaN gives 0).
TRect ConvertToRect(const TRect& R) noexcept;
TRect ConvertToRect(const TRectF& R) noexcept;
TRectF ConvertToRectF(const TRect& R) noexcept;
TRectF ConvertToRectF(const TRectF& R) noexcept;
TPoint ConvertToPoint(const TPoint& P) noexcept;
TPoint ConvertToPoint(const TPointF& P) noexcept;
TPointF ConvertToPointF(const TPoint& P) noexcept;
TPointF ConvertToPointF(const TPointF& P) noexcept;
TSize ConvertToSize(const TSize& S) noexcept;
TSize ConvertToSize(const TSizeF& S) noexcept;
TSizeF ConvertToSizeF(const TSize& S) noexcept;
TSizeF ConvertToSizeF(const TSizeF& S) noexcept;

}  // namespace nephora
