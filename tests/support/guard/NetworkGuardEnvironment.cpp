// Linked into every test program: turns the loopback guard on before the first test runs.

#include <gtest/gtest.h>

#include "support/NetworkGuard.h"

namespace {

class NetworkGuardEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { nephora::test::InstallNetworkGuard(); }
};

[[maybe_unused]] ::testing::Environment* const kGuard =
    ::testing::AddGlobalTestEnvironment(new NetworkGuardEnvironment);

}  // namespace
