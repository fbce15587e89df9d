// Images and bitmaps: loaded through the picture codecs into decoded pixels (metafiles keep
// their size only); thumbnails, turning, pixels and the platform bitmap.

#include <algorithm>
#include <string>

#include "platform/system/Files.h"
#include "platform/drawing/Images.h"
#include "platform/gdiplus/GdiPlusImaging.h"
#include "platform/gdiplus/GdiPlus_p.h"
#include "platform/objects/Streams.h"

namespace nephora::gdiplus {

namespace raster = nephora::internal;

// Builds an image around a fresh TBitmapPixels block that holds the decoded raster. RawFormat
// records where the image came from, and Format is what GdipGetImagePixelFormat reports, whatever
// layout the raster itself uses.
std::unique_ptr<GpImage> NewBitmapImage(raster::TRaster Raster, PixelFormat Format,
                                        const TGUID& RawFormat) {
  auto image = std::make_unique<GpImage>();
  image->RawFormat = RawFormat;
  image->Format = Format;
  image->Pixels = std::make_shared<TBitmapPixels>();
  image->Pixels->Raster = std::move(Raster);
  return image;
}

namespace {

// The raw format that leading bytes announce; ImageFormatUndefined for none we read.
TGUID RecognisedFormat(std::string_view Bytes) {
  // Sniffs the leading bytes for the five raster formats. WMPhoto and any unrecognised content
  // fall through to the icon and metafile probes below, so a WMPhoto file ends up
  // UnknownImageFormat unless one of those probes accepts it.
  switch (TWICImage::FormatOfBytes(Bytes)) {
    case wifBmp:
      return ImageFormatBMP;
    case wifPng:
      return ImageFormatPNG;
    case wifJpeg:
      return ImageFormatJPEG;
    case wifGif:
      return ImageFormatGIF;
    case wifTiff:
      return ImageFormatTIFF;
    case wifWMPhoto:
    case wifOther:
      break;
  }
  // The icon and metafile probes see at most the first 44 bytes. Icon is tried before metafile, so
  // content that both accept counts as an icon.
  TStringStream head(std::string(Bytes.substr(0, 44)));
  if (TIcon::CanLoadFromStream(head)) return ImageFormatIcon;
  // Among metafiles, one whose first four bytes are 1, 0, 0, 0 is EMF and any other is WMF. A file
  // shorter than four bytes that the probe still accepts is therefore WMF.
  if (TMetafile::CanLoadFromStream(head))
    return Bytes.size() >= 4 && Bytes[0] == 1 && Bytes[1] == 0 && Bytes[2] == 0 && Bytes[3] == 0
               ? ImageFormatEMF
               : ImageFormatWMF;
  return ImageFormatUndefined;
}

// Sets *Image only on success. BitmapOnly comes from the bitmap creators and makes a metafile
// answer NotImplemented after the content is recognised, so unknown content still answers
// UnknownImageFormat first.
Status ImageFromBytes(const std::string& Bytes, bool BitmapOnly, GpImage** Image) {
  const TGUID format = RecognisedFormat(Bytes);
  if (format == ImageFormatUndefined) return UnknownImageFormat;
  if (format == ImageFormatEMF || format == ImageFormatWMF) {
    if (BitmapOnly) return NotImplemented;
    // Metafiles are not turned into pixels. The image keeps only the size read from the header and
    // reports PixelFormat32bppRGB.
    TMetafile metafile;
    TStringStream in(Bytes);
    metafile.LoadFromStream(in);  // checks the header
    auto image = std::make_unique<GpImage>();
    image->RawFormat = format;
    image->Format = PixelFormat32bppRGB;
    image->MetafileWidth = metafile.Width();
    image->MetafileHeight = metafile.Height();
    *Image = image.release();
    return Ok;
  }
  // RecognisedFormat yields only these five raster formats or Icon once metafiles are handled, so
  // the final else is the icon decoder.
  raster::TRaster pixels;
  if (format == ImageFormatBMP)
    raster::DecodeBmp(Bytes, pixels);
  else if (format == ImageFormatPNG)
    raster::DecodePng(Bytes, pixels);
  else if (format == ImageFormatJPEG)
    raster::DecodeJpeg(Bytes, pixels);
  else if (format == ImageFormatGIF)
    raster::DecodeGif(Bytes, pixels);
  else if (format == ImageFormatTIFF)
    raster::DecodeTiff(Bytes, pixels);
  else
    raster::DecodeIcon(Bytes, pixels);
  // StoredPixelFormat works out the reported format from the format, the file bytes and the
  // decoded raster.
  const PixelFormat stored = StoredPixelFormat(format, Bytes, pixels);
  auto image = NewBitmapImage(std::move(pixels), stored, format);
  KeepPropertySource(*image, Bytes);
  *Image = image.release();
  return Ok;
}

// Checks run in this order: a null result pointer, then the session, then whether the file exists.
// A stream error while reading becomes AccessDenied, and any other exception is left to Guarded.
Status ImageFromFile(std::string_view FileName, bool BitmapOnly, GpImage** Image) {
  if (!Image) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    const std::string name(FileName);
    if (!FileExists(name)) return FileNotFound;
    std::string bytes;
    try {
      bytes = ReadFileBytes(name);
    } catch (const EStreamError&) {
      return AccessDenied;
    }
    return ImageFromBytes(bytes, BitmapOnly, Image);
  });
}

// ReadAll takes the bytes from the stream's current position, so a caller must rewind the stream
// first to load it from its start.
Status ImageFromStream(TStream* Stream, bool BitmapOnly, GpImage** Image) {
  if (!Stream || !Image) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] { return ImageFromBytes(ReadAll(*Stream), BitmapOnly, Image); });
}

// Where the pixel at (X, Y) of the result comes from, for a turn by Quarter quarter turns
// clockwise followed by a left-right mirror.
void TurnedSource(int Quarter, bool Mirror, int W, int H, int X, int Y, int& SrcX, int& SrcY) {
  // The result is W x H when the turn is even, H x W when odd.
  if (Mirror) X = (Quarter % 2 ? H : W) - 1 - X;
  // Worked example for W = 3 and H = 2 turned one quarter: the result is 2 x 3. Result pixel (0,
  // 0) gives SrcX = 0 and SrcY = 1, the source's bottom-left pixel, which a clockwise turn puts at
  // the top-left. The mirror flips X across the result's width before this mapping.
  switch (Quarter) {
    case 0:
      SrcX = X, SrcY = Y;
      break;
    case 1:
      SrcX = Y, SrcY = H - 1 - X;
      break;
    case 2:
      SrcX = W - 1 - X, SrcY = H - 1 - Y;
      break;
    default:
      SrcX = W - 1 - Y, SrcY = X;
      break;
  }
}

}  // namespace

Status GdipLoadImageFromFile(std::string_view FileName, GpImage** Image) noexcept {
  return ImageFromFile(FileName, false, Image);
}

// Behaves the same as GdipLoadImageFromFile.
Status GdipLoadImageFromFileICM(std::string_view FileName, GpImage** Image) noexcept {
  return ImageFromFile(FileName, false, Image);
}

Status GdipLoadImageFromStream(TStream* Stream, GpImage** Image) noexcept {
  return ImageFromStream(Stream, false, Image);
}

// Behaves the same as GdipLoadImageFromStream.
Status GdipLoadImageFromStreamICM(TStream* Stream, GpImage** Image) noexcept {
  return ImageFromStream(Stream, false, Image);
}

Status GdipDisposeImage(GpImage* Image) noexcept {
  if (!Image) return InvalidParameter;
  delete Image;
  return Ok;
}

Status GdipGetImageRawFormat(GpImage* Image, TGUID* Format) noexcept {
  if (!Image || !Format) return InvalidParameter;
  *Format = Image->RawFormat;
  return Ok;
}

Status GdipGetImageWidth(GpImage* Image, std::uint32_t* Width) noexcept {
  if (!Image || !Width) return InvalidParameter;
  *Width = static_cast<std::uint32_t>(Image->Width());
  return Ok;
}

Status GdipGetImageHeight(GpImage* Image, std::uint32_t* Height) noexcept {
  if (!Image || !Height) return InvalidParameter;
  *Height = static_cast<std::uint32_t>(Image->Height());
  return Ok;
}

Status GdipGetImagePixelFormat(GpImage* Image, PixelFormat* Format) noexcept {
  if (!Image || !Format) return InvalidParameter;
  *Format = Image->Format;
  return Ok;
}

// A side of 0 becomes 120, so Width 0 with Height 50 gives 120 x 50. The aspect ratio is not kept.
// The size limits are checked before the callback runs and before any pixels are allocated.
Status GdipGetImageThumbnail(GpImage* Image, std::uint32_t Width, std::uint32_t Height,
                             GpImage** Thumbnail, GetThumbnailImageAbort Callback,
                             void* CallbackData) noexcept {
  if (!Image || !Thumbnail) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  if (!Image->IsBitmap()) return NotImplemented;
  constexpr std::uint32_t DefaultSide = 120;
  if (Width == 0) Width = DefaultSide;
  if (Height == 0) Height = DefaultSide;
  if (Width > static_cast<std::uint32_t>(MaxGraphicSide) ||
      Height > static_cast<std::uint32_t>(MaxGraphicSide) ||
      static_cast<std::int64_t>(Width) * Height > MaxGraphicPixels)
    return OutOfMemory;
  // A callback that returns true stops the call before any work is done, and *Thumbnail is left
  // unset.
  if (Callback && Callback(CallbackData)) return Aborted;
  return Guarded([&] {
    raster::TRaster& source = Image->Pixels->Raster;
    raster::TRaster scaled;
    // The result starts fully transparent, and CAIRO_OPERATOR_SOURCE replaces its pixels instead
    // of blending onto them, so transparent source pixels stay transparent in the thumbnail.
    scaled.Reset(Width, Height, 0);
    scaled.Alpha = true;
    nephora::internal::PaintPicture(scaled, source, 0, 0, Width, Height, CAIRO_FILTER_GOOD,
                                    CAIRO_OPERATOR_SOURCE);
    *Thumbnail =
        NewBitmapImage(std::move(scaled), PixelFormat32bppPARGB, ImageFormatMemoryBMP).release();
    return Ok;
  });
}

// Quarter turns come from Type % 4, and values from RotateNoneFlipX up add a left-right mirror.
// Format and RawFormat are left as they were.
Status GdipImageRotateFlip(GpImage* Image, RotateFlipType Type) noexcept {
  if (!Image || Type < RotateNoneFlipNone || Type > Rotate270FlipX) return InvalidParameter;
  if (!Image->IsBitmap()) return NotImplemented;
  // The whole raster is replaced at the end, so the turn is refused while any surface counts on
  // the pixels.
  if (Image->Pixels->Surfaces > 0) return ObjectBusy;
  if (Type == RotateNoneFlipNone) return Ok;
  return Guarded([&] {
    const raster::TRaster& from = Image->Pixels->Raster;
    const int quarter = Type % 4;
    const bool mirror = Type >= RotateNoneFlipX;
    raster::TRaster to;
    // An odd number of quarter turns swaps the sides: a 4 x 3 raster becomes 3 x 4.
    to.Reset(quarter % 2 ? from.Height : from.Width, quarter % 2 ? from.Width : from.Height, 0);
    to.Alpha = from.Alpha;
    for (int y = 0; y < to.Height; ++y)
      for (int x = 0; x < to.Width; ++x) {
        int sx, sy;
        TurnedSource(quarter, mirror, from.Width, from.Height, x, y, sx, sy);
        // Each result pixel is pulled from its source pixel, so every pixel is written exactly
        // once and no gaps are left.
        to.At(x, y) = from.At(sx, sy);
      }
    Image->Pixels->Raster = std::move(to);
    return Ok;
  });
}

// ---- Bitmaps --------------------------------------------------------------------------------

Status GdipCreateBitmapFromStream(TStream* Stream, GpBitmap** Bitmap) noexcept {
  return ImageFromStream(Stream, true, Bitmap);
}

Status GdipCreateBitmapFromStreamICM(TStream* Stream, GpBitmap** Bitmap) noexcept {
  return ImageFromStream(Stream, true, Bitmap);
}

Status GdipCreateBitmapFromScan0(std::int32_t Width, std::int32_t Height, std::int32_t Stride,
                                 PixelFormat Format, std::uint8_t* Scan0,
                                 GpBitmap** Bitmap) noexcept {
  static constexpr PixelFormat Known[] = {
      PixelFormat1bppIndexed,    PixelFormat4bppIndexed, PixelFormat8bppIndexed,
      PixelFormat16bppGrayScale, PixelFormat16bppRGB555, PixelFormat16bppRGB565,
      PixelFormat16bppARGB1555,  PixelFormat24bppRGB,    PixelFormat32bppRGB,
      PixelFormat32bppARGB,      PixelFormat32bppPARGB,  PixelFormat48bppRGB,
      PixelFormat64bppARGB,      PixelFormat64bppPARGB,  PixelFormat32bppCMYK};
  // Validation runs in this order: the parameters and format, then the caller-buffer request,
  // which answers NotImplemented, then the session, then the size limits, which answer
  // OutOfMemory.
  if (!Bitmap || Width <= 0 || Height <= 0 ||
      std::find(std::begin(Known), std::end(Known), Format) == std::end(Known))
    return InvalidParameter;
  if (Scan0 || Stride != 0) return NotImplemented;
  if (!SessionRunning()) return GdiplusNotInitialized;
  if (Width > MaxGraphicSide || Height > MaxGraphicSide ||
      static_cast<std::int64_t>(Width) * Height > MaxGraphicPixels)
    return OutOfMemory;
  return Guarded([&] {
    // Formats carrying the PixelFormatAlpha flag start transparent black. Formats without it start
    // opaque black and keep Alpha off.
    const bool alpha = (Format & PixelFormatAlpha) != 0;
    raster::TRaster pixels;
    pixels.Reset(Width, Height, alpha ? 0 : 0xFF000000u);
    pixels.Alpha = alpha;
    *Bitmap = NewBitmapImage(std::move(pixels), Format, ImageFormatMemoryBMP).release();
    return Ok;
  });
}

Status GdipBitmapGetPixel(GpBitmap* Bitmap, std::int32_t X, std::int32_t Y, ARGB* Color) noexcept {
  if (!Bitmap || !Color || !Bitmap->IsBitmap()) return InvalidParameter;
  // Coordinates are checked against the raster before At is used. A raster without alpha always
  // reports alpha 255, whatever the stored byte holds.
  const raster::TRaster& r = Bitmap->Pixels->Raster;
  if (X < 0 || Y < 0 || X >= r.Width || Y >= r.Height) return InvalidParameter;
  unsigned red, green, blue, alpha;
  raster::UnpackPixel(r.At(X, Y), red, green, blue, alpha);
  *Color =
      MakeARGB(static_cast<std::uint8_t>(r.Alpha ? alpha : 255), static_cast<std::uint8_t>(red),
               static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue));
  return Ok;
}

Status GdipBitmapSetPixel(GpBitmap* Bitmap, std::int32_t X, std::int32_t Y, ARGB Color) noexcept {
  if (!Bitmap || !Bitmap->IsBitmap()) return InvalidParameter;
  raster::TRaster& r = Bitmap->Pixels->Raster;
  if (X < 0 || Y < 0 || X >= r.Width || Y >= r.Height) return InvalidParameter;
  // On a raster without alpha, the given alpha is dropped. For example, 0x80FF0000 set on a 24-bit
  // bitmap is stored as opaque red.
  r.At(X, Y) = raster::PackPixel(Color >> 16 & 0xFF, Color >> 8 & 0xFF, Color & 0xFF,
                                 r.Alpha ? Color >> 24 : 255);
  return Ok;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* Bitmap, std::unique_ptr<TBitmap>* Result,
                                   ARGB Background) noexcept {
  if (!Bitmap || !Result || !Bitmap->IsBitmap()) return InvalidParameter;
  return Guarded([&] {
    // Works on a copy, so the bitmap's own pixels are never changed.
    raster::TRaster over = Bitmap->Pixels->Raster;
    const unsigned backAlpha = Background >> 24;
    const std::uint32_t back = raster::PackPixel(Background >> 16 & 0xFF, Background >> 8 & 0xFF,
                                                 Background & 0xFF, backAlpha);
    // A raster without alpha skips blending entirely, so Background then has no effect on the
    // result.
    if (over.Alpha) {
      // Premultiplied "over": each channel gains the background's share left uncovered.
      for (auto& p : over.Pixels) {
        // The uncovered share comes from the pixel's alpha byte. The loop treats all four bytes
        // alike, so the alpha becomes a + backAlpha × (255 − a) / 255. For example, premultiplied
        // half-transparent red (alpha 128) over opaque white gives red 255, green and blue 127,
        // and alpha 255.
        const unsigned rest = 255 - (p >> 24);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const unsigned v = (p >> shift & 0xFF) + ((back >> shift & 0xFF) * rest + 127) / 255;
          // Clamps each byte in case the rounding pushes a channel past 255.
          out |= std::min(v, 255u) << shift;
        }
        p = out;
      }
    }
    // The result keeps alpha only when the source had alpha and Background is not fully opaque.
    // Otherwise the BMP is written without alpha.
    over.Alpha = backAlpha < 255 && over.Alpha;
    // The pixels pass through an in-memory BMP and are loaded into a new platform bitmap, which is
    // handed to the caller's unique_ptr.
    TStringStream bmp(raster::EncodeBmp(over, over.Alpha));
    auto result = std::make_unique<TBitmap>();
    result->LoadFromStream(bmp);
    *Result = std::move(result);
    return Ok;
  });
}

}  // namespace nephora::gdiplus
