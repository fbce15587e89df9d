// Matrices are Cairo matrices; the interface's element names map onto Cairo's as
// m11 = xx, m12 = yx, m21 = xy, m22 = yy, dx = x0, dy = y0.

#include "platform/gdiplus/GdiPlusMatrix.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

bool AllFinite(std::initializer_list<double> Values) noexcept {
  for (double v : Values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Cairo's multiply applies its first matrix first, so Prepend runs Op before M and Append runs it
// after. For example, with M a translation by (10, 0) and Op a scale by 2, Prepend maps (1, 0) to
// (2, 0) and then to (12, 0), while Append maps it to (11, 0) and then to (22, 0).
Status CombineMatrix(cairo_matrix_t& M, const cairo_matrix_t& Op, MatrixOrder Order) noexcept {
  // The product goes into a temporary and is copied into M only on success, so an unknown Order
  // leaves M unchanged.
  cairo_matrix_t result;
  // cairo_matrix_multiply(r, a, b) applies a first, then b.
  if (Order == MatrixOrderPrepend)
    cairo_matrix_multiply(&result, &Op, &M);
  else if (Order == MatrixOrderAppend)
    cairo_matrix_multiply(&result, &M, &Op);
  else
    return InvalidParameter;
  M = result;
  return Ok;
}

void SinCosDegrees(double Degrees, double& Sin, double& Cos) noexcept {
  // fmod keeps the sign of Degrees, so -90 stays -90 until the next line lifts it to 270, which
  // gives Sin -1 and Cos 0; 450 reduces to 90.
  double turn = std::fmod(Degrees, 360.0);
  if (turn < 0) turn += 360.0;
  // Quarter turns are exact, so that turned points land on whole coordinates.
  if (turn == 0) {
    Sin = 0, Cos = 1;
  } else if (turn == 90) {
    Sin = 1, Cos = 0;
  } else if (turn == 180) {
    Sin = 0, Cos = -1;
  } else if (turn == 270) {
    Sin = -1, Cos = 0;
  } else {
    // Any other angle goes through radians of the reduced turn, which keeps the argument of sin
    // and cos within one turn.
    const double radians = turn * std::numbers::pi / 180.0;
    Sin = std::sin(radians);
    Cos = std::cos(radians);
  }
}

cairo_matrix_t RotationMatrix(double Degrees) noexcept {
  double s, c;
  SinCosDegrees(Degrees, s, c);
  cairo_matrix_t m;
  // The arguments are xx = c, yx = s, xy = -s, yy = c, so (1, 0) maps to (c, s). At 90 degrees
  // that is (0, 1), a quarter turn toward the downward y axis.
  cairo_matrix_init(&m, c, s, -s, c, 0, 0);
  return m;
}

bool MatrixInvertible(const cairo_matrix_t& M) noexcept {
  // Inversion runs on a copy so that only the answer leaves the function. Non-finite elements
  // count as not invertible before Cairo is asked.
  cairo_matrix_t copy = M;
  return AllFinite({M.xx, M.yx, M.xy, M.yy, M.x0, M.y0}) &&
         cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

Status CombineInvertible(cairo_matrix_t& M, const cairo_matrix_t& Op, MatrixOrder Order) noexcept {
  // The combined matrix is built and tested on a copy, so M changes only when the product still
  // has an inverse. A scale by 0 gives determinant 0, answers InvalidParameter and leaves M as it
  // was.
  cairo_matrix_t result = M;
  if (const Status s = CombineMatrix(result, Op, Order); s != Ok) return s;
  if (!MatrixInvertible(result)) return InvalidParameter;
  M = result;
  return Ok;
}

namespace {

// The nearest whole number, held within the range of the integer points.
std::int32_t RoundToInt32(double Value) {
  // floor(v + 0.5) rounds halves upward: 2.5 becomes 3 and -2.5 becomes -2.
  const double r = std::floor(Value + 0.5);
  // Written as a negated comparison so that NaN, for which every comparison is false, also lands
  // on the minimum.
  if (!(r > std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // int32 max is exactly representable as a double, so anything at or above it clamps instead of
  // overflowing the cast.
  if (r >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

// The out pointer is checked before the session, so a null out pointer answers InvalidParameter
// even with no session. The allocation runs inside Guarded, whose Status is returned, and the
// caller owns the new matrix until GdipDeleteMatrix.
Status NewMatrix(const cairo_matrix_t& M, GpMatrix** Matrix) {
  if (!Matrix) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    *Matrix = new GpMatrix{M};
    return Ok;
  });
}

// Maps Count points (X, Y members) in place; WithOffset false maps vectors.
template <class P>
Status MapMatrixPoints(const GpMatrix* Matrix, P* Points, std::int32_t Count, bool WithOffset) {
  // A zero or negative Count is refused rather than treated as an empty no-op.
  if (!Matrix || !Points || Count <= 0) return InvalidParameter;
  for (std::int32_t i = 0; i < Count; ++i) {
    double x = Points[i].X, y = Points[i].Y;
    // transform_point adds x0 and y0, while transform_distance applies only the 2x2 part, so a
    // translation leaves vectors unchanged.
    if (WithOffset)
      cairo_matrix_transform_point(&Matrix->M, &x, &y);
    else
      cairo_matrix_transform_distance(&Matrix->M, &x, &y);
    // Chosen at compile time from the member type: integer points are rounded and clamped through
    // RoundToInt32, and float points are narrowed from the double result.
    if constexpr (std::is_integral_v<decltype(Points[i].X)>) {
      Points[i].X = RoundToInt32(x);
      Points[i].Y = RoundToInt32(y);
    } else {
      Points[i].X = static_cast<float>(x);
      Points[i].Y = static_cast<float>(y);
    }
  }
  return Ok;
}

}  // namespace

Status GdipCreateMatrix(GpMatrix** Matrix) noexcept {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  return NewMatrix(m, Matrix);
}

Status GdipCreateMatrix2(float M11, float M12, float M21, float M22, float Dx, float Dy,
                         GpMatrix** Matrix) noexcept {
  // Non-finite elements are refused before the session check; the arguments map to xx, yx, xy, yy,
  // x0, y0 in that order.
  if (!AllFinite({M11, M12, M21, M22, Dx, Dy})) return InvalidParameter;
  cairo_matrix_t m;
  cairo_matrix_init(&m, M11, M12, M21, M22, Dx, Dy);
  return NewMatrix(m, Matrix);
}

Status GdipCreateMatrix3(const TGPRectF* Rect, const TGPPointF* Destination,
                         GpMatrix** Matrix) noexcept {
  // Destination must hold three points: the images of the top-left, top-right and bottom-left
  // corners.
  if (!Rect || !Destination) return InvalidParameter;
  const TGPPointF* d = Destination;
  // Only a zero width or height is refused; a negative one yields a mirrored matrix.
  if (!AllFinite({Rect->X, Rect->Y, Rect->Width, Rect->Height, d[0].X, d[0].Y, d[1].X, d[1].Y,
                  d[2].X, d[2].Y}) ||
      Rect->Width == 0 || Rect->Height == 0)
    return InvalidParameter;
  // Each column is the destination edge divided by the source side. For example, Rect (0, 0, 10,
  // 20) with d = (5, 5), (25, 5), (5, 45) gives xx = 2, yx = 0, xy = 0, yy = 2.
  const double xx = (d[1].X - d[0].X) / static_cast<double>(Rect->Width);
  const double yx = (d[1].Y - d[0].Y) / static_cast<double>(Rect->Width);
  const double xy = (d[2].X - d[0].X) / static_cast<double>(Rect->Height);
  const double yy = (d[2].Y - d[0].Y) / static_cast<double>(Rect->Height);
  cairo_matrix_t m;
  // The offset makes Rect's top-left land on d[0]. In the example above it is (5, 5), and (10, 0)
  // then maps to (25, 5) = d[1].
  cairo_matrix_init(&m, xx, yx, xy, yy, d[0].X - xx * Rect->X - xy * Rect->Y,
                    d[0].Y - yx * Rect->X - yy * Rect->Y);
  return NewMatrix(m, Matrix);
}

Status GdipCreateMatrix3I(const TGPRect* Rect, const TGPPoint* Destination,
                          GpMatrix** Matrix) noexcept {
  if (!Rect || !Destination) return InvalidParameter;
  // Integers pass through float, so coordinates beyond 2^24 in size lose their low bits before the
  // float form does the work.
  const TGPRectF r{static_cast<float>(Rect->X), static_cast<float>(Rect->Y),
                   static_cast<float>(Rect->Width), static_cast<float>(Rect->Height)};
  TGPPointF d[3];
  for (int i = 0; i < 3; ++i)
    d[i] = {static_cast<float>(Destination[i].X), static_cast<float>(Destination[i].Y)};
  return GdipCreateMatrix3(&r, d, Matrix);
}

Status GdipCloneMatrix(GpMatrix* Matrix, GpMatrix** Clone) noexcept {
  if (!Matrix) return InvalidParameter;
  // The clone holds its own copy of M and needs a running session, like any creation.
  return NewMatrix(Matrix->M, Clone);
}

Status GdipDeleteMatrix(GpMatrix* Matrix) noexcept {
  if (!Matrix) return InvalidParameter;
  delete Matrix;
  return Ok;
}

Status GdipSetMatrixElements(GpMatrix* Matrix, float M11, float M12, float M21, float M22, float Dx,
                             float Dy) noexcept {
  // Unlike creation, this needs no running session; all six elements are replaced at once.
  if (!Matrix || !AllFinite({M11, M12, M21, M22, Dx, Dy})) return InvalidParameter;
  cairo_matrix_init(&Matrix->M, M11, M12, M21, M22, Dx, Dy);
  return Ok;
}

// Elements needs room for six floats; the doubles are narrowed on the way out.
Status GdipGetMatrixElements(const GpMatrix* Matrix, float* Elements) noexcept {
  if (!Matrix || !Elements) return InvalidParameter;
  const cairo_matrix_t& m = Matrix->M;
  const double values[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  for (int i = 0; i < 6; ++i) Elements[i] = static_cast<float>(values[i]);
  return Ok;
}

Status GdipMultiplyMatrix(GpMatrix* Matrix, const GpMatrix* Other, MatrixOrder Order) noexcept {
  if (!Matrix || !Other) return InvalidParameter;
  // The product is not checked for an inverse, so multiplying may leave a singular matrix.
  return CombineMatrix(Matrix->M, Other->M, Order);
}

Status GdipTranslateMatrix(GpMatrix* Matrix, float OffsetX, float OffsetY,
                           MatrixOrder Order) noexcept {
  if (!Matrix || !AllFinite({OffsetX, OffsetY})) return InvalidParameter;
  cairo_matrix_t op;
  cairo_matrix_init_translate(&op, OffsetX, OffsetY);
  return CombineMatrix(Matrix->M, op, Order);
}

Status GdipScaleMatrix(GpMatrix* Matrix, float ScaleX, float ScaleY, MatrixOrder Order) noexcept {
  if (!Matrix || !AllFinite({ScaleX, ScaleY})) return InvalidParameter;
  cairo_matrix_t op;
  cairo_matrix_init_scale(&op, ScaleX, ScaleY);
  return CombineMatrix(Matrix->M, op, Order);
}

Status GdipRotateMatrix(GpMatrix* Matrix, float Angle, MatrixOrder Order) noexcept {
  if (!Matrix || !AllFinite({Angle})) return InvalidParameter;
  return CombineMatrix(Matrix->M, RotationMatrix(Angle), Order);
}

Status GdipShearMatrix(GpMatrix* Matrix, float ShearX, float ShearY, MatrixOrder Order) noexcept {
  if (!Matrix || !AllFinite({ShearX, ShearY})) return InvalidParameter;
  cairo_matrix_t op;
  // The operation matrix has xx = 1, yx = ShearY, xy = ShearX, yy = 1, so (x, y) maps to (x +
  // ShearX * y, y + ShearY * x).
  cairo_matrix_init(&op, 1, ShearY, ShearX, 1, 0, 0);
  return CombineMatrix(Matrix->M, op, Order);
}

Status GdipInvertMatrix(GpMatrix* Matrix) noexcept {
  // The inverse is tested first, so a failed call leaves the matrix untouched, and the in-place
  // invert below cannot fail.
  if (!Matrix || !MatrixInvertible(Matrix->M)) return InvalidParameter;
  cairo_matrix_invert(&Matrix->M);
  return Ok;
}

Status GdipTransformMatrixPoints(const GpMatrix* Matrix, TGPPointF* Points,
                                 std::int32_t Count) noexcept {
  return MapMatrixPoints(Matrix, Points, Count, true);
}

Status GdipTransformMatrixPointsI(const GpMatrix* Matrix, TGPPoint* Points,
                                  std::int32_t Count) noexcept {
  return MapMatrixPoints(Matrix, Points, Count, true);
}

Status GdipVectorTransformMatrixPoints(const GpMatrix* Matrix, TGPPointF* Points,
                                       std::int32_t Count) noexcept {
  // As the point forms, but through transform_distance: a matrix that only translates returns
  // every vector as it was.
  return MapMatrixPoints(Matrix, Points, Count, false);
}

Status GdipVectorTransformMatrixPointsI(const GpMatrix* Matrix, TGPPoint* Points,
                                        std::int32_t Count) noexcept {
  return MapMatrixPoints(Matrix, Points, Count, false);
}

Status GdipIsMatrixInvertible(const GpMatrix* Matrix, bool* Result) noexcept {
  if (!Matrix || !Result) return InvalidParameter;
  *Result = MatrixInvertible(Matrix->M);
  return Ok;
}

Status GdipIsMatrixIdentity(const GpMatrix* Matrix, bool* Result) noexcept {
  if (!Matrix || !Result) return InvalidParameter;
  float e[6];
  // The answer is read from the float-narrowed elements, so a double element within float rounding
  // of 1 or 0 still counts as identity. The status is not checked because both arguments were
  // checked above.
  GdipGetMatrixElements(Matrix, e);
  *Result = e[0] == 1 && e[1] == 0 && e[2] == 0 && e[3] == 1 && e[4] == 0 && e[5] == 0;
  return Ok;
}

}  // namespace nephora::gdiplus
