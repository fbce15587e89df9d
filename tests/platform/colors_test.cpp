/*
 * Checks colour values: RGB packs red into the low byte (0x12, 0x34, 0x56 gives 0x563412),
 * ColorToRGB turns system colours into fixed RGB values and passes the others through, and
 * StringToColor reads $-hex, decimal and case-insensitive names, throwing EConvertError on
 * anything else.
 */
#include "platform/drawing/Colors.h"

#include <gtest/gtest.h>

#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

TEST(ColorsTest, ResolvesSystemColoursAndReadsColourTexts) {
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clBlue), clBlue);
  EXPECT_EQ(ColorToRGB(clNone), clNone);

  struct Case {
    const char* text;
    TColor color;
  } const cases[] = {
      {"$0000FF", clRed},   {"$FF0000", clBlue},      {"255", clRed},
      {"clWhite", clWhite}, {"CLBTNFACE", clBtnFace}, {"clNone", clNone},
  };
  for (const Case& c : cases) EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
  for (const char* bad : {"", "$", "$GG", "blue", "#FF0000"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace nephora
