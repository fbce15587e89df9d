#pragma once
// Images and bitmaps of the flat drawing interface: loading through the picture codecs,
// format facts, thumbnails, turning and mirroring, pixels, and saving through the encoders.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/system/Environment.h"

namespace nephora {
class TBitmap;
class TStream;
}  // namespace nephora

namespace nephora::gdiplus {

// ---- Identifiers (our own values) -----------------------------------------------------------

/// Raw formats: what an image was loaded from. ImageFormatMemoryBMP marks images made in
/// memory (new bitmaps, thumbnails); ImageFormatEXIF is declared for callers and never given
/// (JPEG files report ImageFormatJPEG).
extern const TGUID ImageFormatUndefined;
extern const TGUID ImageFormatMemoryBMP;
extern const TGUID ImageFormatBMP;
extern const TGUID ImageFormatEMF;
extern const TGUID ImageFormatWMF;
extern const TGUID ImageFormatJPEG;
extern const TGUID ImageFormatPNG;
extern const TGUID ImageFormatGIF;
extern const TGUID ImageFormatTIFF;
extern const TGUID ImageFormatEXIF;
extern const TGUID ImageFormatIcon;

/// Encoder parameters: the JPEG quality (one Long value, 0 to 100) and the save flag
/// (EncoderValue; taken and otherwise ignored, since frames cannot be added).
extern const TGUID EncoderQuality;
extern const TGUID EncoderSaveFlag;

enum EncoderParameterValueType : std::int32_t {
  EncoderParameterValueTypeByte = 1,
  EncoderParameterValueTypeASCII = 2,
  EncoderParameterValueTypeShort = 3,
  EncoderParameterValueTypeLong = 4,
  EncoderParameterValueTypeRational = 5,
  EncoderParameterValueTypeLongRange = 6,
  EncoderParameterValueTypeUndefined = 7,
  EncoderParameterValueTypeRationalRange = 8,
  EncoderParameterValueTypePointer = 9
};

enum EncoderValue : std::int32_t {
  EncoderValueColorTypeCMYK,
  EncoderValueColorTypeYCCK,
  EncoderValueCompressionLZW,
  EncoderValueCompressionCCITT3,
  EncoderValueCompressionCCITT4,
  EncoderValueCompressionRle,
  EncoderValueCompressionNone,
  EncoderValueScanMethodInterlaced,
  EncoderValueScanMethodNonInterlaced,
  EncoderValueVersionGif87,
  EncoderValueVersionGif89,
  EncoderValueRenderProgressive,
  EncoderValueRenderNonProgressive,
  EncoderValueTransformRotate90,
  EncoderValueTransformRotate180,
  EncoderValueTransformRotate270,
  EncoderValueTransformFlipHorizontal,
  EncoderValueTransformFlipVertical,
  EncoderValueMultiFrame,
  EncoderValueLastFrame,
  EncoderValueFlush,
  EncoderValueFrameDimensionTime,
  EncoderValueFrameDimensionResolution,
  EncoderValueFrameDimensionPage
};

struct EncoderParameter {
  TGUID Guid;
  std::uint32_t NumberOfValues = 0;
  std::uint32_t Type = 0;  // EncoderParameterValueType
  void* Value = nullptr;
};

/// Count parameters in a row; a block for more than one is allocated by the caller.
struct EncoderParameters {
  std::uint32_t Count = 0;
  EncoderParameter Parameter[1];
};

inline constexpr std::uint32_t ImageCodecFlagsEncoder = 0x1;
inline constexpr std::uint32_t ImageCodecFlagsSupportBitmap = 0x4;
inline constexpr std::uint32_t ImageCodecFlagsBuiltin = 0x10000;

/// One installed encoder. The texts are static: they outlive every call.
struct ImageCodecInfo {
  TGUID Clsid;
  TGUID FormatID;
  const char* CodecName = nullptr;
  const char* FormatDescription = nullptr;
  const char* FilenameExtension = nullptr;
  const char* MimeType = nullptr;
  std::uint32_t Flags = 0;
  std::uint32_t Version = 0;
};

/// The number of encoders and the bytes GdipGetImageEncoders needs for them.
Status GdipGetImageEncodersSize(std::uint32_t* NumEncoders, std::uint32_t* Size) noexcept;
/// Fills Encoders (Size bytes) with the encoders, in the order "image/bmp", "image/jpeg",
/// "image/gif", "image/tiff", "image/png". InvalidParameter when NumEncoders is not their
/// number, InsufficientBuffer when Size is too small.
Status GdipGetImageEncoders(std::uint32_t NumEncoders, std::uint32_t Size,
                            ImageCodecInfo* Encoders) noexcept;

// ---- Images ---------------------------------------------------------------------------------

/// Loads a BMP, JPEG, PNG, GIF (first frame), TIFF (first page) or icon file (its largest
/// entry), or a placeable WMF or EMF file (its size only: metafiles are not drawn). Unknown
/// content answers UnknownImageFormat, damaged content InvalidParameter, a missing file
/// FileNotFound. The ICM forms load alike: embedded colour profiles are not applied.
Status GdipLoadImageFromFile(std::string_view FileName, GpImage** Image) noexcept;
Status GdipLoadImageFromFileICM(std::string_view FileName, GpImage** Image) noexcept;
/// Loads the bytes from Stream's position to its end.
Status GdipLoadImageFromStream(TStream* Stream, GpImage** Image) noexcept;
Status GdipLoadImageFromStreamICM(TStream* Stream, GpImage** Image) noexcept;
Status GdipDisposeImage(GpImage* Image) noexcept;

Status GdipGetImageRawFormat(GpImage* Image, TGUID* Format) noexcept;
Status GdipGetImageWidth(GpImage* Image, std::uint32_t* Width) noexcept;
Status GdipGetImageHeight(GpImage* Image, std::uint32_t* Height) noexcept;
/// The format of the file as stored (palette, depth, alpha); grey images report
/// PixelFormat8bppIndexed (a grey palette), metafiles PixelFormat32bppRGB.
Status GdipGetImagePixelFormat(GpImage* Image, PixelFormat* Format) noexcept;

/// A new bitmap of the image scaled to Width x Height (a side of 0 becomes 120), 32 bits per
/// pixel with premultiplied alpha, raw format MemoryBMP. Callback, when given, is asked once
/// before scaling.
Status GdipGetImageThumbnail(GpImage* Image, std::uint32_t Width, std::uint32_t Height,
                             GpImage** Thumbnail, GetThumbnailImageAbort Callback,
                             void* CallbackData) noexcept;
/// ObjectBusy while a drawing surface is open on the image.
Status GdipImageRotateFlip(GpImage* Image, RotateFlipType Type) noexcept;

/// Encodes the pixels with the encoder Clsid names (UnknownImageFormat for none) and writes
/// the file in place of any old one, or at Stream's position. Params may be nil.
Status GdipSaveImageToFile(GpImage* Image, std::string_view FileName, const TGUID* Clsid,
                           const EncoderParameters* Params) noexcept;
Status GdipSaveImageToStream(GpImage* Image, TStream* Stream, const TGUID* Clsid,
                             const EncoderParameters* Params) noexcept;
/// Adding frames to a saved file: NotImplemented (every encoder writes one frame).
Status GdipSaveAdd(GpImage* Image, const EncoderParameters* Params) noexcept;
Status GdipSaveAddImage(GpImage* Image, GpImage* NewImage,
                        const EncoderParameters* Params) noexcept;

// ---- Bitmaps --------------------------------------------------------------------------------

/// As GdipLoadImageFromStream; a metafile answers NotImplemented.
Status GdipCreateBitmapFromStream(TStream* Stream, GpBitmap** Bitmap) noexcept;
Status GdipCreateBitmapFromStreamICM(TStream* Stream, GpBitmap** Bitmap) noexcept;
/// A new bitmap in memory, transparent black (black for formats without alpha). Only
/// Stride 0 with no Scan0 is offered: a caller's pixel buffer answers NotImplemented.
Status GdipCreateBitmapFromScan0(std::int32_t Width, std::int32_t Height, std::int32_t Stride,
                                 PixelFormat Format, std::uint8_t* Scan0,
                                 GpBitmap** Bitmap) noexcept;
/// Pixels as straight ARGB; a pixel outside the bitmap answers InvalidParameter. Formats
/// without alpha keep the colour and make the pixel opaque.
Status GdipBitmapGetPixel(GpBitmap* Bitmap, std::int32_t X, std::int32_t Y, ARGB* Color) noexcept;
Status GdipBitmapSetPixel(GpBitmap* Bitmap, std::int32_t X, std::int32_t Y, ARGB Color) noexcept;
/// A platform bitmap of the pixels laid over Background: 24 bits per pixel when Background is
/// opaque, else 32 bits with alpha. The caller owns it.
Status GdipCreateHBITMAPFromBitmap(GpBitmap* Bitmap, std::unique_ptr<TBitmap>* Result,
                                   ARGB Background) noexcept;

}  // namespace nephora::gdiplus
