// The module's drawing session: counted start-up, shut-down that leaves a library's session
// running, and wrappers that start a session when none is held.

#include <gtest/gtest.h>

#include <cstdint>

#include "cloudgdip_support.h"

namespace nephora::test {
namespace {

// Restores the program kind however a test ends.
struct ProgramKind {
  ~ProgramKind() { gdiplus::SetApplicationKind(gdiplus::akProgram); }
};

TEST(CloudGDIPSession, ASecondStartUpStartsNothingAndTheLastUserEndsTheSession) {
  TGdiplusSession session;
  EXPECT_EQ(session.Token(), 0u);
  session.Startup();
  const std::uintptr_t token = session.Token();
  ASSERT_NE(token, 0u);
  session.Startup();
  EXPECT_EQ(session.Token(), token);
  EXPECT_EQ(session.Users(), 2);
  session.Shutdown();
  EXPECT_EQ(session.Token(), token);
  session.Shutdown();
  EXPECT_EQ(session.Token(), 0u);
  session.Shutdown();  // no user left: nothing happens
  EXPECT_EQ(session.Users(), 0);

  // Started again, it is a new session.
  session.Startup();
  EXPECT_NE(session.Token(), 0u);
  EXPECT_NE(session.Token(), token);
  session.Shutdown();
}

TEST(CloudGDIPSession, AShutDownInALibraryLeavesTheSessionRunning) {
  ProgramKind restore;
  TGdiplusSession session;
  gdiplus::SetApplicationKind(gdiplus::akLibrary);
  session.Startup();
  const std::uintptr_t token = session.Token();
  session.Shutdown();
  EXPECT_EQ(session.Token(), token);
  EXPECT_EQ(session.Users(), 0);

  // Entered again as a program, the running session is kept and then ended.
  gdiplus::SetApplicationKind(gdiplus::akProgram);
  session.Startup();
  EXPECT_EQ(session.Token(), token);
  session.Shutdown();
  EXPECT_EQ(session.Token(), 0u);
}

TEST(CloudGDIPSession, AWrapperMadeWhileNoSessionIsHeldStartsOne) {
  // The module's own session, ended by its last user.
  InitializeCloudGDIP();
  FinalizeCloudGDIP();
  ASSERT_EQ(GdiplusSession().Token(), 0u);
  gdiplus::GpMatrix* flat = nullptr;
  ASSERT_EQ(gdiplus::GdipCreateMatrix(&flat), Status::GdiplusNotInitialized);

  TGPMatrix matrix;
  EXPECT_EQ(matrix.LastStatus(), Status::Ok);
  EXPECT_NE(matrix.Native(), nullptr);
  const std::uintptr_t token = GdiplusSession().Token();
  EXPECT_NE(token, 0u);
  // A start-up entered now keeps that session.
  InitializeCloudGDIP();
  EXPECT_EQ(GdiplusSession().Token(), token);
  FinalizeCloudGDIP();
}

}  // namespace
}  // namespace nephora::test
