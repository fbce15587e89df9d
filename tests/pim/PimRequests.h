#pragma once
// Checks of the requests a PIM service sent to its fake: the header lines the service sets,
// the access token carried as a bearer token first, never in an address, and JSON bodies
// read back by an independent parser.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/SysUtils.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::test {

/// The header lines of R whose names are in Names (the service's own, not the transport's
/// Host, Content-Length or User-Agent), in the order received.
inline std::vector<std::string> ServiceHeaderLines(const RecordedRequest& R,
                                                   const std::vector<std::string_view>& Names) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : R.Headers)
    for (std::string_view n : Names)
      if (name == n) lines.push_back(name + ": " + value);
  return lines;
}

/// Every request Fake received has "Authorization: Bearer <Token>" as the first of the
/// header lines named in Names, and the token nowhere in its target. Requests to BareHost
/// (a content host that addresses of the service name) carry no "Authorization" at all.
inline void ExpectBearerFirst(const FakeService& Fake, const std::string& Token,
                              const std::vector<std::string_view>& Names,
                              std::string_view BareHost = {}) {
  for (const RecordedRequest& r : Fake.Requests()) {
    SCOPED_TRACE(r.RequestLine);
    EXPECT_EQ(r.Target.find(Token), std::string::npos);
    if (!BareHost.empty() && r.Header("Host") == BareHost) {
      EXPECT_FALSE(r.HasHeader("Authorization"));
      continue;
    }
    const std::vector<std::string> headers = ServiceHeaderLines(r, Names);
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers[0], "Authorization: Bearer " + Token);
  }
}

/// The string values of each of Bodies as Python's own JSON parser reads them
/// (tests/data/gcalendar/json_strings.py): per body, the path of each string (member names
/// and array positions joined by ".") and the hex of its UTF-8 bytes (HexEncode(text, true)).
/// A body that is not strict JSON gives the one entry "invalid" with the parser's reason.
inline std::vector<std::map<std::string, std::string>> JsonBodyStrings(
    const std::vector<std::string>& Bodies) {
  TempFolder folder;
  {
    std::ofstream out(folder.Path("bodies"));
    for (const std::string& body : Bodies) out << HexEncode(body) << '\n';
  }
  int status = -1;
  const std::string read = RunPythonScript("gcalendar/json_strings.py", folder.Path("bodies"), status);
  EXPECT_EQ(status, 0) << read;
  std::vector<std::map<std::string, std::string>> result;
  std::istringstream lines(read);
  for (std::size_t i = 0; i < Bodies.size(); ++i) {
    std::map<std::string, std::string>& strings = result.emplace_back();
    for (std::string line; std::getline(lines, line) && !line.empty();) {
      if (line.rfind("invalid: ", 0) == 0) {
        strings["invalid"] = line.substr(9);
        continue;
      }
      const auto tab = line.find('\t');
      strings[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  return result;
}

}  // namespace nephora::test
