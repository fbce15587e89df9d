// Image attributes of the flat drawing interface: each colour adjustment and category rule
// seen in the pixels of an image drawn one to one, wrap modes beyond the image's edges,
// textures made through attributes, adjusted palettes, and the refusals.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using GdiPlusAttributes = GdiPlusTest;

// Deleter for AttributesPtr. unique_ptr calls it only for a non-null pointer, and the EXPECT turns
// a failed dispose into a test failure without stopping the test.
struct AttributesDisposer {
  void operator()(GpImageAttributes* A) const { EXPECT_EQ(GdipDisposeImageAttributes(A), Ok); }
};
using AttributesPtr = std::unique_ptr<GpImageAttributes, AttributesDisposer>;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from void
// functions. If creation fails, the returned pointer is null and its deleter never runs.
AttributesPtr NewAttributes() {
  GpImageAttributes* a = nullptr;
  EXPECT_EQ(GdipCreateImageAttributes(&a), Ok);
  return AttributesPtr(a);
}

// Mid grey, 0x80 in each colour channel. It sits above the 0.4 threshold (about 102), inside the
// colour-key range 0x70 to 0x90, and drops to 0x40 under gamma 2, so several cases show their
// effect on this pixel alone.
constexpr ARGB Grey = 0xFF808080u;
constexpr ARGB Ground = 0xFF102030u;  // the board behind the drawn image

// An opaque image of one row of Colors.
ImagePtr RowImage(const std::vector<ARGB>& Colors) {
  // The bitmap is one pixel high and Colors.size() wide, and its pixels are set in order, so index
  // x of Colors becomes column x of the image.
  ImagePtr image = NewArgbBitmap(static_cast<int>(Colors.size()), 1);
  for (std::size_t x = 0; x < Colors.size(); ++x)
    EXPECT_EQ(GdipBitmapSetPixel(image.get(), static_cast<int>(x), 0, Colors[x]), Ok);
  return image;
}

// The row Width pixels wide drawn from the source rectangle (SrcX, 0, Width, 1) of Image.
std::vector<ARGB> DrawnRow(GpImage* Image, const GpImageAttributes* Attributes, int Width,
                           float SrcX = 0) {
  // The board starts filled with Ground, so any pixel the draw leaves unpainted, such as a
  // keyed-out or clamped one, reads back as Ground rather than as an image colour.
  Board b(Width, 1, Ground);
  // Source and destination are both Width by 1, so the image is drawn at scale one with no
  // resampling. SrcX shifts the source window, and a window reaching past the image's edges shows
  // what the wrap mode fills in there.
  EXPECT_EQ(
      GdipDrawImageRectRect(b.G(), Image, 0, 0, static_cast<float>(Width), 1, SrcX, 0,
                            static_cast<float>(Width), 1, UnitPixel, Attributes, nullptr, nullptr),
      Ok);
  std::vector<ARGB> row;
  // Reads the single row back left to right, so index x of the result is board column x.
  for (int x = 0; x < Width; ++x) row.push_back(b.At(x, 0));
  return row;
}

void ExpectRow(const std::vector<ARGB>& Got, const std::vector<ARGB>& Expected) {
  // ASSERT returns before the loop when the sizes differ, so the loop never indexes past the
  // shorter vector.
  ASSERT_EQ(Got.size(), Expected.size());
  for (std::size_t i = 0; i < Got.size(); ++i) {
    SCOPED_TRACE(i);
    // ArgbNear allows a difference of 1 per channel, which leaves room for rounding in blended
    // values such as the half-alpha row. SCOPED_TRACE(i) names the failing column.
    EXPECT_TRUE(ArgbNear(Got[i], Expected[i], 1));
  }
}

// Sets only the diagonal to 1, including the fifth row and column that carry the constant term.
// The other entries stay as the freshly declared ColorMatrix has them.
ColorMatrix Identity() {
  ColorMatrix m;
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
  return m;
}

// Red and blue trade places.
ColorMatrix SwapRedBlue() {
  ColorMatrix m = Identity();
  // Entry m[i][j] feeds input channel i into output channel j, with 0 red, 1 green, 2 blue, 3
  // alpha and 4 the constant. Clearing red-to-red and blue-to-blue and setting red-to-blue and
  // blue-to-red swaps the two channels.
  m.m[0][0] = m.m[2][2] = 0;
  m.m[0][2] = m.m[2][0] = 1;
  return m;
}

// Every colour black; alpha kept.
ColorMatrix ToBlack() {
  ColorMatrix m;
  // Sets only alpha-to-alpha and the constant term. With no colour coefficient set, red, green and
  // blue come out as 0.
  m.m[3][3] = m.m[4][4] = 1;
  return m;
}

// Every colour white; alpha kept.
ColorMatrix ToWhite() {
  ColorMatrix m = ToBlack();
  // Row 4 is the constant row, so a 1 there adds full intensity to red, green and blue after the
  // black matrix has zeroed them. Each channel then comes out 255.
  m.m[4][0] = m.m[4][1] = m.m[4][2] = 1;
  return m;
}

// Every case draws the same four-pixel row through fresh attributes, so each expected row shows
// one rule applied to Red, Grey, Blue and Lime.
TEST_F(GdiPlusAttributes, EachAdjustmentAndCategoryRuleShowsInTheDrawnPixels) {
  const ImagePtr image = RowImage({Red, Grey, Blue, Lime});
  // The setup lambdas capture these by reference. They live for the whole test, so the references
  // stay valid while the cases run.
  const ColorMatrix swap = SwapRedBlue(), black = ToBlack(), white = ToWhite();
  ColorMatrix halfAlpha = Identity();
  // Halves alpha only, so each drawn pixel is half image and half Ground. For Red: 0.5 × 255 + 0.5
  // × 0x10 ≈ 0x88 red, 0.5 × 0x20 = 0x10 green and 0.5 × 0x30 = 0x18 blue, which is the 0xFF881018
  // expected below.
  halfAlpha.m[3][3] = 0.5f;
  const ColorMap redToLime{Red, Lime};
  using Setup = std::function<void(GpImageAttributes*)>;
  // name labels failures, setup configures the attributes, and row is the expected drawn row.
  struct Case {
    const char* name;
    Setup setup;
    std::vector<ARGB> row;
  } const cases[] = {
      {"nothing set", [](GpImageAttributes*) {}, {Red, Grey, Blue, Lime}},
      {"colour matrix",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &swap,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
       },
       {Blue, Grey, Red, Lime}},
      {"matrix on alpha",
       [&](GpImageAttributes* a) {
         // Set on the bitmap category, which an image draw reads. The board is opaque, so every
         // result has alpha FF even though the image's alpha was halved.
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeBitmap, true, &halfAlpha,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
       },
       {0xFF881018, 0xFF485058, 0xFF081097, 0xFF089018}},
      {"greys skipped",
       [&](GpImageAttributes* a) {
         // SkipGrays leaves pixels whose red, green and blue are equal untouched, so only Grey
         // escapes the black matrix.
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &black,
                                                     nullptr, ColorMatrixFlagsSkipGrays),
                   Ok);
       },
       {Black, Grey, Black, Black}},
      {"greys through the grey matrix",
       [&](GpImageAttributes* a) {
         // AltGray sends grey pixels through the second matrix, here white, while every other
         // pixel takes the first matrix.
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &black,
                                                     &white, ColorMatrixFlagsAltGray),
                   Ok);
       },
       {Black, White, Black, Black}},
      {"threshold",
       [](GpImageAttributes* a) {
         // A channel above 0.4 × 255 ≈ 102 becomes 255 and one below becomes 0. Grey's 128 turns
         // white, while the pure colours, already 0 or 255, stay as they are.
         ASSERT_EQ(GdipSetImageAttributesThreshold(a, ColorAdjustTypeDefault, true, 0.4f), Ok);
       },
       {Red, White, Blue, Lime}},
      {"gamma",
       [](GpImageAttributes* a) {
         // Gamma 2 squares each channel on a 0 to 1 scale. For Grey, 128 / 255 ≈ 0.502 squares to
         // 0.252, about 64 or 0x40, while channels at 0 and 255 stay put.
         ASSERT_EQ(GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, true, 2), Ok);
       },
       {Red, 0xFF404040, Blue, Lime}},
      {"colour key leaves the keyed pixels untouched",
       [](GpImageAttributes* a) {
         // Grey's 0x80 lies between 0x70 and 0x90 in every colour channel, so it turns transparent
         // and Ground shows through. The high key's alpha 00 is below Grey's FF, so the expected
         // result implies alpha takes no part in the range test.
         ASSERT_EQ(GdipSetImageAttributesColorKeys(a, ColorAdjustTypeDefault, true, 0xFF707070,
                                                   0x00909090),
                   Ok);
       },
       {Red, Ground, Blue, Lime}},
      {"remap table",
       [&](GpImageAttributes* a) {
         // One entry, Red to Lime. The other three colours match no entry and pass unchanged.
         ASSERT_EQ(GdipSetImageAttributesRemapTable(a, ColorAdjustTypeDefault, true, 1, &redToLime),
                   Ok);
       },
       {Lime, Grey, Blue, Lime}},
      {"the key comes before the remap table",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesRemapTable(a, ColorAdjustTypeDefault, true, 1, &redToLime),
                   Ok);
         // Keying Red as well leaves Ground, not Lime, at column 0. So the key is tested against
         // the colour before remapping.
         ASSERT_EQ(GdipSetImageAttributesColorKeys(a, ColorAdjustTypeDefault, true, Red, Red), Ok);
       },
       {Ground, Grey, Blue, Lime}},
      {"no-op",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &swap,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
         // NoOp turns the category's adjustments off without removing them, so the swap set just
         // before has no effect.
         ASSERT_EQ(GdipSetImageAttributesNoOp(a, ColorAdjustTypeDefault, true), Ok);
       },
       {Red, Grey, Blue, Lime}},
      {"the bitmap category replaces the default",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &swap,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
         // Once the bitmap category has a setting of its own, image draws no longer consult the
         // default category. Grey turns white through the threshold, and Red and Blue are not
         // swapped.
         ASSERT_EQ(GdipSetImageAttributesThreshold(a, ColorAdjustTypeBitmap, true, 0.4f), Ok);
       },
       {Red, White, Blue, Lime}},
      {"a bitmap no-op stops the default",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &swap,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
         // A no-op counts as the bitmap category's own setting, so the default swap goes unused
         // and the row is drawn unchanged.
         ASSERT_EQ(GdipSetImageAttributesNoOp(a, ColorAdjustTypeBitmap, true), Ok);
       },
       {Red, Grey, Blue, Lime}},
      {"the brush category does not reach images",
       [&](GpImageAttributes* a) {
         // Drawing an image reads the bitmap category and falls back on the default, so a setting
         // made only for brushes never reaches it.
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeBrush, true, &swap, nullptr,
                                                     ColorMatrixFlagsDefault),
                   Ok);
       },
       {Red, Grey, Blue, Lime}},
      {"identity clears the matrix only",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &swap,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
         ASSERT_EQ(GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, true, 2), Ok);
         // Resetting to identity removes the swap but keeps gamma. Grey still darkens to 0x40
         // while Red and Blue stay put.
         ASSERT_EQ(GdipSetImageAttributesToIdentity(a, ColorAdjustTypeDefault), Ok);
       },
       {Red, 0xFF404040, Blue, Lime}},
      {"reset clears the category",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &swap,
                                                     nullptr, ColorMatrixFlagsDefault),
                   Ok);
         ASSERT_EQ(GdipSetImageAttributesNoOp(a, ColorAdjustTypeDefault, true), Ok);
         // Reset removes everything set for the category, both the swap and the no-op that was
         // hiding it, so the row is drawn as is.
         ASSERT_EQ(GdipResetImageAttributes(a, ColorAdjustTypeDefault), Ok);
       },
       {Red, Grey, Blue, Lime}},
      {"cleared settings",
       [&](GpImageAttributes* a) {
         ASSERT_EQ(GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, true, 2), Ok);
         // Passing false clears the setting, and the call succeeds with gamma 0 beside it, a value
         // the refusals test shows is refused when enabling.
         ASSERT_EQ(GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, false, 0), Ok);
         ASSERT_EQ(GdipSetImageAttributesColorKeys(a, ColorAdjustTypeDefault, true, Red, Red), Ok);
         // The same holds for colour keys: after clearing, Red is no longer keyed out.
         ASSERT_EQ(GdipSetImageAttributesColorKeys(a, ColorAdjustTypeDefault, false, 0, 0), Ok);
       },
       {Red, Grey, Blue, Lime}},
  };
  // Each case gets fresh attributes, so no setting carries over into the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttributesPtr attributes = NewAttributes();
    c.setup(attributes.get());
    // Four columns from source x 0 cover the whole image at scale one.
    ExpectRow(DrawnRow(image.get(), attributes.get(), 4), c.row);
  }
  // The image itself is never changed.
  ExpectRow(DrawnRow(image.get(), nullptr, 4), {Red, Grey, Blue, Lime});
}

// Two pixels are drawn into four columns, so the source window runs past the image and the wrap
// mode decides what appears there.
TEST_F(GdiPlusAttributes, WrapModesContinueTheImageBeyondItsEdges) {
  const ImagePtr image = RowImage({Red, Blue});
  // set says whether a wrap mode is applied at all. srcX -1 starts the window one column left of
  // the image, so clamping shows on both sides: Lime, Red, Blue, Lime.
  struct Case {
    const char* name;
    bool set;
    WrapMode wrap;
    float srcX;
    std::vector<ARGB> row;
  } const cases[] = {
      {"not set: the edges continue", false, WrapModeTile, 0, {Red, Blue, Blue, Blue}},
      {"tile", true, WrapModeTile, 0, {Red, Blue, Red, Blue}},
      {"tile, mirrored", true, WrapModeTileFlipX, 0, {Red, Blue, Blue, Red}},
      {"clamped in a colour", true, WrapModeClamp, 0, {Red, Blue, Lime, Lime}},
      {"clamped on both sides", true, WrapModeClamp, -1, {Lime, Red, Blue, Lime}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttributesPtr attributes = NewAttributes();
    if (c.set) {
      ASSERT_EQ(GdipSetImageAttributesWrapMode(attributes.get(), c.wrap, Lime, false), Ok);
    }
    // Under WrapModeTile the copies repeat as Red, Blue, Red, Blue. TileFlipX mirrors every other
    // copy, giving Red, Blue, Blue, Red.
    ExpectRow(DrawnRow(image.get(), attributes.get(), 4, c.srcX), c.row);
  }
}

// The texture is built from the image through the attributes. Its pixels come out colour-adjusted,
// and it uses the attributes' wrap mode when it repeats.
TEST_F(GdiPlusAttributes, TexturesTakeTheAdjustedPixelsAndTheWrapMode) {
  const ImagePtr image = RowImage({Red, Blue});
  const ColorMatrix swap = SwapRedBlue();
  struct Case {
    const char* name;
    bool attributes, clamp;
    std::vector<ARGB> row;
  } const cases[] = {
      {"without attributes", false, false, {Red, Blue, Red, Blue}},
      {"adjusted", true, false, {Blue, Red, Blue, Red}},
      {"adjusted and clamped", true, true, {Blue, Red, Ground, Ground}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttributesPtr attributes = NewAttributes();
    // The swap is set in every case, but the first case passes null attributes to the texture, so
    // it shows the image unadjusted.
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes.get(), ColorAdjustTypeDefault, true,
                                                &swap, nullptr, ColorMatrixFlagsDefault),
              Ok);
    if (c.clamp) {
      // Clamping with colour 0 leaves the board visible past the texture's two pixels, so columns
      // 2 and 3 read Ground.
      ASSERT_EQ(GdipSetImageAttributesWrapMode(attributes.get(), WrapModeClamp, 0, false), Ok);
    }
    GpTexture* texture = nullptr;
    // The rectangle (0, 0, 2, 1) is the whole image. Attributes are passed only when the case asks
    // for them.
    ASSERT_EQ(GdipCreateTextureIAI(image.get(), c.attributes ? attributes.get() : nullptr, 0, 0, 2,
                                   1, &texture),
              Ok);
    // Ownership passes to the brush pointer at once, so the texture is freed even if an ASSERT
    // below returns early.
    BrushPtr brush(texture);
    Board b(4, 1, Ground);
    ASSERT_EQ(GdipFillRectangle(b.G(), brush.get(), 0, 0, 4, 1), Ok);
    // Without clamping, the two-pixel texture tiles across the four columns, repeating its pair.
    ExpectRow({b.At(0, 0), b.At(1, 0), b.At(2, 0), b.At(3, 0)}, c.row);
  }
}

// One attributes object holds a swap on the default category and a Red-to-Grey remap on the brush
// category. Each palette query uses the category it asks for, and falls back on the default only
// when that category has nothing set.
TEST_F(GdiPlusAttributes, PalettesAreAdjustedByTheCategoryAsked) {
  const ColorMatrix swap = SwapRedBlue();
  const ColorMap redToGrey{Red, Grey};
  AttributesPtr attributes = NewAttributes();
  ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes.get(), ColorAdjustTypeDefault, true, &swap,
                                              nullptr, ColorMatrixFlagsDefault),
            Ok);
  ASSERT_EQ(
      GdipSetImageAttributesRemapTable(attributes.get(), ColorAdjustTypeBrush, true, 1, &redToGrey),
      Ok);
  // A palette of three colours in one block, as callers allocate it.
  struct {
    ColorPalette Head;
    // Space after the header, so that Entries can hold three colours within one block.
    ARGB More[2];
  } block;
  ColorPalette& palette = block.Head;
  // Refills the palette before each query, because the adjusted-palette call rewrites the entries
  // in place.
  const auto fill = [&] {
    palette.Count = 3;
    ARGB* entries = palette.Entries;
    // The third entry is half-transparent red. It checks that the matrix keeps alpha and that the
    // remap compares alpha too.
    entries[0] = Red, entries[1] = Blue, entries[2] = 0x80FF0000u;
  };
  // Under the default swap, 0x80FF0000 becomes 0x800000FF with its alpha kept. Under the brush
  // remap it does not equal opaque Red, so it stays, while Red becomes Grey and Blue is untouched.
  struct Case {
    const char* name;
    ColorAdjustType type;
    std::array<ARGB, 3> colours;
  } const cases[] = {
      {"default", ColorAdjustTypeDefault, {Blue, Red, 0x800000FFu}},
      {"pen: nothing of its own, so the default", ColorAdjustTypePen, {Blue, Red, 0x800000FFu}},
      {"brush: its own remap table only", ColorAdjustTypeBrush, {Grey, Blue, 0x80FF0000u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill();
    ASSERT_EQ(GdipGetImageAttributesAdjustedPalette(attributes.get(), &palette, c.type), Ok);
    const ARGB* entries = palette.Entries;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(entries[i], c.colours[static_cast<std::size_t>(i)]);
  }

  // A clone is a copy of its own.
  GpImageAttributes* clone = nullptr;
  // The clone is taken before the original is reset.
  ASSERT_EQ(GdipCloneImageAttributes(attributes.get(), &clone), Ok);
  AttributesPtr ownedClone(clone);
  // Resetting the original's default category does not reach the clone, which still swaps Red to
  // Blue.
  ASSERT_EQ(GdipResetImageAttributes(attributes.get(), ColorAdjustTypeDefault), Ok);
  fill();
  ASSERT_EQ(GdipGetImageAttributesAdjustedPalette(clone, &palette, ColorAdjustTypeDefault), Ok);
  EXPECT_EQ(palette.Entries[0], Blue);
}

// Every call in the table runs while the array is being built, in order and on the same
// attributes, before the loop compares any status. Any setting an earlier call accepts is
// therefore in place for the later calls.
TEST_F(GdiPlusAttributes, RefusalsAndTheOutputChannel) {
  AttributesPtr a = NewAttributes();
  const ColorMatrix m = Identity();
  ColorMatrix notANumber = Identity();
  // A NaN coefficient in an otherwise valid matrix, so the refusal can come only from the value
  // check.
  notANumber.m[1][2] = NAN;
  const ColorMap map{Red, Blue};
  ColorPalette empty;
  // A 1 × 1 image, so the texture rectangle (0, 0, 2, 1) in the last case reaches one column past
  // it.
  const ImagePtr image = RowImage({Red});
  GpTexture* texture = nullptr;
  struct Case {
    const char* name;
    Status got, expected;
  } const cases[] = {
      {"no attributes", GdipSetImageAttributesNoOp(nullptr, ColorAdjustTypeDefault, true),
       InvalidParameter},
      {"category Count", GdipSetImageAttributesNoOp(a.get(), ColorAdjustTypeCount, true),
       InvalidParameter},
      {"category Any", GdipResetImageAttributes(a.get(), ColorAdjustTypeAny), InvalidParameter},
      {"no matrix",
       GdipSetImageAttributesColorMatrix(a.get(), ColorAdjustTypeDefault, true, nullptr, nullptr,
                                         ColorMatrixFlagsDefault),
       InvalidParameter},
      {"matrix not a number",
       GdipSetImageAttributesColorMatrix(a.get(), ColorAdjustTypeDefault, true, &notANumber,
                                         nullptr, ColorMatrixFlagsDefault),
       InvalidParameter},
      {"grey flag without a grey matrix",
       GdipSetImageAttributesColorMatrix(a.get(), ColorAdjustTypeDefault, true, &m, nullptr,
                                         ColorMatrixFlagsAltGray),
       InvalidParameter},
      {"flags outside",
       GdipSetImageAttributesColorMatrix(a.get(), ColorAdjustTypeDefault, true, &m, nullptr,
                                         static_cast<ColorMatrixFlags>(3)),
       InvalidParameter},
      {"gamma 0", GdipSetImageAttributesGamma(a.get(), ColorAdjustTypeDefault, true, 0),
       InvalidParameter},
      {"empty remap table",
       GdipSetImageAttributesRemapTable(a.get(), ColorAdjustTypeDefault, true, 0, &map),
       InvalidParameter},
      {"no remap table",
       GdipSetImageAttributesRemapTable(a.get(), ColorAdjustTypeDefault, true, 1, nullptr),
       InvalidParameter},
      {"wrap outside", GdipSetImageAttributesWrapMode(a.get(), static_cast<WrapMode>(5), 0, false),
       InvalidParameter},
      {"empty palette",
       GdipGetImageAttributesAdjustedPalette(a.get(), &empty, ColorAdjustTypeDefault),
       InvalidParameter},
      {"output channel",
       GdipSetImageAttributesOutputChannel(a.get(), ColorAdjustTypeDefault, true,
                                           ColorChannelFlagsC),
       NotImplemented},
      {"output channel cleared",
       GdipSetImageAttributesOutputChannel(a.get(), ColorAdjustTypeDefault, false,
                                           ColorChannelFlagsLast),
       Ok},
      {"colour profile",
       GdipSetImageAttributesOutputChannelColorProfile(a.get(), ColorAdjustTypeDefault, true,
                                                       "profile.icc"),
       NotImplemented},
      {"colour profile cleared",
       GdipSetImageAttributesOutputChannelColorProfile(a.get(), ColorAdjustTypeDefault, false, ""),
       Ok},
      {"texture of a part outside the image",
       GdipCreateTextureIA(image.get(), a.get(), 0, 0, 2, 1, &texture), InvalidParameter},
  };
  // Compares each recorded status with its expected one, and SCOPED_TRACE names the case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // The refused texture call leaves its output pointer null.
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
}  // namespace nephora::test
