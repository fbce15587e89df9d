// Fonts, families and string formats of the wrapper classes, and text through a surface. Text
// uses DejaVu only, through the picture fixtures' fontconfig file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cloudgdip_support.h"
#include "platform/objects/Exceptions.h"

// Fontconfig and Pango keep process-wide caches that they never free; LeakSanitizer would
// report them at exit.
extern "C" const char* __lsan_default_suppressions() {
  // Each line of the returned text is one LeakSanitizer suppression, matched against the library
  // named after "leak:".
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}

namespace nephora::test {
namespace {

// Fontconfig reads FONTCONFIG_FILE once, when it is first used.
const bool ImagingFontsConfigured = [] {
  ::setenv("FONTCONFIG_FILE", PictureFixturePath("fonts-arial.conf").c_str(), 1);
  // The lambda runs while this file's statics are set up, before any test, so the path is in place
  // before fontconfig is first used; the 1 passed to setenv replaces any value already set.
  return true;
}();

// Asks the flat interface for the font's family and reads its name, then deletes the family handed
// out, so each call leaves no family object behind.
std::string FamilyNameOf(const TGPFont& Font) {
  gdiplus::GpFontFamily* family = nullptr;
  EXPECT_EQ(gdiplus::GdipGetFamily(Font.Native(), &family), Status::Ok);
  std::string name;
  EXPECT_EQ(gdiplus::GdipGetFamilyName(family, &name), Status::Ok);
  gdiplus::GdipDeleteFontFamily(family);
  return name;
}

// Each case makes a bold, underlined 12-pixel font by name and checks the family it resolved to.
// Each also checks that both style bits survive, so the flat style must equal the OR of the two
// flags.
TEST(CloudGDIPText, AFontOfAnUnknownFamilyIsASansSerifFont) {
  struct Case {
    const char* name;
    const char* family;
  } const cases[] = {
      {"DejaVu Serif", "DejaVu Serif"},
      {"No Such Family", "DejaVu Sans"},
      {"Arial", "DejaVu Sans"},  // its alias in the fixture configuration
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TGPFont font(c.name, 12, TFontStyles{fsBold, fsUnderline}, gdiplus::UnitPixel);
    EXPECT_EQ(font.LastStatus(), Status::Ok);
    EXPECT_EQ(FamilyNameOf(font), c.family);
    std::int32_t style = 0;
    ASSERT_EQ(gdiplus::GdipGetFontStyle(font.Native(), &style), Status::Ok);
    EXPECT_EQ(style, gdiplus::FontStyleBold | gdiplus::FontStyleUnderline);
  }
  // In a collection nothing is found either.
  const TGPFontCollection collection;
  // Native() of nullptr shows this default collection holds nothing. The expected "DejaVu Serif"
  // shows that a font given an empty collection still finds the family by the configured lookup
  // instead of failing.
  EXPECT_EQ(collection.Native(), nullptr);
  EXPECT_EQ(FamilyNameOf(TGPFont("DejaVu Serif", 12, {}, gdiplus::UnitPoint, &collection)),
            "DejaVu Serif");
  // A font that cannot be made even so keeps that failure.
  EXPECT_EQ(TGPFont("DejaVu Serif", -1).LastStatus(), Status::InvalidParameter);
}

// The checks compare pointers, not names, so each generic accessor must hand back the same object
// on every call, with sans and serif being different objects.
TEST(CloudGDIPText, GenericFamiliesAreMadeOnceAndKept) {
  TGPFontFamily* sans = TGPFontFamily::GenericSansSerif();
  ASSERT_NE(sans, nullptr);
  EXPECT_EQ(sans, TGPFontFamily::GenericSansSerif());
  EXPECT_NE(TGPFontFamily::GenericSerif(), sans);
  EXPECT_EQ(TGPFontFamily::GenericSerif(), TGPFontFamily::GenericSerif());
  EXPECT_EQ(TGPFontFamily::GenericMonospace(), TGPFontFamily::GenericMonospace());
  // Built from a family pointer with the default unit. Under the fixture configuration the
  // monospace family resolves to DejaVu Sans Mono.
  const TGPFont mono(TGPFontFamily::GenericMonospace(), 10);
  EXPECT_EQ(FamilyNameOf(mono), "DejaVu Sans Mono");
}

// Building from a pointer takes a snapshot: the source's alignment is changed back to near
// afterwards, yet the copy keeps centre and every other property that was set.
TEST(CloudGDIPText, StringFormatsCopyAndAssign) {
  TGPStringFormat format(gdiplus::StringFormatFlagsNoWrap);
  ASSERT_EQ(format.SetAlignment(gdiplus::StringAlignmentCenter), Status::Ok);
  ASSERT_EQ(format.SetLineAlignment(gdiplus::StringAlignmentFar), Status::Ok);
  ASSERT_EQ(format.SetHotkeyPrefix(gdiplus::HotkeyPrefixHide), Status::Ok);
  TGPStringFormat c(&format);
  ASSERT_EQ(format.SetAlignment(gdiplus::StringAlignmentNear), Status::Ok);
  EXPECT_EQ(c.GetAlignment(), gdiplus::StringAlignmentCenter);
  EXPECT_EQ(c.GetLineAlignment(), gdiplus::StringAlignmentFar);
  EXPECT_EQ(c.GetHotkeyPrefix(), gdiplus::HotkeyPrefixHide);
  EXPECT_EQ(c.GetFormatFlags(), gdiplus::StringFormatFlagsNoWrap);
  // Trimming was never set, so this is the default a new format has, carried into the copy.
  EXPECT_EQ(c.GetTrimming(), gdiplus::StringTrimmingCharacter);

  // A copy of nothing holds nothing; assigning keeps the copy's status, whatever it is.
  TGPStringFormat empty(static_cast<const TGPStringFormat*>(nullptr));
  EXPECT_EQ(empty.Native(), nullptr);
  EXPECT_EQ(empty.LastStatus(), Status::Ok);
  empty.Assign(&format);
  EXPECT_EQ(empty.LastStatus(), Status::Ok);
  EXPECT_EQ(empty.GetLineAlignment(), gdiplus::StringAlignmentFar);
  TGPStringFormat target;
  // The value is outside the alignment enumeration, so the setter fails and leaves target's status
  // at InvalidParameter. The Assign that follows must reset it to Ok.
  ASSERT_EQ(target.SetAlignment(static_cast<StringAlignment>(5)), Status::InvalidParameter);
  target.Assign(&format);
  EXPECT_EQ(target.LastStatus(), Status::Ok);
  const TGPStringFormat nothing(static_cast<const TGPStringFormat*>(nullptr));
  // Unlike building a copy of nothing, which reports Ok, assigning from a format that holds
  // nothing drops target's native object and reports InvalidParameter.
  target.Assign(&nothing);
  EXPECT_EQ(target.LastStatus(), Status::InvalidParameter);
  EXPECT_EQ(target.Native(), nullptr);
  // A null source pointer is a broken precondition, raised as an exception rather than returned as
  // a status.
  EXPECT_THROW(target.Assign(nullptr), EAssertionFailed);
}

// For both no format and a centred format, the point overload must give exactly the same floats as
// a zero-sized rectangle at (30, 12). The height of about 23.3 is the line the 20-pixel font
// takes.
TEST(CloudGDIPText, MeasuringAtAPointIsMeasuringInARectangleOfNoSize) {
  Sheet s(200, 60);
  const TGPFont font("DejaVu Sans", 20, {}, gdiplus::UnitPixel);
  TGPStringFormat centred;
  ASSERT_EQ(centred.SetAlignment(gdiplus::StringAlignmentCenter), Status::Ok);
  for (const TGPStringFormat* format : {static_cast<const TGPStringFormat*>(nullptr),
                                        static_cast<const TGPStringFormat*>(&centred)}) {
    TGPRectF atPoint, inRect;
    ASSERT_EQ(s.Surface.MeasureString("Hello", -1, &font, TGPPointF{30, 12}, format, atPoint),
              Status::Ok);
    ASSERT_EQ(s.Surface.MeasureString("Hello", -1, &font, TGPRectF{30, 12, 0, 0}, format, inRect),
              Status::Ok);
    EXPECT_EQ(atPoint.X, inRect.X);
    EXPECT_EQ(atPoint.Y, inRect.Y);
    EXPECT_EQ(atPoint.Width, inRect.Width);
    EXPECT_EQ(atPoint.Height, inRect.Height);
    EXPECT_NEAR(atPoint.Height, 23.3, 0.3);
  }
  TGPRectF box;
  // Without a format: near alignment.
  ASSERT_EQ(s.Surface.MeasureString("Hello", -1, &font, TGPRectF{30, 12, 100, 40}, box),
            Status::Ok);
  // The layout box is 100 wide, yet X stays at its left edge 30, which is what near alignment
  // gives.
  EXPECT_EQ(box.X, 30);
  // Without a font nothing is measured.
  EXPECT_EQ(s.Surface.MeasureString("Hello", -1, nullptr, TGPRectF{0, 0, 0, 0}, box),
            Status::InvalidParameter);
  // The failure is also recorded as the surface's last status.
  EXPECT_EQ(s.Surface.GetLastStatus(), Status::InvalidParameter);
}

// A length of 2 measures only "He": two characters fitted on one line, the same width as measuring
// "He" itself, and at least 15 pixels narrower than the whole word.
TEST(CloudGDIPText, MeasuringTakesTheLengthAndDrawingTheWholeText) {
  const TGPFont font("DejaVu Sans", 20, {}, gdiplus::UnitPixel);
  const TGPSolidBrush black(0xFF000000u);
  Sheet s(200, 40);
  TGPRectF two, all;
  std::int32_t fitted = 0, lines = 0;
  ASSERT_EQ(s.Surface.MeasureString("Hello", 2, &font, TGPRectF{0, 0, 0, 0}, nullptr, two, &fitted,
                                    &lines),
            Status::Ok);
  EXPECT_EQ(fitted, 2);
  EXPECT_EQ(lines, 1);
  TGPRectF he;
  ASSERT_EQ(s.Surface.MeasureString("He", -1, &font, TGPRectF{0, 0, 0, 0}, he), Status::Ok);
  ASSERT_EQ(s.Surface.MeasureString("Hello", -1, &font, TGPRectF{0, 0, 0, 0}, all), Status::Ok);
  EXPECT_EQ(two.Width, he.Width);
  EXPECT_LT(two.Width, all.Width - 15);

  // Drawn with a length of 2, the whole word appears: ink reaches the end of its box.
  ASSERT_EQ(s.Surface.DrawString("Hello", 2, &font, TGPPointF{0, 0}, &black), Status::Ok);
  // right ends as one past the rightmost non-white column of the whole 200×40 sheet. Requiring it
  // within (all.Width − 4, all.Width + 1] shows that drawing ignored the length of 2.
  int right = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (s.At(x, y) != 0xFFFFFFFFu) right = std::max(right, x + 1);
  EXPECT_GT(right, all.Width - 4);
  EXPECT_LE(right, all.Width + 1);
  // With no brush the draw is refused.
  EXPECT_EQ(s.Surface.DrawString("Hello", -1, &font, TGPPointF{0, 0}, nullptr),
            Status::InvalidParameter);
}

// Each case draws "Hello" across a 200×30 box and checks the horizontal extent of the ink against
// the case's band. The width check of more than 40 makes an empty sheet fail, since it leaves left
// 200 and right 0.
TEST(CloudGDIPText, AlignmentMovesTheDrawnText) {
  const TGPFont font("DejaVu Sans", 20, {}, gdiplus::UnitPixel);
  const TGPSolidBrush black(0xFF000000u);
  struct Case {
    const char* name;
    StringAlignment align;
    int minLeft, maxRight;
  } const cases[] = {
      {"near", gdiplus::StringAlignmentNear, 0, 80},
      {"centred", gdiplus::StringAlignmentCenter, 60, 140},
      {"far", gdiplus::StringAlignmentFar, 120, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s(200, 30);
    TGPStringFormat format;
    ASSERT_EQ(format.SetAlignment(c.align), Status::Ok);
    ASSERT_EQ(s.Surface.DrawString("Hello", -1, &font, TGPRectF{0, 0, 200, 30}, &format, &black),
              Status::Ok);
    int left = 200, right = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 200; ++x)
        if (s.At(x, y) != 0xFFFFFFFFu) left = std::min(left, x), right = std::max(right, x + 1);
    EXPECT_GE(left, c.minLeft);
    EXPECT_LE(right, c.maxRight);
    EXPECT_GT(right - left, 40);
  }
}

}  // namespace
}  // namespace nephora::test
