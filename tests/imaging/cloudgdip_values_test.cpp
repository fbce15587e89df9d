// The module's value and colour routines, and the names of its enumerations.

#include <gtest/gtest.h>

#include "cloudgdip_support.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/TypInfo.h"

namespace nephora::test {
namespace {

// Three parts give alpha FF. A platform colour holds red in its low byte, so 0x00563412 becomes
// red 12, green 34, blue 56, giving 0xFF123456. clBtnFace is first turned into its system colour
// and only then given alpha 40.
TEST(CloudGDIPValues, ColoursFromPartsAndFromPlatformColours) {
  struct Case {
    const char* name;
    ARGB colour, expected;
  } const cases[] = {
      {"four parts", MakeColor(0x12, 0x34, 0x56, 0x78), 0x12345678u},
      {"opaque", MakeColor(0x34, 0x56, 0x78), 0xFF345678u},
      // A platform colour keeps blue in its high byte: turned around.
      {"platform colour", MakeColor(0x80, clRed), 0x80FF0000u},
      {"platform colour, mixed", MakeColor(0xFF, TColor(0x00563412)), 0xFF123456u},
      {"system colour resolved first", MakeColor(0x40, clBtnFace), 0x40F0F0F0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.colour, c.expected);
  }
  const ARGB c = 0x12345678u;
  // The parts are read from the high byte down: alpha 0x12, red 0x34, green 0x56, blue 0x78.
  EXPECT_EQ(GetAlpha(c), 0x12);
  EXPECT_EQ(GetRed(c), 0x34);
  EXPECT_EQ(GetGreen(c), 0x56);
  EXPECT_EQ(GetBlue(c), 0x78);

  const TGPPoint i = MakePoint(3, -4);
  // MakePoint from floats and from doubles both yield a float point. MakePointF takes the integers
  // 7 and 8 here.
  const TGPPointF f = MakePoint(1.5f, 2.5f), d = MakePoint(1.25, -2.0), g = MakePointF(7, 8);
  const TGPRectF r = MakeRect(1, 2, 3, 4);
  EXPECT_EQ(i.X, 3);
  EXPECT_EQ(i.Y, -4);
  EXPECT_EQ(f.Y, 2.5f);
  EXPECT_EQ(d.X, 1.25f);
  EXPECT_EQ(g.X, 7);
  EXPECT_EQ(r.Height, 4);
}

// The text returned is the value's identifier as written in the enumeration.
TEST(CloudGDIPValues, EnumerationsAreKnownByTheNamesOfTheirValues) {
  EXPECT_EQ(GetEnumName(TypeInfoOf<TImageType>(), itJPEG), "itJPEG");
  EXPECT_EQ(GetEnumName(TypeInfoOf<TGPImageFormat>(), ifIcon), "ifIcon");
  EXPECT_EQ(GetEnumName(TypeInfoOf<TAntiAlias>(), aaClearType), "aaClearType");
}

}  // namespace
}  // namespace nephora::test
