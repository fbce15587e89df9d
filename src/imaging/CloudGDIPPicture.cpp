/*
 * TWexGDIPPicture keeps a picture as its encoded file bytes and decodes them into a TGPImage on
 * each use, through a memory stream that DecodeImage hands back to the caller. Loads from files,
 * streams, addresses or other graphics store new bytes with TakeBytes, update FIsEmpty and the
 * cached width and height, then announce the change. Drawing and filling decode afresh, and
 * bitmaps marked transparent are drawn with a colour key. GetCLSID finds the encoder for an image
 * type by MIME type, and CreateStream turns a bitmap into a rewound memory stream.
 */
#include "imaging/CloudGDIPPicture.h"

#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "imaging/CloudGDIPBrush.h"
#include "imaging/CloudGDIPDraw.h"
#include "imaging/CloudGDIPGraphics.h"
#include "imaging/CloudGDIPHeaders.h"
#include "imaging/CloudGDIPImage.h"
#include "imaging/CloudPictureBytes_p.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

// Type indexes the MIME list by its numeric value; a value outside the list, or no matching
// encoder, gives an empty GUID.
TGUID GetCLSID(TImageType Type) {
  static const char* const kMimeTypes[] = {"image/png", "image/bmp", "image/jpeg", "image/tiff",
                                           "image/gif"};
  const int index = static_cast<int>(Type);
  if (index < 0 || index >= static_cast<int>(std::size(kMimeTypes))) return {};
  const char* mime = kMimeTypes[index];
  std::uint32_t count = 0;
  std::uint32_t size = 0;
  // The flat interface reports the encoder count and the byte size of the whole list; a zero size
  // means there are no encoders.
  if (gdiplus::GdipGetImageEncodersSize(&count, &size) != gdiplus::Ok || size == 0) return {};
  std::vector<gdiplus::ImageCodecInfo> encoders(count);
  if (gdiplus::GdipGetImageEncoders(count, size, encoders.data()) != gdiplus::Ok) return {};
  for (const auto& encoder : encoders)
    if (encoder.MimeType != nullptr && std::strcmp(encoder.MimeType, mime) == 0)
      return encoder.Clsid;
  return {};
}

std::unique_ptr<TMemoryStream> CreateStream(const TBitmap& Bitmap) {
  try {
    auto stream = std::make_unique<TMemoryStream>();
    Bitmap.SaveToStream(*stream);
    // Rewound so that a reader starts at the first byte written.
    stream->SetPosition(0);
    return stream;
  } catch (const std::bad_alloc&) {
    // Only allocation failure is turned into the library Exception; other errors from SaveToStream
    // pass through.
    throw Exception("Could not allocate memory for image");
  }
}

// ---- TWexGDIPPicture -------------------------------------------------------------------

TWexGDIPPicture::TWexGDIPPicture() = default;
TWexGDIPPicture::~TWexGDIPPicture() = default;

std::unique_ptr<TGPImage> TWexGDIPPicture::DecodeImage(
    std::unique_ptr<TMemoryStream>& Stream) const {
  // An empty picture gives null and leaves Stream untouched.
  if (FIsEmpty || Bytes().empty()) return nullptr;
  // Stream is handed out because the image is decoded from it; every caller declares the stream
  // before the image, so the image is destroyed first.
  Stream = internal::PictureBytesStream(Bytes());
  return std::make_unique<TGPImage>(*Stream);
}

void TWexGDIPPicture::TakeBytes(std::string_view Value) {
  internal::SetPictureBytesSilently(*this, Value);
}

bool TWexGDIPPicture::GetImageSizes() {
  std::unique_ptr<TMemoryStream> stream;
  const std::unique_ptr<TGPImage> image = DecodeImage(stream);
  if (!image) return false;
  // Sizes are stored even when they are 0, since GetWidth and GetHeight give 0 when the size
  // cannot be read; true only says bytes were present.
  FWidth = static_cast<int>(image->GetWidth());
  FHeight = static_cast<int>(image->GetHeight());
  return true;
}

bool TWexGDIPPicture::GetImageSizesFromFileName(const std::string& FileName) {
  // The stored bytes only decide whether to measure; the size itself is read again from the file
  // on disk.
  if (FIsEmpty || Bytes().empty()) return false;
  // The upper-cased extension picks the reader, so photo.jpeg gives .JPEG and GetJPGSize; other
  // extensions leave 0 x 0 and return false.
  const std::string ext = UpperCase(ExtractFileExt(FileName));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (ext == ".JPG" || ext == ".JPEG")
    GetJPGSize(FileName, width, height);
  else if (ext == ".PNG")
    GetPNGSize(FileName, width, height);
  else if (ext == ".BMP")
    GetBMPSize(FileName, width, height);
  else if (ext == ".TIFF" || ext == ".TIF")
    GetTifSize(FileName, width, height);
  else if (ext == ".GIF")
    GetGIFSize(FileName, width, height);
  FWidth = static_cast<int>(width);
  FHeight = static_cast<int>(height);
  // True when either dimension is non-zero.
  return width != 0 || height != 0;
}

void TWexGDIPPicture::Assign(const TPersistent* Source) {
  // Assigning a picture to itself changes nothing.
  if (Source == this) return;
  FIsEmpty = true;
  const TGraphic* graphic = nullptr;
  // A TPicture contributes the graphic it holds; any other source must itself be a graphic.
  if (const auto* holder = dynamic_cast<const TPicture*>(Source))
    graphic = holder->Graphic();
  else if (Source != nullptr)
    graphic = dynamic_cast<const TGraphic*>(Source);
  if (graphic == nullptr) {
    // A source that is neither a picture nor a graphic is ignored, though FIsEmpty is already
    // true; a null source or an empty picture clears the bytes and raises both notices.
    if (Source != nullptr && dynamic_cast<const TPicture*>(Source) == nullptr) return;
    TakeBytes({});
    Changed();
    OnClear(this);
    return;
  }
  if (const auto* other = dynamic_cast<const TWexGDIPPicture*>(graphic)) {
    // For the same class the encoded bytes are copied directly, and emptiness follows them.
    TakeBytes(other->Bytes());
    FIsEmpty = Bytes().empty();
  } else {
    TMemoryStream saved;
    // Any other graphic is stored as the bytes its own SaveToStream writes.
    graphic->SaveToStream(saved);
    TakeBytes(std::string_view(saved.Memory(), static_cast<std::size_t>(saved.Size())));
    FIsEmpty = false;
  }
  // Measured before the change is announced, so that handlers see the new size.
  GetImageSizes();
  Changed();
}

void TWexGDIPPicture::LoadFromFile(const std::string& FileName) {
  try {
    // ReadFileBytes runs before TakeBytes, so a read failure keeps the old bytes while the catch
    // marks the picture empty.
    TakeBytes(ReadFileBytes(FileName));
    FIsEmpty = false;
    OnClear(this);
    // The size comes from the file's header by extension, not from decoding; any throw from a
    // header reader is swallowed below.
    GetImageSizesFromFileName(FileName);
    Changed();
  } catch (...) {
    FIsEmpty = true;
  }
}

void TWexGDIPPicture::LoadFromStream(TStream& Stream) {
  // A stream reporting no size is ignored; otherwise it is read from the start, whatever its
  // position.
  if (Stream.Size() <= 0) return;
  Stream.SetPosition(0);
  TakeBytes(ReadAll(Stream));
  FIsEmpty = false;
  GetImageSizes();
  // Changed is held back while FReadingData is set.
  if (!FReadingData) Changed();
}

void TWexGDIPPicture::LoadFromURL(const std::string& Url) {
  std::string rest;
  // The address is split into a kind and the rest; an empty rest is ignored.
  switch (internal::LocalPictureAddress(Url, rest)) {
    case internal::lpaResource:
      if (!rest.empty()) LoadFromResourceName(ResourceInstance(), rest);
      break;
    case internal::lpaFile:
      if (!rest.empty()) LoadFromFile(rest);
      break;
    case internal::lpaNone:
      break;  // nothing is downloaded
  }
}

void TWexGDIPPicture::Draw(TCanvas& Canvas, const TRect& R) const {
  std::unique_ptr<TMemoryStream> stream;
  const std::unique_ptr<TGPImage> image = DecodeImage(stream);
  if (!image) return;
  // Bitmaps go through the canvas's own bitmap type, which handles the transparent colour.
  if (image->GetFormat() == ifBMP) {
    // The canvas draws a bitmap, so that its transparent colour is left out; unscaled.
    TBitmap bitmap;
    // Rewound because decoding has already read the stream.
    stream->SetPosition(0);
    bitmap.LoadFromStream(*stream);
    bitmap.TransparentMode = tmAuto;
    bitmap.SetTransparent(true);
    // Drawn at R's top-left at the bitmap's own size; R's width and height are not used.
    Canvas.Draw(R.Left, R.Top, bitmap);
    return;
  }
  // Other formats refresh the cached size, then are drawn into R through a graphics object on the
  // canvas handle.
  FWidth = static_cast<int>(image->GetWidth());
  FHeight = static_cast<int>(image->GetHeight());
  TGPGraphics surface(Canvas.Handle());
  surface.DrawImageRect(image.get(), R.Left, R.Top, R.Width(), R.Height());
  // Tells the canvas that its pixels were changed from outside it.
  Canvas.Changed();
}

void TWexGDIPPicture::DrawDecoded(TGPGraphics& Graphics, const TGPRectF& R, bool Unscaled) {
  std::unique_ptr<TMemoryStream> stream;
  const std::unique_ptr<TGPImage> image = DecodeImage(stream);
  if (!image) return;
  // Every draw refreshes the cached alpha, palette, depth, format and size from the decoded image.
  FHasAlpha = image->HasAlphaChannel();
  FHasPalette = image->HasPalette();
  FPixelDepth = static_cast<int>(image->GetPixelDepth());
  FPixelFormat = static_cast<int>(image->GetPixelFormat());
  FWidth = static_cast<int>(image->GetWidth());
  FHeight = static_cast<int>(image->GetHeight());
  if (image->GetFormat() == ifBMP && Transparent()) {
    // Full alpha, so the key matches opaque pixels of TransparentColor.
    ARGB key = MakeColor(255, TransparentColor);
    if (TransparentMode == tmAuto) {
      stream->SetPosition(0);
      TGPBitmap bitmap(*stream);
      // In auto mode the key is the bottom-left pixel, at row FHeight - 1, read from a second
      // decode of the same bytes.
      bitmap.GetPixel(0, FHeight - 1, key);
    }
    TGPImageAttributes attributes;
    // Equal low and high keys make exactly that one colour transparent.
    attributes.SetColorKey(key, key);
    const TGPRectF target =
        Unscaled ? MakeRect(R.X, R.Y, static_cast<float>(FWidth), static_cast<float>(FHeight)) : R;
    // The source is the whole image, measured in pixels.
    Graphics.DrawImage(image.get(), target, 0, 0, static_cast<float>(FWidth),
                       static_cast<float>(FHeight), Unit_::UnitPixel, &attributes);
    return;
  }
  // Non-bitmaps and opaque bitmaps are drawn into R without attributes; Unscaled has no effect on
  // this path.
  Graphics.DrawImageRect(image.get(), R);
}

void TWexGDIPPicture::GDIPDraw(TGPGraphics& Graphics, const TRect& R) {
  // The integer rectangle is converted to floats and drawn unscaled.
  DrawDecoded(Graphics,
              MakeRect(static_cast<float>(R.Left), static_cast<float>(R.Top),
                       static_cast<float>(R.Width()), static_cast<float>(R.Height())),
              true);
}

void TWexGDIPPicture::GDIPDraw(TGPGraphics& Graphics, const TGPRectF& R) {
  // FDrawing blocks re-entry while a draw is under way, so a nested call returns at once.
  if (FDrawing) return;
  FDrawing = true;
  try {
    DrawDecoded(Graphics, R, false);
  } catch (...) {
    // Reset before rethrowing, so a failed draw does not block later ones.
    FDrawing = false;
    throw;
  }
  FDrawing = false;
}

void TWexGDIPPicture::FillPath(TGPGraphics& Graphics, const TGPGraphicsPath& Path) {
  std::unique_ptr<TMemoryStream> stream;
  const std::unique_ptr<TGPImage> image = DecodeImage(stream);
  if (!image) return;
  // A tiled texture from the decoded image; the stream and the image are locals, so they are
  // released only after the fill.
  const TGPTextureBrush brush(*image, gdiplus::WrapModeTile);
  Graphics.FillPath(brush, Path);
}

void TWexGDIPPicture::FillRect(TGPGraphics& Graphics, const TGPRectF& R) {
  std::unique_ptr<TMemoryStream> stream;
  const std::unique_ptr<TGPImage> image = DecodeImage(stream);
  if (!image) return;
  // The same tiled texture as FillPath, filling a rectangle.
  const TGPTextureBrush brush(*image, gdiplus::WrapModeTile);
  Graphics.FillRectangle(brush, R);
}

}  // namespace nephora
