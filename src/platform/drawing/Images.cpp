/*
 * Implements the graphic classes on top of the shared raster and byte store that the base reaches
 * through Bytes, Raster, EditRaster and SetRaster. Each class tests leading bytes
 * (CanLoadFromStream), turns its bytes into pixels (Decode) and turns pixels back into bytes
 * (Encode). A process-wide registry is filled lazily on first use and guarded by one mutex. It
 * maps class names, leading-byte tests and file extensions to factories. TPicture owns one
 * graphic, picks its class from that registry when loading from a stream, a file or form data, and
 * relays the graphic's changes through its own OnChange.
 */
#include "platform/drawing/Images.h"

#include <cmath>
#include <deque>
#include <mutex>

#include "platform/drawing/Drawing_p.h"
#include "platform/drawing/Graphics_p.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// Up to Count bytes at Stream's position; the position is kept.
std::string PeekBytes(TStream& Stream, std::size_t Count) {
  // The position is saved before the read and restored after it, so a caller can probe a stream
  // and then hand it unchanged to a loader.
  const std::int64_t at = Stream.Position();
  std::string head(Count, '\0');
  const std::int64_t got = Stream.Read(head.data(), static_cast<std::int64_t>(Count));
  Stream.SetPosition(at);
  // A short or failed read (got below zero) shrinks the result, so peeking 2 bytes of a 1-byte
  // stream yields one byte, which never equals a 2-byte signature.
  head.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  return head;
}

// Little-endian: bytes 0x01 0x02 give 0x0201. The caller must make sure that at + 1 is inside b.
std::uint32_t HeadU16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Two little-endian halves, low word first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t HeadU32(std::string_view b, std::size_t at) {
  return HeadU16(b, at) | HeadU16(b, at + 2) << 16;
}

}  // namespace

// ---- Bitmap ---------------------------------------------------------------------------------

class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  // Draws straight into the bitmap's raster. FOwner is a reference, so the canvas must not outlive
  // the bitmap that holds it in FCanvas.
  TBitmapCanvas(TBitmap& Owner, internal::TRaster& Pixels) : TCanvas(&Pixels), FOwner(Owner) {}

 protected:
  // The pixels were drawn on: the loaded bytes no longer describe them.
  void Modified() override {
    FOwner.EditRaster();
    FOwner.Changed();
  }

 private:
  TBitmap& FOwner;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) {
  SetSize(AWidth, AHeight);
}

TBitmap::~TBitmap() = default;

TCanvas& TBitmap::Canvas() {
  // Raster() is const but the canvas needs writable pixels, so the const is cast away. The canvas
  // is made once and reused, and its Modified hook routes edits back through the owner.
  auto& pixels = const_cast<internal::TRaster&>(Raster());
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(*this, pixels);
  return *FCanvas;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  // An unchanged size returns early, with no copy and no Changed.
  if (AWidth == Width() && AHeight == Height()) return;
  const internal::TRaster& old = Raster();
  internal::TRaster r;
  // The alpha flag (the pixel format) carries over to the new raster.
  r.Alpha = old.Alpha;
  // A zero or negative side leaves r empty, so the bitmap becomes empty instead of raising.
  if (AWidth > 0 && AHeight > 0) {
    // New area takes the canvas brush colour once a canvas exists, else white. Growing 2x2 to 4x3
    // copies the 2x2 block to the top left and fills the other 8 pixels.
    const TColor fill = FCanvas ? FCanvas->Brush.Color : clWhite;
    r.Reset(AWidth, AHeight,
            internal::PackPixel(GetRValue(ColorToRGB(fill)), GetGValue(ColorToRGB(fill)),
                                GetBValue(ColorToRGB(fill))));
    // Only the overlap of the old and new sizes is copied, so shrinking crops the right and the
    // bottom.
    for (int y = 0; y < std::min(AHeight, old.Height); ++y)
      for (int x = 0; x < std::min(AWidth, old.Width); ++x) r.At(x, y) = old.At(x, y);
  }
  SetRaster(r);
}

TPixelFormat TBitmap::PixelFormat() const {
  return Raster().Alpha ? pf32bit : pf24bit;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == PixelFormat()) return;
  internal::TRaster& r = EditRaster();
  if (Value == pf24bit) {
    // Dropping the alpha channel keeps each pixel's own colour.
    for (auto& p : r.Pixels) {
      unsigned red, green, blue, alpha;
      internal::UnpackPixel(p, red, green, blue, alpha);
      p = internal::PackPixel(red, green, blue);
    }
  }
  // Switching to pf32bit leaves the pixel values as they are and only marks their alpha as
  // meaningful.
  r.Alpha = Value == pf32bit;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // In tmAuto the pixel at x 0, y Height-1 is sampled. An empty raster gives clDefault.
  if (TransparentMode == tmFixed) return FTransparentColor;
  const internal::TRaster& r = Raster();
  if (r.Pixels.empty()) return clDefault;
  unsigned red, green, blue, alpha;
  internal::UnpackPixel(r.At(0, r.Height - 1), red, green, blue, alpha);
  return RGB(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
             static_cast<std::uint8_t>(blue));
}

void TBitmap::SetTransparentColor(TColor Value) {
  FTransparentColor = Value;
  TransparentMode = tmFixed;
  Changed();
}

bool TBitmap::CanLoadFromStream(TStream& Stream) {
  return PeekBytes(Stream, 2) == "BM";
}

void TBitmap::Decode(std::string_view Bytes, internal::TRaster& Out) const {
  internal::DecodeBmp(Bytes, Out);
}

std::string TBitmap::Encode(const internal::TRaster& Pixels) const {
  return internal::EncodeBmp(Pixels, Pixels.Alpha);
}

void TBitmap::AssignFields(const TGraphic& Source) {
  // Unchecked cast: Source must be a TBitmap.
  const auto& b = static_cast<const TBitmap&>(Source);
  TransparentMode = b.TransparentMode;
  FTransparentColor = b.FTransparentColor;
}

void TBitmap::DrawPixels(TCanvas& Target, const TRect& R) const {
  if (!Transparent()) {
    TGraphic::DrawPixels(Target, R);
    return;
  }
  // The transparent colour is left out: those pixels become fully transparent.
  const TColor key = ColorToRGB(TransparentColor()) & 0xFFFFFF;
  // Works on a copy; the bitmap's own raster is untouched.
  internal::TRaster keyed = Raster();
  for (auto& p : keyed.Pixels) {
    unsigned red, green, blue, alpha;
    internal::UnpackPixel(p, red, green, blue, alpha);
    // In a 24-bit raster every pixel of the key colour counts as opaque and is cleared. In a
    // 32-bit raster only fully opaque key pixels are cleared.
    if (!keyed.Alpha) alpha = 255;
    if (alpha == 255 && RGB(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                            static_cast<std::uint8_t>(blue)) == key)
      p = 0;
    else if (!keyed.Alpha)
      p |= 0xFF000000u;
  }
  // The copy is marked as having alpha so the zeroed pixels show as transparent. The 24-bit pixels
  // were given 0xFF alpha above, so they stay opaque.
  keyed.Alpha = true;
  PaintPixels(Target, keyed, R);
}

// ---- JPEG, PNG, GIF, TIFF -------------------------------------------------------------------

void TJPEGImage::SetCompressionQuality(int Value) {
  // Checked before storing, so 0 or 101 raises and FQuality keeps its value.
  if (Value < 1 || Value > 100) throw ERangeError("Range check error");
  FQuality = Value;
}

bool TJPEGImage::CanLoadFromStream(TStream& Stream) {
  return PeekBytes(Stream, 2) == "\xFF\xD8";
}

void TJPEGImage::Decode(std::string_view Bytes, internal::TRaster& Out) const {
  internal::DecodeJpeg(Bytes, Out);
}

std::string TJPEGImage::Encode(const internal::TRaster& Pixels) const {
  return internal::EncodeJpeg(Pixels, FQuality);
}

void TJPEGImage::AssignFields(const TGraphic& Source) {
  FQuality = static_cast<const TJPEGImage&>(Source).FQuality;
}

bool TPngImage::CanLoadFromStream(TStream& Stream) {
  return PeekBytes(Stream, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8);
}

void TPngImage::Decode(std::string_view Bytes, internal::TRaster& Out) const {
  internal::DecodePng(Bytes, Out);
}

std::string TPngImage::Encode(const internal::TRaster& Pixels) const {
  return internal::EncodePng(Pixels);
}

bool TGIFImage::CanLoadFromStream(TStream& Stream) {
  return PeekBytes(Stream, 3) == "GIF";
}

void TGIFImage::Decode(std::string_view Bytes, internal::TRaster& Out) const {
  internal::DecodeGif(Bytes, Out);
}

std::string TGIFImage::Encode(const internal::TRaster& Pixels) const {
  return internal::EncodeGif(Pixels);
}

bool TWICImage::CanLoadFromStream(TStream& Stream) {
  const std::string head = PeekBytes(Stream, 4);
  // The explicit length of 4 is needed because both signatures contain a zero byte.
  return head == std::string_view("II\x2A\x00", 4) || head == std::string_view("MM\x00\x2A", 4);
}

TWICImageFormat TWICImage::FormatOfBytes(std::string_view Bytes) {
  // A head longer than Bytes gives a shorter substring, so a match needs the whole head.
  const auto starts = [&](std::string_view Head) { return Bytes.substr(0, Head.size()) == Head; };
  if (starts("BM")) return wifBmp;
  if (starts("\xFF\xD8")) return wifJpeg;
  if (starts(std::string_view("\x89PNG\r\n\x1A\n", 8))) return wifPng;
  // Needs "GIF8" here, while TGIFImage::CanLoadFromStream accepts any head starting with "GIF".
  if (starts("GIF8")) return wifGif;
  if (starts(std::string_view("II\x2A\x00", 4)) || starts(std::string_view("MM\x00\x2A", 4)))
    return wifTiff;
  if (starts("II\xBC")) return wifWMPhoto;
  return wifOther;
}

TWICImageFormat TWICImage::ImageFormat() const {
  // Loaded bytes decide; only a graphic without bytes reports the stored FImageFormat.
  return Bytes().empty() ? FImageFormat : FormatOfBytes(Bytes());
}

void TWICImage::SetImageFormat(TWICImageFormat Value) {
  // Runs before the comparison below, so bytes of another format go through EditRaster even when
  // Value already equals FImageFormat.
  if (!Bytes().empty() && FormatOfBytes(Bytes()) != Value) EditRaster();
  // Changed fires only when the stored format changes.
  if (Value == FImageFormat) return;
  FImageFormat = Value;
  Changed();
}

void TWICImage::Decode(std::string_view Bytes, internal::TRaster& Out) const {
  // The bytes choose the decoder, not FImageFormat, so a TWICImage set to wifPng still reads TIFF
  // bytes.
  switch (FormatOfBytes(Bytes)) {
    case wifBmp:
      return internal::DecodeBmp(Bytes, Out);
    case wifJpeg:
      return internal::DecodeJpeg(Bytes, Out);
    case wifPng:
      return internal::DecodePng(Bytes, Out);
    case wifGif:
      return internal::DecodeGif(Bytes, Out);
    case wifTiff:
      return internal::DecodeTiff(Bytes, Out);
    case wifWMPhoto:
      internal::GraphicError("HD Photo images are not supported");
    case wifOther:
      break;
  }
  // Reached for wifOther.
  internal::GraphicError("Unsupported image format");
}

std::string TWICImage::Encode(const internal::TRaster& Pixels) const {
  // Writing follows FImageFormat, not the format of any loaded bytes.
  switch (FImageFormat) {
    case wifBmp:
      return internal::EncodeBmp(Pixels, Pixels.Alpha);
    case wifJpeg:
      // A default TJPEGImage supplies the quality (90 by its initialiser), so no per-image setting
      // applies here.
      return internal::EncodeJpeg(Pixels, TJPEGImage().CompressionQuality());
    case wifPng:
      return internal::EncodePng(Pixels);
    case wifGif:
      return internal::EncodeGif(Pixels);
    case wifTiff:
      return internal::EncodeTiff(Pixels);
    case wifWMPhoto:
    case wifOther:
      break;
  }
  internal::GraphicError("Cannot write this image format");
}

void TWICImage::AssignFields(const TGraphic& Source) {
  FImageFormat = static_cast<const TWICImage&>(Source).FImageFormat;
}

// ---- Icon -----------------------------------------------------------------------------------

bool TIcon::CanLoadFromStream(TStream& Stream) {
  const std::string head = PeekBytes(Stream, 4);
  // Word 0 must be 0 and word 2 must be 1. The size test comes first, so a short head never
  // reaches HeadU16 past its end.
  return head.size() == 4 && HeadU16(head, 0) == 0 && HeadU16(head, 2) == 1;
}

void TIcon::Decode(std::string_view Bytes, internal::TRaster& Out) const {
  internal::DecodeIcon(Bytes, Out);
}

// ---- Metafile -------------------------------------------------------------------------------

namespace {

// Compared with the first four bytes, read little-endian.
constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t EmfSignature = 0x464D4520u;

// The size in pixels at 96 per inch from a metafile's headers; raises for damaged headers.
TPoint MetafileSize(std::string_view B) {
  auto fail = [] { internal::GraphicError("Metafile is not valid"); };
  std::int64_t w = 0, h = 0;
  if (B.size() >= 22 && HeadU32(B, 0) == PlaceableKey) {
    // Placeable header (22 bytes: key, handle, box, units per inch, reserved, checksum), then
    // the metafile header whose size in words covers the records.
    std::uint32_t sum = 0;
    // The XOR of the first ten 16-bit words must equal the word at 20. After that, the 18 bytes of
    // the metafile header must follow.
    for (std::size_t i = 0; i < 20; i += 2) sum ^= HeadU16(B, i);
    if (sum != HeadU16(B, 20) || B.size() < 22 + 18) fail();
    const auto box = [&](std::size_t at) { return static_cast<std::int16_t>(HeadU16(B, at)); };
    // Units per inch, at offset 14. Zero is refused below, so the division cannot be by zero.
    const std::uint32_t inch = HeadU16(B, 14);
    const std::uint32_t type = HeadU16(B, 22), headerWords = HeadU16(B, 24);
    const std::uint64_t words = HeadU32(B, 28);
    // The type must be 1 or 2 and the header size 9 words. The total in words must cover at least
    // the header and fit in the bytes after the placeable header. words is 64-bit, so words * 2
    // cannot overflow, and B.size() is at least 40 here.
    if (inch == 0 || (type != 1 && type != 2) || headerWords != 9 || words * 2 < 18 ||
        words * 2 > B.size() - 22)
      fail();
    // box reads signed 16-bit values: right at 10 minus left at 6. A box from 0 to 1440 at 1440
    // units per inch gives 96 pixels.
    w = std::llround((box(10) - box(6)) * 96.0 / inch);
    h = std::llround((box(12) - box(8)) * 96.0 / inch);
  } else if (B.size() >= 88 && HeadU32(B, 0) == 1 && HeadU32(B, 40) == EmfSignature) {
    // Enhanced metafile header: the frame in hundredths of a millimetre, the file's size.
    const std::uint32_t headerSize = HeadU32(B, 4), total = HeadU32(B, 48);
    // The header must be at least 88 bytes and no larger than the total, and the total must fit in
    // the data.
    if (headerSize < 88 || headerSize > total || total > B.size()) fail();
    const auto frame = [&](std::size_t at) { return static_cast<std::int32_t>(HeadU32(B, at)); };
    // Frame edges sit at 24 to 36, in hundredths of a millimetre, with 2540 per inch. The
    // subtraction is widened to 64 bits so two int32 values cannot overflow. A frame 2540 wide
    // gives 96 pixels.
    w = std::llround((static_cast<std::int64_t>(frame(32)) - frame(24)) * 96.0 / 2540.0);
    h = std::llround((static_cast<std::int64_t>(frame(36)) - frame(28)) * 96.0 / 2540.0);
  } else {
    fail();
  }
  internal::CheckGraphicSize(w, h);
  return {static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace

int TMetafile::Width() const {
  // The header is parsed again on every call; no size is cached.
  return Bytes().empty() ? 0 : MetafileSize(Bytes()).X;
}

int TMetafile::Height() const {
  return Bytes().empty() ? 0 : MetafileSize(Bytes()).Y;
}

void TMetafile::LoadFromStream(TStream& Stream) {
  const std::string bytes = ReadAll(Stream);
  // Checked before SetBytes, so a damaged header raises and leaves the metafile unchanged. An
  // empty stream is accepted.
  if (!bytes.empty()) MetafileSize(bytes);
  SetBytes(bytes);
}

void TMetafile::Draw(TCanvas&, const TRect&) const {}

bool TMetafile::CanLoadFromStream(TStream& Stream) {
  const std::string head = PeekBytes(Stream, 44);
  // A placeable file needs only its 4-byte key. An enhanced file needs 44 bytes to reach the
  // signature at 40.
  if (head.size() >= 4 && HeadU32(head, 0) == PlaceableKey) return true;
  return head.size() >= 44 && HeadU32(head, 0) == 1 && HeadU32(head, 40) == EmfSignature;
}

void TMetafile::Decode(std::string_view Bytes, internal::TRaster&) const {
  MetafileSize(Bytes);  // no pixels: the header is checked
}

// ---- Registry -------------------------------------------------------------------------------

namespace {

template <class T>
std::unique_ptr<TGraphic> MakeGraphic() {
  return std::make_unique<T>();
}

struct TGraphicRegistry {
  // Guards both Classes and Extensions for every register and lookup function below.
  std::mutex Mutex;
  // A deque: the entries handed out stay in place when classes register later (a library
  // loaded on demand registers its classes then).
  std::deque<TGraphicClass> Classes;
  std::vector<std::pair<std::string, std::string>> Extensions;  // lower case, class name
};

TGraphicRegistry& GraphicRegistry() {
  static TGraphicRegistry registry;
  // A static local is initialised once even under concurrent first calls, so the built-in list is
  // in place before any lock is taken.
  static const bool filled = [] {
    TGraphicRegistry& r = registry;
    // In the order in which leading bytes are tested.
    r.Classes = {
        {"TWICImage", MakeGraphic<TWICImage>, TWICImage::CanLoadFromStream},
        {"TBitmap", MakeGraphic<TBitmap>, TBitmap::CanLoadFromStream},
        {"TJPEGImage", MakeGraphic<TJPEGImage>, TJPEGImage::CanLoadFromStream},
        {"TPngImage", MakeGraphic<TPngImage>, TPngImage::CanLoadFromStream},
        {"TMetafile", MakeGraphic<TMetafile>, TMetafile::CanLoadFromStream},
        {"TGIFImage", MakeGraphic<TGIFImage>, TGIFImage::CanLoadFromStream},
        {"TIcon", MakeGraphic<TIcon>, TIcon::CanLoadFromStream},
    };
    // tif and tiff map to TWICImage, the only route by extension to the TIFF reader.
    r.Extensions = {{"bmp", "TBitmap"},     {"dib", "TBitmap"},    {"jpg", "TJPEGImage"},
                    {"jpeg", "TJPEGImage"}, {"jpe", "TJPEGImage"}, {"jfif", "TJPEGImage"},
                    {"png", "TPngImage"},   {"gif", "TGIFImage"},  {"tif", "TWICImage"},
                    {"tiff", "TWICImage"},  {"ico", "TIcon"},      {"wmf", "TMetafile"},
                    {"emf", "TMetafile"}};
    return true;
  }();
  (void)filled;
  return registry;
}

}  // namespace

void RegisterGraphicClass(const TGraphicClass& Class) {
  TGraphicRegistry& r = GraphicRegistry();
  std::lock_guard lock(r.Mutex);
  // A same-named class is replaced in place, so its address and its turn in the byte tests stay.
  // Pointers handed out earlier see the new fields.
  for (auto& c : r.Classes)
    if (c.Name == Class.Name) {
      c = Class;
      return;
    }
  // New classes go last, so their byte test runs after every built-in one.
  r.Classes.push_back(Class);
}

void RegisterFileFormat(std::string_view Extension, std::string_view ClassName) {
  TGraphicRegistry& r = GraphicRegistry();
  // Lowercased before comparing, so "PNG" and "png" share one entry, and registering again
  // replaces its class.
  const std::string ext = LowerCase(std::string(Extension));
  std::lock_guard lock(r.Mutex);
  for (auto& e : r.Extensions)
    if (e.first == ext) {
      e.second = ClassName;
      return;
    }
  r.Extensions.emplace_back(ext, ClassName);
}

namespace {
// The pointer into the deque stays valid when later classes are appended.
const TGraphicClass* RegisteredGraphicClass(std::string_view Name) {
  TGraphicRegistry& r = GraphicRegistry();
  std::lock_guard lock(r.Mutex);
  for (const auto& c : r.Classes)
    if (c.Name == Name) return &c;
  return nullptr;
}
}  // namespace

const TGraphicClass* GraphicClassByName(std::string_view Name) {
  // First tries without loading. On a miss it loads the drawing library and looks once more. The
  // non-recursive mutex is not held across the load, so registrations made while loading can take
  // it.
  if (const TGraphicClass* c = RegisteredGraphicClass(Name)) return c;
  // Graphic classes of the drawing library are known once it is loaded.
  if (!internal::LoadDrawingLibrary()) return nullptr;
  return RegisteredGraphicClass(Name);
}

const TGraphicClass* GraphicClassForStream(TStream& Stream) {
  TGraphicRegistry& r = GraphicRegistry();
  std::lock_guard lock(r.Mutex);
  // Tests run under the lock, in registration order, and entries without a test are skipped.
  // TWICImage comes first but accepts only TIFF heads.
  for (const auto& c : r.Classes)
    if (c.CanLoad && c.CanLoad(Stream)) return &c;
  return nullptr;
}

const TGraphicClass* GraphicClassForExtension(std::string_view Extension) {
  // One leading dot is dropped: ".PNG" becomes "png".
  if (!Extension.empty() && Extension[0] == '.') Extension.remove_prefix(1);
  const std::string ext = LowerCase(std::string(Extension));
  std::string name;
  {
    TGraphicRegistry& r = GraphicRegistry();
    std::lock_guard lock(r.Mutex);
    for (const auto& e : r.Extensions)
      if (e.first == ext) name = e.second;
  }
  // Resolved through GraphicClassByName, so the lookup may load the drawing library.
  return name.empty() ? nullptr : GraphicClassByName(name);
}

// ---- Picture --------------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Take(std::unique_ptr<TGraphic> Value) {
  // The old graphic is destroyed here, and the new one's changes are routed to this picture.
  // OnChange fires even when the picture is emptied.
  FGraphic = std::move(Value);
  if (FGraphic) FGraphic->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
  OnChange(this);
}

void TPicture::GraphicChanged(TObject*) {
  OnChange(this);
}

void TPicture::SetGraphic(const TGraphic* Value) {
  // Setting the held graphic again does nothing.
  if (Value == FGraphic.get()) return;
  if (!Value) {
    Take(nullptr);
    return;
  }
  // The copy is made before Take, so if Assign raises, the picture keeps its old graphic.
  std::unique_ptr<TGraphic> copy = Value->NewOfSameClass();
  copy->Assign(Value);
  Take(std::move(copy));
}

void TPicture::LoadFromStream(TStream& Stream) {
  const TGraphicClass* cls = GraphicClassForStream(Stream);
  // The graphic is fully loaded before Take, so a failure at any step leaves the picture as it
  // was.
  if (!cls) throw EInvalidGraphic("Unsupported stream format");
  std::unique_ptr<TGraphic> graphic = cls->Create();
  graphic->LoadFromStream(Stream);
  Take(std::move(graphic));
}

void TPicture::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  const auto read = [this](TStream& S) {
    // A single length byte, so a class name has at most 255 characters.
    unsigned char length = 0;
    S.ReadBuffer(&length, 1);
    std::string name(length, '\0');
    if (length > 0) S.ReadBuffer(name.data(), length);
    const TGraphicClass* cls = GraphicClassByName(name);
    // An empty or unknown name raises EReadError.
    if (cls == nullptr) throw EReadError("Unknown graphic class " + name);
    std::unique_ptr<TGraphic> graphic = cls->Create();
    graphic->ReadData(S);
    Take(std::move(graphic));
  };
  const auto write = [this](TStream& S) {
    const std::string name = FGraphic->ClassName();
    const auto length = static_cast<unsigned char>(name.size());
    S.WriteBuffer(&length, 1);
    S.WriteBuffer(name.data(), length);
    FGraphic->WriteData(S);
  };
  // Data is stored only for a graphic that exists and is not empty.
  Filer.DefineBinaryProperty("Data", read, write, FGraphic && !FGraphic->Empty());
}

void TPicture::SaveToStream(TStream& Stream) const {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::LoadFromFile(const std::string& FileName) {
  // The extension is taken only after the last slash: "dir.v1/file" gives "", and "a.PNG" gives
  // "PNG", which is lowercased later.
  const std::size_t dot = FileName.find_last_of('.');
  const std::size_t slash = FileName.find_last_of('/');
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                              ? ""
                              : FileName.substr(dot + 1);
  // The file is opened before the class is chosen, so a missing file raises first.
  TFileStream file(FileName, fmOpenRead);
  const TGraphicClass* cls = GraphicClassForExtension(ext);
  // Content decides only when the extension is unknown.
  if (!cls) cls = GraphicClassForStream(file);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  std::unique_ptr<TGraphic> graphic = cls->Create();
  graphic->LoadFromStream(file);
  Take(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& FileName) const {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::Assign(const TPersistent* Source) {
  if (!Source) {
    Take(nullptr);
  } else if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    // The other picture's graphic is copied, or this one is emptied when it has none.
    SetGraphic(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) const {
  // Only into a graphic, and only while this picture holds one.
  if (FGraphic && dynamic_cast<TGraphic*>(Dest)) {
    Dest->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

}  // namespace nephora
