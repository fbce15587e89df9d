// The drawing surface: each call goes to the flat interface and keeps its failure.

#include "imaging/CloudGDIPGraphics.h"

#include <cmath>

#include "imaging/CloudGDIPBrush.h"
#include "imaging/CloudGDIPDraw.h"
#include "imaging/CloudGDIPImage.h"
#include "imaging/CloudGDIPText.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

TGPGraphics::TGPGraphics(void* Dc) noexcept {
  // On failure FNative stays null and the failure is kept for GetLastStatus.
  FLastStatus = gdiplus::GdipCreateFromHDC(Dc, &FNative);
}

TGPGraphics::TGPGraphics(TGPImage* Image) noexcept {
  // With a null Image no call is made, FNative stays null, and FLastStatus keeps its starting
  // value.
  if (Image) FLastStatus = gdiplus::GdipGetImageGraphicsContext(Image->Native(), &FNative);
}

TGPGraphics::~TGPGraphics() {
  // A surface that was never created has a null FNative and is not deleted.
  if (FNative) gdiplus::GdipDeleteGraphics(FNative);
}

std::unique_ptr<TGPGraphics> TGPGraphics::FromImage(TGPImage* Image) {
  // Always returns an object, even for a null Image or a failed context. Check GetNativeGraphics
  // or GetLastStatus before drawing.
  return std::make_unique<TGPGraphics>(Image);
}

Status TGPGraphics::Flush(FlushIntention Intention) {
  // The result bypasses SetStatus, so a Flush failure never shows up in GetLastStatus.
  return gdiplus::GdipFlush(FNative, Intention);
}

Status TGPGraphics::Clear(ARGB Color) {
  // Color is a packed ARGB value with alpha in the top byte.
  return SetStatus(gdiplus::GdipGraphicsClear(FNative, Color));
}

void* TGPGraphics::GetHDC() {
  void* dc = nullptr;
  // dc stays null when the call fails. A non-null dc must go back through ReleaseHDC before this
  // surface draws again.
  SetStatus(gdiplus::GdipGetDC(FNative, &dc));
  return dc;
}

void TGPGraphics::ReleaseHDC(void* Dc) {
  // Dc must be the value GetHDC returned. This call's status is kept but not returned.
  SetStatus(gdiplus::GdipReleaseDC(FNative, Dc));
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint Mode) {
  return SetStatus(gdiplus::GdipSetTextRenderingHint(FNative, Mode));
}

TextRenderingHint TGPGraphics::GetTextRenderingHint() {
  // SystemDefault is the value ReadValue is given to fall back on when reading fails.
  return ReadValue(gdiplus::GdipGetTextRenderingHint, FNative,
                   gdiplus::TextRenderingHintSystemDefault);
}

Status TGPGraphics::SetTransform(const TGPMatrix& Matrix) {
  return SetStatus(gdiplus::GdipSetWorldTransform(FNative, Matrix.Native()));
}

Status TGPGraphics::MultiplyTransform(const TGPMatrix& Matrix, MatrixOrder Order) {
  // Prepend applies Matrix to coordinates before the current world transform, Append after it.
  return SetStatus(gdiplus::GdipMultiplyWorldTransform(FNative, Matrix.Native(), Order));
}

Status TGPGraphics::TranslateTransform(float Dx, float Dy, MatrixOrder Order) {
  // These calls change the world transform in place and add up. Translate then Rotate, both
  // prepended, rotates points first and translates them after.
  return SetStatus(gdiplus::GdipTranslateWorldTransform(FNative, Dx, Dy, Order));
}

Status TGPGraphics::RotateTransform(float Angle, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipRotateWorldTransform(FNative, Angle, Order));
}

Status TGPGraphics::ScaleTransform(float Sx, float Sy, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipScaleWorldTransform(FNative, Sx, Sy, Order));
}

Status TGPGraphics::ResetTransform() {
  // Back to the identity transform.
  return SetStatus(gdiplus::GdipResetWorldTransform(FNative));
}

Status TGPGraphics::SetSmoothingMode(std::int32_t Mode) {
  // The integer is cast to the enum with no range check; what an out-of-range value does is up to
  // the flat interface.
  return SetStatus(
      gdiplus::GdipSetSmoothingMode(FNative, static_cast<gdiplus::SmoothingMode>(Mode)));
}

std::int32_t TGPGraphics::GetSmoothingMode() {
  // SmoothingModeInvalid is the fallback when reading fails.
  return ReadValue(gdiplus::GdipGetSmoothingMode, FNative, gdiplus::SmoothingModeInvalid);
}

Status TGPGraphics::SetCompositingQuality(std::int32_t Quality) {
  return SetStatus(gdiplus::GdipSetCompositingQuality(
      FNative, static_cast<gdiplus::CompositingQuality>(Quality)));
}

std::int32_t TGPGraphics::GetCompositingQuality() {
  // CompositingQualityInvalid is the fallback when reading fails.
  return ReadValue(gdiplus::GdipGetCompositingQuality, FNative, gdiplus::CompositingQualityInvalid);
}

// ---- Shapes ---------------------------------------------------------------------------------

Status TGPGraphics::DrawPath(const TGPPen* Pen, const TGPGraphicsPath* Path) {
  // A null Pen or Path is passed on as a null native rather than being skipped, so the failure is
  // kept.
  return SetStatus(gdiplus::GdipDrawPath(FNative, Pen ? Pen->Native() : nullptr,
                                         Path ? Path->Native() : nullptr));
}

Status TGPGraphics::FillPath(const TGPBrush& Brush, const TGPGraphicsPath& Path) {
  return SetStatus(gdiplus::GdipFillPath(FNative, Brush.Native(), Path.Native()));
}

Status TGPGraphics::FillRectangle(const TGPBrush& Brush, const TGPRectF& Rect) {
  // The rectangle form forwards to the four-float overload, which alone makes the native call.
  return FillRectangle(Brush, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::FillRectangle(const TGPBrush& Brush, float X, float Y, float Width,
                                  float Height) {
  return SetStatus(gdiplus::GdipFillRectangle(FNative, Brush.Native(), X, Y, Width, Height));
}

Status TGPGraphics::FillPolygon(const TGPBrush& Brush, const TGPPointF* Points, std::int32_t Count,
                                FillMode Mode) {
  // Alternate fills by crossing parity; Winding fills every area the outline winds around.
  return SetStatus(gdiplus::GdipFillPolygon(FNative, Brush.Native(), Points, Count, Mode));
}

Status TGPGraphics::FillPolygon(const TGPBrush& Brush, const TGPPoint* Points, std::int32_t Count,
                                FillMode Mode) {
  return SetStatus(gdiplus::GdipFillPolygonI(FNative, Brush.Native(), Points, Count, Mode));
}

Status TGPGraphics::DrawEllipse(const TGPPen& Pen, const TGPRectF& Rect) {
  return DrawEllipse(Pen, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::DrawEllipse(const TGPPen& Pen, float X, float Y, float Width, float Height) {
  return SetStatus(gdiplus::GdipDrawEllipse(FNative, Pen.Native(), X, Y, Width, Height));
}

Status TGPGraphics::DrawEllipse(const TGPPen& Pen, const TGPRect& Rect) {
  // TGPRect fields are int32, so this picks the integer overload, not the float one.
  return DrawEllipse(Pen, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::DrawEllipse(const TGPPen& Pen, std::int32_t X, std::int32_t Y,
                                std::int32_t Width, std::int32_t Height) {
  // Integer coordinates go to the integer native call without conversion.
  return SetStatus(gdiplus::GdipDrawEllipseI(FNative, Pen.Native(), X, Y, Width, Height));
}

Status TGPGraphics::FillEllipse(const TGPBrush& Brush, const TGPRectF& Rect) {
  return FillEllipse(Brush, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::FillEllipse(const TGPBrush& Brush, float X, float Y, float Width,
                                float Height) {
  return SetStatus(gdiplus::GdipFillEllipse(FNative, Brush.Native(), X, Y, Width, Height));
}

Status TGPGraphics::FillEllipse(const TGPBrush& Brush, const TGPRect& Rect) {
  // Like the TGPRect DrawEllipse, this reaches the integer native call.
  return FillEllipse(Brush, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::FillEllipse(const TGPBrush& Brush, std::int32_t X, std::int32_t Y,
                                std::int32_t Width, std::int32_t Height) {
  return SetStatus(gdiplus::GdipFillEllipseI(FNative, Brush.Native(), X, Y, Width, Height));
}

Status TGPGraphics::DrawArc(const TGPPen& Pen, float X, float Y, float Width, float Height,
                            float StartAngle, float SweepAngle) {
  // Angles are in degrees, measured clockwise from the x-axis.
  return SetStatus(
      gdiplus::GdipDrawArc(FNative, Pen.Native(), X, Y, Width, Height, StartAngle, SweepAngle));
}

Status TGPGraphics::DrawArc(const TGPPen& Pen, const TGPRectF& Rect, float StartAngle,
                            float SweepAngle) {
  return DrawArc(Pen, Rect.X, Rect.Y, Rect.Width, Rect.Height, StartAngle, SweepAngle);
}

Status TGPGraphics::DrawRectangle(const TGPPen& Pen, const TGPRectF& Rect) {
  return DrawRectangle(Pen, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::DrawRectangle(const TGPPen& Pen, float X, float Y, float Width, float Height) {
  return SetStatus(gdiplus::GdipDrawRectangle(FNative, Pen.Native(), X, Y, Width, Height));
}

Status TGPGraphics::DrawLine(const TGPPen& Pen, float X1, float Y1, float X2, float Y2) {
  return SetStatus(gdiplus::GdipDrawLine(FNative, Pen.Native(), X1, Y1, X2, Y2));
}

// ---- Images ---------------------------------------------------------------------------------

namespace {

gdiplus::GpImage* NativeImageOf(TGPImage* Image) {
  // Turns a null Image into a null native, so each draw call still reaches the flat interface and
  // its failure is kept.
  return Image ? Image->Native() : nullptr;
}

}  // namespace

Status TGPGraphics::DrawImage(TGPImage* Image, float X, float Y, float Width, float Height) {
  return SetStatus(gdiplus::GdipDrawImageRect(FNative, NativeImageOf(Image), X, Y, Width, Height));
}

Status TGPGraphics::DrawImage(TGPImage* Image, const TGPRectF& Rect) {
  return DrawImage(Image, Rect.X, Rect.Y, Rect.Width, Rect.Height);
}

Status TGPGraphics::DrawImage(TGPImage* Image, std::int32_t X, std::int32_t Y) {
  // No size is given, so the image's own dimensions decide how large it is drawn.
  return SetStatus(gdiplus::GdipDrawImageI(FNative, NativeImageOf(Image), X, Y));
}

Status TGPGraphics::DrawImageRect(TGPImage* Image, std::int32_t X, std::int32_t Y,
                                  std::int32_t Width, std::int32_t Height) {
  return SetStatus(gdiplus::GdipDrawImageRectI(FNative, NativeImageOf(Image), X, Y, Width, Height));
}

Status TGPGraphics::DrawImageRect(TGPImage* Image, const TGPRectF& Rect) {
  // Rounded as the platform rounds: halves to even.
  const auto round = [](float V) { return static_cast<std::int32_t>(std::lrint(V)); };
  // Example: Rect {0.5, 1.5, 10.5, 2.49} becomes 0, 2, 10, 2, then goes to the integer overload.
  return DrawImageRect(Image, round(Rect.X), round(Rect.Y), round(Rect.Width), round(Rect.Height));
}

Status TGPGraphics::DrawImage(TGPImage* Image, const TGPRectF& DestRect, float SrcX, float SrcY,
                              float SrcWidth, float SrcHeight, Unit_ SrcUnit,
                              const TGPImageAttributes* Attributes,
                              gdiplus::DrawImageAbort Callback, void* CallbackData) {
  // The source rectangle is in SrcUnit, and the destination is in world units. Callback, with
  // CallbackData, is handed to the flat call unchanged.
  return SetStatus(gdiplus::GdipDrawImageRectRect(
      FNative, NativeImageOf(Image), DestRect.X, DestRect.Y, DestRect.Width, DestRect.Height, SrcX,
      SrcY, SrcWidth, SrcHeight, SrcUnit, Attributes ? Attributes->Native() : nullptr, Callback,
      CallbackData));
}

// ---- Clipping -------------------------------------------------------------------------------

Status TGPGraphics::ExcludeClip(const TGPRectF& Rect) {
  // The clip is set with Exclude, so the rectangle is taken out of the current clip rather than
  // becoming the clip.
  return SetStatus(gdiplus::GdipSetClipRect(FNative, Rect.X, Rect.Y, Rect.Width, Rect.Height,
                                            gdiplus::CombineModeExclude));
}

Status TGPGraphics::ExcludeClip(const TGPRegion& Region) {
  // Region's area is taken out of the current clip.
  return SetStatus(
      gdiplus::GdipSetClipRegion(FNative, Region.Native(), gdiplus::CombineModeExclude));
}

Status TGPGraphics::SetClip(const TGPRegion& Region, CombineMode Mode) {
  // Mode says how Region meets the current clip; Replace, the default, discards the old clip.
  return SetStatus(gdiplus::GdipSetClipRegion(FNative, Region.Native(), Mode));
}

Status TGPGraphics::SetClip(const TGPGraphicsPath& Path, CombineMode Mode) {
  // The path's interior, under its fill mode, joins the clip by Mode.
  return SetStatus(gdiplus::GdipSetClipPath(FNative, Path.Native(), Mode));
}

Status TGPGraphics::ResetClip() {
  // Returns the clip to unlimited.
  return SetStatus(gdiplus::GdipResetClip(FNative));
}

// ---- Text -----------------------------------------------------------------------------------

Status TGPGraphics::MeasureString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                                  const TGPRectF& LayoutRect, const TGPStringFormat* Format,
                                  TGPRectF& BoundingBox, std::int32_t* CodepointsFitted,
                                  std::int32_t* LinesFilled) {
  // CodepointsFitted and LinesFilled may be null when those counts are not wanted.
  return SetStatus(gdiplus::GdipMeasureString(
      FNative, Text, Length, Font ? Font->Native() : nullptr, &LayoutRect,
      Format ? Format->Native() : nullptr, &BoundingBox, CodepointsFitted, LinesFilled));
}

Status TGPGraphics::MeasureString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                                  const TGPPointF& Origin, const TGPStringFormat* Format,
                                  TGPRectF& BoundingBox) {
  // The zero-size rectangle sets no width or height limit, so the text is laid out from Origin
  // without wrapping.
  return MeasureString(Text, Length, Font, TGPRectF{Origin.X, Origin.Y, 0, 0}, Format, BoundingBox);
}

Status TGPGraphics::MeasureString(std::string_view Text, std::int32_t Length, const TGPFont* Font,
                                  const TGPRectF& LayoutRect, TGPRectF& BoundingBox) {
  // No format: a null format goes through to the first overload.
  return MeasureString(Text, Length, Font, LayoutRect, nullptr, BoundingBox);
}

Status TGPGraphics::DrawString(std::string_view Text, std::int32_t, const TGPFont* Font,
                               const TGPPointF& Origin, const TGPStringFormat* Format,
                               const TGPBrush* Brush) {
  // Length is dropped and -1 is passed, but the rectangle overload ignores it as well.
  return DrawString(Text, -1, Font, TGPRectF{Origin.X, Origin.Y, 0, 0}, Format, Brush);
}

Status TGPGraphics::DrawString(std::string_view Text, std::int32_t, const TGPFont* Font,
                               const TGPPointF& Origin, const TGPBrush* Brush) {
  // With no format, this ends in the same rectangle overload.
  return DrawString(Text, -1, Font, Origin, nullptr, Brush);
}

Status TGPGraphics::DrawString(std::string_view Text, std::int32_t, const TGPFont* Font,
                               const TGPRectF& LayoutRect, const TGPStringFormat* Format,
                               const TGPBrush* Brush) {
  // The whole text, with its own length.
  const auto length = static_cast<std::int32_t>(UTF16Length(Text));
  // The count given is UTF16Length(Text), the unit the header gives for Length, not the byte size.
  // For "é" they differ: two bytes against one unit.
  return SetStatus(gdiplus::GdipDrawString(FNative, Text, length, Font ? Font->Native() : nullptr,
                                           &LayoutRect, Format ? Format->Native() : nullptr,
                                           Brush ? Brush->Native() : nullptr));
}

Status TGPGraphics::GetLastStatus() noexcept {
  // Reads and clears the status, the same as TGPMatrix::GetLastStatus.
  const Status last = FLastStatus;
  FLastStatus = gdiplus::Ok;
  return last;
}

}  // namespace nephora
