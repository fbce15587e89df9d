#pragma once
// Matrices, paths and regions of the drawing wrapper classes.

#include <cstdint>
#include <memory>
#include <string_view>

#include "imaging/CloudGDIPBase.h"

namespace nephora {

class TGPFontFamily;
class TGPStringFormat;

/// An affine matrix. Operations combine in MatrixOrderPrepend order unless told otherwise.
class TGPMatrix : public TGdiplusBase {
 public:
  /// The identity.
  TGPMatrix() noexcept;
  TGPMatrix(float M11, float M12, float M21, float M22, float Dx, float Dy) noexcept;
  /// Maps Rect's top-left, top-right and bottom-left corners to the three points of Dest.
  TGPMatrix(const TGPRectF& Rect, const TGPPointF (&Dest)[3]) noexcept;
  TGPMatrix(const TGPRect& Rect, const TGPPoint (&Dest)[3]) noexcept;
  explicit TGPMatrix(gdiplus::GpMatrix* Native) noexcept;
  ~TGPMatrix() override;

  std::string ClassName() const override { return "TGPMatrix"; }
  gdiplus::GpMatrix* Native() const noexcept { return FNative; }

  /// A copy; nil when this matrix's last status is not Ok after the copy was asked for.
  std::unique_ptr<TGPMatrix> Clone();
  Status GetElements(TMatrixArray& Elements);
  Status SetElements(float M11, float M12, float M21, float M22, float Dx, float Dy);
  /// The dx and dy elements; 0 when they cannot be read.
  float OffsetX();
  float OffsetY();
  /// Back to the identity.
  Status Reset();
  Status Multiply(const TGPMatrix& Matrix, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status Translate(float OffsetX, float OffsetY, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status Scale(float ScaleX, float ScaleY, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status Rotate(float Angle, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  /// A rotation about Center.
  Status RotateAt(float Angle, const TGPPointF& Center,
                  MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status Shear(float ShearX, float ShearY, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status Invert();
  Status TransformPoints(TGPPointF* Points, std::int32_t Count = 1);
  Status TransformPoints(TGPPoint* Points, std::int32_t Count = 1);
  Status TransformVectors(TGPPointF* Points, std::int32_t Count = 1);
  Status TransformVectors(TGPPoint* Points, std::int32_t Count = 1);
  bool IsInvertible();
  bool IsIdentity();
  /// The last status, which then becomes Ok.
  Status GetLastStatus() noexcept;

 private:
  gdiplus::GpMatrix* FNative = nullptr;
};

/// A path of figures, filled by its fill mode.
class TGPGraphicsPath : public TGdiplusBase {
 public:
  explicit TGPGraphicsPath(FillMode Mode = gdiplus::FillModeAlternate) noexcept;
  explicit TGPGraphicsPath(gdiplus::GpPath* Native) noexcept;
  ~TGPGraphicsPath() override;

  std::string ClassName() const override { return "TGPGraphicsPath"; }
  gdiplus::GpPath* Native() const noexcept { return FNative; }

  Status Reset();
  Status CloseFigure();
  Status AddLine(const TGPPointF& Pt1, const TGPPointF& Pt2);
  Status AddLine(float X1, float Y1, float X2, float Y2);
  Status AddLines(const TGPPoint* Points, std::int32_t Count);
  Status AddRectangle(const TGPRectF& Rect);
  Status AddRectangle(const TGPRect& Rect);
  Status AddArc(const TGPRectF& Rect, float StartAngle, float SweepAngle);
  Status AddArc(float X, float Y, float Width, float Height, float StartAngle, float SweepAngle);
  Status AddPie(const TGPRectF& Rect, float StartAngle, float SweepAngle);
  Status AddPie(float X, float Y, float Width, float Height, float StartAngle, float SweepAngle);
  Status AddEllipse(const TGPRectF& Rect);
  Status AddEllipse(float X, float Y, float Width, float Height);
  Status AddPolygon(const TGPPointF* Points, std::int32_t Count);
  Status AddPolygon(const TGPPoint* Points, std::int32_t Count);
  Status AddCurve(const TGPPointF* Points, std::int32_t Count);
  Status AddCurve(const TGPPoint* Points, std::int32_t Count);
  Status AddCurve(const TGPPoint* Points, std::int32_t Count, float Tension);
  /// Integer points, taken as floats.
  Status AddBezier(const TGPPoint& Pt1, const TGPPoint& Pt2, const TGPPoint& Pt3,
                   const TGPPoint& Pt4);
  Status AddBezier(const TGPPointF& Pt1, const TGPPointF& Pt2, const TGPPointF& Pt3,
                   const TGPPointF& Pt4);
  Status AddBezier(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4);
  /// The outlines of Length characters (UTF-16 units; -1 all) of Text, EmSize in world
  /// units; Family and Format may be nil.
  Status AddString(std::string_view Text, std::int32_t Length, const TGPFontFamily* Family,
                   std::int32_t Style, float EmSize, const TGPRectF& LayoutRect,
                   const TGPStringFormat* Format);

 private:
  gdiplus::GpPath* FNative = nullptr;
};

/// A region: a rectangle or a path, combined with others.
class TGPRegion : public TGdiplusBase {
 public:
  explicit TGPRegion(const TGPRectF& Rect) noexcept;
  explicit TGPRegion(const TGPGraphicsPath& Path) noexcept;
  ~TGPRegion() override;

  std::string ClassName() const override { return "TGPRegion"; }
  gdiplus::GpRegion* Native() const noexcept { return FNative; }

  Status Exclude(const TGPGraphicsPath& Path);
  Status Union(const TGPRegion& Region);

 private:
  gdiplus::GpRegion* FNative = nullptr;
};

}  // namespace nephora
