// Images, bitmaps, image attributes and the stream adapter.

#include "imaging/CloudGDIPImage.h"

#include <new>

#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace nephora {

namespace internal {

// Allocates without throwing, so on failure Native is disposed here instead of leaking; the result
// can be null, and a null Native is wrapped as it is.
std::unique_ptr<TGPImage> WrapNativeImage(gdiplus::GpImage* Native, Status S) noexcept {
  auto* image = new (std::nothrow) TGPImage(Native, S);
  if (!image && Native) gdiplus::GdipDisposeImage(Native);
  return std::unique_ptr<TGPImage>(image);
}

}  // namespace internal

// ---- Images ---------------------------------------------------------------------------------

TGPImage::TGPImage(std::string_view FileName, bool UseEmbeddedColorManagement) noexcept {
  // The load's status becomes the last status; the destructor disposes FNative only when the load
  // left it non-null.
  FLastStatus = UseEmbeddedColorManagement ? gdiplus::GdipLoadImageFromFileICM(FileName, &FNative)
                                           : gdiplus::GdipLoadImageFromFile(FileName, &FNative);
}

TGPImage::TGPImage(TStream& Stream, bool UseEmbeddedColorManagement) noexcept {
  // Same as the file load, with the stream in place of the name.
  FLastStatus = UseEmbeddedColorManagement ? gdiplus::GdipLoadImageFromStreamICM(&Stream, &FNative)
                                           : gdiplus::GdipLoadImageFromStream(&Stream, &FNative);
}

// Takes ownership of Native, which the destructor disposes.
TGPImage::TGPImage(gdiplus::GpImage* Native, Status S) noexcept
    : TGdiplusBase(S), FNative(Native) {}

// Leaves FNative null and loads nothing, so a derived constructor can create the native object
// itself.
TGPImage::TGPImage(TEmpty) noexcept {}

TGPImage::~TGPImage() {
  if (FNative) gdiplus::GdipDisposeImage(FNative);
}

TGPImageFormat TGPImage::GetFormat() {
  // Maps raw-format GUIDs to the enum; the first match wins, and an unknown GUID gives
  // ifUndefined.
  static const struct {
    const TGUID& Id;
    TGPImageFormat Format;
  } Formats[] = {{gdiplus::ImageFormatIcon, ifIcon}, {gdiplus::ImageFormatEXIF, ifEXIF},
                 {gdiplus::ImageFormatTIFF, ifTIFF}, {gdiplus::ImageFormatPNG, ifPNG},
                 {gdiplus::ImageFormatGIF, ifGIF},   {gdiplus::ImageFormatJPEG, ifJPEG},
                 {gdiplus::ImageFormatWMF, ifWMF},   {gdiplus::ImageFormatEMF, ifEMF},
                 {gdiplus::ImageFormatBMP, ifBMP},   {gdiplus::ImageFormatMemoryBMP, ifMemoryBMP}};
  TGUID raw;
  // The raw format's status is not kept.
  if (gdiplus::GdipGetImageRawFormat(FNative, &raw) != gdiplus::Ok) return ifUndefined;
  for (const auto& f : Formats)
    if (raw == f.Id) return f.Format;
  return ifUndefined;
}

std::uint32_t TGPImage::GetWidth() {
  std::uint32_t width = 0;
  // The flat status is recorded, and a failure gives 0 rather than whatever the out value holds.
  return SetStatus(gdiplus::GdipGetImageWidth(FNative, &width)) == gdiplus::Ok ? width : 0;
}

std::uint32_t TGPImage::GetHeight() {
  std::uint32_t height = 0;
  return SetStatus(gdiplus::GdipGetImageHeight(FNative, &height)) == gdiplus::Ok ? height : 0;
}

PixelFormat TGPImage::GetPixelFormat() {
  return ReadValue(gdiplus::GdipGetImagePixelFormat, FNative, gdiplus::PixelFormatUndefined);
}

std::uint32_t TGPImage::GetPixelDepth() {
  // Bits 8-15 of the pixel format code hold the bits per pixel: 0x00021808 gives 0x18, that is 24.
  return static_cast<std::uint32_t>(GetPixelFormat()) >> 8 & 0xFF;
}

bool TGPImage::HasAlphaChannel() {
  // A flag test on the format code; an undefined format has neither the alpha nor the indexed
  // flag.
  return (GetPixelFormat() & gdiplus::PixelFormatAlpha) != 0;
}

bool TGPImage::HasPalette() {
  return (GetPixelFormat() & gdiplus::PixelFormatIndexed) != 0;
}

std::unique_ptr<TGPImage> TGPImage::GetThumbnailImage(std::uint32_t ThumbWidth,
                                                      std::uint32_t ThumbHeight,
                                                      gdiplus::GetThumbnailImageAbort Callback,
                                                      void* CallbackData) {
  gdiplus::GpImage* thumbnail = nullptr;
  // The status is recorded on this image first, then copied into the thumbnail's wrapper, so both
  // report the same result.
  SetStatus(gdiplus::GdipGetImageThumbnail(FNative, ThumbWidth, ThumbHeight, &thumbnail, Callback,
                                           CallbackData));
  // A failed call still yields a wrapper, around a null image, unless the allocation itself fails.
  return internal::WrapNativeImage(thumbnail, FLastStatus);
}

Status TGPImage::Save(std::string_view FileName, const TGUID& ClsidEncoder,
                      const EncoderParameters* Params) {
  // The encode's status is kept as the last status and also returned.
  return SetStatus(gdiplus::GdipSaveImageToFile(FNative, FileName, &ClsidEncoder, Params));
}

Status TGPImage::Save(TStream& Stream, const TGUID& ClsidEncoder, const EncoderParameters* Params) {
  return SetStatus(gdiplus::GdipSaveImageToStream(FNative, &Stream, &ClsidEncoder, Params));
}

Status TGPImage::SaveAdd(TGPImage* NewImage, const EncoderParameters* Params) {
  // Without a second image the flat call is never made; InvalidParameter is recorded and returned.
  if (!NewImage) return SetStatus(gdiplus::InvalidParameter);
  return SetStatus(gdiplus::GdipSaveAddImage(FNative, NewImage->FNative, Params));
}

Status TGPImage::RotateFlip(RotateFlipType Type) {
  return SetStatus(gdiplus::GdipImageRotateFlip(FNative, Type));
}

// ---- Bitmaps --------------------------------------------------------------------------------

TGPBitmap::TGPBitmap(TStream& Stream, bool UseEmbeddedColorManagement) noexcept
    : TGPImage(TEmpty()) {
  // The base is built empty, so FNative is filled by the bitmap creator instead of the image
  // loader.
  FLastStatus = UseEmbeddedColorManagement
                    ? gdiplus::GdipCreateBitmapFromStreamICM(&Stream, &FNative)
                    : gdiplus::GdipCreateBitmapFromStream(&Stream, &FNative);
}

// Status Ok is assumed; Native is owned and disposed by the base destructor.
TGPBitmap::TGPBitmap(gdiplus::GpBitmap* Native) noexcept : TGPImage(Native, gdiplus::Ok) {}

TGPBitmap::TGPBitmap(std::int32_t Width, std::int32_t Height, PixelFormat Format) noexcept
    : TGPImage(TEmpty()) {
  // Stride 0 and a null pixel pointer let the flat interface allocate the pixel memory itself.
  FLastStatus = gdiplus::GdipCreateBitmapFromScan0(Width, Height, 0, Format, nullptr, &FNative);
}

std::unique_ptr<TGPBitmap> TGPBitmap::FromStream(TStream& Stream, bool UseEmbeddedColorManagement) {
  // Unlike the constructors this can throw on allocation; a failed decode still yields an object
  // whose last status reports it.
  return std::make_unique<TGPBitmap>(Stream, UseEmbeddedColorManagement);
}

Status TGPBitmap::GetHBITMAP(ARGB ColorBackground, std::unique_ptr<TBitmap>& Bitmap) {
  return SetStatus(gdiplus::GdipCreateHBITMAPFromBitmap(FNative, &Bitmap, ColorBackground));
}

Status TGPBitmap::GetPixel(std::int32_t X, std::int32_t Y, ARGB& Color) {
  // Color is written by the flat call, so check the returned status before using it.
  return SetStatus(gdiplus::GdipBitmapGetPixel(FNative, X, Y, &Color));
}

Status TGPBitmap::SetPixel(std::int32_t X, std::int32_t Y, ARGB Color) {
  return SetStatus(gdiplus::GdipBitmapSetPixel(FNative, X, Y, Color));
}

// ---- Image attributes -----------------------------------------------------------------------

TGPImageAttributes::TGPImageAttributes() noexcept {
  // The creation status becomes the last status; FNative is disposed only when non-null.
  FLastStatus = gdiplus::GdipCreateImageAttributes(&FNative);
}

TGPImageAttributes::TGPImageAttributes(gdiplus::GpImageAttributes* Native, Status S) noexcept
    : TGdiplusBase(S), FNative(Native) {}

TGPImageAttributes::~TGPImageAttributes() {
  if (FNative) gdiplus::GdipDisposeImageAttributes(FNative);
}

std::unique_ptr<TGPImageAttributes> TGPImageAttributes::Clone() {
  gdiplus::GpImageAttributes* clone = nullptr;
  SetStatus(gdiplus::GdipCloneImageAttributes(FNative, &clone));
  // The wrapper carries the status of the clone call, even when no clone was made.
  return std::make_unique<TGPImageAttributes>(clone, FLastStatus);
}

Status TGPImageAttributes::SetToIdentity(ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesToIdentity(FNative, Type));
}

Status TGPImageAttributes::Reset(ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipResetImageAttributes(FNative, Type));
}

Status TGPImageAttributes::SetColorMatrix(const ColorMatrix& Matrix, ColorMatrixFlags Mode,
                                          ColorAdjustType Type) {
  // true enables the setting; the grey matrix is passed as null, so only the colour matrix is set.
  return SetStatus(
      gdiplus::GdipSetImageAttributesColorMatrix(FNative, Type, true, &Matrix, nullptr, Mode));
}

Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType Type) {
  // false disables the category's matrix setting, so null matrices and the default flags fill the
  // other arguments.
  return SetStatus(gdiplus::GdipSetImageAttributesColorMatrix(
      FNative, Type, false, nullptr, nullptr, gdiplus::ColorMatrixFlagsDefault));
}

Status TGPImageAttributes::SetColorMatrices(const ColorMatrix& Color, const ColorMatrix& Grey,
                                            ColorMatrixFlags Mode, ColorAdjustType Type) {
  return SetStatus(
      gdiplus::GdipSetImageAttributesColorMatrix(FNative, Type, true, &Color, &Grey, Mode));
}

Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType Type) {
  // Both matrices are set by one flat call, so the same disabling call clears both.
  return ClearColorMatrix(Type);
}

Status TGPImageAttributes::SetThreshold(float Threshold, ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesThreshold(FNative, Type, true, Threshold));
}

Status TGPImageAttributes::ClearThreshold(ColorAdjustType Type) {
  // false disables the threshold; the 0 only fills the value argument, as in the other Clear
  // methods below.
  return SetStatus(gdiplus::GdipSetImageAttributesThreshold(FNative, Type, false, 0));
}

Status TGPImageAttributes::SetGamma(float Gamma, ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesGamma(FNative, Type, true, Gamma));
}

Status TGPImageAttributes::ClearGamma(ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesGamma(FNative, Type, false, 0));
}

Status TGPImageAttributes::SetNoOp(ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesNoOp(FNative, Type, true));
}

Status TGPImageAttributes::ClearNoOp(ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesNoOp(FNative, Type, false));
}

Status TGPImageAttributes::SetColorKey(ARGB ColorLow, ARGB ColorHigh, ColorAdjustType Type) {
  return SetStatus(
      gdiplus::GdipSetImageAttributesColorKeys(FNative, Type, true, ColorLow, ColorHigh));
}

Status TGPImageAttributes::ClearColorKey(ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesColorKeys(FNative, Type, false, 0, 0));
}

Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags ChannelFlags, ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesOutputChannel(FNative, Type, true, ChannelFlags));
}

Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType Type) {
  // ColorChannelFlagsLast only fills the flag argument of the disabling call.
  return SetStatus(gdiplus::GdipSetImageAttributesOutputChannel(FNative, Type, false,
                                                                gdiplus::ColorChannelFlagsLast));
}

Status TGPImageAttributes::SetOutputChannelColorProfile(std::string_view ColorProfileFilename,
                                                        ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesOutputChannelColorProfile(FNative, Type, true,
                                                                            ColorProfileFilename));
}

Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType Type) {
  // An empty name fills the file argument of the disabling call.
  return SetStatus(
      gdiplus::GdipSetImageAttributesOutputChannelColorProfile(FNative, Type, false, {}));
}

Status TGPImageAttributes::SetRemapTable(std::uint32_t MapSize, const ColorMap* Map,
                                         ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipSetImageAttributesRemapTable(FNative, Type, true, MapSize, Map));
}

Status TGPImageAttributes::ClearRemapTable(ColorAdjustType Type) {
  // A zero size and a null map go with the disabling call.
  return SetStatus(gdiplus::GdipSetImageAttributesRemapTable(FNative, Type, false, 0, nullptr));
}

Status TGPImageAttributes::SetBrushRemapTable(std::uint32_t MapSize, const ColorMap* Map) {
  // Fixes the category to brush, so the remap tables of other categories are not touched.
  return SetRemapTable(MapSize, Map, gdiplus::ColorAdjustTypeBrush);
}

Status TGPImageAttributes::ClearBrushRemapTable() {
  return ClearRemapTable(gdiplus::ColorAdjustTypeBrush);
}

Status TGPImageAttributes::SetWrapMode(WrapMode Wrap, ARGB Color, bool Clamp) {
  // The only setter here without a category argument.
  return SetStatus(gdiplus::GdipSetImageAttributesWrapMode(FNative, Wrap, Color, Clamp));
}

Status TGPImageAttributes::GetAdjustedPalette(ColorPalette* Palette, ColorAdjustType Type) {
  return SetStatus(gdiplus::GdipGetImageAttributesAdjustedPalette(FNative, Palette, Type));
}

Status TGPImageAttributes::GetLastStatus() noexcept {
  // Read, then reset, so a second call straight after gives Ok.
  const Status last = FLastStatus;
  FLastStatus = gdiplus::Ok;
  return last;
}

// ---- Stream adapter -------------------------------------------------------------------------

void TFixedStreamAdapter::Stat(TStatStg& Stat, std::uint32_t Flags) {
  // The base runs first, so the clear acts on what it wrote.
  TStreamAdapter::Stat(Stat, Flags);
  Stat.Name.clear();
}

}  // namespace nephora
