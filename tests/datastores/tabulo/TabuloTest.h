#pragma once
// What the Tabulo tests share: request bodies read back by an independent strict parser.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::tabulo {

/// Each body as Python's json module reads it back (tests/data/tabulo/json_bodies.py):
/// compact, members in their order, non-ASCII escaped; "invalid" for a body it refuses.
inline std::vector<std::string> TabuloBodiesAsPythonReads(const std::vector<std::string>& Bodies) {
  const nephora::test::TempFolder folder("tabulo-json");
  const std::string file = folder.Path("bodies");
  {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < Bodies.size(); ++i) out << (i > 0 ? "\n\x1e\n" : "") << Bodies[i];
  }
  int status = 0;
  const std::string printed = nephora::test::RunPythonScript("tabulo/json_bodies.py", file, status);
  EXPECT_EQ(status, 0) << printed;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(printed.substr(start, end - start));
  return lines;
}

}  // namespace nephora::tabulo
