// Matrices, paths and regions: each call goes to the flat interface and keeps its failure.

#include "imaging/CloudGDIPDraw.h"

#include <new>

#include "imaging/CloudGDIPText.h"

namespace nephora {

// ---- Matrices -------------------------------------------------------------------------------

TGPMatrix::TGPMatrix() noexcept {
  // Creates the identity matrix. If creation fails, FNative stays null, the destructor deletes
  // nothing, and the failure stays readable through GetLastStatus.
  FLastStatus = gdiplus::GdipCreateMatrix(&FNative);
}

// The elements go row by row: M11 M12 and M21 M22 form the linear part, and Dx Dy the translation.
// This is the same order GetElements writes into a TMatrixArray.
TGPMatrix::TGPMatrix(float M11, float M12, float M21, float M22, float Dx, float Dy) noexcept {
  FLastStatus = gdiplus::GdipCreateMatrix2(M11, M12, M21, M22, Dx, Dy, &FNative);
}

TGPMatrix::TGPMatrix(const TGPRectF& Rect, const TGPPointF (&Dest)[3]) noexcept {
  FLastStatus = gdiplus::GdipCreateMatrix3(&Rect, Dest, &FNative);
}

TGPMatrix::TGPMatrix(const TGPRect& Rect, const TGPPoint (&Dest)[3]) noexcept {
  FLastStatus = gdiplus::GdipCreateMatrix3I(&Rect, Dest, &FNative);
}

// Adopts Native, and the destructor deletes it, so the caller must not delete it as well. No flat
// call is made here, so no status is recorded.
TGPMatrix::TGPMatrix(gdiplus::GpMatrix* Native) noexcept : FNative(Native) {}

TGPMatrix::~TGPMatrix() {
  // FNative is null when creation failed, and then nothing is deleted.
  if (FNative) gdiplus::GdipDeleteMatrix(FNative);
}

std::unique_ptr<TGPMatrix> TGPMatrix::Clone() {
  gdiplus::GpMatrix* copy = nullptr;
  // The test below reads FLastStatus as it stands after this call, not the call's own return
  // value.
  SetStatus(gdiplus::GdipCloneMatrix(FNative, &copy));
  if (FLastStatus != gdiplus::Ok) {
    // A copy made under a failing status is deleted here, because no wrapper is created to own it.
    if (copy) gdiplus::GdipDeleteMatrix(copy);
    return nullptr;
  }
  // The new wrapper adopts copy and deletes it in its own destructor.
  return std::make_unique<TGPMatrix>(copy);
}

Status TGPMatrix::GetElements(TMatrixArray& Elements) {
  // Elements receives M11, M12, M21, M22, Dx, Dy in that order.
  return SetStatus(gdiplus::GdipGetMatrixElements(FNative, Elements.data()));
}

Status TGPMatrix::SetElements(float M11, float M12, float M21, float M22, float Dx, float Dy) {
  return SetStatus(gdiplus::GdipSetMatrixElements(FNative, M11, M12, M21, M22, Dx, Dy));
}

float TGPMatrix::OffsetX() {
  TMatrixArray e{};
  // Index 4 holds Dx. Because the array starts zeroed and the fallback is 0, a failed read looks
  // the same as a real offset of 0; GetLastStatus tells the two apart.
  return GetElements(e) == gdiplus::Ok ? e[4] : 0;
}

float TGPMatrix::OffsetY() {
  TMatrixArray e{};
  // Same as OffsetX, with index 5 (Dy).
  return GetElements(e) == gdiplus::Ok ? e[5] : 0;
}

Status TGPMatrix::Reset() {
  // Writes the identity elements into the existing native matrix, so FNative remains the same
  // object.
  return SetElements(1, 0, 0, 1, 0, 0);
}

Status TGPMatrix::Multiply(const TGPMatrix& Matrix, MatrixOrder Order) {
  // With MatrixOrderPrepend, Matrix acts on points before this matrix; with Append, after it.
  return SetStatus(gdiplus::GdipMultiplyMatrix(FNative, Matrix.FNative, Order));
}

Status TGPMatrix::Translate(float OffsetX, float OffsetY, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipTranslateMatrix(FNative, OffsetX, OffsetY, Order));
}

Status TGPMatrix::Scale(float ScaleX, float ScaleY, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipScaleMatrix(FNative, ScaleX, ScaleY, Order));
}

Status TGPMatrix::Rotate(float Angle, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipRotateMatrix(FNative, Angle, Order));
}

Status TGPMatrix::RotateAt(float Angle, const TGPPointF& Center, MatrixOrder Order) {
  // The rotation happens with the centre at the origin: moved there first in the order the
  // operations apply.
  const float sign = Order == gdiplus::MatrixOrderPrepend ? 1.0f : -1.0f;
  // Example with Center (10, 5) and Prepend: the steps prepended are (+10, +5), then the rotation,
  // then (-10, -5). Prepended steps act on points last-first, so a point moves by (-10, -5), turns
  // about the origin, then moves back, and (10, 5) stays fixed. Append flips the signs so the
  // points see the same sequence.
  SetStatus(gdiplus::GdipTranslateMatrix(FNative, sign * Center.X, sign * Center.Y, Order));
  SetStatus(gdiplus::GdipRotateMatrix(FNative, Angle, Order));
  // Only the status of this last call is returned. Failures of the first two calls reach the
  // caller only through the kept status.
  return SetStatus(
      gdiplus::GdipTranslateMatrix(FNative, -sign * Center.X, -sign * Center.Y, Order));
}

Status TGPMatrix::Shear(float ShearX, float ShearY, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipShearMatrix(FNative, ShearX, ShearY, Order));
}

Status TGPMatrix::Invert() {
  // Fails when the matrix is singular; IsInvertible can be asked first.
  return SetStatus(gdiplus::GdipInvertMatrix(FNative));
}

Status TGPMatrix::TransformPoints(TGPPointF* Points, std::int32_t Count) {
  // Points are changed in place, and Count must not exceed the array's length.
  return SetStatus(gdiplus::GdipTransformMatrixPoints(FNative, Points, Count));
}

Status TGPMatrix::TransformPoints(TGPPoint* Points, std::int32_t Count) {
  return SetStatus(gdiplus::GdipTransformMatrixPointsI(FNative, Points, Count));
}

Status TGPMatrix::TransformVectors(TGPPointF* Points, std::int32_t Count) {
  // Vectors get only the linear part: Dx and Dy are not added.
  return SetStatus(gdiplus::GdipVectorTransformMatrixPoints(FNative, Points, Count));
}

Status TGPMatrix::TransformVectors(TGPPoint* Points, std::int32_t Count) {
  return SetStatus(gdiplus::GdipVectorTransformMatrixPointsI(FNative, Points, Count));
}

bool TGPMatrix::IsInvertible() {
  bool result = false;
  // result stays false when the call fails, so a failure reads as "not invertible".
  SetStatus(gdiplus::GdipIsMatrixInvertible(FNative, &result));
  return result;
}

bool TGPMatrix::IsIdentity() {
  bool result = false;
  // As with IsInvertible, a failed call reads as "not the identity".
  SetStatus(gdiplus::GdipIsMatrixIdentity(FNative, &result));
  return result;
}

Status TGPMatrix::GetLastStatus() noexcept {
  // Reads and clears the status: a second call right after gives Ok unless something failed in
  // between.
  const Status last = FLastStatus;
  FLastStatus = gdiplus::Ok;
  return last;
}

// ---- Paths ----------------------------------------------------------------------------------

TGPGraphicsPath::TGPGraphicsPath(FillMode Mode) noexcept {
  // The mode decides which areas of crossing figures are filled: Alternate by crossing parity,
  // Winding by direction. On failure FNative stays null.
  FLastStatus = gdiplus::GdipCreatePath(Mode, &FNative);
}

// Adopts Native, and the destructor deletes it.
TGPGraphicsPath::TGPGraphicsPath(gdiplus::GpPath* Native) noexcept : FNative(Native) {}

TGPGraphicsPath::~TGPGraphicsPath() {
  if (FNative) gdiplus::GdipDeletePath(FNative);
}

Status TGPGraphicsPath::Reset() {
  // Removes every figure and point, and the fill mode returns to Alternate.
  return SetStatus(gdiplus::GdipResetPath(FNative));
}

Status TGPGraphicsPath::CloseFigure() {
  // Joins the current figure's last point to its first; the next shape added starts a new figure.
  return SetStatus(gdiplus::GdipClosePathFigure(FNative));
}

Status TGPGraphicsPath::AddLine(const TGPPointF& Pt1, const TGPPointF& Pt2) {
  return AddLine(Pt1.X, Pt1.Y, Pt2.X, Pt2.Y);
}

Status TGPGraphicsPath::AddLine(float X1, float Y1, float X2, float Y2) {
  return SetStatus(gdiplus::GdipAddPathLine(FNative, X1, Y1, X2, Y2));
}

Status TGPGraphicsPath::AddLines(const TGPPoint* Points, std::int32_t Count) {
  // Integer points only; Count points give Count-1 connected segments.
  return SetStatus(gdiplus::GdipAddPathLine2I(FNative, Points, Count));
}

Status TGPGraphicsPath::AddRectangle(const TGPRectF& Rect) {
  return SetStatus(gdiplus::GdipAddPathRectangle(FNative, Rect.X, Rect.Y, Rect.Width, Rect.Height));
}

Status TGPGraphicsPath::AddRectangle(const TGPRect& Rect) {
  return SetStatus(
      gdiplus::GdipAddPathRectangleI(FNative, Rect.X, Rect.Y, Rect.Width, Rect.Height));
}

Status TGPGraphicsPath::AddArc(const TGPRectF& Rect, float StartAngle, float SweepAngle) {
  return AddArc(Rect.X, Rect.Y, Rect.Width, Rect.Height, StartAngle, SweepAngle);
}

Status TGPGraphicsPath::AddArc(float X, float Y, float Width, float Height, float StartAngle,
                               float SweepAngle) {
  return SetStatus(gdiplus::GdipAddPathArc(FNative, X, Y, Width, Height, StartAngle, SweepAngle));
}

Status TGPGraphicsPath::AddPie(const TGPRectF& Rect, float StartAngle, float SweepAngle) {
  return AddPie(Rect.X, Rect.Y, Rect.Width, Rect.Height, StartAngle, SweepAngle);
}

Status TGPGraphicsPath::AddPie(float X, float Y, float Width, float Height, float StartAngle,
                               float SweepAngle) {
  return SetStatus(gdiplus::GdipAddPathPie(FNative, X, Y, Width, Height, StartAngle, SweepAngle));
}

Status TGPGraphicsPath::AddEllipse(const TGPRectF& Rect) {
  return AddEllipse(Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphicsPath::AddEllipse(float X, float Y, float Width, float Height) {
  return SetStatus(gdiplus::GdipAddPathEllipse(FNative, X, Y, Width, Height));
}

Status TGPGraphicsPath::AddPolygon(const TGPPointF* Points, std::int32_t Count) {
  return SetStatus(gdiplus::GdipAddPathPolygon(FNative, Points, Count));
}

Status TGPGraphicsPath::AddPolygon(const TGPPoint* Points, std::int32_t Count) {
  return SetStatus(gdiplus::GdipAddPathPolygonI(FNative, Points, Count));
}

Status TGPGraphicsPath::AddCurve(const TGPPointF* Points, std::int32_t Count) {
  return SetStatus(gdiplus::GdipAddPathCurve(FNative, Points, Count));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* Points, std::int32_t Count) {
  return SetStatus(gdiplus::GdipAddPathCurveI(FNative, Points, Count));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* Points, std::int32_t Count, float Tension) {
  return SetStatus(gdiplus::GdipAddPathCurve2I(FNative, Points, Count, Tension));
}

Status TGPGraphicsPath::AddBezier(const TGPPoint& Pt1, const TGPPoint& Pt2, const TGPPoint& Pt3,
                                  const TGPPoint& Pt4) {
  // Each int32 becomes a float. Magnitudes above 2^24 can lose their lowest digits in the
  // conversion.
  const auto f = [](std::int32_t V) { return static_cast<float>(V); };
  return AddBezier(f(Pt1.X), f(Pt1.Y), f(Pt2.X), f(Pt2.Y), f(Pt3.X), f(Pt3.Y), f(Pt4.X), f(Pt4.Y));
}

Status TGPGraphicsPath::AddBezier(const TGPPointF& Pt1, const TGPPointF& Pt2, const TGPPointF& Pt3,
                                  const TGPPointF& Pt4) {
  return AddBezier(Pt1.X, Pt1.Y, Pt2.X, Pt2.Y, Pt3.X, Pt3.Y, Pt4.X, Pt4.Y);
}

Status TGPGraphicsPath::AddBezier(float X1, float Y1, float X2, float Y2, float X3, float Y3,
                                  float X4, float Y4) {
  return SetStatus(gdiplus::GdipAddPathBezier(FNative, X1, Y1, X2, Y2, X3, Y3, X4, Y4));
}

Status TGPGraphicsPath::AddString(std::string_view Text, std::int32_t Length,
                                  const TGPFontFamily* Family, std::int32_t Style, float EmSize,
                                  const TGPRectF& LayoutRect, const TGPStringFormat* Format) {
  // A null Family or Format goes through as a null native rather than being rejected here.
  return SetStatus(gdiplus::GdipAddPathString(FNative, Text, Length,
                                              Family ? Family->Native() : nullptr, Style, EmSize,
                                              &LayoutRect, Format ? Format->Native() : nullptr));
}

// ---- Regions --------------------------------------------------------------------------------

TGPRegion::TGPRegion(const TGPRectF& Rect) noexcept {
  // On failure FNative stays null, and the destructor then deletes nothing.
  FLastStatus = gdiplus::GdipCreateRegionRect(&Rect, &FNative);
}

TGPRegion::TGPRegion(const TGPGraphicsPath& Path) noexcept {
  // Path is read through Native(), so a path whose creation failed hands over a null native.
  FLastStatus = gdiplus::GdipCreateRegionPath(Path.Native(), &FNative);
}

TGPRegion::~TGPRegion() {
  if (FNative) gdiplus::GdipDeleteRegion(FNative);
}

Status TGPRegion::Exclude(const TGPGraphicsPath& Path) {
  // Removes the path's interior from this region's area.
  return SetStatus(
      gdiplus::GdipCombineRegionPath(FNative, Path.Native(), gdiplus::CombineModeExclude));
}

Status TGPRegion::Union(const TGPRegion& Region) {
  // Adds Region's area to this one; Region itself is not changed.
  return SetStatus(
      gdiplus::GdipCombineRegionRegion(FNative, Region.FNative, gdiplus::CombineModeUnion));
}

}  // namespace nephora
