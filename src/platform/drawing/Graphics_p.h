#pragma once
// Private to the graphics modules: decoded pixels and the codecs behind the graphic classes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nephora::internal {

/// Decoded pixels: Cairo's ARGB32 layout (0xAARRGGBB in native order, colour premultiplied by
/// alpha), rows top to bottom, Width values per row. Without Alpha every pixel is opaque.
struct TRaster {
  int Width = 0;
  int Height = 0;
  bool Alpha = false;
  std::vector<std::uint32_t> Pixels;

  /// Checks the size against the limits and fills every pixel with Fill.
  void Reset(std::int64_t AWidth, std::int64_t AHeight, std::uint32_t Fill);
  std::uint32_t& At(int X, int Y) { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
  std::uint32_t At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

[[noreturn]] void GraphicError(const std::string& Message);
/// Raises EInvalidGraphic when the size is not positive or beyond the limits.
void CheckGraphicSize(std::int64_t Width, std::int64_t Height);

std::uint32_t PackPixel(unsigned R, unsigned G, unsigned B, unsigned A = 255) noexcept;
/// The straight (not premultiplied) components of a pixel.
void UnpackPixel(std::uint32_t P, unsigned& R, unsigned& G, unsigned& B, unsigned& A) noexcept;

void DecodeBmp(std::string_view Bytes, TRaster& Out);
std::string EncodeBmp(const TRaster& Pixels, bool With32Bits);
void DecodeIcon(std::string_view Bytes, TRaster& Out);
void DecodePng(std::string_view Bytes, TRaster& Out);
std::string EncodePng(const TRaster& Pixels);
void DecodeJpeg(std::string_view Bytes, TRaster& Out);
std::string EncodeJpeg(const TRaster& Pixels, int Quality);
void DecodeGif(std::string_view Bytes, TRaster& Out);
std::string EncodeGif(const TRaster& Pixels);
void DecodeTiff(std::string_view Bytes, TRaster& Out);
std::string EncodeTiff(const TRaster& Pixels);

}  // namespace nephora::internal
