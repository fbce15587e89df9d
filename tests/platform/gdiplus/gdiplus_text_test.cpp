// Text of the flat drawing interface: families found through fontconfig, fonts and string
// formats, and text measured, drawn and outlined in DejaVu (the picture fixtures' fontconfig
// file). Sizes are checked within a tolerance and drawn text by where its ink lies; nothing
// is compared with a stored image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

using GdiPlusText = GdiPlusTest;

struct FamilyDeleter {
  // Same disposal pattern as the shared owners, for the text handles this file needs.
  void operator()(GpFontFamily* F) const { EXPECT_EQ(GdipDeleteFontFamily(F), Ok); }
};
struct FontDeleter {
  void operator()(GpFont* F) const { EXPECT_EQ(GdipDeleteFont(F), Ok); }
};
struct FormatDeleter {
  void operator()(GpStringFormat* F) const { EXPECT_EQ(GdipDeleteStringFormat(F), Ok); }
};
using FamilyPtr = std::unique_ptr<GpFontFamily, FamilyDeleter>;
using FontPtr = std::unique_ptr<GpFont, FontDeleter>;
using FormatPtr = std::unique_ptr<GpStringFormat, FormatDeleter>;

FamilyPtr FamilyNamed(const std::string& Name) {
  GpFontFamily* f = nullptr;
  // A null collection searches the families installed on the system.
  EXPECT_EQ(GdipCreateFontFamilyFromName(Name, nullptr, &f), Ok) << Name;
  return FamilyPtr(f);
}

std::string NameOf(const GpFontFamily* Family) {
  std::string name;
  // Returns an empty name if the call fails to write one.
  EXPECT_EQ(GdipGetFamilyName(Family, &name), Ok);
  return name;
}

// DejaVu Sans at Size pixels.
FontPtr SansFont(float Size = 20, std::int32_t Style = FontStyleRegular,
                 const std::string& Name = "DejaVu Sans") {
  // The family is deleted when this function returns, while the font it made is used afterwards,
  // so a font must stay valid without its family.
  FamilyPtr family = FamilyNamed(Name);
  GpFont* font = nullptr;
  // UnitPixel makes Size a pixel count, with no conversion through the resolution.
  EXPECT_EQ(GdipCreateFont(family.get(), Size, Style, UnitPixel, &font), Ok);
  return FontPtr(font);
}

FormatPtr NewFormat(StringFormatFlags Flags = 0) {
  GpStringFormat* f = nullptr;
  // The second argument, 0, is the language.
  EXPECT_EQ(GdipCreateStringFormat(Flags, 0, &f), Ok);
  return FormatPtr(f);
}

struct Measure {
  TGPRectF Box;
  // -1 cannot match any count a test expects, so an output the call leaves untouched shows up as a
  // mismatch.
  std::int32_t Fitted = -1;
  std::int32_t Lines = -1;
};

// Layout is taken by value so its address can be passed on. A Length of -1 measures up to the
// terminating NUL, and a null Fmt uses the default format.
Measure MeasureIn(GpGraphics* G, const std::string& Text, const GpFont* Font, TGPRectF Layout,
                  const GpStringFormat* Fmt = nullptr, std::int32_t Length = -1) {
  Measure m;
  EXPECT_EQ(GdipMeasureString(G, Text, Length, Font, &Layout, Fmt, &m.Box, &m.Fitted, &m.Lines),
            Ok);
  return m;
}

// Where the pixels that differ from the background lie: left, top, right and bottom (the last
// two exclusive); all zero when there are none.
struct Ink {
  int Left = 0, Top = 0, Right = 0, Bottom = 0, Count = 0;
};

Ink InkOf(const Board& B, int Width, int Height, ARGB Background = White) {
  Ink ink;
  // Left and Top start at the far edges and Right and Bottom at 0, so the first differing pixel
  // sets all four. A single pixel at (3,5) gives 3, 5, 4, 6.
  ink.Left = Width, ink.Top = Height;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (B.At(x, y) != Background) {
        ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x + 1);
        ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y + 1);
        ++ink.Count;
      }
  if (ink.Count == 0) ink = Ink();
  return ink;
}

// Names match without regard to case or doubled spaces, and the three generic names land on the
// DejaVu families.
TEST_F(GdiPlusText, FamiliesAreFoundByNameOrStandInForGenericNames) {
  struct Case {
    const char* name;
    Status status;
    const char* family;
  } const cases[] = {
      {"DejaVu Sans", Ok, "DejaVu Sans"},
      {"dejavu  SANS", Ok, "DejaVu Sans"},
      {"DejaVu Serif", Ok, "DejaVu Serif"},
      {"sans-serif", Ok, "DejaVu Sans"},
      {"serif", Ok, "DejaVu Serif"},
      {"monospace", Ok, "DejaVu Sans Mono"},
      // The fixture configuration has no aliases: a metric alias finds nothing.
      {"Arial", FontFamilyNotFound, ""},
      {"No Such Family", FontFamilyNotFound, ""},
      {"", FontFamilyNotFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(c.name, nullptr, &family), c.status);
    if (c.status != Ok) {
      // A failed lookup must leave its output null.
      EXPECT_EQ(family, nullptr);
      continue;
    }
    FamilyPtr owned(family);
    EXPECT_EQ(NameOf(family), c.family);
  }
  using Generic = Status (*)(GpFontFamily**) noexcept;
  const std::pair<Generic, const char*> generics[] = {
      {GdipGetGenericFontFamilySansSerif, "DejaVu Sans"},
      {GdipGetGenericFontFamilySerif, "DejaVu Serif"},
      {GdipGetGenericFontFamilyMonospace, "DejaVu Sans Mono"}};
  for (const auto& [call, name] : generics) {
    GpFontFamily* family = nullptr;
    ASSERT_EQ(call(&family), Ok);
    FamilyPtr owned(family);
    EXPECT_EQ(NameOf(family), name);
  }

  // A private collection stays empty: nothing is found in it.
  GpFontCollection* collection = nullptr;
  // The collection is released by hand at the end; only EXPECTs follow, so that release is always
  // reached.
  ASSERT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
  std::int32_t count = -1;
  EXPECT_EQ(GdipGetFontCollectionFamilyCount(collection, &count), Ok);
  EXPECT_EQ(count, 0);
  GpFontFamily* none = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName("DejaVu Sans", collection, &none), FontFamilyNotFound);
  EXPECT_EQ(GdipDeletePrivateFontCollection(collection), Ok);
}

TEST_F(GdiPlusText, FontsAndFormatsKeepWhatTheyAreGivenAndRefuseTheRest) {
  FamilyPtr sans = FamilyNamed("DejaVu Sans");
  GpFont* font = nullptr;
  // A font keeps its size, style bits and unit exactly as given; the family it hands back is the
  // caller's to delete.
  ASSERT_EQ(GdipCreateFont(sans.get(), 12.5f, FontStyleBold | FontStyleUnderline, UnitPoint, &font),
            Ok);
  FontPtr owned(font);
  float size = 0;
  std::int32_t style = 0;
  Unit unit = UnitWorld;
  EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
  EXPECT_EQ(GdipGetFontStyle(font, &style), Ok);
  EXPECT_EQ(GdipGetFontUnit(font, &unit), Ok);
  EXPECT_EQ(size, 12.5f);
  EXPECT_EQ(style, FontStyleBold | FontStyleUnderline);
  EXPECT_EQ(unit, UnitPoint);
  GpFontFamily* family = nullptr;
  ASSERT_EQ(GdipGetFamily(font, &family), Ok);
  FamilyPtr ownedFamily(family);
  EXPECT_EQ(NameOf(family), "DejaVu Sans");

  FormatPtr format = NewFormat(StringFormatFlagsNoWrap);
  ASSERT_EQ(GdipSetStringFormatAlign(format.get(), StringAlignmentFar), Ok);
  ASSERT_EQ(GdipSetStringFormatTrimming(format.get(), StringTrimmingEllipsisWord), Ok);
  GpStringFormat* clone = nullptr;
  ASSERT_EQ(GdipCloneStringFormat(format.get(), &clone), Ok);
  FormatPtr ownedClone(clone);
  // The original is changed after cloning, so a clone that shared its state would read Near.
  ASSERT_EQ(GdipSetStringFormatAlign(format.get(), StringAlignmentNear), Ok);
  // Each output starts at a value other than the one expected, so a getter that writes nothing
  // fails. A new format's hotkey prefix reads None.
  StringAlignment align = StringAlignmentNear;
  StringTrimming trimming = StringTrimmingNone;
  StringFormatFlags flags = 0;
  HotkeyPrefix prefix = HotkeyPrefixShow;
  EXPECT_EQ(GdipGetStringFormatAlign(clone, &align), Ok);
  EXPECT_EQ(GdipGetStringFormatTrimming(clone, &trimming), Ok);
  EXPECT_EQ(GdipGetStringFormatFlags(clone, &flags), Ok);
  EXPECT_EQ(GdipGetStringFormatHotkeyPrefix(clone, &prefix), Ok);
  EXPECT_EQ(align, StringAlignmentFar);  // the clone is a copy of its own
  EXPECT_EQ(trimming, StringTrimmingEllipsisWord);
  EXPECT_EQ(flags, StringFormatFlagsNoWrap);
  EXPECT_EQ(prefix, HotkeyPrefixNone);

  GpFont* none = nullptr;
  GpStringFormat* noFormat = nullptr;
  // Every call runs as the array is initialised, in order, and each must return InvalidParameter.
  // The setters run after the clone was checked, so they cannot disturb the expectations above.
  struct Case {
    const char* name;
    Status got;
  } const cases[] = {
      {"no family", GdipCreateFont(nullptr, 12, 0, UnitPoint, &none)},
      {"size 0", GdipCreateFont(sans.get(), 0, 0, UnitPoint, &none)},
      {"size not a number", GdipCreateFont(sans.get(), NAN, 0, UnitPoint, &none)},
      {"unknown style bit", GdipCreateFont(sans.get(), 12, 16, UnitPoint, &none)},
      {"display unit", GdipCreateFont(sans.get(), 12, 0, UnitDisplay, &none)},
      {"unit outside", GdipCreateFont(sans.get(), 12, 0, static_cast<Unit>(9), &none)},
      {"unknown format flag", GdipCreateStringFormat(0x8, 0, &noFormat)},
      {"alignment outside",
       GdipSetStringFormatAlign(format.get(), static_cast<StringAlignment>(3))},
      {"line alignment outside",
       GdipSetStringFormatLineAlign(format.get(), static_cast<StringAlignment>(-1))},
      {"trimming outside",
       GdipSetStringFormatTrimming(format.get(), static_cast<StringTrimming>(6))},
      {"prefix outside",
       GdipSetStringFormatHotkeyPrefix(format.get(), static_cast<HotkeyPrefix>(3))},
      {"flags outside", GdipSetStringFormatFlags(format.get(), 0x10000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, InvalidParameter);
  }
  // Refused creations must leave their outputs null.
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(noFormat, nullptr);
}

TEST_F(GdiPlusText, MeasuresFollowTheFontsMetrics) {
  Board b(10, 10);
  FontPtr sans = SansFont(20), mono = SansFont(20, FontStyleRegular, "DejaVu Sans Mono");
  // Zero width and height make the layout a point, so nothing wraps or clips.
  const TGPRectF at{5, 7, 0, 0};
  // DejaVu's line is about 1.164 em high; a monospace advance is about 0.602 em.
  const Measure one = MeasureIn(b.G(), "ab", sans.get(), at);
  EXPECT_NEAR(one.Box.X, 5, 0.01);
  EXPECT_NEAR(one.Box.Y, 7, 0.01);
  // 1.164 em at 20 pixels is about 23.28. For the monospace font, four advances of 0.602 em come
  // to about 48.2.
  EXPECT_NEAR(one.Box.Height, 23.3, 0.3);
  EXPECT_NEAR(one.Box.Width, 25, 1);
  EXPECT_EQ(one.Fitted, 2);
  EXPECT_EQ(one.Lines, 1);
  EXPECT_NEAR(MeasureIn(b.G(), "MMMM", mono.get(), at).Box.Width, 4 * 0.602 * 20, 0.3);

  // Two lines are twice as high; a font twice as big measures twice as much.
  const Measure two = MeasureIn(b.G(), "ab\nab", sans.get(), at);
  EXPECT_NEAR(two.Box.Height, 2 * one.Box.Height, 0.01);
  EXPECT_EQ(two.Lines, 2);
  // Five fitted units: the newline counts with the four letters.
  EXPECT_EQ(two.Fitted, 5);
  FontPtr big = SansFont(40);
  const Measure twice = MeasureIn(b.G(), "ab", big.get(), at);
  EXPECT_NEAR(twice.Box.Width, 2 * one.Box.Width, 0.05);
  EXPECT_NEAR(twice.Box.Height, 2 * one.Box.Height, 0.05);

  // Units convert at 96 pixels per inch: 15 points are 20 pixels.
  FamilyPtr family = FamilyNamed("DejaVu Sans");
  GpFont* points = nullptr;
  // 15 points times 96/72 is 20 pixels, the size of sans, so the widths must agree.
  ASSERT_EQ(GdipCreateFont(family.get(), 15, FontStyleRegular, UnitPoint, &points), Ok);
  FontPtr ownedPoints(points);
  EXPECT_NEAR(MeasureIn(b.G(), "ab", points, at).Box.Width, one.Box.Width, 0.01);

  // The world transform does not change measures.
  ASSERT_EQ(GdipScaleWorldTransform(b.G(), 3, 3, MatrixOrderPrepend), Ok);
  EXPECT_NEAR(MeasureIn(b.G(), "ab", sans.get(), at).Box.Width, one.Box.Width, 0.01);
}

TEST_F(GdiPlusText, LengthsCountUtf16UnitsAndTrailingSpacesAreMeasuredOnlyWhenAsked) {
  Board b(10, 10);
  FontPtr font = SansFont(20);
  const TGPRectF at{0, 0, 0, 0};
  // The width of "ab" is the yardstick: each case either measures just as wide or more than a
  // pixel wider.
  const float ab = MeasureIn(b.G(), "ab", font.get(), at).Box.Width;
  struct Case {
    const char* name;
    std::string text;
    std::int32_t length;
    StringFormatFlags flags;
    std::int32_t fitted;
    bool widerThanAb;
  } const cases[] = {
      {"prefix of the text", "abcdef", 2, 0, 2, false},
      {"length beyond the text", "ab", 50, 0, 2, false},
      {"text ends at NUL", std::string("ab\0cd", 5), -1, 0, 2, false},
      {"a pair is not split", "ab\xF0\x9F\x98\x80", 3, 0, 2, false},
      {"a pair counts two", "ab\xF0\x9F\x98\x80", -1, 0, 4, true},
      {"trailing blanks left out", "ab  \t", -1, 0, 5, false},
      {"trailing blanks measured", "ab  ", -1, StringFormatFlagsMeasureTrailingSpaces, 4, true},
      {"blanks inside count", "a b", -1, 0, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormatPtr format = NewFormat(c.flags);
    const Measure m = MeasureIn(b.G(), c.text, font.get(), at, format.get(), c.length);
    EXPECT_EQ(m.Fitted, c.fitted);
    if (c.widerThanAb)
      EXPECT_GT(m.Box.Width, ab + 1);
    else
      EXPECT_NEAR(m.Box.Width, ab, 0.01);
  }
  TGPRectF box;
  // A length below -1, a null font and a null layout are each refused.
  EXPECT_EQ(GdipMeasureString(b.G(), "ab", -2, font.get(), &at, nullptr, &box, nullptr, nullptr),
            InvalidParameter);
  EXPECT_EQ(GdipMeasureString(b.G(), "ab", -1, nullptr, &at, nullptr, &box, nullptr, nullptr),
            InvalidParameter);
  EXPECT_EQ(
      GdipMeasureString(b.G(), "ab", -1, font.get(), nullptr, nullptr, &box, nullptr, nullptr),
      InvalidParameter);
  // Empty text gives no lines, no fitted units and zero width, even inside a 100 by 100 layout.
  const Measure empty = MeasureIn(b.G(), "", font.get(), {3, 4, 100, 100});
  EXPECT_EQ(empty.Lines, 0);
  EXPECT_EQ(empty.Fitted, 0);
  EXPECT_EQ(empty.Box.Width, 0);
}

TEST_F(GdiPlusText, LinesWrapAndAreCutByTheLayoutRectangle) {
  Board b(10, 10);
  FontPtr font = SansFont(20);
  const std::string text = "hello world again";  // three lines in 80 pixels
  // One line's height, measured from a single letter; heights below are given as multiples of it.
  const float line = MeasureIn(b.G(), "x", font.get(), {0, 0, 0, 0}).Box.Height;
  struct Case {
    const char* name;
    TGPRectF layout;
    StringFormatFlags flags;
    StringTrimming trimming;
    std::int32_t lines, fitted;
    float height;  // in lines
    float maxWidth;
  } const cases[] = {
      {"wrapped at the width", {0, 0, 80, 0}, 0, StringTrimmingCharacter, 3, 17, 3, 80},
      {"a partly shown line counts",
       {0, 0, 80, 2.5f * line},
       0,
       StringTrimmingCharacter,
       3,
       17,
       2.5f,
       80},
      {"whole lines only",
       {0, 0, 80, 2.5f * line},
       StringFormatFlagsLineLimit,
       StringTrimmingCharacter,
       2,
       12,
       2,
       80},
      {"no wrap, clipped",
       {0, 0, 80, 0},
       StringFormatFlagsNoWrap,
       StringTrimmingNone,
       1,
       17,
       1,
       80},
      {"no wrap, no clip",
       {0, 0, 80, 0},
       StringFormatFlagsNoWrap | StringFormatFlagsNoClip,
       StringTrimmingNone,
       1,
       17,
       1,
       1000},
      {"no wrap, cut after a word",
       {0, 0, 80, 0},
       StringFormatFlagsNoWrap,
       StringTrimmingWord,
       1,
       6,
       1,
       80},
      {"no wrap, ellipsis",
       {0, 0, 80, 0},
       StringFormatFlagsNoWrap,
       StringTrimmingEllipsisCharacter,
       1,
       17,
       1,
       80},
      // The last line shown holds the rest of the text, behind its ellipsis.
      {"ellipsis shows whole lines",
       {0, 0, 80, 2.5f * line},
       0,
       StringTrimmingEllipsisWord,
       2,
       17,
       2,
       80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormatPtr format = NewFormat(c.flags);
    ASSERT_EQ(GdipSetStringFormatTrimming(format.get(), c.trimming), Ok);
    const Measure m = MeasureIn(b.G(), text, font.get(), c.layout, format.get());
    EXPECT_EQ(m.Lines, c.lines);
    EXPECT_EQ(m.Fitted, c.fitted);
    EXPECT_NEAR(m.Box.Height, c.height * line, 0.05);
    EXPECT_LE(m.Box.Width, c.maxWidth);
    // Only the NoClip case has a limit above 80; there the full unclipped line must be reported,
    // wider than 120.
    if (c.maxWidth > 80) {
      EXPECT_GT(m.Box.Width, 120);
    }
  }
}

TEST_F(GdiPlusText, AlignmentsPlaceTheTextInItsRectangleOrAroundItsPoint) {
  Board b(10, 10);
  FontPtr font = SansFont(20);
  const TGPRectF box = MeasureIn(b.G(), "ab", font.get(), {0, 0, 0, 0}).Box;
  // w and h are the size of "ab" at a point, which every aligned box must keep.
  const float w = box.Width, h = box.Height;
  struct Case {
    const char* name;
    TGPRectF layout;
    StringAlignment align, lineAlign;
    StringFormatFlags flags;
    float x, y;
  } const cases[] = {
      {"near", {10, 20, 200, 100}, StringAlignmentNear, StringAlignmentNear, 0, 10, 20},
      {"centred",
       {10, 20, 200, 100},
       StringAlignmentCenter,
       StringAlignmentCenter,
       0,
       10 + (200 - w) / 2,
       20 + (100 - h) / 2},
      {"far", {10, 20, 200, 100}, StringAlignmentFar, StringAlignmentFar, 0, 210 - w, 120 - h},
      {"right to left: near is the right",
       {10, 20, 200, 100},
       StringAlignmentNear,
       StringAlignmentNear,
       StringFormatFlagsDirectionRightToLeft,
       210 - w,
       20},
      {"around a point, centred",
       {50, 50, 0, 0},
       StringAlignmentCenter,
       StringAlignmentCenter,
       0,
       50 - w / 2,
       50 - h / 2},
      {"around a point, far",
       {50, 50, 0, 0},
       StringAlignmentFar,
       StringAlignmentFar,
       0,
       50 - w,
       50 - h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormatPtr format = NewFormat(c.flags);
    ASSERT_EQ(GdipSetStringFormatAlign(format.get(), c.align), Ok);
    ASSERT_EQ(GdipSetStringFormatLineAlign(format.get(), c.lineAlign), Ok);
    const Measure m = MeasureIn(b.G(), "ab", font.get(), c.layout, format.get());
    EXPECT_NEAR(m.Box.X, c.x, 0.05);
    EXPECT_NEAR(m.Box.Y, c.y, 0.05);
    EXPECT_NEAR(m.Box.Width, w, 0.05);
  }

  // Vertical lines run downwards: the box turns a quarter.
  FormatPtr vertical = NewFormat(StringFormatFlagsDirectionVertical);
  const Measure down = MeasureIn(b.G(), "ab", font.get(), {10, 20, 100, 200}, vertical.get());
  // Width and height swap, and the first line hugs the right edge of the 100-wide layout, so X is
  // 110 - h.
  EXPECT_NEAR(down.Box.Width, h, 0.05);
  EXPECT_NEAR(down.Box.Height, w, 0.05);
  EXPECT_NEAR(down.Box.X, 110 - h, 0.05);  // the first line at the right
  EXPECT_NEAR(down.Box.Y, 20, 0.05);
}

TEST_F(GdiPlusText, DrawnTextLiesWhereItMeasuresUnderTheTransformAndTheClip) {
  FontPtr font = SansFont(20);
  BrushPtr red = SolidBrush(Red);
  struct Case {
    const char* name;
    StringAlignment align;
    float dx;  // world translation
    TGPRectF layout;
    StringFormatFlags flags;
  } const cases[] = {
      {"near", StringAlignmentNear, 0, {10, 10, 180, 40}, 0},
      {"centred", StringAlignmentCenter, 0, {10, 10, 180, 40}, 0},
      {"far", StringAlignmentFar, 0, {10, 10, 180, 40}, 0},
      {"moved by the transform", StringAlignmentNear, 50, {10, 10, 180, 40}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh board per case keeps translations from adding up across cases.
    Board b(260, 60);
    FormatPtr format = NewFormat(c.flags);
    ASSERT_EQ(GdipSetStringFormatAlign(format.get(), c.align), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(b.G(), c.dx, 0, MatrixOrderPrepend), Ok);
    // Measures ignore the world transform, so m.Box is in untransformed units and dx is added
    // before comparing it with ink in pixels.
    const Measure m = MeasureIn(b.G(), "Hello", font.get(), c.layout, format.get());
    ASSERT_EQ(GdipDrawString(b.G(), "Hello", -1, font.get(), &c.layout, format.get(), red.get()),
              Ok);
    const Ink ink = InkOf(b, 260, 60);
    ASSERT_GT(ink.Count, 50);
    // Glyphs lie inside their line boxes, give or take an anti-aliased pixel.
    EXPECT_GE(ink.Left, m.Box.X + c.dx - 1);
    EXPECT_LE(ink.Right, m.Box.X + m.Box.Width + c.dx + 1);
    // Ink must also come within 4 pixels of both sides of the box, so a text drawn at the wrong
    // alignment fails even if it stays inside the box.
    EXPECT_LT(ink.Left, m.Box.X + c.dx + 4);
    EXPECT_GT(ink.Right, m.Box.X + m.Box.Width + c.dx - 4);
    EXPECT_GE(ink.Top, m.Box.Y);
    EXPECT_LE(ink.Bottom, m.Box.Y + m.Box.Height);
  }

  // Text beyond its rectangle is cut there unless the format says NoClip; the surface's clip
  // holds as well.
  for (StringFormatFlags flags :
       {StringFormatFlagsNoWrap, StringFormatFlagsNoWrap | StringFormatFlagsNoClip}) {
    SCOPED_TRACE(flags);
    Board b(200, 40);
    FormatPtr format = NewFormat(flags);
    ASSERT_EQ(GdipSetStringFormatTrimming(format.get(), StringTrimmingNone), Ok);
    // The 40-pixel layout is far narrower than "Hello world", and NoWrap keeps the text on one
    // line, so without NoClip the ink stops at 40 and with it runs past 80.
    const TGPRectF layout{0, 0, 40, 40};
    ASSERT_EQ(
        GdipDrawString(b.G(), "Hello world", -1, font.get(), &layout, format.get(), red.get()), Ok);
    const Ink ink = InkOf(b, 200, 40);
    if (flags & StringFormatFlagsNoClip)
      EXPECT_GT(ink.Right, 80);
    else
      EXPECT_LE(ink.Right, 40);
  }
  Board clipped(200, 40);
  ASSERT_EQ(GdipSetClipRect(clipped.G(), 0, 0, 30, 40, CombineModeReplace), Ok);
  // A point layout cuts nothing, so only the surface's 30-pixel clip can stop the ink.
  const TGPRectF anywhere{0, 0, 0, 0};
  ASSERT_EQ(
      GdipDrawString(clipped.G(), "Hello world", -1, font.get(), &anywhere, nullptr, red.get()),
      Ok);
  EXPECT_LE(InkOf(clipped, 200, 40).Right, 30);
}

TEST_F(GdiPlusText, RenderingHintsStylesAndHotkeysShowInTheInk) {
  BrushPtr red = SolidBrush(Red);
  const TGPRectF at{4, 4, 0, 0};
  const auto draw = [&](const std::string& Text, std::int32_t Style, TextRenderingHint Hint,
                        HotkeyPrefix Prefix, Board& B) {
    // Each call makes its own font and format and sets the hint on the given board; an ASSERT here
    // returns only from the lambda.
    FontPtr font = SansFont(24, Style);
    FormatPtr format = NewFormat();
    ASSERT_EQ(GdipSetStringFormatHotkeyPrefix(format.get(), Prefix), Ok);
    ASSERT_EQ(GdipSetTextRenderingHint(B.G(), Hint), Ok);
    ASSERT_EQ(GdipDrawString(B.G(), Text, -1, font.get(), &at, format.get(), red.get()), Ok);
  };
  // Single-bit hints give pure colours only; the others blend edges.
  for (TextRenderingHint hint : {TextRenderingHintSingleBitPerPixel, TextRenderingHintAntiAlias}) {
    Board b(120, 40);
    draw("Sample", FontStyleRegular, hint, HotkeyPrefixNone, b);
    int blended = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) blended += b.At(x, y) != Red && b.At(x, y) != White;
    if (hint == TextRenderingHintSingleBitPerPixel)
      EXPECT_EQ(blended, 0);
    else
      EXPECT_GT(blended, 20);
  }
  // Bold takes more ink; an underline runs below the glyphs across the text.
  Board regular(120, 40), bold(120, 40), underlined(120, 40);
  draw("Sample", FontStyleRegular, TextRenderingHintSystemDefault, HotkeyPrefixNone, regular);
  draw("Sample", FontStyleBold, TextRenderingHintSystemDefault, HotkeyPrefixNone, bold);
  draw("Sample", FontStyleUnderline, TextRenderingHintSystemDefault, HotkeyPrefixNone, underlined);
  // The integer product makes the bar a quarter more ink than regular, rounded down.
  EXPECT_GT(InkOf(bold, 120, 40).Count, InkOf(regular, 120, 40).Count * 5 / 4);
  const Ink plain = InkOf(regular, 120, 40), line = InkOf(underlined, 120, 40);
  EXPECT_GT(line.Count, plain.Count);
  EXPECT_GE(line.Bottom, plain.Bottom);

  // A shown hotkey prefix marks its character; a hidden one only disappears.
  Board shown(120, 40), hidden(120, 40), none(120, 40), plainFile(120, 40);
  draw("&File", FontStyleRegular, TextRenderingHintSystemDefault, HotkeyPrefixShow, shown);
  draw("&File", FontStyleRegular, TextRenderingHintSystemDefault, HotkeyPrefixHide, hidden);
  draw("&File", FontStyleRegular, TextRenderingHintSystemDefault, HotkeyPrefixNone, none);
  draw("File", FontStyleRegular, TextRenderingHintSystemDefault, HotkeyPrefixNone, plainFile);
  const Ink f = InkOf(plainFile, 120, 40), h = InkOf(hidden, 120, 40), s = InkOf(shown, 120, 40);
  // A hidden prefix draws exactly the ink of "File", while None draws the ampersand, which pushes
  // the right edge more than 5 pixels further out.
  EXPECT_EQ(h.Count, f.Count);
  EXPECT_EQ(h.Right, f.Right);
  EXPECT_GT(s.Count, f.Count);
  EXPECT_GT(InkOf(none, 120, 40).Right, f.Right + 5);
  FontPtr font = SansFont(24);
  FormatPtr format = NewFormat();
  ASSERT_EQ(GdipSetStringFormatHotkeyPrefix(format.get(), HotkeyPrefixShow), Ok);
  Board scratch(4, 4);
  // Fitted counts all six source units, ampersands included. The width must equal that of "a&bc"
  // drawn with no prefix handling, so "&&" shows one ampersand and "&c" shows only c.
  const Measure m = MeasureIn(scratch.G(), "a&&b&c", font.get(), {0, 0, 0, 0}, format.get());
  EXPECT_EQ(m.Fitted, 6);
  EXPECT_NEAR(m.Box.Width, MeasureIn(scratch.G(), "a&bc", font.get(), {0, 0, 0, 0}).Box.Width,
              0.01);
}

TEST_F(GdiPlusText, StringsAddedToAPathFillLikeDrawnText) {
  FamilyPtr family = FamilyNamed("DejaVu Sans");
  // The glyph contours are filled with the winding rule, and anti-aliasing is turned on so the
  // fill's edges blend as drawn text does.
  PathPtr path = NewPath(FillModeWinding);
  const TGPRectF layout{10, 5, 0, 0};
  ASSERT_EQ(GdipAddPathString(path.get(), "Hello", -1, family.get(), FontStyleRegular, 24, &layout,
                              nullptr),
            Ok);
  Board filled(140, 40), drawn(140, 40);
  BrushPtr red = SolidBrush(Red);
  ASSERT_EQ(GdipSetSmoothingMode(filled.G(), SmoothingModeAntiAlias), Ok);
  ASSERT_EQ(GdipFillPath(filled.G(), red.get(), path.get()), Ok);
  FontPtr font = SansFont(24);
  ASSERT_EQ(GdipDrawString(drawn.G(), "Hello", -1, font.get(), &layout, nullptr, red.get()), Ok);
  const Ink a = InkOf(filled, 140, 40), b = InkOf(drawn, 140, 40);
  ASSERT_GT(a.Count, 50);
  EXPECT_NEAR(a.Left, b.Left, 1);
  EXPECT_NEAR(a.Right, b.Right, 1);
  EXPECT_NEAR(a.Top, b.Top, 1);
  EXPECT_NEAR(a.Bottom, b.Bottom, 1);
  // Both inks must share their box to a pixel and their count to a tenth.
  EXPECT_NEAR(a.Count, b.Count, b.Count / 10);

  // What is added next starts a figure of its own; a path keeps refusing bad input.
  ASSERT_EQ(GdipAddPathLine(path.get(), 0, 0, 1, 1), Ok);
  // After the line is added, a null family and a zero size are each still refused.
  EXPECT_EQ(GdipAddPathString(path.get(), "x", -1, nullptr, 0, 24, &layout, nullptr),
            InvalidParameter);
  EXPECT_EQ(GdipAddPathString(path.get(), "x", -1, family.get(), 0, 0, &layout, nullptr),
            InvalidParameter);
}

TEST_F(GdiPlusText, ADeviceContextIsLentOneAtATime) {
  Board b(20, 20);
  void* dc = nullptr;
  ASSERT_EQ(GdipGetDC(b.G(), &dc), Ok);
  ASSERT_NE(dc, nullptr);
  void* second = nullptr;
  // While one context is lent out, a second request is refused with ObjectBusy.
  EXPECT_EQ(GdipGetDC(b.G(), &second), ObjectBusy);
  // The context reaches the same pixels: a surface made on it draws on them.
  GpGraphics* through = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(dc, &through), Ok);
  GraphicsPtr owned(through);
  BrushPtr blue = SolidBrush(Blue);
  ASSERT_EQ(GdipFillRectangle(through, blue.get(), 0, 0, 5, 5), Ok);
  // An exact match at (2,2), well inside the 5 by 5 fill, shows the context reaches the board's
  // own pixels.
  EXPECT_EQ(b.At(2, 2), Blue);
  int other = 0;
  // Only the pointer that was lent is taken back: another pointer, or the same one a second time,
  // is refused.
  EXPECT_EQ(GdipReleaseDC(b.G(), &other), InvalidParameter);
  EXPECT_EQ(GdipReleaseDC(b.G(), dc), Ok);
  EXPECT_EQ(GdipReleaseDC(b.G(), dc), InvalidParameter);
  ASSERT_EQ(GdipGetDC(b.G(), &second), Ok);  // released: lent again, freed with the surface
}

}  // namespace
}  // namespace nephora::test
