// Registration of the conformance suites' tests.

#include "support/Conformance.h"

#include <string>

namespace nephora::test {

void RegisterConformanceTest(const ConformanceSite& Site, const char* Name,
                             std::function<::testing::Test*()> Make) {
  // For example, "DropBox", "StorageContract" and "0" give the suite name
  // "DropBox/StorageContract/0".
  const std::string suite = std::string(Site.Prefix) + "/" + Site.Suite + "/" + Site.Instance;
  ::testing::RegisterTest(suite.c_str(), Name, Site.Traits, nullptr, Site.File, Site.Line,
                          std::move(Make));
}

}  // namespace nephora::test
