// Sessions of the flat drawing interface: counted, required for making objects, and the
// run-time facts its users consult around them.

#include <gtest/gtest.h>

#include <cstdint>

#include "gdiplus_support.h"

namespace nephora::test {
namespace {

TEST(GdiPlusSession, ObjectsCanBeMadeOnlyWhileASessionRuns) {
  GpMatrix* matrix = nullptr;
  GpSolidFill* brush = nullptr;
  GpBitmap* bitmap = nullptr;
  std::uint32_t count = 0, size = 0;
  ASSERT_EQ(GdipCreateMatrix(&matrix), GdiplusNotInitialized);
  EXPECT_EQ(GdipCreateSolidFill(Red, &brush), GdiplusNotInitialized);
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap),
            GdiplusNotInitialized);
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);

  // Two sessions: the interface runs until both have ended, and objects outlive them.
  GdiplusStartupInput input;
  std::uintptr_t first = 0, second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  EXPECT_NE(first, second);
  GdiplusShutdown(first);
  GdiplusShutdown(first);  // ended already: ignored
  ASSERT_EQ(GdipCreateMatrix(&matrix), Ok);
  GdiplusShutdown(second);
  EXPECT_EQ(GdipCreateSolidFill(Red, &brush), GdiplusNotInitialized);
  EXPECT_EQ(GdipTranslateMatrix(matrix, 1, 2, MatrixOrderAppend), Ok);
  EXPECT_EQ(GdipDeleteMatrix(matrix), Ok);
}

TEST(GdiPlusSession, StartupChecksItsInputAndHandsOutTheHooksWhenAsked) {
  GdiplusStartupInput input;
  GdiplusStartupOutput output;
  std::uintptr_t token = 0;
  EXPECT_EQ(GdiplusStartup(nullptr, &input, &output), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(&token, nullptr, &output), InvalidParameter);
  input.GdiplusVersion = 2;
  EXPECT_EQ(GdiplusStartup(&token, &input, &output), UnsupportedGdiplusVersion);
  input.GdiplusVersion = 1;
  input.SuppressBackgroundThread = true;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);

  ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
  ASSERT_NE(output.NotificationHook, nullptr);
  ASSERT_NE(output.NotificationUnhook, nullptr);
  std::uintptr_t hook = 0;
  EXPECT_EQ(output.NotificationHook(&hook), Ok);
  output.NotificationUnhook(hook);
  GdiplusShutdown(token);

  input.SuppressBackgroundThread = false;
  output = GdiplusStartupOutput();
  ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
  EXPECT_EQ(output.NotificationHook, nullptr);
  GdiplusShutdown(token);
}

TEST(GdiPlusSession, ApplicationKindAndSystemVersion) {
  EXPECT_EQ(ApplicationKind(), akProgram);
  EXPECT_FALSE(IsLibrary());
  SetApplicationKind(akLibrary);
  EXPECT_TRUE(IsLibrary());
  SetApplicationKind(akProgram);
  EXPECT_FALSE(IsLibrary());
  // A current system: code that hooks notifications on version 5 and older never does.
  EXPECT_GT(SystemVersion().Major, 5u);
}

}  // namespace
}  // namespace nephora::test
