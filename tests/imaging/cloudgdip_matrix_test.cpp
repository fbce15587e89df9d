// Matrices: reset and identity, offsets, rotation about a point in both orders, and clones.

#include <gtest/gtest.h>

#include "cloudgdip_support.h"

namespace nephora::test {
namespace {

TEST(CloudGDIPMatrix, ResetOffsetsAndClones) {
  TGPMatrix m;
  ASSERT_EQ(m.Translate(5, 7), Status::Ok);
  EXPECT_EQ(m.OffsetX(), 5);
  EXPECT_EQ(m.OffsetY(), 7);
  EXPECT_FALSE(m.IsIdentity());
  ASSERT_EQ(m.Scale(2, 3), Status::Ok);
  ASSERT_EQ(m.Reset(), Status::Ok);
  EXPECT_TRUE(m.IsIdentity());

  ASSERT_EQ(m.SetElements(1, 2, 3, 4, 5, 6), Status::Ok);
  const std::unique_ptr<TGPMatrix> copy = m.Clone();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(m.Reset(), Status::Ok);
  TMatrixArray e{};
  ASSERT_EQ(copy->GetElements(e), Status::Ok);
  EXPECT_EQ(e, (TMatrixArray{1, 2, 3, 4, 5, 6}));

  // A clone is nil while the matrix keeps a failure.
  TGPMatrix singular(0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(singular.IsInvertible());
  ASSERT_EQ(singular.Invert(), Status::InvalidParameter);
  EXPECT_EQ(singular.Clone(), nullptr);
  singular.GetLastStatus();
  EXPECT_NE(singular.Clone(), nullptr);
}

TEST(CloudGDIPMatrix, RotateAtTurnsAboutTheCentreInEitherOrder) {
  struct Case {
    const char* name;
    MatrixOrder order;
    bool translatedFirst;
    TGPPointF expected;
  } const cases[] = {
      {"prepend", gdiplus::MatrixOrderPrepend, false, {10, 20}},
      // The translation by (100, 0) before: the point turns about (10, 10) after moving.
      {"prepend after a translation", gdiplus::MatrixOrderPrepend, true, {110, 20}},
      {"append", gdiplus::MatrixOrderAppend, false, {10, 20}},
      // Appended after the translation: the moved point (120, 10) turns about (10, 10).
      {"append after a translation", gdiplus::MatrixOrderAppend, true, {10, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGPMatrix m;
    if (c.translatedFirst) {
      ASSERT_EQ(m.Translate(100, 0), Status::Ok);
    }
    ASSERT_EQ(m.RotateAt(90, TGPPointF{10, 10}, c.order), Status::Ok);
    TGPPointF p{20, 10};
    ASSERT_EQ(m.TransformPoints(&p), Status::Ok);
    EXPECT_NEAR(p.X, c.expected.X, 1e-4);
    EXPECT_NEAR(p.Y, c.expected.Y, 1e-4);
  }
}

}  // namespace
}  // namespace nephora::test
