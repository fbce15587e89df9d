/*
 * Checks that OutputDebugString reaches only the listener installed by SetDebugListener, which
 * returns the one it replaced so it can be restored. With no listener, text is dropped.
 * StdErrDebugListener writes each text plus a newline to standard error.
 */
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nephora {
namespace {

TEST(DebugOutput, SilentUntilAListenerIsAttached) {
  const TDebugListener before = SetDebugListener(nullptr);
  OutputDebugString("nobody hears this");  // no listener: nothing happens

  std::vector<std::string> heard;
  SetDebugListener([&](std::string_view AText) { heard.emplace_back(AText); });
  OutputDebugString("first");
  OutputDebugString("");
  const TDebugListener mine = SetDebugListener(before);
  OutputDebugString("after detaching");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", ""}));
  EXPECT_TRUE(static_cast<bool>(mine));

  ::testing::internal::CaptureStderr();
  const TDebugListener previous = SetDebugListener(StdErrDebugListener());
  OutputDebugString("to standard error");
  SetDebugListener(previous);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to standard error\n");
}

}  // namespace
}  // namespace nephora
