#pragma once
// The drawing surface of the drawing wrapper classes.

#include <cstdint>
#include <memory>
#include <string_view>

#include "imaging/CloudGDIPBase.h"
#include "platform/objects/Types.h"

namespace nephora {

class TFont;
class TGPBrush;
class TGPFont;
class TGPGraphicsPath;
class TGPImage;
class TGPImageAttributes;
class TGPMatrix;
class TGPPen;
class TGPRegion;
class TGPStringFormat;

/// A drawing surface on a device context (a canvas's Handle()) or on an image.
class TGPGraphics : public TGdiplusBase {
 public:
  explicit TGPGraphics(void* Dc) noexcept;
  /// The image's drawing surface; with no image, no surface and status Ok.
  explicit TGPGraphics(TGPImage* Image) noexcept;
  ~TGPGraphics() override;

  std::string ClassName() const override { return "TGPGraphics"; }
  gdiplus::GpGraphics* GetNativeGraphics() const noexcept { return FNative; }

  static std::unique_ptr<TGPGraphics> FromImage(TGPImage* Image);

  /// The status is not kept.
  Status Flush(FlushIntention Intention = gdiplus::FlushIntentionFlush);
  Status Clear(ARGB Color);
  /// A device context on the surface's pixels; nil when none can be given.
  void* GetHDC();
  void ReleaseHDC(void* Dc);
  Status SetTextRenderingHint(TextRenderingHint Mode);
  TextRenderingHint GetTextRenderingHint();
  Status SetTransform(const TGPMatrix& Matrix);
  Status MultiplyTransform(const TGPMatrix& Matrix,
                           MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status TranslateTransform(float Dx, float Dy, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status RotateTransform(float Angle, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status ScaleTransform(float Sx, float Sy, MatrixOrder Order = gdiplus::MatrixOrderPrepend);
  Status ResetTransform();
  Status SetSmoothingMode(std::int32_t Mode);
  /// -1 when it cannot be read.
  std::int32_t GetSmoothingMode();
  Status SetCompositingQuality(std::int32_t Quality);
  /// -1 when it cannot be read.
  std::int32_t GetCompositingQuality();

  /// Pen and Path may be nil.
  Status DrawPath(const TGPPen* Pen, const TGPGraphicsPath* Path);
  Status FillPath(const TGPBrush& Brush, const TGPGraphicsPath& Path);
  Status FillRectangle(const TGPBrush& Brush, const TGPRectF& Rect);
  Status FillRectangle(const TGPBrush& Brush, float X, float Y, float Width, float Height);
  Status FillPolygon(const TGPBrush& Brush, const TGPPointF* Points, std::int32_t Count,
                     FillMode Mode = gdiplus::FillModeAlternate);
  Status FillPolygon(const TGPBrush& Brush, const TGPPoint* Points, std::int32_t Count,
                     FillMode Mode = gdiplus::FillModeAlternate);
  Status DrawEllipse(const TGPPen& Pen, const TGPRectF& Rect);
  Status DrawEllipse(const TGPPen& Pen, float X, float Y, float Width, float Height);
  Status DrawEllipse(const TGPPen& Pen, const TGPRect& Rect);
  Status DrawEllipse(const TGPPen& Pen, std::int32_t X, std::int32_t Y, std::int32_t Width,
                     std::int32_t Height);
  Status FillEllipse(const TGPBrush& Brush, const TGPRectF& Rect);
  Status FillEllipse(const TGPBrush& Brush, float X, float Y, float Width, float Height);
  Status FillEllipse(const TGPBrush& Brush, const TGPRect& Rect);
  Status FillEllipse(const TGPBrush& Brush, std::int32_t X, std::int32_t Y, std::int32_t Width,
                     std::int32_t Height);
  Status DrawArc(const TGPPen& Pen, float X, float Y, float Width, float Height, float StartAngle,
                 float SweepAngle);
  Status DrawArc(const TGPPen& Pen, const TGPRectF& Rect, float StartAngle, float SweepAngle);
  Status DrawRectangle(const TGPPen& Pen, const TGPRectF& Rect);
  Status DrawRectangle(const TGPPen& Pen, float X, float Y, float Width, float Height);
  Status DrawLine(const TGPPen& Pen, float X1, float Y1, float X2, float Y2);

  // Images may be nil (the flat interface then answers InvalidParameter).
  Status DrawImage(TGPImage* Image, float X, float Y, float Width, float Height);
  Status DrawImage(TGPImage* Image, const TGPRectF& Rect);
  /// At its size in pixels.
  Status DrawImage(TGPImage* Image, std::int32_t X, std::int32_t Y);
  Status DrawImageRect(TGPImage* Image, std::int32_t X, std::int32_t Y, std::int32_t Width,
                       std::int32_t Height);
  /// Each value rounded to an integer first.
  Status DrawImageRect(TGPImage* Image, const TGPRectF& Rect);
  /// The source rectangle in SrcUnit drawn into DestRect through Attributes (may be nil).
  Status DrawImage(TGPImage* Image, const TGPRectF& DestRect, float SrcX, float SrcY,
                   float SrcWidth, float SrcHeight, Unit_ SrcUnit,
                   const TGPImageAttributes* Attributes = nullptr,
                   gdiplus::DrawImageAbort Callback = nullptr, void* CallbackData = nullptr);

  Status ExcludeClip(const TGPRectF& Rect);
  Status ExcludeClip(const TGPRegion& Region);
  Status SetClip(const TGPRegion& Region, CombineMode Mode = gdiplus::CombineModeReplace);
  Status SetClip(const TGPGraphicsPath& Path, CombineMode Mode = gdiplus::CombineModeReplace);
  Status ResetClip();

  // Text (UTF-8; Length in UTF-16 units, -1 for all). Font and Format may be nil.
  Status MeasureString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                       const TGPRectF& LayoutRect, const TGPStringFormat* Format,
                       TGPRectF& BoundingBox, std::int32_t* CodepointsFitted = nullptr,
                       std::int32_t* LinesFilled = nullptr);
  /// Measured in a layout rectangle of no size at Origin.
  Status MeasureString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                       const TGPPointF& Origin, const TGPStringFormat* Format,
                       TGPRectF& BoundingBox);
  Status MeasureString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                       const TGPRectF& LayoutRect, TGPRectF& BoundingBox);
  // DrawString draws the whole text: the length is not used. Brush may be nil.
  Status DrawString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                    const TGPPointF& Origin, const TGPStringFormat* Format, const TGPBrush* Brush);
  Status DrawString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                    const TGPPointF& Origin, const TGPBrush* Brush);
  Status DrawString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                    const TGPRectF& LayoutRect, const TGPStringFormat* Format,
                    const TGPBrush* Brush);

  /// The last status, which then becomes Ok.
  Status GetLastStatus() noexcept;

  // Text with a platform font (CloudGDIPRoutines.cpp).
  /// A font of Font's family (else "Arial", found through fontconfig's alias), size in points
  /// and style.
  std::unique_ptr<TGPFont> MakeFont(const TFont& Font);
  /// Draws Text at Rect's top-left corner in Font's colour. With DT_CALCRECT in Format, or a
  /// background colour other than clNone, the text is measured first (a trailing blank
  /// measured as "i", less a margin that grows with the font size) and Rect's right and
  /// bottom edges are set from it; the background, when given, is filled behind the text.
  /// With DT_CALCRECT nothing is drawn. Gives Rect's height.
  std::int32_t DrawText(std::string_view Text, std::int32_t Length, TRect& Rect, const TFont& Font,
                        std::uint32_t Format, TColor BackgroundColor);
  std::int32_t TextWidth(std::string_view Text, const TFont& Font);
  std::int32_t TextHeight(std::string_view Text, const TFont& Font);

 private:
  gdiplus::GpGraphics* FNative = nullptr;
};

}  // namespace nephora
