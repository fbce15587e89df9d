// PNG, JPEG, GIF and TIFF through the Debian libraries, in the drawing library. Each decoder
// checks the declared size against the limits before it takes pixel memory, and turns every
// library failure (warnings of libjpeg included: they announce damaged or truncated data)
// into EInvalidGraphic. Library messages never reach stderr.

// jpeglib.h uses FILE and size_t without including their headers.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/drawing/Drawing_p.h"
#include "platform/drawing/Graphics_p.h"
#include "platform/drawing/Images.h"

namespace nephora::internal::codecs {

// ---- PNG ------------------------------------------------------------------------------------

namespace {

std::uint32_t PngU32(std::string_view B, std::size_t At) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(B[At])) << 24 |
         static_cast<unsigned char>(B[At + 1]) << 16 | static_cast<unsigned char>(B[At + 2]) << 8 |
         static_cast<unsigned char>(B[At + 3]);
}

// libpng stops reading at the end of the image data; the chunks up to IEND are walked here,
// each checked against its CRC, so that a cut-off or damaged file is refused as a whole.
// Gives the number of bytes of image data (IDAT).
std::uint64_t CheckPngChunks(std::string_view Bytes) {
  std::size_t at = 8;
  std::uint64_t data = 0;
  for (;;) {
    if (Bytes.size() - at < 12) GraphicError("PNG image is not valid: truncated");
    const std::uint32_t length = PngU32(Bytes, at);
    if (length > Bytes.size() - at - 12) GraphicError("PNG image is not valid: truncated");
    const auto* type = reinterpret_cast<const Bytef*>(Bytes.data() + at + 4);
    const uLong crc = crc32(0, type, static_cast<uInt>(length + 4));
    if (crc != PngU32(Bytes, at + 8 + length)) GraphicError("PNG image is not valid: CRC error");
    if (std::memcmp(type, "IEND", 4) == 0) return data;
    if (std::memcmp(type, "IDAT", 4) == 0) data += length;
    at += 12 + length;
  }
}

// Deflate gives at most 1032 bytes for one byte of data (258-byte copies coded in two bits):
// a file whose image data cannot hold the rows its header declares is refused before pixel
// memory is taken.
void CheckPngDataSize(std::string_view Bytes, std::uint64_t DataBytes) {
  if (Bytes.size() < 33) return;  // libpng refuses a file without a whole IHDR
  const std::uint64_t width = PngU32(Bytes, 16), height = PngU32(Bytes, 20);
  const unsigned depth = static_cast<unsigned char>(Bytes[24]);
  static constexpr unsigned channelsOf[] = {1, 0, 3, 1, 2, 0, 4};
  const auto type = static_cast<unsigned char>(Bytes[25]);
  const unsigned channels = type < std::size(channelsOf) ? channelsOf[type] : 0;
  if (channels == 0 || width > MaxGraphicSide || height > MaxGraphicSide) return;
  const std::uint64_t rows = height * (1 + (width * channels * depth + 7) / 8);
  if (rows > (DataBytes + 64) * 1032) GraphicError("PNG image is not valid: truncated");
}

}  // namespace

void DecodePng(std::string_view Bytes, TRaster& Out) {
  if (Bytes.size() < 8 || Bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1A\n", 8))
    GraphicError("PNG image is not valid");
  const std::uint64_t data = CheckPngChunks(Bytes);
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, Bytes.data(), Bytes.size()))
    GraphicError(std::string("PNG image is not valid: ") + img.message);
  const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  try {
    CheckGraphicSize(img.width, img.height);
    CheckPngDataSize(Bytes, data);
  } catch (...) {
    png_image_free(&img);
    throw;
  }
  TRaster r;
  r.Reset(img.width, img.height, 0);
  img.format = PNG_FORMAT_BGRA;  // little-endian: the bytes of 0xAARRGGBB
  // 16-bit samples without a gamma chunk are sRGB, as for 8-bit ones; libpng would take them
  // as linear and brighten every pixel.
  img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  if (!png_image_finish_read(&img, nullptr, r.Pixels.data(), static_cast<png_int_32>(r.Width * 4),
                             nullptr))
    GraphicError(std::string("PNG image is not valid: ") + img.message);
  for (auto& p : r.Pixels) {
    const unsigned a = p >> 24;
    if (a != 255) p = PackPixel(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, a);
  }
  r.Alpha = alpha;
  Out = std::move(r);
}

namespace {

// Straight-alpha bytes B, G, R, A per pixel (A 255 when the raster has no alpha).
std::vector<unsigned char> StraightBGRA(const TRaster& Pixels) {
  std::vector<unsigned char> out(Pixels.Pixels.size() * 4);
  for (std::size_t i = 0; i < Pixels.Pixels.size(); ++i) {
    unsigned r, g, b, a;
    UnpackPixel(Pixels.Pixels[i], r, g, b, a);
    out[4 * i] = static_cast<unsigned char>(b);
    out[4 * i + 1] = static_cast<unsigned char>(g);
    out[4 * i + 2] = static_cast<unsigned char>(r);
    out[4 * i + 3] = static_cast<unsigned char>(Pixels.Alpha ? a : 255);
  }
  return out;
}

}  // namespace

std::string EncodePng(const TRaster& Pixels) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(Pixels.Width);
  img.height = static_cast<png_uint_32>(Pixels.Height);
  img.format = PNG_FORMAT_BGRA;
  const std::vector<unsigned char> bgra = StraightBGRA(Pixels);
  std::vector<unsigned char> rgb;
  const void* buffer = bgra.data();
  if (!Pixels.Alpha) {
    img.format = PNG_FORMAT_BGR;
    rgb.resize(Pixels.Pixels.size() * 3);
    for (std::size_t i = 0; i < Pixels.Pixels.size(); ++i)
      std::memcpy(&rgb[3 * i], &bgra[4 * i], 3);
    buffer = rgb.data();
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(img, size, 0, buffer, 0, nullptr))
    GraphicError(std::string("Cannot write PNG image: ") + img.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, buffer, 0, nullptr))
    GraphicError(std::string("Cannot write PNG image: ") + img.message);
  out.resize(size);
  return out;
}

// ---- JPEG -----------------------------------------------------------------------------------

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Text[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr Info) {
  auto* e = reinterpret_cast<TJpegError*>(Info->err);
  e->Manager.format_message(Info, e->Text);
  std::longjmp(e->Jump, 1);
}

// Warnings (level -1) report corrupt or truncated data, which would otherwise be drawn as
// grey: they fail the decoding. Trace messages (level >= 0) are ignored.
void JpegMessage(j_common_ptr Info, int Level) {
  if (Level < 0) JpegFail(Info);
}

jpeg_error_mgr* JpegErrors(TJpegError& Error) {
  jpeg_error_mgr* manager = jpeg_std_error(&Error.Manager);
  manager->error_exit = JpegFail;
  manager->emit_message = JpegMessage;
  Error.Text[0] = '\0';
  return manager;
}

// The decoding proper; C++ objects with destructors stay outside it, since longjmp skips
// destructors. Gives an empty text on success, else the reason.
std::string DecodeJpegInto(std::string_view Bytes, TRaster& Out) {
  jpeg_decompress_struct info;
  TJpegError err;
  info.err = JpegErrors(err);
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&info);
    return err.Text[0] ? err.Text : "JPEG error";
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(Bytes.data()),
               static_cast<unsigned long>(Bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > MaxGraphicSide ||
      info.image_height > MaxGraphicSide ||
      static_cast<std::int64_t>(info.image_width) * info.image_height > MaxGraphicPixels) {
    jpeg_destroy_decompress(&info);
    return "Image is too large";
  }
  // libjpeg makes no RGB of CMYK (or YCCK, which it turns into CMYK): the inks are read
  // and converted here, inverted as Adobe's applications write them.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA: the bytes of 0xFFRRGGBB
  jpeg_start_decompress(&info);
  Out.Width = static_cast<int>(info.output_width);
  Out.Height = static_cast<int>(info.output_height);
  Out.Alpha = false;
  // Memory for the rows is reserved, and filled as rows are decoded: a file that declares a
  // large image but holds little data fails before it costs more than that data.
  const std::size_t width = Out.Width;
  Out.Pixels.reserve(width * Out.Height);
  while (info.output_scanline < info.output_height) {
    Out.Pixels.resize(Out.Pixels.size() + width);
    std::uint32_t* pixels = &Out.Pixels[Out.Pixels.size() - width];
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels);
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk) {
      const unsigned flip = info.saw_Adobe_marker ? 0 : 255;
      for (std::size_t x = 0; x < width; ++x) {
        const unsigned char* p = row + 4 * x;
        const unsigned k = p[3] ^ flip;
        auto ink = [&](unsigned v) { return ((v ^ flip) * k + 127) / 255; };
        pixels[x] = PackPixel(ink(p[0]), ink(p[1]), ink(p[2]));
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

struct TJpegOutput {
  unsigned char* Data = nullptr;
  unsigned long Size = 0;
  ~TJpegOutput() { std::free(Data); }
};

std::string EncodeJpegInto(const unsigned char* Rows, int Width, int Height, int Quality,
                           TJpegOutput& Out) {
  jpeg_compress_struct info;
  TJpegError err;
  info.err = JpegErrors(err);
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&info);
    return err.Text[0] ? err.Text : "JPEG error";
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &Out.Data, &Out.Size);
  info.image_width = static_cast<JDIMENSION>(Width);
  info.image_height = static_cast<JDIMENSION>(Height);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, Quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row =
        const_cast<JSAMPROW>(Rows + static_cast<std::size_t>(info.next_scanline) * Width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return {};
}

}  // namespace

void DecodeJpeg(std::string_view Bytes, TRaster& Out) {
  TRaster r;
  const std::string failure = DecodeJpegInto(Bytes, r);
  if (!failure.empty()) GraphicError("JPEG image is not valid: " + failure);
  Out = std::move(r);
}

std::string EncodeJpeg(const TRaster& Pixels, int Quality) {
  // JPEG has no alpha: transparent parts are put on white.
  std::vector<unsigned char> rows(Pixels.Pixels.size() * 3);
  for (std::size_t i = 0; i < Pixels.Pixels.size(); ++i) {
    const std::uint32_t p = Pixels.Pixels[i];
    const unsigned inverse = Pixels.Alpha ? 255 - (p >> 24) : 0;
    rows[3 * i] = static_cast<unsigned char>((p & 0xFF) + inverse);
    rows[3 * i + 1] = static_cast<unsigned char>((p >> 8 & 0xFF) + inverse);
    rows[3 * i + 2] = static_cast<unsigned char>((p >> 16 & 0xFF) + inverse);
  }
  TJpegOutput out;
  const std::string failure =
      EncodeJpegInto(rows.data(), Pixels.Width, Pixels.Height, Quality, out);
  if (!failure.empty()) GraphicError("Cannot write JPEG image: " + failure);
  return std::string(reinterpret_cast<const char*>(out.Data), out.Size);
}

// ---- GIF ------------------------------------------------------------------------------------

namespace {

struct TGifSource {
  std::string_view Bytes;
  std::size_t At = 0;
};

int ReadGifBytes(GifFileType* Gif, GifByteType* Buffer, int Length) {
  auto* s = static_cast<TGifSource*>(Gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(Length), s->Bytes.size() - s->At);
  std::memcpy(Buffer, s->Bytes.data() + s->At, n);
  s->At += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  GifFileType* Gif;
  ~TGifCloser() {
    int e = 0;
    if (Gif) DGifCloseFile(Gif, &e);
  }
};

[[noreturn]] void GifFail(int Code) {
  const char* text = GifErrorString(Code);
  GraphicError(std::string("GIF image is not valid: ") + (text ? text : "unknown error"));
}

void SkipGifExtension(GifFileType* Gif, GifByteType* Block) {
  while (Block)
    if (DGifGetExtensionNext(Gif, &Block) == GIF_ERROR) GifFail(Gif->Error);
}

}  // namespace

void DecodeGif(std::string_view Bytes, TRaster& Out) {
  TGifSource source{Bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadGifBytes, &error);
  if (!gif) GifFail(error);
  TGifCloser closer{gif};
  // The screen is checked now but only allocated once the first image has been read, so
  // that a file without one is refused at the cost of its own size.
  CheckGraphicSize(gif->SWidth, gif->SHeight);
  TRaster r;
  int transparent = -1;
  bool haveFrame = false;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) GifFail(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) GifFail(gif->Error);
      if (!haveFrame && code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
      SkipGifExtension(gif, block);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) GifFail(D_GIF_ERR_WRONG_RECORD);
    if (DGifGetImageDesc(gif) == GIF_ERROR) GifFail(gif->Error);
    const GifImageDesc& desc = gif->Image;
    if (haveFrame) {
      // Later frames are not drawn, but their data is walked so that damage is noticed.
      int codeSize = 0;
      GifByteType* block = nullptr;
      if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) GifFail(gif->Error);
      while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) GifFail(gif->Error);
      continue;
    }
    CheckGraphicSize(desc.Width, desc.Height);
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) GraphicError("GIF image is not valid: no colour map");
    // The lines in the order the file holds them; the buffer grows as they are read.
    const std::size_t width = static_cast<std::size_t>(desc.Width);
    std::vector<GifPixelType> lines;
    for (int i = 0; i < desc.Height; ++i) {
      lines.resize(lines.size() + width);
      if (DGifGetLine(gif, &lines[lines.size() - width], desc.Width) == GIF_ERROR)
        GifFail(gif->Error);
    }
    std::vector<int> rows(static_cast<std::size_t>(desc.Height));
    if (desc.Interlace) {
      static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      std::size_t n = 0;
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < desc.Height; y += step[pass]) rows[n++] = y;
    } else {
      for (int y = 0; y < desc.Height; ++y) rows[static_cast<std::size_t>(y)] = y;
    }
    r.Reset(gif->SWidth, gif->SHeight, 0);
    for (int i = 0; i < desc.Height; ++i) {
      const int sy = desc.Top + rows[static_cast<std::size_t>(i)];
      if (sy < 0 || sy >= r.Height) continue;
      const GifPixelType* line = &lines[static_cast<std::size_t>(i) * width];
      for (int x = 0; x < desc.Width; ++x) {
        const int sx = desc.Left + x;
        if (sx < 0 || sx >= r.Width) continue;
        const int index = line[x];
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        r.At(sx, sy) = PackPixel(c.Red, c.Green, c.Blue);
      }
    }
    haveFrame = true;
  }
  if (!haveFrame) GraphicError("GIF image is not valid: no image");
  bool anyClear = false;
  for (const auto p : r.Pixels) anyClear |= (p >> 24) != 255;
  r.Alpha = anyClear;
  Out = std::move(r);
}

namespace {

int WriteGifBytes(GifFileType* Gif, const GifByteType* Buffer, int Length) {
  static_cast<std::string*>(Gif->UserData)
      ->append(reinterpret_cast<const char*>(Buffer), static_cast<std::size_t>(Length));
  return Length;
}

}  // namespace

std::string EncodeGif(const TRaster& Pixels) {
  // The palette: the image's own colours when they fit, else a 6x7x6 colour cube; one more
  // entry for transparent pixels (alpha below half).
  std::map<std::uint32_t, int> own;
  bool anyTransparent = false;
  for (const auto p : Pixels.Pixels) {
    if (Pixels.Alpha && (p >> 24) < 128) {
      anyTransparent = true;
      continue;
    }
    if (own.size() <= 256) own.emplace(p | 0xFF000000u, 0);
  }
  const std::size_t limit = anyTransparent ? 255 : 256;
  const bool exact = own.size() <= limit;
  std::vector<GifColorType> colors;
  if (exact) {
    for (auto& [p, index] : own) {
      index = static_cast<int>(colors.size());
      unsigned r, g, b, a;
      UnpackPixel(p, r, g, b, a);
      colors.push_back(
          {static_cast<GifByteType>(r), static_cast<GifByteType>(g), static_cast<GifByteType>(b)});
    }
  } else {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b)
          colors.push_back({static_cast<GifByteType>(r * 51), static_cast<GifByteType>(g * 255 / 6),
                            static_cast<GifByteType>(b * 51)});
  }
  const int transparentIndex = anyTransparent ? static_cast<int>(colors.size()) : -1;
  if (anyTransparent) colors.push_back({0, 0, 0});
  int mapSize = 2;
  while (mapSize < static_cast<int>(colors.size())) mapSize *= 2;
  colors.resize(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});

  std::vector<GifPixelType> indexes(Pixels.Pixels.size());
  for (std::size_t i = 0; i < Pixels.Pixels.size(); ++i) {
    const std::uint32_t p = Pixels.Pixels[i];
    if (Pixels.Alpha && (p >> 24) < 128) {
      indexes[i] = static_cast<GifPixelType>(transparentIndex);
      continue;
    }
    unsigned r, g, b, a;
    UnpackPixel(p, r, g, b, a);
    indexes[i] = static_cast<GifPixelType>(
        exact ? own[p | 0xFF000000u]
              : ((r * 5 + 127) / 255 * 7 + (g * 6 + 127) / 255) * 6 + (b * 5 + 127) / 255);
  }

  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
  if (!gif) GifFail(error);
  ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
  bool ok = map != nullptr;
  EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, Pixels.Width, Pixels.Height, 8, 0, map) != GIF_ERROR;
  if (ok && anyTransparent) {
    const GifByteType gcb[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gcb) != GIF_ERROR;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, Pixels.Width, Pixels.Height, false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < Pixels.Height; ++y)
    ok = EGifPutLine(gif, &indexes[static_cast<std::size_t>(y) * Pixels.Width], Pixels.Width) !=
         GIF_ERROR;
  const int lastError = gif->Error;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  GifFreeMapObject(map);
  if (!ok)
    GraphicError(std::string("Cannot write GIF image: ") +
                 (GifErrorString(lastError) ? GifErrorString(lastError) : ""));
  return out;
}

// ---- TIFF -----------------------------------------------------------------------------------

namespace {

// A TIFF file in memory, read or written through libtiff's client procedures.
struct TTiffMemory {
  std::string Data;
  std::string_view Input;
  bool Writing = false;
  std::uint64_t At = 0;
  std::string Error;

  std::string_view View() const { return Writing ? std::string_view(Data) : Input; }
};

tmsize_t TiffRead(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* m = static_cast<TTiffMemory*>(H);
  const std::string_view v = m->View();
  if (Size <= 0 || m->At >= v.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(Size), v.size() - m->At);
  std::memcpy(Buffer, v.data() + m->At, n);
  m->At += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t TiffWrite(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* m = static_cast<TTiffMemory*>(H);
  if (!m->Writing || Size < 0) return 0;
  const std::size_t n = static_cast<std::size_t>(Size);
  if (m->Data.size() < m->At + n) m->Data.resize(m->At + n);
  std::memcpy(m->Data.data() + m->At, Buffer, n);
  m->At += n;
  return Size;
}

toff_t TiffSeek(thandle_t H, toff_t Offset, int Whence) {
  auto* m = static_cast<TTiffMemory*>(H);
  const std::uint64_t base = Whence == SEEK_SET ? 0 : Whence == SEEK_CUR ? m->At : m->View().size();
  m->At = base + Offset;
  return m->At;
}

int TiffClose(thandle_t) {
  return 0;
}

toff_t TiffSize(thandle_t H) {
  return static_cast<TTiffMemory*>(H)->View().size();
}

int TiffMap(thandle_t, void**, toff_t*) {
  return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffMessage(TIFF*, void* User, const char* Module, const char* Format, va_list Args) {
  auto* m = static_cast<TTiffMemory*>(User);
  if (m->Error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, Format, Args);
    m->Error = std::string(Module ? Module : "") + ": " + text;
  }
  return 1;  // handled: nothing goes to stderr
}

int TiffIgnore(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

TIFF* OpenTiff(TTiffMemory& Memory, const char* Mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffMessage, &Memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffIgnore, &Memory);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MaxGraphicPixels) * 4 + 4096);
  TIFF* tif = TIFFClientOpenExt("memory", Mode, &Memory, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

struct TTiffCloser {
  TIFF* Tif;
  ~TTiffCloser() {
    if (Tif) TIFFClose(Tif);
  }
};

// The values of the first directory that lie outside its entries must lie within the data:
// libtiff drops an optional tag whose value is cut off with no more than a warning.
void CheckTiffDirectory(std::string_view B) {
  if (B.size() < 8) GraphicError("TIFF image is not valid");
  const bool big = B[0] == 'M';
  auto u16 = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(B[at]), b = static_cast<unsigned char>(B[at + 1]);
    return big ? a << 8 | b : b << 8 | a;
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return big ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
  };
  if (u16(2) != 42) return;  // BigTIFF: left to libtiff
  const std::uint64_t ifd = u32(4);
  if (ifd + 2 > B.size()) GraphicError("TIFF image is not valid: truncated");
  const std::uint64_t count = u16(static_cast<std::size_t>(ifd));
  if (ifd + 2 + count * 12 + 4 > B.size()) GraphicError("TIFF image is not valid: truncated");
  static constexpr std::uint8_t typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t e = static_cast<std::size_t>(ifd + 2 + i * 12);
    const std::uint32_t type = u16(e + 2);
    if (type >= std::size(typeSize) || type == 0) continue;
    const std::uint64_t size = static_cast<std::uint64_t>(u32(e + 4)) * typeSize[type];
    if (size > 4 && u32(e + 8) + size > B.size())
      GraphicError("TIFF image is not valid: truncated");
  }
}

// The strips or tiles of the common compressions cannot give more than a bounded number of
// bytes for each byte they hold: PackBits at most 64 (2 bytes give 128), LZW at most 4096
// (a code of 9 bits or more gives at most 4096), deflate at most 1032. A file whose data
// cannot hold the pixels its directory declares is refused before pixel memory is taken;
// other compressions are left to libtiff.
void CheckTiffDataSize(TIFF* Tif, std::uint32_t Height, std::uint64_t FileSize) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(Tif, TIFFTAG_COMPRESSION, &compression);
  std::uint64_t ratio = 0;
  switch (compression) {
    case COMPRESSION_NONE:
      ratio = 1;
      break;
    case COMPRESSION_PACKBITS:
      ratio = 64;
      break;
    case COMPRESSION_LZW:
      ratio = 4096;
      break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      ratio = 1032;
      break;
    default:
      return;
  }
  const bool tiled = TIFFIsTiled(Tif);
  const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(Tif) : TIFFNumberOfStrips(Tif);
  // Only the bytes the file holds count: libtiff replaces counts it finds too small by the
  // size the strip should have.
  std::uint64_t data = 0;
  for (std::uint32_t i = 0; i < pieces; ++i) {
    const std::uint64_t at = TIFFGetStrileOffset(Tif, i);
    if (at < FileSize) data += std::min(TIFFGetStrileByteCount(Tif, i), FileSize - at);
  }
  const std::uint64_t needed =
      tiled ? TIFFTileSize64(Tif) * pieces : TIFFScanlineSize64(Tif) * Height;
  if (needed > (data + 64 * static_cast<std::uint64_t>(pieces) + 256) * ratio)
    GraphicError("TIFF image is not valid: truncated");
}

}  // namespace

void DecodeTiff(std::string_view Bytes, TRaster& Out) {
  CheckTiffDirectory(Bytes);
  TTiffMemory memory;
  memory.Input = Bytes;
  TIFF* tif = OpenTiff(memory, "rm");
  if (!tif) GraphicError("TIFF image is not valid: " + memory.Error);
  TTiffCloser closer{tif};
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
    GraphicError("TIFF image is not valid: no size");
  CheckGraphicSize(width, height);
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(tif, reason))
    GraphicError(std::string("TIFF image is not valid: ") + reason);
  CheckTiffDataSize(tif, height, Bytes.size());
  std::uint16_t extra = 0;
  std::uint16_t* extraTypes = nullptr;
  TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  TRaster r;
  r.Reset(width, height, 0);
  if (!TIFFReadRGBAImageOriented(tif, width, height, r.Pixels.data(), ORIENTATION_TOPLEFT, 1))
    GraphicError("TIFF image is not valid: " + memory.Error);
  // An error libtiff reported and worked around (a tag beyond the end of a cut-off file, say)
  // still means damaged data.
  if (!memory.Error.empty()) GraphicError("TIFF image is not valid: " + memory.Error);
  // libtiff gives 0xAABBGGRR with premultiplied colour; Cairo wants 0xAARRGGBB.
  for (auto& p : r.Pixels) p = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
  r.Alpha = extra > 0;
  Out = std::move(r);
}

std::string EncodeTiff(const TRaster& Pixels) {
  TTiffMemory memory;
  memory.Writing = true;
  TIFF* tif = OpenTiff(memory, "w");
  if (!tif) GraphicError("Cannot write TIFF image: " + memory.Error);
  const int channels = Pixels.Alpha ? 4 : 3;
  bool ok = true;
  {
    TTiffCloser closer{tif};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(Pixels.Width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(Pixels.Height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (Pixels.Alpha) {
      const std::uint16_t type = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(Pixels.Width) * channels);
    for (int y = 0; ok && y < Pixels.Height; ++y) {
      for (int x = 0; x < Pixels.Width; ++x) {
        unsigned r, g, b, a;
        UnpackPixel(Pixels.At(x, y), r, g, b, a);
        unsigned char* p = &row[static_cast<std::size_t>(x) * channels];
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
        if (Pixels.Alpha) p[3] = static_cast<unsigned char>(a);
      }
      ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
    }
  }
  if (!ok || !memory.Error.empty()) GraphicError("Cannot write TIFF image: " + memory.Error);
  return std::move(memory.Data);
}

void Decode(TPictureCodec Codec, std::string_view Bytes, TRaster& Out) {
  switch (Codec) {
    case TPictureCodec::Png:
      return codecs::DecodePng(Bytes, Out);
    case TPictureCodec::Jpeg:
      return codecs::DecodeJpeg(Bytes, Out);
    case TPictureCodec::Gif:
      return codecs::DecodeGif(Bytes, Out);
    case TPictureCodec::Tiff:
      return codecs::DecodeTiff(Bytes, Out);
  }
  GraphicError("Unknown picture format");
}

std::string Encode(TPictureCodec Codec, const TRaster& Pixels, int Quality) {
  switch (Codec) {
    case TPictureCodec::Png:
      return codecs::EncodePng(Pixels);
    case TPictureCodec::Jpeg:
      return codecs::EncodeJpeg(Pixels, Quality);
    case TPictureCodec::Gif:
      return codecs::EncodeGif(Pixels);
    case TPictureCodec::Tiff:
      return codecs::EncodeTiff(Pixels);
  }
  GraphicError("Unknown picture format");
}

}  // namespace nephora::internal::codecs
