/*
 * Implements the margin and point setters and the integer and floating-point rectangle, point and
 * size routines. TCloudMargins and TCloudPoint share SetIfNew, so their setters fire OnChange only
 * for a real change, while Assign copies the fields silently. Both the overlap tests and the
 * intersection routines share the Overlap template, and the intersections also share CommonPart.
 * The rectangle helpers forward to the Ex routines. Centring is built from three OffsetRectEx
 * calls, and RectFitIntoEx builds on RectCenterEx.
 */
#include <algorithm>
#include <cmath>

#include "persistence/CloudTypes.h"
#include "platform/objects/MathUtils.h"

namespace nephora {

// ---- TCloudMargins, TCloudPoint ---------------------------------------------------------------

namespace {

// A comparison with a NaN is never equal, so a NaN always counts as a new value.
bool SetIfNew(float& Field, float Value) noexcept {
  if (Field == Value) return false;
  Field = Value;
  return true;
}

}  // namespace

// The initialisers follow the declaration order Right, Bottom, Top, Left. Each field takes the
// rectangle field of the same name.
TCloudMargins::TCloudMargins(const TRectF& ARect) noexcept
    : FRight(ARect.Right), FBottom(ARect.Bottom), FTop(ARect.Top), FLeft(ARect.Left) {}

void TCloudMargins::Change(float& Field, float Value) {
  if (SetIfNew(Field, Value)) OnChange(this);
}

void TCloudMargins::SetLeft(float Value) {
  Change(FLeft, Value);
}

void TCloudMargins::SetTop(float Value) {
  Change(FTop, Value);
}

void TCloudMargins::SetRight(float Value) {
  Change(FRight, Value);
}

void TCloudMargins::SetBottom(float Value) {
  Change(FBottom, Value);
}

void TCloudMargins::Assign(const TPersistent* Source) {
  if (const auto* m = dynamic_cast<const TCloudMargins*>(Source)) {
    FLeft = m->FLeft;
    FTop = m->FTop;
    FRight = m->FRight;
    FBottom = m->FBottom;
  }
}

// The margins are read as a rectangle. So (0, 0, 0, 0) is empty, and so is Left 10 with Right 5
// because Left > Right; Left 5, Top 5, Right 10, Bottom 10 is not.
bool TCloudMargins::Empty() const noexcept {
  return RectIsEmpty(Rect());
}

TRectF TCloudMargins::PaddingRect(const TRectF& R) const noexcept {
  // Nothing is clamped. R (0, 0, 100, 50) with margins 10, 5, 10, 5 gives (10, 5, 90, 45), and
  // margins wider than R give a reversed rectangle.
  return {R.Left + FLeft, R.Top + FTop, R.Right - FRight, R.Bottom - FBottom};
}

void TCloudPoint::SetX(float Value) {
  if (SetIfNew(FX, Value)) OnChange(this);
}

void TCloudPoint::SetY(float Value) {
  if (SetIfNew(FY, Value)) OnChange(this);
}

void TCloudPoint::Assign(const TPersistent* Source) {
  if (const auto* p = dynamic_cast<const TCloudPoint*>(Source)) {
    FX = p->FX;
    FY = p->FY;
  }
}

// ---- Helpers of the floating-point rectangle ------------------------------------------------

TRectF CenterAt(const TRectF& Self, const TRectF& ADesignatedArea) noexcept {
  return RectCenterAtEx(Self, ADesignatedArea);
}

TRectF FitInto(const TRectF& Self, const TRectF& ADesignatedArea, float& Ratio) noexcept {
  return RectFitIntoEx(Self, ADesignatedArea, Ratio);
}

TRectF FitInto(const TRectF& Self, const TRectF& ADesignatedArea) noexcept {
  return RectFitIntoEx(Self, ADesignatedArea);
}

TRectF SnapToPixel(const TRectF& Self, float AScale, bool APlaceBetweenPixels) noexcept {
  return RectSnapToPixelEx(Self, AScale, APlaceBetweenPixels);
}

// ---- Module functions -----------------------------------------------------------------------

bool EqualRectEx(const TRect& R1, const TRect& R2) noexcept {
  return R1 == R2;
}

bool EqualRectEx(const TRectF& R1, const TRectF& R2) noexcept {
  return SameValue(R1.Left, R2.Left) && SameValue(R1.Top, R2.Top) &&
         SameValue(R1.Right, R2.Right) && SameValue(R1.Bottom, R2.Bottom);
}

namespace {

// An empty rectangle (no width or no height) overlaps nothing, not even a rectangle that
// holds it.
template <class Rect>
bool Overlap(const Rect& R1, const Rect& R2) noexcept {
  // All comparisons are strict and exact, with no tolerance, unlike RectIsEmpty. (0, 0, 10, 10)
  // and (10, 0, 20, 10) only touch, so the result is false.
  return R1.Right > R1.Left && R1.Bottom > R1.Top && R2.Right > R2.Left && R2.Bottom > R2.Top &&
         R2.Right > R1.Left && R1.Right > R2.Left && R2.Bottom > R1.Top && R1.Bottom > R2.Top;
}

bool IsEmptyInt(const TRect& R) noexcept {
  return R.Right <= R.Left || R.Bottom <= R.Top;
}

template <class Rect>
Rect CommonPart(const Rect& R1, const Rect& R2) noexcept {
  // Taking the larger near edges and the smaller far edges means disjoint inputs give a reversed
  // rectangle, which the callers then treat as empty.
  Rect r = R1;
  r.Left = std::max(r.Left, R2.Left);
  r.Top = std::max(r.Top, R2.Top);
  r.Right = std::min(r.Right, R2.Right);
  r.Bottom = std::min(r.Bottom, R2.Bottom);
  return r;
}

}  // namespace

bool IntersectRectEx(const TRect& R1, const TRect& R2) noexcept {
  return Overlap(R1, R2);
}

bool IntersectRectEx(const TRectF& R1, const TRectF& R2) noexcept {
  return Overlap(R1, R2);
}

bool IntersectRectEx(TRect& R, const TRect& R1, const TRect& R2) noexcept {
  // CommonPart returns by value before R is written, so R may be the same object as R1 or R2.
  R = CommonPart(R1, R2);
  if (!IsEmptyInt(R)) return true;
  R = {};
  return false;
}

bool IntersectRectEx(TRectF& R, const TRectF& R1, const TRectF& R2) noexcept {
  R = CommonPart(R1, R2);
  // The floating-point test uses RectIsEmpty's tolerance. A sliver whose width is 0 within that
  // tolerance counts as empty, and R is zeroed.
  if (!RectIsEmpty(R)) return true;
  R = {};
  return false;
}

void OffsetRectEx(TRect& R, int DX, int DY) noexcept {
  R = {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

void OffsetRectEx(TRectF& R, float DX, float DY) noexcept {
  R = {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

void InflateRectEx(TRect& R, int DX, int DY) noexcept {
  R = {R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY};
}

void InflateRectEx(TRectF& R, float DX, float DY) noexcept {
  R = {R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY};
}

bool PtInRectEx(const TRect& R, const TPoint& P) noexcept {
  // The test is half-open: a point on the right or bottom edge is outside, so adjacent rectangles
  // never share a point.
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

bool PtInRectEx(const TRectF& R, const TPointF& P) noexcept {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

int RectWidthEx(const TRect& R) noexcept {
  return R.Right - R.Left;
}

float RectWidthEx(const TRectF& R) noexcept {
  return R.Right - R.Left;
}

int RectHeightEx(const TRect& R) noexcept {
  return R.Bottom - R.Top;
}

float RectHeightEx(const TRectF& R) noexcept {
  return R.Bottom - R.Top;
}

bool RectIntersectsWithEx(const TRectF& R1, const TRectF& R2) noexcept {
  return Overlap(R1, R2);
}

bool RectIsEmpty(const TRectF& R) noexcept {
  return R.Left > R.Right || SameValue(R.Right, R.Left) || R.Top > R.Bottom ||
         SameValue(R.Bottom, R.Top);
}

TRectF EmptyRect() noexcept {
  return {};
}

TRectF MakeRectF(float X, float Y, float AWidth, float AHeight) noexcept {
  // X + AWidth becomes Right and Y + AHeight becomes Bottom; a negative size gives a reversed
  // rectangle.
  return {X, Y, X + AWidth, Y + AHeight};
}

TPointF CenterPointEx(const TRectF& R) noexcept {
  // Half the size is added to Left and Top, so (10, 20, 30, 60) gives (20, 40).
  return {(R.Right - R.Left) / 2 + R.Left, (R.Bottom - R.Top) / 2 + R.Top};
}

float GetPointLength(const TPointF& P) noexcept {
  return std::sqrt(P.X * P.X + P.Y * P.Y);
}

int CompareValueEx(float A, float B, float Epsilon) noexcept {
  if (SameValue(A, B, Epsilon)) return 0;
  return A < B ? -1 : 1;
}

TRect RectCenterEx(TRect& R, const TRect& Bounds) noexcept {
  // R is moved to the origin first, then offset for centring, then moved by Bounds' corner.
  // Integer division truncates toward zero. Width 3 in Bounds (10, 10, 20, 20) gets offset 3 and
  // Left 13; width 15 gets offset -2.
  OffsetRectEx(R, -R.Left, -R.Top);
  OffsetRectEx(R, (RectWidthEx(Bounds) - RectWidthEx(R)) / 2,
               (RectHeightEx(Bounds) - RectHeightEx(R)) / 2);
  OffsetRectEx(R, Bounds.Left, Bounds.Top);
  return R;
}

TRectF RectCenterEx(TRectF& R, const TRectF& Bounds) noexcept {
  OffsetRectEx(R, -R.Left, -R.Top);
  // The offsets are whole numbers, with halves going to even. A size difference of 7 gives 3.5 and
  // offset 4; a difference of 5 gives 2.5 and offset 2.
  OffsetRectEx(R, static_cast<float>(RoundHalfEven((RectWidthEx(Bounds) - RectWidthEx(R)) / 2)),
               static_cast<float>(RoundHalfEven((RectHeightEx(Bounds) - RectHeightEx(R)) / 2)));
  OffsetRectEx(R, Bounds.Left, Bounds.Top);
  return R;
}

TRect RectCenterAtEx(const TRect& R, const TRect& Bounds) noexcept {
  TRect r = R;
  return RectCenterEx(r, Bounds);
}

TRectF RectCenterAtEx(const TRectF& R, const TRectF& Bounds) noexcept {
  TRectF r = R;
  return RectCenterEx(r, Bounds);
}

TRectF RectFitIntoEx(const TRectF& R, const TRectF& Bounds, float& Ratio) noexcept {
  Ratio = 1;
  if (RectWidthEx(Bounds) <= 0 || RectHeightEx(Bounds) <= 0) return R;
  // The larger ratio makes the tighter side fit. R 200 by 100 in a 100 by 100 Bounds gives ratios
  // 2 and 1, so Ratio is 2 and R becomes 100 by 50, offset 25 down. R 50 by 25 gives Ratio 0.5 and
  // grows to 100 by 50.
  const float ratio =
      std::max(RectWidthEx(R) / RectWidthEx(Bounds), RectHeightEx(R) / RectHeightEx(Bounds));
  // A rectangle without size has nothing to scale: dividing by its zero ratio gives NaNs.
  if (!(ratio > 0)) return R;
  // Ratio is written only past both early returns, which leave it at 1. A negative ratio from a
  // reversed R also stops at the test above.
  Ratio = ratio;
  TRectF fitted{0, 0, RectWidthEx(R) / Ratio, RectHeightEx(R) / Ratio};
  return RectCenterEx(fitted, Bounds);
}

TRectF RectFitIntoEx(const TRectF& R, const TRectF& Bounds) noexcept {
  float ratio = 1;
  return RectFitIntoEx(R, Bounds, ratio);
}

TRectF RectSnapToPixelEx(const TRectF& R, float AScale, bool APlaceBetweenPixels) noexcept {
  // A scale of 0, a negative scale or a NaN falls back to 1.
  const float s = AScale > 0 ? AScale : 1;
  TRectF r;
  // std::trunc goes toward zero. With s = 2, a Left of 1.3 becomes 1.0, but -1.3 becomes -1.0,
  // which moves the edge right.
  r.Left = std::trunc(R.Left * s) / s;
  r.Top = std::trunc(R.Top * s) / s;
  // The width and height are rounded apart from the edges. With s = 2, Left 1.3 and width 3.3 give
  // Left 1.0 and Right 1.0 + 7 / 2 = 4.5. APlaceBetweenPixels then adds 0.25 to each edge.
  r.Right = r.Left + static_cast<float>(RoundHalfEven(RectWidthEx(R) * s)) / s;
  r.Bottom = r.Top + static_cast<float>(RoundHalfEven(RectHeightEx(R) * s)) / s;
  if (APlaceBetweenPixels) OffsetRectEx(r, 1 / (2 * s), 1 / (2 * s));
  return r;
}

TRect ConvertToRect(const TRect& R) noexcept {
  return R;
}

TRect ConvertToRect(const TRectF& R) noexcept {
  // Each coordinate rounds on its own, so the width can change. (0.5, 0, 1.5, 1) becomes (0, 0, 2,
  // 1), a width of 2 instead of 1.
  return {RoundToInt(R.Left), RoundToInt(R.Top), RoundToInt(R.Right), RoundToInt(R.Bottom)};
}

TRectF ConvertToRectF(const TRect& R) noexcept {
  return {static_cast<float>(R.Left), static_cast<float>(R.Top), static_cast<float>(R.Right),
          static_cast<float>(R.Bottom)};
}

TRectF ConvertToRectF(const TRectF& R) noexcept {
  return R;
}

TPoint ConvertToPoint(const TPoint& P) noexcept {
  return P;
}

TPoint ConvertToPoint(const TPointF& P) noexcept {
  return {RoundToInt(P.X), RoundToInt(P.Y)};
}

TPointF ConvertToPointF(const TPoint& P) noexcept {
  return {static_cast<float>(P.X), static_cast<float>(P.Y)};
}

TPointF ConvertToPointF(const TPointF& P) noexcept {
  return P;
}

TSize ConvertToSize(const TSize& S) noexcept {
  return S;
}

TSize ConvertToSize(const TSizeF& S) noexcept {
  return {RoundToInt(S.cx), RoundToInt(S.cy)};
}

TSizeF ConvertToSizeF(const TSize& S) noexcept {
  return {static_cast<float>(S.cx), static_cast<float>(S.cy)};
}

TSizeF ConvertToSizeF(const TSizeF& S) noexcept {
  return S;
}

}  // namespace nephora
