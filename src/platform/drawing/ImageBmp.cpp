// Our own readers of BMP and icon files and the BMP writer, plus the pixel helpers that every
// codec uses. Every offset read from a file is checked against the data before it is used.

#include <cstring>

#include "platform/drawing/Graphics_p.h"
#include "platform/drawing/Images.h"

namespace nephora::internal {

void GraphicError(const std::string& Message) {
  throw EInvalidGraphic(Message);
}

void CheckGraphicSize(std::int64_t Width, std::int64_t Height) {
  if (Width <= 0 || Height <= 0) GraphicError("Invalid image size");
  if (Width > MaxGraphicSide || Height > MaxGraphicSide || Width * Height > MaxGraphicPixels)
    GraphicError("Image is too large");
}

void TRaster::Reset(std::int64_t AWidth, std::int64_t AHeight, std::uint32_t Fill) {
  CheckGraphicSize(AWidth, AHeight);
  Width = static_cast<int>(AWidth);
  Height = static_cast<int>(AHeight);
  Pixels.assign(static_cast<std::size_t>(AWidth * AHeight), Fill);
}

std::uint32_t PackPixel(unsigned R, unsigned G, unsigned B, unsigned A) noexcept {
  if (A < 255) {
    R = (R * A + 127) / 255;
    G = (G * A + 127) / 255;
    B = (B * A + 127) / 255;
  }
  return A << 24 | R << 16 | G << 8 | B;
}

void UnpackPixel(std::uint32_t P, unsigned& R, unsigned& G, unsigned& B, unsigned& A) noexcept {
  A = P >> 24;
  R = P >> 16 & 0xFF;
  G = P >> 8 & 0xFF;
  B = P & 0xFF;
  if (A != 0 && A < 255) {
    R = (R * 255 + A / 2) / A;
    G = (G * 255 + A / 2) / A;
    B = (B * 255 + A / 2) / A;
    if (R > 255) R = 255;
    if (G > 255) G = 255;
    if (B > 255) B = 255;
  }
}

namespace {

std::uint32_t BmpU16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t BmpU32(std::string_view b, std::size_t at) {
  return BmpU16(b, at) | BmpU16(b, at + 2) << 16;
}
void PutU16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// One channel through a bit mask, scaled to 0..255.
unsigned MaskChannel(std::uint32_t Value, std::uint32_t Mask) {
  if (Mask == 0) return 0;
  int shift = 0;
  while (!(Mask >> shift & 1)) ++shift;
  const std::uint32_t bits = Mask >> shift;
  const std::uint64_t max = bits;  // contiguous or not, the largest value the mask holds
  const std::uint64_t v = (Value & Mask) >> shift;
  return static_cast<unsigned>((v * 255 + max / 2) / max);
}

struct TDibLayout {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  bool TopDown = false;
  unsigned Bits = 0;
  std::uint32_t Compression = 0;
  std::size_t HeaderSize = 0;
  std::size_t PaletteAt = 0;
  std::size_t PaletteEntrySize = 4;
  std::size_t PaletteCount = 0;
  std::uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool HasAlphaMask = false;
};

// Reads a DIB header at the start of Dib (a BMP file's info header or an icon's image).
TDibLayout ReadDibHeader(std::string_view Dib) {
  TDibLayout d;
  if (Dib.size() < 12) GraphicError("Bitmap image is not valid");
  d.HeaderSize = BmpU32(Dib, 0);
  if (d.HeaderSize == 12) {
    d.Width = BmpU16(Dib, 4);
    d.Height = BmpU16(Dib, 6);
    d.Bits = BmpU16(Dib, 10);
    d.PaletteEntrySize = 3;
  } else if (d.HeaderSize >= 40 && d.HeaderSize <= 124 && Dib.size() >= d.HeaderSize) {
    d.Width = static_cast<std::int32_t>(BmpU32(Dib, 4));
    const auto h = static_cast<std::int32_t>(BmpU32(Dib, 8));
    d.TopDown = h < 0;
    d.Height = d.TopDown ? -static_cast<std::int64_t>(h) : h;
    d.Bits = BmpU16(Dib, 14);
    d.Compression = BmpU32(Dib, 16);
    d.PaletteCount = BmpU32(Dib, 32);
    if (d.HeaderSize >= 52) {
      for (int i = 0; i < 3; ++i) d.Masks[i] = BmpU32(Dib, 40 + 4 * i);
    }
    if (d.HeaderSize >= 56) {
      d.Masks[3] = BmpU32(Dib, 52);
      d.HasAlphaMask = true;
    }
  } else {
    GraphicError("Bitmap image is not valid");
  }
  std::size_t at = d.HeaderSize;
  if (d.Compression == 3 || d.Compression == 6) {  // masks follow a 40-byte header
    if (d.Bits != 16 && d.Bits != 32) GraphicError("Bitmap image is not valid");
    if (d.HeaderSize == 40) {
      const std::size_t n = d.Compression == 6 ? 4 : 3;
      if (Dib.size() < at + 4 * n) GraphicError("Bitmap image is not valid");
      for (std::size_t i = 0; i < n; ++i) d.Masks[i] = BmpU32(Dib, at + 4 * i);
      d.HasAlphaMask = n == 4;
      at += 4 * n;
    }
  } else if (d.Compression == 1 || d.Compression == 2) {  // RLE8, RLE4: bottom-up only
    if (d.Bits != (d.Compression == 1 ? 8u : 4u) || d.TopDown)
      GraphicError("Bitmap image is not valid");
  } else if (d.Compression != 0) {
    GraphicError("Unsupported bitmap compression");
  } else if (d.Bits == 16) {
    d.Masks[0] = 0x7C00, d.Masks[1] = 0x03E0, d.Masks[2] = 0x001F, d.Masks[3] = 0;
  } else if (d.Bits == 32) {
    d.Masks[0] = 0xFF0000, d.Masks[1] = 0xFF00, d.Masks[2] = 0xFF, d.Masks[3] = 0xFF000000;
    d.HasAlphaMask = true;
  }
  if (d.Bits != 1 && d.Bits != 4 && d.Bits != 8 && d.Bits != 16 && d.Bits != 24 && d.Bits != 32)
    GraphicError("Bitmap image is not valid");
  if (d.Bits <= 8) {
    const std::size_t full = std::size_t{1} << d.Bits;
    if (d.PaletteCount == 0 || d.PaletteCount > full) d.PaletteCount = full;
  } else {
    d.PaletteCount = 0;
  }
  d.PaletteAt = at;
  if (Dib.size() < d.PaletteAt + d.PaletteCount * d.PaletteEntrySize)
    GraphicError("Bitmap image is not valid");
  CheckGraphicSize(d.Width, d.Height);
  return d;
}

std::size_t RowStride(std::int64_t Width, unsigned Bits) {
  return static_cast<std::size_t>((Width * Bits + 31) / 32 * 4);
}

std::vector<std::uint32_t> DibPalette(std::string_view Dib, const TDibLayout& D) {
  std::vector<std::uint32_t> palette(D.PaletteCount);
  for (std::size_t i = 0; i < D.PaletteCount; ++i) {
    const std::size_t p = D.PaletteAt + i * D.PaletteEntrySize;
    palette[i] =
        PackPixel(static_cast<unsigned char>(Dib[p + 2]), static_cast<unsigned char>(Dib[p + 1]),
                  static_cast<unsigned char>(Dib[p]));
  }
  return palette;
}

// Walks RLE8 or RLE4 data (D.Compression 1 or 2), calling Put(Position, Index) for every
// pixel it sets; Position counts from the start of the bottom row, row after row upwards.
// Runs continue into the next row as they do in memory, and end-of-line and delta codes
// move the row as ImageMagick does. Writers encode whole padded rows (ImageMagick writes the
// row's padding bytes as a run), so a run may reach into the top row's padding, whose pixels
// are dropped. The walk ends at the end-of-bitmap code, or where the data ends after an
// end-of-line or delta code has left the top row. A run past the top row's padding or after
// the top row, a line or delta past the image's end, or data that ends before the image does,
// is refused.
template <class TPut>
void WalkRle(std::string_view Data, const TDibLayout& D, TPut&& Put) {
  const bool rle4 = D.Compression == 2;
  const std::int64_t width = D.Width, height = D.Height, total = width * height;
  const auto padded = static_cast<std::int64_t>(RowStride(width, D.Bits) * (rle4 ? 2 : 1));
  const std::int64_t end = total - width + padded;
  std::int64_t x = 0, y = 0;
  std::size_t at = 0;
  auto fail = [] { GraphicError("Bitmap image is not valid: damaged RLE data"); };
  auto next = [&]() -> unsigned {
    if (at >= Data.size()) fail();
    return static_cast<unsigned char>(Data[at++]);
  };
  auto put = [&](std::int64_t Position, unsigned Index) {
    if (Position < total) Put(Position, Index);
  };
  for (;;) {
    if (y >= height && at == Data.size()) return;
    const unsigned count = next();
    const unsigned code = next();
    const std::int64_t position = y * width + x;
    if (count > 0) {
      if (y >= height || position + count > end) fail();
      for (unsigned i = 0; i < count; ++i) {
        const unsigned index = !rle4 ? code : (i & 1) ? code & 0x0F : code >> 4;
        put(position + i, index);
      }
      x += count;
    } else if (code == 0) {  // end of line
      x = 0;
      if (++y > height) fail();
    } else if (code == 1) {  // end of bitmap
      return;
    } else if (code == 2) {  // delta: right, then up
      x += next();
      y += next();
      if (y * width + x > total) fail();
    } else {  // absolute: Code indexes, padded to a 16-bit boundary
      if (y >= height || position + code > end) fail();
      const std::size_t bytes = rle4 ? (code + 1) / 2 : code;
      if (Data.size() - at < bytes + (bytes & 1)) fail();
      for (unsigned i = 0; i < code; ++i) {
        const auto b = static_cast<unsigned char>(Data[at + (rle4 ? i / 2 : i)]);
        put(position + i, !rle4 ? b : (i & 1) ? b & 0x0F : b >> 4);
      }
      at += bytes + (bytes & 1);
      x += code;
    }
  }
}

// Decodes RLE8 or RLE4 pixels at Dib[PixelsAt...]. The data is walked once before pixel memory
// is taken, so that damaged data costs no more than its own size; pixels the data leaves out
// take the first palette colour.
void ReadRlePixels(std::string_view Dib, const TDibLayout& D, std::size_t PixelsAt, TRaster& Out) {
  if (PixelsAt > Dib.size()) GraphicError("Bitmap image is not valid");
  const std::string_view data = Dib.substr(PixelsAt);
  WalkRle(data, D, [](std::int64_t, unsigned) {});
  const std::vector<std::uint32_t> palette = DibPalette(Dib, D);
  const std::uint32_t black = PackPixel(0, 0, 0);
  TRaster r;
  r.Reset(D.Width, D.Height, palette.empty() ? black : palette[0]);
  WalkRle(data, D, [&](std::int64_t Position, unsigned Index) {
    const auto row = static_cast<int>(Position / D.Width);
    const auto column = static_cast<int>(Position % D.Width);
    r.At(column, r.Height - 1 - row) = Index < palette.size() ? palette[Index] : black;
  });
  Out = std::move(r);
}

// Decodes the pixels at Dib[PixelsAt...] laid out as D says (Height rows).
void ReadDibPixels(std::string_view Dib, const TDibLayout& D, std::size_t PixelsAt, TRaster& Out) {
  if (D.Compression == 1 || D.Compression == 2) {
    ReadRlePixels(Dib, D, PixelsAt, Out);
    return;
  }
  const std::size_t stride = RowStride(D.Width, D.Bits);
  if (PixelsAt > Dib.size() ||
      (Dib.size() - PixelsAt) / stride < static_cast<std::size_t>(D.Height))
    GraphicError("Bitmap image is not valid");
  TRaster r;
  r.Reset(D.Width, D.Height, PackPixel(0, 0, 0));
  const std::vector<std::uint32_t> palette = DibPalette(Dib, D);
  bool anyAlpha = false;
  for (int y = 0; y < r.Height; ++y) {
    const std::size_t row =
        PixelsAt + stride * static_cast<std::size_t>(D.TopDown ? y : r.Height - 1 - y);
    const auto* p = reinterpret_cast<const unsigned char*>(Dib.data() + row);
    for (int x = 0; x < r.Width; ++x) {
      std::uint32_t px = 0;
      if (D.Bits <= 8) {
        const unsigned bitPos = static_cast<unsigned>(x) * D.Bits;
        const unsigned shift = 8 - D.Bits - bitPos % 8;
        const unsigned index = p[bitPos / 8] >> shift & ((1u << D.Bits) - 1);
        px = index < palette.size() ? palette[index] : PackPixel(0, 0, 0);
      } else if (D.Bits == 24) {
        px = PackPixel(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
      } else {
        std::uint32_t v = 0;
        if (D.Bits == 16)
          v = p[2 * x] | p[2 * x + 1] << 8;
        else
          v = p[4 * x] | p[4 * x + 1] << 8 | p[4 * x + 2] << 16 |
              static_cast<std::uint32_t>(p[4 * x + 3]) << 24;
        const unsigned a = D.HasAlphaMask && D.Masks[3] ? MaskChannel(v, D.Masks[3]) : 255;
        if (D.HasAlphaMask && D.Masks[3] && a != 0) anyAlpha = true;
        px = PackPixel(MaskChannel(v, D.Masks[0]), MaskChannel(v, D.Masks[1]),
                       MaskChannel(v, D.Masks[2]), a);
      }
      r.At(x, y) = px;
    }
  }
  if (D.HasAlphaMask && D.Masks[3]) {
    if (anyAlpha) {
      r.Alpha = true;
    } else {
      // An alpha channel that is zero everywhere is unused padding: the image is opaque.
      for (auto& px : r.Pixels) px |= 0xFF000000u;
    }
  }
  Out = std::move(r);
}

}  // namespace

void DecodeBmp(std::string_view Bytes, TRaster& Out) {
  if (Bytes.size() < 26 || Bytes[0] != 'B' || Bytes[1] != 'M')
    GraphicError("Bitmap image is not valid");
  const std::uint32_t offBits = BmpU32(Bytes, 10);
  const std::string_view dib = Bytes.substr(14);
  const TDibLayout d = ReadDibHeader(dib);
  if (offBits < 14 + d.PaletteAt) GraphicError("Bitmap image is not valid");
  ReadDibPixels(dib, d, offBits - 14, Out);
}

std::string EncodeBmp(const TRaster& Pixels, bool With32Bits) {
  const unsigned bits = With32Bits ? 32 : 24;
  const std::size_t stride = RowStride(Pixels.Width, bits);
  const std::size_t imageSize = stride * static_cast<std::size_t>(Pixels.Height);
  std::string out;
  out.reserve(54 + imageSize);
  out += "BM";
  PutU32(out, static_cast<std::uint32_t>(54 + imageSize));
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(Pixels.Width));
  PutU32(out, static_cast<std::uint32_t>(Pixels.Height));  // positive: bottom-up
  PutU16(out, 1);
  PutU16(out, bits);
  PutU32(out, 0);  // BI_RGB
  PutU32(out, static_cast<std::uint32_t>(imageSize));
  PutU32(out, 3780);  // 96 pixels per inch
  PutU32(out, 3780);
  PutU32(out, 0);
  PutU32(out, 0);
  std::string row(stride, '\0');
  for (int y = Pixels.Height - 1; y >= 0; --y) {
    for (int x = 0; x < Pixels.Width; ++x) {
      unsigned r, g, b, a;
      UnpackPixel(Pixels.At(x, y), r, g, b, a);
      if (!Pixels.Alpha) a = 255;
      char* p = row.data() + static_cast<std::size_t>(x) * bits / 8;
      p[0] = static_cast<char>(b);
      p[1] = static_cast<char>(g);
      p[2] = static_cast<char>(r);
      if (With32Bits) p[3] = static_cast<char>(a);
    }
    out += row;
  }
  return out;
}

void DecodeIcon(std::string_view Bytes, TRaster& Out) {
  if (Bytes.size() < 6 || BmpU16(Bytes, 0) != 0 || BmpU16(Bytes, 2) != 1)
    GraphicError("Icon image is not valid");
  const std::size_t count = BmpU16(Bytes, 4);
  if (count == 0 || Bytes.size() < 6 + 16 * count) GraphicError("Icon image is not valid");
  // The largest entry, the deepest of equals.
  std::size_t best = 0;
  std::int64_t bestArea = -1;
  unsigned bestBits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    const std::int64_t w =
        static_cast<unsigned char>(Bytes[e]) ? static_cast<unsigned char>(Bytes[e]) : 256;
    const std::int64_t h =
        static_cast<unsigned char>(Bytes[e + 1]) ? static_cast<unsigned char>(Bytes[e + 1]) : 256;
    const unsigned bits = BmpU16(Bytes, e + 6);
    // Every entry must lie within the file, so that a cut-off file is noticed.
    const std::uint32_t size = BmpU32(Bytes, e + 8), offset = BmpU32(Bytes, e + 12);
    if (offset > Bytes.size() || size > Bytes.size() - offset)
      GraphicError("Icon image is not valid");
    if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
      best = e;
      bestArea = w * h;
      bestBits = bits;
    }
  }
  const std::uint32_t size = BmpU32(Bytes, best + 8);
  const std::uint32_t offset = BmpU32(Bytes, best + 12);
  if (offset > Bytes.size() || size > Bytes.size() - offset || size < 12)
    GraphicError("Icon image is not valid");
  const std::string_view image = Bytes.substr(offset, size);
  if (image.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) {
    DecodePng(image, Out);
    return;
  }
  TDibLayout d = ReadDibHeader(image);
  if (d.HeaderSize == 12 || d.TopDown || d.Height % 2 || d.Compression == 1 || d.Compression == 2)
    GraphicError("Icon image is not valid");
  d.Height /= 2;  // the colour rows, then the AND mask rows
  const std::size_t pixelsAt = d.PaletteAt + d.PaletteCount * d.PaletteEntrySize;
  TRaster r;
  ReadDibPixels(image, d, pixelsAt, r);
  if (!r.Alpha) {
    const std::size_t maskAt =
        pixelsAt + RowStride(d.Width, d.Bits) * static_cast<std::size_t>(d.Height);
    const std::size_t maskStride = RowStride(d.Width, 1);
    // Some writers leave the mask out of 32-bit entries; without one every pixel is opaque.
    if (maskAt <= image.size() &&
        (image.size() - maskAt) / maskStride >= static_cast<std::size_t>(d.Height)) {
      for (int y = 0; y < r.Height; ++y) {
        const auto* m = reinterpret_cast<const unsigned char*>(
            image.data() + maskAt + maskStride * static_cast<std::size_t>(r.Height - 1 - y));
        for (int x = 0; x < r.Width; ++x)
          if (m[x / 8] >> (7 - x % 8) & 1) {
            r.At(x, y) = 0;
            r.Alpha = true;
          }
      }
    }
  }
  Out = std::move(r);
}

}  // namespace nephora::internal
