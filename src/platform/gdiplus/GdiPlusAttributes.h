#pragma once
// Image attributes of the flat drawing interface: colour adjustments applied to an image's
// pixels when it is drawn (GdipDrawImageRectRect) or made into a texture
// (GdipCreateTextureIA), and how the image continues beyond its edges.
//
// Adjustments are kept per category (ColorAdjustType). A category in which nothing is set
// takes the default category's settings. Images take the bitmap category; the brush, pen and
// text categories apply to palettes only (GdipGetImageAttributesAdjustedPalette), since no
// metafile is played here. A category set to no-op adjusts nothing. Each pixel, as straight ARGB,
// goes through the colour key, the remap table, the colour matrix, the gamma and the threshold, in
// that order.

#include <cstdint>
#include <string_view>

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

enum ColorAdjustType : std::int32_t {
  ColorAdjustTypeDefault,
  ColorAdjustTypeBitmap,
  ColorAdjustTypeBrush,
  ColorAdjustTypePen,
  ColorAdjustTypeText,
  ColorAdjustTypeCount,
  ColorAdjustTypeAny
};

/// Which pixels the colour matrix adjusts: all, all but greys (red = green = blue), or greys
/// through the grey matrix and the others through the colour matrix.
enum ColorMatrixFlags : std::int32_t {
  ColorMatrixFlagsDefault,
  ColorMatrixFlagsSkipGrays,
  ColorMatrixFlagsAltGray
};

enum ColorChannelFlags : std::int32_t {
  ColorChannelFlagsC,
  ColorChannelFlagsM,
  ColorChannelFlagsY,
  ColorChannelFlagsK,
  ColorChannelFlagsLast
};

/// A colour (red, green, blue, alpha, 1), each from 0 to 1, times the matrix gives the new
/// colour: new red = r * m[0][0] + g * m[1][0] + b * m[2][0] + a * m[3][0] + m[4][0], and
/// so on for each column; results are clamped to 0..1. The last column is not used.
struct ColorMatrix {
  float m[5][5] = {};
};

struct ColorMap {
  ARGB OldColor = 0;
  ARGB NewColor = 0;
};

inline constexpr std::uint32_t PaletteFlagsHasAlpha = 0x1;
inline constexpr std::uint32_t PaletteFlagsGrayScale = 0x2;
inline constexpr std::uint32_t PaletteFlagsHalftone = 0x4;

/// Count colours in a row; a block for more than one is allocated by the caller.
struct ColorPalette {
  std::uint32_t Flags = 0;
  std::uint32_t Count = 0;
  ARGB Entries[1] = {};
};

Status GdipCreateImageAttributes(GpImageAttributes** Attributes) noexcept;
Status GdipCloneImageAttributes(const GpImageAttributes* Attributes,
                                GpImageAttributes** Clone) noexcept;
Status GdipDisposeImageAttributes(GpImageAttributes* Attributes) noexcept;

// Each setting belongs to a category, Default to Text (Count and Any answer
// InvalidParameter). Enable false clears the setting and ignores the values.

/// Clears the category's colour and grey matrices.
Status GdipSetImageAttributesToIdentity(GpImageAttributes* Attributes,
                                        ColorAdjustType Type) noexcept;
/// Clears every setting of the category, no-op included.
Status GdipResetImageAttributes(GpImageAttributes* Attributes, ColorAdjustType Type) noexcept;
/// Grey must be given with ColorMatrixFlagsAltGray.
Status GdipSetImageAttributesColorMatrix(GpImageAttributes* Attributes, ColorAdjustType Type,
                                         bool Enable, const ColorMatrix* Color,
                                         const ColorMatrix* Grey, ColorMatrixFlags Flags) noexcept;
/// Red, green and blue (0 to 1) above Threshold become 1, the others 0.
Status GdipSetImageAttributesThreshold(GpImageAttributes* Attributes, ColorAdjustType Type,
                                       bool Enable, float Threshold) noexcept;
/// Red, green and blue (0 to 1) are raised to the power Gamma (above 0).
Status GdipSetImageAttributesGamma(GpImageAttributes* Attributes, ColorAdjustType Type, bool Enable,
                                   float Gamma) noexcept;
Status GdipSetImageAttributesNoOp(GpImageAttributes* Attributes, ColorAdjustType Type,
                                  bool Enable) noexcept;
/// Pixels whose red, green and blue each lie between those of Low and High (inclusive)
/// become transparent.
Status GdipSetImageAttributesColorKeys(GpImageAttributes* Attributes, ColorAdjustType Type,
                                       bool Enable, ARGB Low, ARGB High) noexcept;
/// CMYK separation is not offered: enabling answers NotImplemented, clearing Ok.
Status GdipSetImageAttributesOutputChannel(GpImageAttributes* Attributes, ColorAdjustType Type,
                                           bool Enable, ColorChannelFlags Channel) noexcept;
Status GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes* Attributes,
                                                       ColorAdjustType Type, bool Enable,
                                                       std::string_view FileName) noexcept;
/// Colours equal to an OldColor (alpha included) become its NewColor (the first that
/// matches); Size entries, at least one.
Status GdipSetImageAttributesRemapTable(GpImageAttributes* Attributes, ColorAdjustType Type,
                                        bool Enable, std::uint32_t Size,
                                        const ColorMap* Map) noexcept;
/// How a drawn image continues beyond its edges: repeated (the tile modes) or, with Clamp,
/// in Color. Until it is set the edge pixels continue. Clamp (the flag) is taken and not used.
/// A texture made with the attributes takes the wrap mode (else WrapModeTile).
Status GdipSetImageAttributesWrapMode(GpImageAttributes* Attributes, WrapMode Wrap, ARGB Color,
                                      bool Clamp) noexcept;
/// Adjusts the colours of Palette in place as the category Type adjusts pixels.
Status GdipGetImageAttributesAdjustedPalette(const GpImageAttributes* Attributes,
                                             ColorPalette* Palette, ColorAdjustType Type) noexcept;

}  // namespace nephora::gdiplus
