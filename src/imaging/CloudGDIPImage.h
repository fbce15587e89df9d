#pragma once
// Images, bitmaps, image attributes and the stream adapter of the drawing wrapper classes.

#include <cstdint>
#include <memory>
#include <string_view>

#include "imaging/CloudGDIPBase.h"
#include "platform/system/Environment.h"

namespace nephora {

class TBitmap;
class TStream;

/// An image: loaded from a file or a stream (the flat interface's formats), or wrapped.
class TGPImage : public TGdiplusBase {
 public:
  /// UseEmbeddedColorManagement asks for the colour-managed load.
  explicit TGPImage(std::string_view FileName, bool UseEmbeddedColorManagement = false) noexcept;
  explicit TGPImage(TStream& Stream, bool UseEmbeddedColorManagement = false) noexcept;
  TGPImage(gdiplus::GpImage* Native, Status S) noexcept;
  ~TGPImage() override;

  std::string ClassName() const override { return "TGPImage"; }
  gdiplus::GpImage* Native() const noexcept { return FNative; }

  /// The kind of file the image came from (ifMemoryBMP for images made in memory).
  TGPImageFormat GetFormat();
  /// 0 when the size cannot be read.
  std::uint32_t GetWidth();
  std::uint32_t GetHeight();
  PixelFormat GetPixelFormat();
  /// Bits per pixel.
  std::uint32_t GetPixelDepth();
  bool HasAlphaChannel();
  bool HasPalette();
  /// A new image scaled to Width x Height, carrying this image's last status; nil when no
  /// object could be made.
  std::unique_ptr<TGPImage> GetThumbnailImage(std::uint32_t ThumbWidth, std::uint32_t ThumbHeight,
                                              gdiplus::GetThumbnailImageAbort Callback = nullptr,
                                              void* CallbackData = nullptr);
  /// Encodes with the encoder ClsidEncoder names; Params may be nil.
  Status Save(std::string_view FileName, const TGUID& ClsidEncoder,
              const EncoderParameters* Params = nullptr);
  Status Save(TStream& Stream, const TGUID& ClsidEncoder,
              const EncoderParameters* Params = nullptr);
  /// InvalidParameter without NewImage.
  Status SaveAdd(TGPImage* NewImage, const EncoderParameters* Params);
  Status RotateFlip(RotateFlipType Type);

 protected:
  struct TEmpty {};
  explicit TGPImage(TEmpty) noexcept;

  gdiplus::GpImage* FNative = nullptr;
};

/// A bitmap: pixels loaded from a stream or made in memory.
class TGPBitmap : public TGPImage {
 public:
  explicit TGPBitmap(TStream& Stream, bool UseEmbeddedColorManagement = false) noexcept;
  explicit TGPBitmap(gdiplus::GpBitmap* Native) noexcept;
  /// Transparent black (black for formats without alpha).
  TGPBitmap(std::int32_t Width, std::int32_t Height,
            PixelFormat Format = gdiplus::PixelFormat32bppARGB) noexcept;

  std::string ClassName() const override { return "TGPBitmap"; }

  static std::unique_ptr<TGPBitmap> FromStream(TStream& Stream,
                                               bool UseEmbeddedColorManagement = false);
  /// A platform bitmap of the pixels over ColorBackground.
  Status GetHBITMAP(ARGB ColorBackground, std::unique_ptr<TBitmap>& Bitmap);
  /// Straight ARGB.
  Status GetPixel(std::int32_t X, std::int32_t Y, ARGB& Color);
  Status SetPixel(std::int32_t X, std::int32_t Y, ARGB Color);
};

/// Colour adjustments applied when an image is drawn (GdiPlusAttributes.h). Every Set has
/// its Clear; adjustments belong to a category (ColorAdjustTypeDefault unless given).
class TGPImageAttributes : public TGdiplusBase {
 public:
  TGPImageAttributes() noexcept;
  TGPImageAttributes(gdiplus::GpImageAttributes* Native, Status S) noexcept;
  ~TGPImageAttributes() override;

  std::string ClassName() const override { return "TGPImageAttributes"; }
  gdiplus::GpImageAttributes* Native() const noexcept { return FNative; }

  /// A copy, carrying this object's last status.
  std::unique_ptr<TGPImageAttributes> Clone();
  /// Clears the colour matrices of the category.
  Status SetToIdentity(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  /// Clears every setting of the category.
  Status Reset(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetColorMatrix(const ColorMatrix& Matrix,
                        ColorMatrixFlags Mode = gdiplus::ColorMatrixFlagsDefault,
                        ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetColorMatrices(const ColorMatrix& Color, const ColorMatrix& Grey,
                          ColorMatrixFlags Mode = gdiplus::ColorMatrixFlagsDefault,
                          ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearColorMatrices(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetThreshold(float Threshold, ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearThreshold(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetGamma(float Gamma, ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearGamma(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetNoOp(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearNoOp(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetColorKey(ARGB ColorLow, ARGB ColorHigh,
                     ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  /// NotImplemented: no CMYK separation.
  Status SetOutputChannel(ColorChannelFlags ChannelFlags,
                          ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearOutputChannel(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  /// NotImplemented: no CMYK separation.
  Status SetOutputChannelColorProfile(std::string_view ColorProfileFilename,
                                      ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearOutputChannelColorProfile(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status SetRemapTable(std::uint32_t MapSize, const ColorMap* Map,
                       ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  Status ClearRemapTable(ColorAdjustType Type = gdiplus::ColorAdjustTypeDefault);
  /// The remap table of the brush category.
  Status SetBrushRemapTable(std::uint32_t MapSize, const ColorMap* Map);
  Status ClearBrushRemapTable();
  Status SetWrapMode(WrapMode Wrap, ARGB Color = 0xFF000000u, bool Clamp = false);
  Status GetAdjustedPalette(ColorPalette* Palette, ColorAdjustType Type);
  /// The last status, which then becomes Ok.
  Status GetLastStatus() noexcept;

 private:
  gdiplus::GpImageAttributes* FNative = nullptr;
};

/// A stream adapter whose statistics never carry a name, so that callers never receive or
/// free one.
class TFixedStreamAdapter : public TStreamAdapter {
 public:
  using TStreamAdapter::TStreamAdapter;

  std::string ClassName() const override { return "TFixedStreamAdapter"; }

  void Stat(TStatStg& Stat, std::uint32_t Flags) override;
};

namespace internal {

/// Native wrapped in a new image with status S; when no object can be made, Native is
/// disposed and nil given.
std::unique_ptr<TGPImage> WrapNativeImage(gdiplus::GpImage* Native, Status S) noexcept;

}  // namespace internal

}  // namespace nephora
