#pragma once
// Brushes and pens of the drawing wrapper classes.

#include <cstdint>
#include <memory>

#include "imaging/CloudGDIPBase.h"

namespace nephora {

class TGPGraphicsPath;
class TGPImage;
class TGPImageAttributes;

/// Any brush. Made plainly it holds no brush and its status is NotImplemented.
class TGPBrush : public TGdiplusBase {
 public:
  TGPBrush() noexcept;
  TGPBrush(gdiplus::GpBrush* Native, Status S) noexcept;
  ~TGPBrush() override;

  std::string ClassName() const override { return "TGPBrush"; }
  gdiplus::GpBrush* Native() const noexcept { return FNative; }

 protected:
  struct TEmpty {};
  /// No native brush, status Ok.
  explicit TGPBrush(TEmpty) noexcept;

  gdiplus::GpBrush* FNative = nullptr;

  friend class TGPPen;
};

class TGPSolidBrush : public TGPBrush {
 public:
  explicit TGPSolidBrush(ARGB Color) noexcept;
  /// Empty: no native brush.
  TGPSolidBrush() noexcept;

  std::string ClassName() const override { return "TGPSolidBrush"; }
};

class TGPHatchBrush : public TGPBrush {
 public:
  TGPHatchBrush(HatchStyle Style, ARGB ForeColor, ARGB BackColor = 0xFF000000u) noexcept;
  /// Empty: no native brush.
  TGPHatchBrush() noexcept;

  std::string ClassName() const override { return "TGPHatchBrush"; }

  HatchStyle GetHatchStyle();
  Status GetForegroundColor(ARGB& Color);
  Status GetBackgroundColor(ARGB& Color);
};

/// A brush of an image's pixels; Attributes (may be nil) adjust them.
class TGPTextureBrush : public TGPBrush {
 public:
  explicit TGPTextureBrush(TGPImage& Image, WrapMode Wrap = gdiplus::WrapModeTile) noexcept;
  TGPTextureBrush(TGPImage& Image, WrapMode Wrap, const TGPRectF& Rect) noexcept;
  TGPTextureBrush(TGPImage& Image, WrapMode Wrap, const TGPRect& Rect) noexcept;
  TGPTextureBrush(TGPImage& Image, WrapMode Wrap, float X, float Y, float Width,
                  float Height) noexcept;
  TGPTextureBrush(TGPImage& Image, WrapMode Wrap, std::int32_t X, std::int32_t Y,
                  std::int32_t Width, std::int32_t Height) noexcept;
  TGPTextureBrush(TGPImage& Image, const TGPRectF& Rect,
                  const TGPImageAttributes* Attributes) noexcept;
  TGPTextureBrush(TGPImage& Image, const TGPRect& Rect,
                  const TGPImageAttributes* Attributes) noexcept;
  /// Empty: no native brush.
  TGPTextureBrush() noexcept;

  std::string ClassName() const override { return "TGPTextureBrush"; }

  Status ResetTransform();
  Status TranslateTransform(float Dx, float Dy, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status ScaleTransform(float Sx, float Sy, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status RotateTransform(float Angle, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status SetWrapMode(WrapMode Wrap);
  WrapMode GetWrapMode();
  /// A new image of the brush's pixels (carrying this brush's last status); nil when none
  /// could be made.
  std::unique_ptr<TGPImage> GetImage();
};

/// A linear gradient, repeated beyond its ends (WrapModeTile).
class TGPLinearGradientBrush : public TGPBrush {
 public:
  TGPLinearGradientBrush(const TGPPointF& Point1, const TGPPointF& Point2, ARGB Color1,
                         ARGB Color2) noexcept;
  TGPLinearGradientBrush(const TGPPoint& Point1, const TGPPoint& Point2, ARGB Color1,
                         ARGB Color2) noexcept;
  TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2,
                         LinearGradientMode Mode) noexcept;
  TGPLinearGradientBrush(const TGPRect& Rect, ARGB Color1, ARGB Color2,
                         LinearGradientMode Mode) noexcept;
  TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2, float Angle,
                         bool IsAngleScalable = false) noexcept;
  TGPLinearGradientBrush(const TGPRect& Rect, ARGB Color1, ARGB Color2, float Angle,
                         bool IsAngleScalable = false) noexcept;

  std::string ClassName() const override { return "TGPLinearGradientBrush"; }

  Status SetGammaCorrection(bool UseGammaCorrection);
  /// InvalidParameter, without any change, when Count is 0 or less.
  Status SetInterpolationColors(const ARGB* PresetColors, const float* BlendPositions,
                                std::int32_t Count);

 private:
  /// Made as a plain brush (status NotImplemented), for a pen's brush.
  TGPLinearGradientBrush() noexcept;

  friend class TGPPen;
};

/// A gradient from a centre to the outline of a path.
class TGPPathGradientBrush : public TGPBrush {
 public:
  explicit TGPPathGradientBrush(const TGPGraphicsPath& Path) noexcept;

  std::string ClassName() const override { return "TGPPathGradientBrush"; }

  /// InvalidParameter, without any change, when Count is 0 or less or no colours are given.
  Status SetInterpolationColors(const ARGB* PresetColors, const float* BlendPositions,
                                std::int32_t Count);
  Status SetGammaCorrection(bool UseGammaCorrection);
  Status SetWrapMode(WrapMode Wrap);
  /// Both answer the last status.
  Status GetCenterColor(ARGB& Color);
  Status SetCenterColor(ARGB Color);
  std::int32_t GetPointCount();
  /// Reads the surround colours into Colors and sets Count to their number;
  /// InsufficientBuffer, Count untouched, when Count is below it.
  Status GetSurroundColors(ARGB* Colors, std::int32_t& Count);
  /// Sets Count colours (1 to the point count) and sets Count to the number taken.
  Status SetSurroundColors(const ARGB* Colors, std::int32_t& Count);
  Status GetCenterPoint(TGPPointF& Point);
  Status GetCenterPoint(TGPPoint& Point);
  Status SetCenterPoint(const TGPPointF& Point);
  Status SetCenterPoint(const TGPPoint& Point);
};

/// A pen: a colour or a brush, and a width in world units.
class TGPPen : public TGdiplusBase {
 public:
  explicit TGPPen(ARGB Color, float Width = 1) noexcept;
  explicit TGPPen(const TGPBrush& Brush, float Width = 1) noexcept;
  TGPPen(gdiplus::GpPen* Native, Status S) noexcept;
  ~TGPPen() override;

  std::string ClassName() const override { return "TGPPen"; }
  gdiplus::GpPen* Native() const noexcept { return FNative; }

  /// A new brush of the class for the pen's fill type: a solid, hatch or texture brush, a
  /// linear gradient brush made as a plain brush, or a plain brush for a path gradient (the
  /// last two with status NotImplemented); nil for any other type.
  std::unique_ptr<TGPBrush> GetBrush();
  DashStyle GetDashStyle();
  PenType GetPenType();
  Status SetBrush(const TGPBrush& Brush);
  Status SetDashStyle(DashStyle Style);
  Status SetEndCap(std::int32_t Cap);

 private:
  gdiplus::GpPen* FNative = nullptr;
};

}  // namespace nephora
