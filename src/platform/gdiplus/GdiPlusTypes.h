#pragma once
// The flat drawing and imaging interface (a stand-in over Cairo and the picture codecs):
// status codes, enumerations, value records and the opaque handles shared by its calls.
// Every call answers a Status and never raises; a nil handle or a nil result pointer answers
// InvalidParameter, and so does an enumeration argument outside its values (the enumerations
// are 32-bit integers, so that callers may pass any). Handles are used by one thread at a
// time.

#include <cstdint>

namespace nephora::gdiplus {

/// The outcome of every call, in this order.
enum Status : std::int32_t {
  Ok,
  GenericError,
  InvalidParameter,
  OutOfMemory,
  ObjectBusy,
  InsufficientBuffer,
  NotImplemented,
  Win32Error,
  WrongState,
  Aborted,
  FileNotFound,
  ValueOverflow,
  AccessDenied,
  UnknownImageFormat,
  FontFamilyNotFound,
  FontStyleNotFound,
  NotTrueTypeFont,
  UnsupportedGdiplusVersion,
  GdiplusNotInitialized,
  PropertyNotFound,
  PropertyNotSupported
};

/// A colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7 (not premultiplied).
using ARGB = std::uint32_t;

constexpr ARGB MakeARGB(std::uint8_t A, std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
  return static_cast<ARGB>(A) << 24 | static_cast<ARGB>(R) << 16 | static_cast<ARGB>(G) << 8 | B;
}

enum FillMode : std::int32_t { FillModeAlternate, FillModeWinding };

enum Unit : std::int32_t {
  UnitWorld,
  UnitDisplay,
  UnitPixel,
  UnitPoint,
  UnitInch,
  UnitDocument,
  UnitMillimeter
};

enum MatrixOrder : std::int32_t { MatrixOrderPrepend, MatrixOrderAppend };

enum FlushIntention : std::int32_t { FlushIntentionFlush, FlushIntentionSync };

/// The coordinate spaces of a drawing surface; declared for callers (world and page are the
/// surface's pixels here).
enum CoordinateSpace : std::int32_t {
  CoordinateSpaceWorld,
  CoordinateSpacePage,
  CoordinateSpaceDevice
};

/// Turns clockwise by 0, 90, 180 or 270 degrees, then mirrors left to right (FlipX).
enum RotateFlipType : std::int32_t {
  RotateNoneFlipNone = 0,
  Rotate90FlipNone = 1,
  Rotate180FlipNone = 2,
  Rotate270FlipNone = 3,
  RotateNoneFlipX = 4,
  Rotate90FlipX = 5,
  Rotate180FlipX = 6,
  Rotate270FlipX = 7,
  RotateNoneFlipY = Rotate180FlipX,
  Rotate90FlipY = Rotate270FlipX,
  Rotate180FlipY = RotateNoneFlipX,
  Rotate270FlipY = Rotate90FlipX,
  RotateNoneFlipXY = Rotate180FlipNone,
  Rotate90FlipXY = Rotate270FlipNone,
  Rotate180FlipXY = RotateNoneFlipNone,
  Rotate270FlipXY = Rotate90FlipNone
};

/// Stored and read back; shapes are anti-aliased in the AntiAlias, AntiAlias8x8 and
/// HighQuality modes only.
enum SmoothingMode : std::int32_t {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
  SmoothingModeAntiAlias8x8 = 5
};

/// Stored and read back.
enum CompositingQuality : std::int32_t {
  CompositingQualityInvalid = -1,
  CompositingQualityDefault = 0,
  CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2,
  CompositingQualityGammaCorrected = 3,
  CompositingQualityAssumeLinear = 4
};

/// Stored and read back.
enum TextRenderingHint : std::int32_t {
  TextRenderingHintSystemDefault,
  TextRenderingHintSingleBitPerPixelGridFit,
  TextRenderingHintSingleBitPerPixel,
  TextRenderingHintAntiAliasGridFit,
  TextRenderingHintAntiAlias,
  TextRenderingHintClearTypeGridFit
};

enum BrushType : std::int32_t {
  BrushTypeSolidColor,
  BrushTypeHatchFill,
  BrushTypeTextureFill,
  BrushTypePathGradient,
  BrushTypeLinearGradient
};

/// Pixel formats: an index of our own in bits 0-7, the bits per pixel in bits 8-15, and flags.
using PixelFormat = std::int32_t;

inline constexpr PixelFormat PixelFormatIndexed = 0x00010000;   // has a palette
inline constexpr PixelFormat PixelFormatAlpha = 0x00040000;     // has an alpha channel
inline constexpr PixelFormat PixelFormatPAlpha = 0x00080000;    // premultiplied alpha
inline constexpr PixelFormat PixelFormatExtended = 0x00100000;  // 16 bits per channel

constexpr PixelFormat MakePixelFormat(int Index, int Bits, PixelFormat Flags) noexcept {
  return Index | Bits << 8 | Flags;
}

inline constexpr PixelFormat PixelFormatUndefined = 0;
inline constexpr PixelFormat PixelFormat1bppIndexed = MakePixelFormat(1, 1, PixelFormatIndexed);
inline constexpr PixelFormat PixelFormat4bppIndexed = MakePixelFormat(2, 4, PixelFormatIndexed);
inline constexpr PixelFormat PixelFormat8bppIndexed = MakePixelFormat(3, 8, PixelFormatIndexed);
inline constexpr PixelFormat PixelFormat16bppGrayScale =
    MakePixelFormat(4, 16, PixelFormatExtended);
inline constexpr PixelFormat PixelFormat16bppRGB555 = MakePixelFormat(5, 16, 0);
inline constexpr PixelFormat PixelFormat16bppRGB565 = MakePixelFormat(6, 16, 0);
inline constexpr PixelFormat PixelFormat16bppARGB1555 = MakePixelFormat(7, 16, PixelFormatAlpha);
inline constexpr PixelFormat PixelFormat24bppRGB = MakePixelFormat(8, 24, 0);
inline constexpr PixelFormat PixelFormat32bppRGB = MakePixelFormat(9, 32, 0);
inline constexpr PixelFormat PixelFormat32bppARGB = MakePixelFormat(10, 32, PixelFormatAlpha);
inline constexpr PixelFormat PixelFormat32bppPARGB =
    MakePixelFormat(11, 32, PixelFormatAlpha | PixelFormatPAlpha);
inline constexpr PixelFormat PixelFormat48bppRGB = MakePixelFormat(12, 48, PixelFormatExtended);
inline constexpr PixelFormat PixelFormat64bppARGB =
    MakePixelFormat(13, 64, PixelFormatAlpha | PixelFormatExtended);
inline constexpr PixelFormat PixelFormat64bppPARGB =
    MakePixelFormat(14, 64, PixelFormatAlpha | PixelFormatPAlpha | PixelFormatExtended);
inline constexpr PixelFormat PixelFormat32bppCMYK = MakePixelFormat(15, 32, 0);

// ---- Value records ---------------------------------------------------------------------------

struct TGPPointF {
  float X = 0;
  float Y = 0;
};

struct TGPPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

struct TGPRectF {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

struct TGPRect {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// ---- Handles ---------------------------------------------------------------------------------
// Opaque; each is made by a Gdip... call and freed by its delete or dispose call.

struct GpGraphics;
struct GpMatrix;
/// An image: a bitmap (pixels) or a metafile (size only).
struct GpImage;
using GpBitmap = GpImage;
/// Any brush; calls for one kind answer InvalidParameter for a brush of another kind.
struct GpBrush;
using GpSolidFill = GpBrush;
using GpHatch = GpBrush;
using GpTexture = GpBrush;
using GpLineGradient = GpBrush;
using GpPathGradient = GpBrush;
struct GpPen;
struct GpPath;
struct GpRegion;
/// Colour adjustments applied when an image is drawn.
struct GpImageAttributes;

/// Asked before an image is drawn or scaled; true stops the call with Aborted.
using DrawImageAbort = bool (*)(void* Data);
using GetThumbnailImageAbort = DrawImageAbort;

}  // namespace nephora::gdiplus
