// Brushes and pens: each call goes to the flat interface and keeps its failure.

#include "imaging/CloudGDIPBrush.h"

#include <new>

#include "imaging/CloudGDIPDraw.h"
#include "imaging/CloudGDIPImage.h"

namespace nephora {

// ---- Brushes --------------------------------------------------------------------------------

TGPBrush::TGPBrush() noexcept : TGdiplusBase(gdiplus::NotImplemented) {}

// Takes ownership of Native, which the destructor deletes; S becomes the initial last status.
TGPBrush::TGPBrush(gdiplus::GpBrush* Native, Status S) noexcept
    : TGdiplusBase(S), FNative(Native) {}

// Leaves the base status at Ok. Derived constructors then assign the creation status straight to
// FLastStatus, so an Ok result is recorded too, which SetStatus would skip.
TGPBrush::TGPBrush(TEmpty) noexcept {}

// Each wrapper is the only owner of its handle, since copying is deleted; an empty wrapper deletes
// nothing.
TGPBrush::~TGPBrush() {
  if (FNative) gdiplus::GdipDeleteBrush(FNative);
}

TGPSolidBrush::TGPSolidBrush(ARGB Color) noexcept : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateSolidFill(Color, &FNative);
}

// An empty wrapper with status Ok, which TGPPen::GetBrush fills with a native brush.
TGPSolidBrush::TGPSolidBrush() noexcept : TGPBrush(TEmpty()) {}

TGPHatchBrush::TGPHatchBrush(HatchStyle Style, ARGB ForeColor, ARGB BackColor) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateHatchBrush(Style, ForeColor, BackColor, &FNative);
}

TGPHatchBrush::TGPHatchBrush() noexcept : TGPBrush(TEmpty()) {}

HatchStyle TGPHatchBrush::GetHatchStyle() {
  // Answers HatchStyleHorizontal when the read fails, with the failure kept.
  return ReadValue(gdiplus::GdipGetHatchStyle, FNative, gdiplus::HatchStyleHorizontal);
}

Status TGPHatchBrush::GetForegroundColor(ARGB& Color) {
  return SetStatus(gdiplus::GdipGetHatchForegroundColor(FNative, &Color));
}

Status TGPHatchBrush::GetBackgroundColor(ARGB& Color) {
  return SetStatus(gdiplus::GdipGetHatchBackgroundColor(FNative, &Color));
}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, WrapMode Wrap) noexcept : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateTexture(Image.Native(), Wrap, &FNative);
}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, WrapMode Wrap, const TGPRectF& Rect) noexcept
    : TGPTextureBrush(Image, Wrap, Rect.X, Rect.Y, Rect.Width, Rect.Height) {}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, WrapMode Wrap, const TGPRect& Rect) noexcept
    : TGPTextureBrush(Image, Wrap, Rect.X, Rect.Y, Rect.Width, Rect.Height) {}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, WrapMode Wrap, float X, float Y, float Width,
                                 float Height) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateTexture2(Image.Native(), Wrap, X, Y, Width, Height, &FNative);
}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, WrapMode Wrap, std::int32_t X, std::int32_t Y,
                                 std::int32_t Width, std::int32_t Height) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateTexture2I(Image.Native(), Wrap, X, Y, Width, Height, &FNative);
}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, const TGPRectF& Rect,
                                 const TGPImageAttributes* Attributes) noexcept
    : TGPBrush(TEmpty()) {
  // A nil Attributes is passed on as a nil native handle.
  FLastStatus =
      gdiplus::GdipCreateTextureIA(Image.Native(), Attributes ? Attributes->Native() : nullptr,
                                   Rect.X, Rect.Y, Rect.Width, Rect.Height, &FNative);
}

TGPTextureBrush::TGPTextureBrush(TGPImage& Image, const TGPRect& Rect,
                                 const TGPImageAttributes* Attributes) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus =
      gdiplus::GdipCreateTextureIAI(Image.Native(), Attributes ? Attributes->Native() : nullptr,
                                    Rect.X, Rect.Y, Rect.Width, Rect.Height, &FNative);
}

TGPTextureBrush::TGPTextureBrush() noexcept : TGPBrush(TEmpty()) {}

Status TGPTextureBrush::ResetTransform() {
  return SetStatus(gdiplus::GdipResetTextureTransform(FNative));
}

Status TGPTextureBrush::TranslateTransform(float Dx, float Dy, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipTranslateTextureTransform(FNative, Dx, Dy, Order));
}

Status TGPTextureBrush::ScaleTransform(float Sx, float Sy, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipScaleTextureTransform(FNative, Sx, Sy, Order));
}

Status TGPTextureBrush::RotateTransform(float Angle, MatrixOrder Order) {
  return SetStatus(gdiplus::GdipRotateTextureTransform(FNative, Angle, Order));
}

Status TGPTextureBrush::SetWrapMode(WrapMode Wrap) {
  return SetStatus(gdiplus::GdipSetTextureWrapMode(FNative, Wrap));
}

WrapMode TGPTextureBrush::GetWrapMode() {
  // Answers WrapModeTile when the read fails.
  return ReadValue(gdiplus::GdipGetTextureWrapMode, FNative, gdiplus::WrapModeTile);
}

std::unique_ptr<TGPImage> TGPTextureBrush::GetImage() {
  gdiplus::GpImage* image = nullptr;
  SetStatus(gdiplus::GdipGetTextureImage(FNative, &image));
  // This hands on FLastStatus rather than this call's result, so an earlier failure travels with
  // the new image even when this read succeeded.
  return internal::WrapNativeImage(image, FLastStatus);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& Point1, const TGPPointF& Point2,
                                               ARGB Color1, ARGB Color2) noexcept
    : TGPBrush(TEmpty()) {
  // Every linear gradient constructor fixes the wrap mode at WrapModeTile.
  FLastStatus = gdiplus::GdipCreateLineBrush(&Point1, &Point2, Color1, Color2,
                                             gdiplus::WrapModeTile, &FNative);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& Point1, const TGPPoint& Point2,
                                               ARGB Color1, ARGB Color2) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateLineBrushI(&Point1, &Point2, Color1, Color2,
                                              gdiplus::WrapModeTile, &FNative);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2,
                                               LinearGradientMode Mode) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateLineBrushFromRect(&Rect, Color1, Color2, Mode,
                                                     gdiplus::WrapModeTile, &FNative);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& Rect, ARGB Color1, ARGB Color2,
                                               LinearGradientMode Mode) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateLineBrushFromRectI(&Rect, Color1, Color2, Mode,
                                                      gdiplus::WrapModeTile, &FNative);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2,
                                               float Angle, bool IsAngleScalable) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateLineBrushFromRectWithAngle(
      &Rect, Color1, Color2, Angle, IsAngleScalable, gdiplus::WrapModeTile, &FNative);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& Rect, ARGB Color1, ARGB Color2,
                                               float Angle, bool IsAngleScalable) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreateLineBrushFromRectWithAngleI(
      &Rect, Color1, Color2, Angle, IsAngleScalable, gdiplus::WrapModeTile, &FNative);
}

// Defaulted, so it runs TGPBrush(): no native brush and status NotImplemented.
TGPLinearGradientBrush::TGPLinearGradientBrush() noexcept = default;

Status TGPLinearGradientBrush::SetGammaCorrection(bool UseGammaCorrection) {
  return SetStatus(gdiplus::GdipSetLineGammaCorrection(FNative, UseGammaCorrection));
}

Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* PresetColors,
                                                      const float* BlendPositions,
                                                      std::int32_t Count) {
  // Returns before any flat call and without SetStatus, so LastStatus is unchanged.
  if (Count <= 0) return gdiplus::InvalidParameter;
  return SetStatus(gdiplus::GdipSetLinePresetBlend(FNative, PresetColors, BlendPositions, Count));
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath& Path) noexcept
    : TGPBrush(TEmpty()) {
  FLastStatus = gdiplus::GdipCreatePathGradientFromPath(Path.Native(), &FNative);
}

Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* PresetColors,
                                                    const float* BlendPositions,
                                                    std::int32_t Count) {
  // This check also rejects a nil colour array, which the linear brush's version does not test.
  if (Count <= 0 || !PresetColors) return gdiplus::InvalidParameter;
  return SetStatus(
      gdiplus::GdipSetPathGradientPresetBlend(FNative, PresetColors, BlendPositions, Count));
}

Status TGPPathGradientBrush::SetGammaCorrection(bool UseGammaCorrection) {
  return SetStatus(gdiplus::GdipSetPathGradientGammaCorrection(FNative, UseGammaCorrection));
}

Status TGPPathGradientBrush::SetWrapMode(WrapMode Wrap) {
  return SetStatus(gdiplus::GdipSetPathGradientWrapMode(FNative, Wrap));
}

Status TGPPathGradientBrush::GetCenterColor(ARGB& Color) {
  // Answers the kept last status, not this call's result. After an earlier failure, a successful
  // read here still answers that failure.
  SetStatus(gdiplus::GdipGetPathGradientCenterColor(FNative, &Color));
  return FLastStatus;
}

Status TGPPathGradientBrush::SetCenterColor(ARGB Color) {
  SetStatus(gdiplus::GdipSetPathGradientCenterColor(FNative, Color));
  return FLastStatus;
}

std::int32_t TGPPathGradientBrush::GetPointCount() {
  // Answers 0 when the read fails.
  return ReadValue(gdiplus::GdipGetPathGradientPointCount, FNative, 0);
}

Status TGPPathGradientBrush::GetSurroundColors(ARGB* Colors, std::int32_t& Count) {
  // A nil buffer is recorded directly as the last status, replacing any earlier failure.
  if (!Colors) {
    FLastStatus = gdiplus::InvalidParameter;
    return FLastStatus;
  }
  std::int32_t n = 0;
  // The count's own status decides: a failure kept from an earlier call must not stop this
  // one (brushes have no GetLastStatus to clear it).
  const Status counted = SetStatus(gdiplus::GdipGetPathGradientSurroundColorCount(FNative, &n));
  if (counted != gdiplus::Ok) return counted;
  // With 4 surround colours, a Count of 3 gives InsufficientBuffer and Count stays at 3. A count
  // of 0 is refused in the same way.
  if (Count < n || n <= 0) {
    FLastStatus = gdiplus::InsufficientBuffer;
    return FLastStatus;
  }
  // The native call gets exactly n as its capacity even when Count is larger. With Count 6 and n
  // 4, four colours are read and Count becomes 4.
  std::int32_t read = n;
  const Status status =
      SetStatus(gdiplus::GdipGetPathGradientSurroundColorsWithCount(FNative, Colors, &read));
  if (status == gdiplus::Ok) Count = n;
  return status;
}

Status TGPPathGradientBrush::SetSurroundColors(const ARGB* Colors, std::int32_t& Count) {
  // GetPointCount runs only when colours are given. If its read fails it yields 0, and
  // InvalidParameter then replaces the failure it kept.
  const std::int32_t points = Colors ? GetPointCount() : 0;
  if (!Colors || points <= 0 || Count > points) {
    FLastStatus = gdiplus::InvalidParameter;
    return FLastStatus;
  }
  // The native call reads the count through taken and may rewrite it. On success Count takes that
  // value: with 5 points and Count 3, three colours are set.
  std::int32_t taken = Count;
  const Status status =
      SetStatus(gdiplus::GdipSetPathGradientSurroundColorsWithCount(FNative, Colors, &taken));
  if (status == gdiplus::Ok) Count = taken;
  return status;
}

Status TGPPathGradientBrush::GetCenterPoint(TGPPointF& Point) {
  return SetStatus(gdiplus::GdipGetPathGradientCenterPoint(FNative, &Point));
}

Status TGPPathGradientBrush::GetCenterPoint(TGPPoint& Point) {
  return SetStatus(gdiplus::GdipGetPathGradientCenterPointI(FNative, &Point));
}

Status TGPPathGradientBrush::SetCenterPoint(const TGPPointF& Point) {
  return SetStatus(gdiplus::GdipSetPathGradientCenterPoint(FNative, &Point));
}

Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& Point) {
  return SetStatus(gdiplus::GdipSetPathGradientCenterPointI(FNative, &Point));
}

// ---- Pens -----------------------------------------------------------------------------------

TGPPen::TGPPen(ARGB Color, float Width) noexcept {
  // The width is in world units. The base starts at Ok, and the creation result then replaces it.
  FLastStatus = gdiplus::GdipCreatePen1(Color, Width, gdiplus::UnitWorld, &FNative);
}

TGPPen::TGPPen(const TGPBrush& Brush, float Width) noexcept {
  FLastStatus = gdiplus::GdipCreatePen2(Brush.Native(), Width, gdiplus::UnitWorld, &FNative);
}

// Takes ownership of Native, which the destructor deletes.
TGPPen::TGPPen(gdiplus::GpPen* Native, Status S) noexcept : TGdiplusBase(S), FNative(Native) {}

TGPPen::~TGPPen() {
  if (FNative) gdiplus::GdipDeletePen(FNative);
}

std::unique_ptr<TGPBrush> TGPPen::GetBrush() {
  std::unique_ptr<TGPBrush> brush;
  // A failed type read yields PenTypeUnknown and so reaches the default case, which answers nil
  // with the failure kept on the pen.
  switch (GetPenType()) {
    case gdiplus::PenTypeSolidColor:
      brush.reset(new TGPSolidBrush());
      break;
    case gdiplus::PenTypeHatchFill:
      brush.reset(new TGPHatchBrush());
      break;
    case gdiplus::PenTypeTextureFill:
      brush.reset(new TGPTextureBrush());
      break;
    case gdiplus::PenTypePathGradient:
      // A path-gradient fill gets a plain TGPBrush, status NotImplemented, because the path
      // gradient class has no empty constructor.
      brush.reset(new TGPBrush());
      break;
    case gdiplus::PenTypeLinearGradient:
      brush.reset(new TGPLinearGradientBrush());
      break;
    default:
      return nullptr;
  }
  gdiplus::GpBrush* native = nullptr;
  // The status of fetching the fill is kept on the pen, not on the new brush. The brush keeps its
  // class's initial status and, when the fetch fails, a nil handle.
  SetStatus(gdiplus::GdipGetPenBrushFill(FNative, &native));
  // Friendship lets the pen set the handle. The new wrapper owns it from here and deletes it when
  // destroyed.
  brush->FNative = native;
  return brush;
}

DashStyle TGPPen::GetDashStyle() {
  return ReadValue(gdiplus::GdipGetPenDashStyle, FNative, gdiplus::DashStyleSolid);
}

PenType TGPPen::GetPenType() {
  // Answers PenTypeUnknown when the read fails, which GetBrush treats as no brush.
  return ReadValue(gdiplus::GdipGetPenFillType, FNative, gdiplus::PenTypeUnknown);
}

Status TGPPen::SetBrush(const TGPBrush& Brush) {
  return SetStatus(gdiplus::GdipSetPenBrushFill(FNative, Brush.Native()));
}

Status TGPPen::SetDashStyle(DashStyle Style) {
  return SetStatus(gdiplus::GdipSetPenDashStyle(FNative, Style));
}

Status TGPPen::SetEndCap(std::int32_t Cap) {
  // Cap is cast to the LineCap enumeration as given.
  return SetStatus(gdiplus::GdipSetPenEndCap(FNative, static_cast<gdiplus::LineCap>(Cap)));
}

}  // namespace nephora
