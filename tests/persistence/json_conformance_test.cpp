#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "JsonTestUtil.h"

namespace nephora {
namespace {

namespace fs = std::filesystem;

// JSONTestSuite: y_ files must read to the end, n_ files must raise, i_ files may do either.
// The exceptions below are where this reader deliberately differs from strict JSON.

// Accepted on purpose: keywords in any letter case, raw control characters in strings, and
// form feed as whitespace.
const std::set<std::string> kLenientAccepts = {
    "n_structure_capitalized_True.json",    "n_string_unescaped_ctrl_char.json",
    "n_string_unescaped_newline.json",      "n_string_unescaped_tab.json",
    "n_structure_whitespace_formfeed.json",
};

// Refused on purpose: the top-level value must be an object or an array.
const std::set<std::string> kScalarDocuments = {
    "y_string_space.json",          "y_structure_lonely_false.json",
    "y_structure_lonely_int.json",  "y_structure_lonely_negative_real.json",
    "y_structure_lonely_null.json", "y_structure_lonely_string.json",
    "y_structure_lonely_true.json", "y_structure_string_empty.json",
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(JsonConformance, JSONTestSuiteParsing) {
  const fs::path dir = fs::path(NEPHORA_TEST_DATA) / "JSONTestSuite" / "test_parsing";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 300u);

  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(path);
    const auto start = std::chrono::steady_clock::now();
    bool accepted = false;
    std::string error;
    try {
      testing::WalkJSON(bytes);
      accepted = true;
    } catch (const Exception& e) {
      error = e.Message();
    }
    // Every case is bounded: a walk of a file of at most a few hundred kilobytes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const char kind = name[0];
    if (kind == 'y') {
      if (kScalarDocuments.count(name))
        EXPECT_FALSE(accepted);
      else
        EXPECT_TRUE(accepted) << error;
    } else if (kind == 'n') {
      if (kLenientAccepts.count(name))
        EXPECT_TRUE(accepted) << error;
      else
        EXPECT_FALSE(accepted);
    }
  }
}

}  // namespace
}  // namespace nephora
