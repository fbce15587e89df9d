// Matrices: the order of composed operations, exact quarter turns, the rectangle to
// parallelogram mapping, inversion and the point and vector maps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

MatrixPtr NewMatrix() {
  GpMatrix* m = nullptr;
  // EXPECT rather than ASSERT, so a failed creation does not abort the caller; it just hands back
  // a null MatrixPtr.
  EXPECT_EQ(GdipCreateMatrix(&m), Ok);
  return MatrixPtr(m);
}

// P is taken by value and mapped in place, so the caller's point is unchanged.
TGPPointF MapPoint(GpMatrix* M, TGPPointF P) {
  EXPECT_EQ(GdipTransformMatrixPoints(M, &P, 1), Ok);
  return P;
}

using GdiPlusMatrix = GdiPlusTest;

// Results are compared with EXPECT_EQ, not a tolerance. Quarter and half turns must therefore
// produce exact zero and one sines and cosines.
TEST_F(GdiPlusMatrix, ComposedOperationsApplyInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(GpMatrix*)> build;
    TGPPointF from;
    TGPPointF to;  // exact
  } const cases[] = {
      // A turn about (10, 10), built either way round.
      {"turn about a centre, prepended",
       [](GpMatrix* m) {
         // Prepended operations take effect on points in reverse order of the calls. (20,10) is
         // moved to (10,0), turned 90 degrees to (0,10), then moved back to (10,20).
         GdipTranslateMatrix(m, 10, 10, MatrixOrderPrepend);
         GdipRotateMatrix(m, 90, MatrixOrderPrepend);
         GdipTranslateMatrix(m, -10, -10, MatrixOrderPrepend);
       },
       {20, 10},
       {10, 20}},
      {"turn about a centre, appended",
       [](GpMatrix* m) {
         // Appended operations take effect in call order, so the same turn is written in the
         // natural sequence.
         GdipTranslateMatrix(m, -10, -10, MatrixOrderAppend);
         GdipRotateMatrix(m, 90, MatrixOrderAppend);
         GdipTranslateMatrix(m, 10, 10, MatrixOrderAppend);
       },
       {20, 10},
       {10, 20}},
      {"half and three-quarter turns are exact",
       [](GpMatrix* m) {
         GdipRotateMatrix(m, 180, MatrixOrderAppend);
         // Turning by 180 then by -90 makes a net 90. (3,1) becomes (-3,-1), then (-1,3).
         GdipRotateMatrix(m, -90, MatrixOrderAppend);
       },
       {3, 1},
       {-1, 3}},
      {"scale prepended applies first",
       [](GpMatrix* m) {
         GdipTranslateMatrix(m, 5, 0, MatrixOrderPrepend);
         // Prepended, the scale acts first: (1,1) becomes (2,3), then (7,3).
         GdipScaleMatrix(m, 2, 3, MatrixOrderPrepend);
       },
       {1, 1},
       {7, 3}},
      {"scale appended applies last",
       [](GpMatrix* m) {
         GdipTranslateMatrix(m, 5, 0, MatrixOrderPrepend);
         // Appended, the scale acts after the translation: (1,1) becomes (6,1), then (12,3).
         GdipScaleMatrix(m, 2, 3, MatrixOrderAppend);
       },
       {1, 1},
       {12, 3}},
      {"shear: x gains ShearX * y, y gains ShearY * x",
       [](GpMatrix* m) { GdipShearMatrix(m, 2, 0.5f, MatrixOrderAppend); },
       {4, 2},
       {8, 4}},
      {"multiply by another matrix, appended",
       [](GpMatrix* m) {
         GdipScaleMatrix(m, 2, 2, MatrixOrderAppend);
         GpMatrix* t = nullptr;
         // t is a pure translation by (3,4). Scaling (1,1) to (2,2) and then translating gives
         // (5,6).
         GdipCreateMatrix2(1, 0, 0, 1, 3, 4, &t);
         GdipMultiplyMatrix(m, t, MatrixOrderAppend);
         // t is deleted right after the multiply, so the mapping below shows m kept its result
         // without depending on t.
         GdipDeleteMatrix(t);
       },
       {1, 1},
       {5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatrixPtr m = NewMatrix();
    c.build(m.get());
    const TGPPointF p = MapPoint(m.get(), c.from);
    EXPECT_EQ(p.X, c.to.X);
    EXPECT_EQ(p.Y, c.to.Y);
  }
}

TEST_F(GdiPlusMatrix, ElementsResetAndIdentity) {
  MatrixPtr m = NewMatrix();
  bool identity = false;
  ASSERT_EQ(GdipIsMatrixIdentity(m.get(), &identity), Ok);
  EXPECT_TRUE(identity);
  ASSERT_EQ(GdipTranslateMatrix(m.get(), 5, 7, MatrixOrderPrepend), Ok);
  ASSERT_EQ(GdipRotateMatrix(m.get(), 30, MatrixOrderPrepend), Ok);
  // Element order is m11, m12, m21, m22, dx, dy. Because the rotation is prepended after the
  // translation, it acts on points first and leaves the offset at (5,7).
  float e[6];
  ASSERT_EQ(GdipGetMatrixElements(m.get(), e), Ok);
  EXPECT_EQ(e[4], 5);
  EXPECT_EQ(e[5], 7);
  EXPECT_NEAR(e[0], std::cos(M_PI / 6), 1e-6);
  EXPECT_NEAR(e[1], std::sin(M_PI / 6), 1e-6);
  ASSERT_EQ(GdipIsMatrixIdentity(m.get(), &identity), Ok);
  EXPECT_FALSE(identity);

  MatrixPtr clone;
  {
    GpMatrix* c = nullptr;
    ASSERT_EQ(GdipCloneMatrix(m.get(), &c), Ok);
    clone.reset(c);
  }
  ASSERT_EQ(GdipSetMatrixElements(m.get(), 1, 0, 0, 1, 0, 0), Ok);
  ASSERT_EQ(GdipIsMatrixIdentity(m.get(), &identity), Ok);
  EXPECT_TRUE(identity);
  ASSERT_EQ(GdipGetMatrixElements(clone.get(), e), Ok);  // the clone kept its own
  EXPECT_EQ(e[4], 5);
}

TEST_F(GdiPlusMatrix, RectangleToParallelogram) {
  const TGPRectF rect{10, 20, 100, 50};
  // The corners are the images of the rectangle's top-left, top-right and bottom-left. The fourth
  // corner follows as top-right + bottom-left - top-left = (230,100).
  const TGPPointF corners[3] = {{0, 0}, {200, 0}, {30, 100}};
  GpMatrix* raw = nullptr;
  ASSERT_EQ(GdipCreateMatrix3(&rect, corners, &raw), Ok);
  MatrixPtr m(raw);
  struct Case {
    TGPPointF from, to;
  } const cases[] = {
      {{10, 20}, {0, 0}}, {{110, 20}, {200, 0}}, {{10, 70}, {30, 100}}, {{110, 70}, {230, 100}}};
  for (const auto& c : cases) {
    const TGPPointF p = MapPoint(m.get(), c.from);
    EXPECT_FLOAT_EQ(p.X, c.to.X);
    EXPECT_FLOAT_EQ(p.Y, c.to.Y);
  }
  const TGPRect whole{0, 0, 10, 10};
  const TGPPoint skew[3] = {{5, 5}, {15, 5}, {5, 25}};
  // Integer form: the corner (10,10) maps to (15,5) + (5,25) - (5,5) = (15,25).
  ASSERT_EQ(GdipCreateMatrix3I(&whole, skew, &raw), Ok);
  MatrixPtr mi(raw);
  TGPPoint q{10, 10};
  ASSERT_EQ(GdipTransformMatrixPointsI(mi.get(), &q, 1), Ok);
  EXPECT_EQ(q.X, 15);
  EXPECT_EQ(q.Y, 25);

  const TGPRectF empty{0, 0, 0, 10};
  raw = nullptr;
  // A zero-width rectangle cannot be mapped, so it is refused and raw stays null.
  EXPECT_EQ(GdipCreateMatrix3(&empty, corners, &raw), InvalidParameter);
  EXPECT_EQ(raw, nullptr);
}

TEST_F(GdiPlusMatrix, InversionAndSingularMatrices) {
  GpMatrix* raw = nullptr;
  ASSERT_EQ(GdipCreateMatrix2(2, 0, 0, 4, 6, 8, &raw), Ok);
  MatrixPtr m(raw);
  bool invertible = false;
  ASSERT_EQ(GdipIsMatrixInvertible(m.get(), &invertible), Ok);
  EXPECT_TRUE(invertible);
  ASSERT_EQ(GdipInvertMatrix(m.get()), Ok);
  // The forward map sends (1,1) to (2+6, 4+8) = (8,12), so the inverse must bring it back.
  const TGPPointF back = MapPoint(m.get(), {8, 12});
  EXPECT_FLOAT_EQ(back.X, 1);
  EXPECT_FLOAT_EQ(back.Y, 1);

  // Its determinant is 1*4 - 2*2 = 0, so it has no inverse.
  ASSERT_EQ(GdipCreateMatrix2(1, 2, 2, 4, 0, 0, &raw), Ok);
  MatrixPtr singular(raw);
  ASSERT_EQ(GdipIsMatrixInvertible(singular.get(), &invertible), Ok);
  EXPECT_FALSE(invertible);
  EXPECT_EQ(GdipInvertMatrix(singular.get()), InvalidParameter);
  float e[6];
  ASSERT_EQ(GdipGetMatrixElements(singular.get(), e), Ok);
  EXPECT_EQ(e[1], 2);  // unchanged
}

TEST_F(GdiPlusMatrix, VectorsIgnoreTheOffsetAndIntegerPointsRound) {
  GpMatrix* raw = nullptr;
  ASSERT_EQ(GdipCreateMatrix2(0.5f, 0, 0, 0.5f, 100, 100, &raw), Ok);
  MatrixPtr m(raw);
  TGPPointF v[2] = {{4, 2}, {-3, 1}};
  // Vectors use only the linear part: (4,2) becomes (2,1) and (-3,1) becomes (-1.5,0.5), with no
  // 100 offset added.
  ASSERT_EQ(GdipVectorTransformMatrixPoints(m.get(), v, 2), Ok);
  EXPECT_EQ(v[0].X, 2);
  EXPECT_EQ(v[1].X, -1.5f);
  TGPPoint p[3] = {{3, 1}, {-3, -1}, {5, 0}};
  ASSERT_EQ(GdipTransformMatrixPointsI(m.get(), p, 3), Ok);
  EXPECT_EQ(p[0].X, 102);  // 101.5 rounds up
  EXPECT_EQ(p[0].Y, 101);  // 100.5 rounds up
  // -1.5 + 100 = 98.5 becomes 99, so halves round toward positive infinity, not away from zero.
  EXPECT_EQ(p[1].X, 99);   // 98.5 rounds up
  EXPECT_EQ(p[2].X, 103);  // 102.5
  TGPPoint w{3, 3};
  ASSERT_EQ(GdipVectorTransformMatrixPointsI(m.get(), &w, 1), Ok);
  EXPECT_EQ(w.X, 2);  // 1.5 rounds up
}

TEST_F(GdiPlusMatrix, BadArgumentsAnswerInvalidParameter) {
  MatrixPtr m = NewMatrix();
  TGPPointF p{1, 1};
  float e[6];
  bool flag = false;
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    Status status;
  } const cases[] = {
      {"nil matrix to delete", GdipDeleteMatrix(nullptr)},
      {"nil result", GdipCreateMatrix(nullptr)},
      {"nil matrix to clone", GdipCloneMatrix(nullptr, nullptr)},
      {"nil elements", GdipGetMatrixElements(m.get(), nullptr)},
      {"nil matrix for elements", GdipGetMatrixElements(nullptr, e)},
      {"nil other matrix", GdipMultiplyMatrix(m.get(), nullptr, MatrixOrderAppend)},
      {"unknown order", GdipTranslateMatrix(m.get(), 1, 1, static_cast<MatrixOrder>(2))},
      {"not a number", GdipScaleMatrix(m.get(), nan, 1, MatrixOrderAppend)},
      {"infinite angle", GdipRotateMatrix(m.get(), INFINITY, MatrixOrderAppend)},
      {"no points", GdipTransformMatrixPoints(m.get(), &p, 0)},
      {"nil points", GdipTransformMatrixPoints(m.get(), nullptr, 1)},
      {"nil flag", GdipIsMatrixIdentity(m.get(), nullptr)},
      {"nil matrix for a test", GdipIsMatrixInvertible(nullptr, &flag)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, InvalidParameter);
  }
  bool identity = false;
  // m must still be the identity, so none of the refused calls on it changed its elements.
  ASSERT_EQ(GdipIsMatrixIdentity(m.get(), &identity), Ok);
  EXPECT_TRUE(identity);  // failed calls changed nothing
}

}  // namespace
}  // namespace nephora::test
