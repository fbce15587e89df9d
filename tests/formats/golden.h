#pragma once
// Comparison of a written text with a golden file under tests/data.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace nephora::formatstest {

/// Compares Text with the file (relative to the test data folder);
/// NEPHORA_REGENERATE_GOLDEN=1 rewrites the file instead.
inline void ExpectGolden(const std::string& RelativePath, const std::string& Text) {
  const std::string path = std::string(NEPHORA_TEST_DATA) + "/" + RelativePath;
  if (const char* regen = std::getenv("NEPHORA_REGENERATE_GOLDEN"); regen && *regen == '1') {
    std::ofstream(path, std::ios::binary) << Text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << RelativePath;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(Text, ss.str()) << RelativePath;
}

}  // namespace nephora::formatstest
