#pragma once
// Helpers the LinkedIn test files share.

#include <fstream>
#include <sstream>
#include <string>

#include "support/FakePresets.h"

namespace nephora::linkedin::testing_files {

/// The text of a file of tests/data/linkedin/.
inline std::string LinkedInFile(const std::string& Name) {
  std::stringstream text;
  text << std::ifstream(test::LinkedInPreset::Script(Name)).rdbuf();
  return text.str();
}

}  // namespace nephora::linkedin::testing_files
