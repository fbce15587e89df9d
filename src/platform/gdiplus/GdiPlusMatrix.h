#pragma once
// Affine matrices of the flat drawing interface. A point (x, y) maps to
// (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy). An operation in MatrixOrderPrepend order
// applies before the matrix's own transform, in MatrixOrderAppend order after it.

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

/// The identity.
Status GdipCreateMatrix(GpMatrix** Matrix) noexcept;
Status GdipCreateMatrix2(float M11, float M12, float M21, float M22, float Dx, float Dy,
                         GpMatrix** Matrix) noexcept;
/// The matrix that maps Rect's top-left, top-right and bottom-left corners to the three
/// points of Destination; an empty rectangle answers InvalidParameter.
Status GdipCreateMatrix3(const TGPRectF* Rect, const TGPPointF* Destination,
                         GpMatrix** Matrix) noexcept;
Status GdipCreateMatrix3I(const TGPRect* Rect, const TGPPoint* Destination,
                          GpMatrix** Matrix) noexcept;
Status GdipCloneMatrix(GpMatrix* Matrix, GpMatrix** Clone) noexcept;
Status GdipDeleteMatrix(GpMatrix* Matrix) noexcept;

Status GdipSetMatrixElements(GpMatrix* Matrix, float M11, float M12, float M21, float M22, float Dx,
                             float Dy) noexcept;
/// Six values: m11, m12, m21, m22, dx, dy.
Status GdipGetMatrixElements(const GpMatrix* Matrix, float* Elements) noexcept;

Status GdipMultiplyMatrix(GpMatrix* Matrix, const GpMatrix* Other, MatrixOrder Order) noexcept;
Status GdipTranslateMatrix(GpMatrix* Matrix, float OffsetX, float OffsetY,
                           MatrixOrder Order) noexcept;
Status GdipScaleMatrix(GpMatrix* Matrix, float ScaleX, float ScaleY, MatrixOrder Order) noexcept;
/// Angle in degrees, clockwise on a surface whose y axis points down; multiples of 90 are
/// exact.
Status GdipRotateMatrix(GpMatrix* Matrix, float Angle, MatrixOrder Order) noexcept;
/// x gains ShearX * y, y gains ShearY * x.
Status GdipShearMatrix(GpMatrix* Matrix, float ShearX, float ShearY, MatrixOrder Order) noexcept;
/// InvalidParameter for a matrix that has no inverse (left unchanged).
Status GdipInvertMatrix(GpMatrix* Matrix) noexcept;

/// Maps Count points in place; integer points are rounded to the nearest.
Status GdipTransformMatrixPoints(const GpMatrix* Matrix, TGPPointF* Points,
                                 std::int32_t Count) noexcept;
Status GdipTransformMatrixPointsI(const GpMatrix* Matrix, TGPPoint* Points,
                                  std::int32_t Count) noexcept;
/// As the point forms, without the offset.
Status GdipVectorTransformMatrixPoints(const GpMatrix* Matrix, TGPPointF* Points,
                                       std::int32_t Count) noexcept;
Status GdipVectorTransformMatrixPointsI(const GpMatrix* Matrix, TGPPoint* Points,
                                        std::int32_t Count) noexcept;

Status GdipIsMatrixInvertible(const GpMatrix* Matrix, bool* Result) noexcept;
Status GdipIsMatrixIdentity(const GpMatrix* Matrix, bool* Result) noexcept;

}  // namespace nephora::gdiplus
