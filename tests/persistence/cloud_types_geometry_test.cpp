// The geometry routines over integer and floating-point rectangles, and the margins and point
// classes with their change notification and form-file storage.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "persistence/CloudTypes.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"

// A component that publishes margins and a point, to see what a form file keeps (in a named
// namespace, as the scaled pictures' holder, for GCC 12's sake).
namespace nephora::geometry_test {

// Both parts are made by the member initialisers. The setters copy through Assign, so the getters
// always return the same objects; both pairs are registered below as published properties.
class TGeometryHolder : public TComponent {
 public:
  explicit TGeometryHolder(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TGeometryHolder"; }
  TCloudMargins* Margins() const noexcept { return FMargins.get(); }
  void SetMargins(TCloudMargins* Value) { FMargins->Assign(Value); }
  TCloudPoint* Offset() const noexcept { return FOffset.get(); }
  void SetOffset(TCloudPoint* Value) { FOffset->Assign(Value); }

 private:
  std::unique_ptr<TCloudMargins> FMargins = std::make_unique<TCloudMargins>();
  std::unique_ptr<TCloudPoint> FOffset = std::make_unique<TCloudPoint>();
};

}  // namespace nephora::geometry_test

namespace nephora {
namespace {

using geometry_test::TGeometryHolder;

// Registration is kept only for its side effect of letting the writer and reader find the class
// and its two properties by name.
[[maybe_unused]] const TClass* const GeometryHolderClass =
    RegisterClass<TGeometryHolder, TComponent>("TGeometryHolder")
        .Property("Margins", &TGeometryHolder::Margins, &TGeometryHolder::SetMargins)
        .Property("Offset", &TGeometryHolder::Offset, &TGeometryHolder::SetOffset);

// NaN checks that change notification and conversions handle a value that is unequal to itself.
const float NaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult SameRect(const TRectF& A, const TRectF& B) {
  // The comparison is exact; on failure the message prints A, the result, then B, the expected
  // rectangle.
  if (A == B) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << A.Left << ", " << A.Top << ", " << A.Right << ", "
                                       << A.Bottom << ") instead of (" << B.Left << ", " << B.Top
                                       << ", " << B.Right << ", " << B.Bottom << ")";
}

// The ratio is the larger of width over bounds width and height over bounds height, and the scaled
// rectangle is centred in the bounds. For 200x100 into 100x100 the ratio is 2, the size is 100x50
// and the top is (100 - 50) / 2 = 25. For 10x20 into 100x100 the ratio is 0.2, the size 50x100 and
// the left 10 + 25 = 35. Bounds with no positive width or height give back r with ratio 1.
TEST(CloudGeometry, FitIntoScalesToTheTighterSideAndCentres) {
  struct Case {
    const char* name;
    TRectF r, bounds;
    float ratio;
    TRectF expected;
  } const cases[] = {
      {"wide into square", {0, 0, 200, 100}, {0, 0, 100, 100}, 2, {0, 25, 100, 75}},
      {"no bounds width", {0, 0, 200, 100}, {0, 0, 0, 100}, 1, {0, 0, 200, 100}},
      {"negative bounds height", {5, 5, 20, 20}, {0, 10, 10, 0}, 1, {5, 5, 20, 20}},
      {"grows", {0, 0, 10, 20}, {10, 10, 110, 110}, 0.2f, {35, 10, 85, 110}},
      {"offset bounds", {3, 3, 13, 13}, {100, 50, 120, 60}, 1, {105, 50, 115, 60}},
      {"centring rounds halves to even", {0, 0, 10, 10}, {0, 0, 13, 10}, 1, {2, 0, 12, 10}},
      // Nothing to scale: kept as it is, never NaN.
      {"zero size", {3, 3, 3, 3}, {0, 0, 100, 100}, 1, {3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to a value no case yields, so each case shows that the ratio is always written, even
    // when r comes back unchanged.
    float ratio = -7;
    EXPECT_TRUE(SameRect(RectFitIntoEx(c.r, c.bounds, ratio), c.expected));
    EXPECT_FLOAT_EQ(ratio, c.ratio);
    EXPECT_TRUE(SameRect(FitInto(c.r, c.bounds), c.expected));
  }
}

TEST(CloudGeometry, CentringMovesTheRectangleIntoTheMiddleOfTheBounds) {
  // RectCenterEx moves its argument in place and returns it. With integers the offset (10 - 3) / 2
  // drops its half and gives 3.
  TRect r{0, 0, 3, 3};
  EXPECT_EQ(RectCenterEx(r, {0, 0, 10, 10}), (TRect{3, 3, 6, 6}));
  EXPECT_EQ(r, (TRect{3, 3, 6, 6}));
  const TRect moved{50, 60, 54, 61};
  // RectCenterAtEx returns a new rectangle and leaves its argument alone. For height 1 in a height
  // of 10 the top offset is 9 / 2 = 4. A larger rectangle gets negative offsets: (10 - 20) / 2 =
  // -5.
  EXPECT_EQ(RectCenterAtEx(moved, {10, 10, 20, 20}), (TRect{13, 14, 17, 15}));
  EXPECT_EQ(RectCenterAtEx(TRect{0, 0, 20, 20}, {0, 0, 10, 10}), (TRect{-5, -5, 15, 15}));
  EXPECT_EQ(moved, (TRect{50, 60, 54, 61}));

  struct Case {
    const char* name;
    TRectF r, bounds, expected;
  } const cases[] = {
      {"whole offset", {0, 0, 3, 3}, {0, 0, 10, 10}, {4, 4, 7, 7}},         // 3.5 rounds to 4
      {"half to even down", {7, 7, 12, 12}, {0, 0, 10, 10}, {2, 2, 7, 7}},  // 2.5 rounds to 2
      {"bounds elsewhere", {0, 0, 2, 2}, {-10, 5, -4, 9}, {-8, 6, -6, 8}},
  };
  // Floating-point centring rounds offsets half to even. All three routines must agree, and the
  // in-place one must also change its copy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRectF copy = c.r;
    EXPECT_TRUE(SameRect(RectCenterAtEx(c.r, c.bounds), c.expected));
    EXPECT_TRUE(SameRect(CenterAt(c.r, c.bounds), c.expected));
    EXPECT_TRUE(SameRect(RectCenterEx(copy, c.bounds), c.expected));
    EXPECT_TRUE(SameRect(copy, c.expected));
  }
}

// The corner is truncated and the size rounded, both in units of 1 / scale. Between-pixel
// placement then adds half a unit. At scale 2, a top of 0.8 becomes 1.6 units, which truncates to
// 1, so 0.5. A height of 1.3 becomes 2.6 units, which rounds to 3, so 1.5 and a bottom of 2.0. The
// between case adds 0.25.
TEST(CloudGeometry, SnappingTruncatesTheCornerRoundsTheSizeAndCanPlaceBetweenPixels) {
  struct Case {
    const char* name;
    TRectF r;
    float scale;
    bool between;
    TRectF expected;
  } const cases[] = {
      {"scale 1", {0.3f, 0.3f, 10.6f, 10.6f}, 1, false, {0, 0, 10, 10}},
      {"between pixels", {0.3f, 0.3f, 10.6f, 10.6f}, 1, true, {0.5f, 0.5f, 10.5f, 10.5f}},
      {"scale 0 means 1", {1.9f, 2.2f, 4.6f, 5.0f}, 0, false, {1, 2, 4, 5}},
      {"scale 2", {0.3f, 0.8f, 3.1f, 2.1f}, 2, false, {0, 0.5f, 3, 2}},
      {"scale 2 between", {0.3f, 0.8f, 3.1f, 2.1f}, 2, true, {0.25f, 0.75f, 3.25f, 2.25f}},
      {"negative corner truncates towards zero",
       {-1.7f, -0.2f, 1.3f, 2.8f},
       1,
       false,
       {-1, 0, 2, 3}},
      {"size half rounds to even", {0, 0, 2.5f, 3.5f}, 1, false, {0, 0, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SameRect(RectSnapToPixelEx(c.r, c.scale, c.between), c.expected));
    EXPECT_TRUE(SameRect(SnapToPixel(c.r, c.scale, c.between), c.expected));
  }
}

// Touching edges or corners and empty rectangles do not overlap. The three-argument form returns
// whether the common part is non-empty and writes a zero rectangle when it is not.
TEST(CloudGeometry, IntersectionsLeaveTouchingRectanglesApart) {
  struct Case {
    const char* name;
    TRectF a, b;
    bool overlap;
    bool commonPart;
    TRectF common;
  } const cases[] = {
      {"touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, false, false, {0, 0, 0, 0}},
      {"touching corners", {0, 0, 10, 10}, {10, 10, 20, 20}, false, false, {0, 0, 0, 0}},
      {"overlapping", {0, 0, 10, 10}, {5, -5, 20, 8}, true, true, {5, 0, 10, 8}},
      {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, true, {2, 3, 4, 5}},
      {"apart", {0, 0, 1, 1}, {5, 5, 6, 6}, false, false, {0, 0, 0, 0}},
      // A sliver narrower than the tolerance overlaps, but the common part counts as empty.
      {"sliver", {0, 0, 10, 10}, {9.99995f, 0, 20, 10}, true, false, {0, 0, 0, 0}},
      // An empty rectangle overlaps nothing, even one that holds it.
      {"empty point inside", {5, 5, 5, 5}, {0, 0, 10, 10}, false, false, {0, 0, 0, 0}},
      {"empty line across", {5, -5, 5, 15}, {0, 0, 10, 10}, false, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RectIntersectsWithEx(c.a, c.b), c.overlap);
    EXPECT_EQ(IntersectRectEx(c.a, c.b), c.overlap);
    EXPECT_EQ(IntersectRectEx(c.b, c.a), c.overlap);
    // Starts as a non-zero rectangle, so the cases show it being overwritten with the zero
    // rectangle on failure.
    TRectF r{1, 2, 3, 4};
    EXPECT_EQ(IntersectRectEx(r, c.a, c.b), c.commonPart);
    EXPECT_TRUE(SameRect(r, c.common));
  }
  // The integer forms follow the same rules: touching edges and empty rectangles do not intersect,
  // in either argument order.
  TRect r{1, 2, 3, 4};
  EXPECT_FALSE(IntersectRectEx(r, TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}));
  EXPECT_EQ(r, (TRect{}));
  EXPECT_TRUE(IntersectRectEx(r, TRect{0, 0, 10, 10}, TRect{5, -5, 20, 8}));
  EXPECT_EQ(r, (TRect{5, 0, 10, 8}));
  EXPECT_FALSE(IntersectRectEx(TRect{0, 0, 10, 10}, TRect{0, 10, 10, 20}));
  EXPECT_FALSE(IntersectRectEx(TRect{5, 5, 5, 5}, TRect{0, 0, 10, 10}));
  EXPECT_FALSE(IntersectRectEx(TRect{0, 0, 10, 10}, TRect{5, 5, 5, 5}));
}

// A width or height within the tolerance counts as none. The tolerance has a floor of 1E-4 and
// grows with the size of the values, so at 10000 a width of 0.5 is empty but 2 is not. Reversed
// rectangles are empty too.
TEST(CloudGeometry, EmptinessAndEqualityUseTheSinglePrecisionTolerance) {
  struct Case {
    const char* name;
    TRectF r;
    bool empty;
  } const cases[] = {
      {"ordinary", {0, 0, 1, 1}, false},
      {"no width", {3, 0, 3, 1}, true},
      {"width within the floor of 1E-4", {0, 0, 0.00009f, 1}, true},
      {"width just above it", {0, 0, 0.0002f, 1}, false},
      {"relative tolerance at 10000", {10000, 0, 10000.5f, 1}, true},
      {"beyond it", {10000, 0, 10002, 1}, false},
      {"reversed", {5, 0, 1, 1}, true},
      {"no height", {0, 7, 1, 7}, true},
      {"nothing", EmptyRect(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RectIsEmpty(c.r), c.empty);
  }
  // Float equality uses the same tolerance, so differences of 0.00005 still compare equal; integer
  // rectangles compare exactly.
  EXPECT_TRUE(EqualRectEx(TRectF{0, 0, 1, 1}, TRectF{0.00005f, 0, 1, 1.00005f}));
  EXPECT_FALSE(EqualRectEx(TRectF{0, 0, 1, 1}, TRectF{0.001f, 0, 1, 1}));
  EXPECT_TRUE(EqualRectEx(TRect{1, 2, 3, 4}, TRect{1, 2, 3, 4}));
  EXPECT_FALSE(EqualRectEx(TRect{1, 2, 3, 4}, TRect{1, 2, 3, 5}));

  struct Compare {
    float a, b, epsilon;
    int expected;
  } const compares[] = {
      {1, 1.00005f, 0, 0}, {1, 1.001f, 0, -1}, {2, 1, 0, 1},
      {1, 1.4f, 0.5f, 0},  {1, 2, 0.5f, -1},   {NaN, 1, 0, 1},
  };
  for (const Compare& c : compares) {
    SCOPED_TRACE(c.b);
    EXPECT_EQ(CompareValueEx(c.a, c.b, c.epsilon), c.expected);
  }
}

TEST(CloudGeometry, SmallRoutinesOnPointsAndRectangles) {
  // MakeRectF takes a width and a height, so (1, 2, 3, 4) ends at (4, 6).
  EXPECT_TRUE(SameRect(MakeRectF(1, 2, 3, 4), {1, 2, 4, 6}));
  EXPECT_EQ(CenterPointEx({1, 2, 4, 8}), (TPointF{2.5f, 5}));
  EXPECT_FLOAT_EQ(GetPointLength({3, 4}), 5);
  EXPECT_FLOAT_EQ(RectWidthEx(TRectF{1.5f, 0, 4, 0}), 2.5f);
  EXPECT_EQ(RectHeightEx(TRect{0, -3, 0, 4}), 7);
  TRectF f{0, 0, 1, 1};
  // Offsetting by (2, 3) gives {2, 3, 3, 4}, and inflating by (1, 0.5) grows each side outward,
  // giving {1, 2.5, 4, 4.5}.
  OffsetRectEx(f, 2, 3);
  InflateRectEx(f, 1, 0.5f);
  EXPECT_TRUE(SameRect(f, {1, 2.5f, 4, 4.5f}));
  TRect i{0, 0, 1, 1};
  OffsetRectEx(i, -1, 1);
  InflateRectEx(i, 2, 2);
  EXPECT_EQ(i, (TRect{-3, -1, 2, 4}));
  // The left and top edges are inside and the right and bottom edges are outside, for both integer
  // and float rectangles.
  EXPECT_TRUE(PtInRectEx(TRect{0, 0, 2, 2}, {0, 1}));
  EXPECT_FALSE(PtInRectEx(TRect{0, 0, 2, 2}, {2, 1}));  // the right edge is out
  EXPECT_TRUE(PtInRectEx(TRectF{0, 0, 2, 2}, {1.99f, 0}));
  EXPECT_FALSE(PtInRectEx(TRectF{0, 0, 2, 2}, {1, 2}));
}

TEST(CloudGeometry, ConversionsRoundHalvesToEven) {
  // Each coordinate rounds half to even, a value too large for int becomes the int maximum, and
  // NaN becomes 0.
  EXPECT_EQ(ConvertToRect(TRectF{0.5f, 1.5f, 2.5f, -0.5f}), (TRect{0, 2, 2, 0}));
  EXPECT_EQ(ConvertToRect(TRectF{-1.5f, 2.4999f, 2.6f, 1e20f}),
            (TRect{-2, 2, 3, std::numeric_limits<int>::max()}));
  EXPECT_EQ(ConvertToRect(TRect{1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
  // Converting to the type already held returns the value unchanged, and integers up to 16777216
  // survive the trip to float exactly.
  EXPECT_EQ(ConvertToRectF(TRect{-1, 2, 3, 16777216}), (TRectF{-1, 2, 3, 16777216}));
  EXPECT_EQ(ConvertToRectF(TRectF{0.25f, 0, 0, 0}), (TRectF{0.25f, 0, 0, 0}));
  EXPECT_EQ(ConvertToPoint(TPointF{3.5f, NaN}), (TPoint{4, 0}));
  EXPECT_EQ(ConvertToPoint(TPoint{7, 8}), (TPoint{7, 8}));
  EXPECT_EQ(ConvertToPointF(TPoint{-7, 8}), (TPointF{-7, 8}));
  EXPECT_EQ(ConvertToPointF(TPointF{0.5f, 1}), (TPointF{0.5f, 1}));
  EXPECT_EQ(ConvertToSize(TSizeF{4.5f, 5.5f}), (TSize{4, 6}));
  EXPECT_EQ(ConvertToSize(TSize{1, 2}), (TSize{1, 2}));
  EXPECT_EQ(ConvertToSizeF(TSize{1, 2}), (TSizeF{1, 2}));
  EXPECT_EQ(ConvertToSizeF(TSizeF{1.25f, 2}), (TSizeF{1.25f, 2}));
}

// Each setter fires only when the new value differs from the old one. Setting 0 on the default 0
// fires nothing, and repeating 2 fires nothing. Because NaN never equals itself, setting NaN twice
// fires twice, and going back to 5 fires again.
TEST(CloudMargins, ChangesFireForNewValuesOnlyAndAssignCopiesQuietly) {
  TCloudMargins m;
  int changes = 0;
  m.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &m);
    ++changes;
  };
  struct Step {
    void (TCloudMargins::*set)(float);
    float value;
    int changes;
  } const steps[] = {
      {&TCloudMargins::SetLeft, 0, 0},     {&TCloudMargins::SetLeft, 2, 1},
      {&TCloudMargins::SetLeft, 2, 1},     {&TCloudMargins::SetTop, 3, 2},
      {&TCloudMargins::SetRight, 4, 3},    {&TCloudMargins::SetBottom, 5, 4},
      {&TCloudMargins::SetBottom, NaN, 5}, {&TCloudMargins::SetBottom, NaN, 6},
      {&TCloudMargins::SetBottom, 5, 7},
  };
  for (const Step& s : steps) {
    (m.*s.set)(s.value);
    EXPECT_EQ(changes, s.changes);
  }
  EXPECT_TRUE(SameRect(m.Rect(), {2, 3, 4, 5}));
  // The padding rectangle insets the bounds by each margin: {0 + 2, 0 + 3, 100 - 4, 50 - 5}.
  EXPECT_TRUE(SameRect(m.PaddingRect({0, 0, 100, 50}), {2, 3, 96, 45}));

  TCloudMargins copy(TRectF{9, 9, 9, 9});
  EXPECT_EQ(copy.Left(), 9);
  EXPECT_TRUE(copy.Empty());  // four equal values
  copy.OnChange = m.OnChange;
  // Assign copies all four values without firing, so the count stays at 7 even though the values
  // changed.
  copy.Assign(&m);
  EXPECT_EQ(changes, 7);
  EXPECT_TRUE(SameRect(copy.Rect(), m.Rect()));
  // Unequal values make the margins non-empty.
  EXPECT_FALSE(TCloudMargins(TRectF{1, 1, 3, 3}).Empty());
  TCloudPoint other;
  copy.Assign(&other);  // ignored
  EXPECT_EQ(copy.Left(), 2);

  // The point follows the same rule. SetX(1) on X = 1 is silent, and SetY(3) and SetY(NaN) each
  // fire, giving 2. Assign copies quietly and carries the NaN over.
  TCloudPoint p(TPointF{1, 2});
  int pointChanges = 0;
  p.OnChange = [&](TObject*) { ++pointChanges; };
  p.SetX(1);
  p.SetY(3);
  p.SetY(NaN);
  EXPECT_EQ(pointChanges, 2);
  TCloudPoint q;
  q.OnChange = p.OnChange;
  q.Assign(&p);
  EXPECT_EQ(pointChanges, 2);
  EXPECT_EQ(q.X(), 1);
  EXPECT_TRUE(std::isnan(q.Y()));
}

// Zero values are not written: no Left, Right or X line appears, and each non-zero value is
// written with its number. Reading the text back leaves the missing values at 0.
TEST(CloudMargins, FormFilesKeepOnlyTheValuesThatAreNotZero) {
  auto holder = MakeComponent<TGeometryHolder>();
  holder->Margins()->SetTop(1.5f);
  holder->Margins()->SetBottom(-2);
  holder->Offset()->SetY(0.25f);
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(*holder);
  stream.SetPosition(0);
  const std::string text = ReadAll(stream);
  for (const char* absent : {"Left", "Right", "X ="})
    EXPECT_EQ(text.find(absent), std::string::npos) << text;
  for (const char* present : {"Top = 1.5", "Bottom = -2", "Y = 0.25"})
    EXPECT_NE(text.find(present), std::string::npos) << text;

  stream.SetPosition(0);
  const std::unique_ptr<TComponent> read = TReader(stream).ReadRootComponent();
  auto* back = dynamic_cast<TGeometryHolder*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(SameRect(back->Margins()->Rect(), {0, 1.5f, 0, -2}));
  EXPECT_EQ(back->Offset()->Point(), (TPointF{0, 0.25f}));
}

}  // namespace
}  // namespace nephora
