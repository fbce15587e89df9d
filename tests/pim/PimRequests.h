#pragma once
// Checks of the requests a PIM service sent to its fake: the header lines the service sets,
// and the access token carried as a bearer token first, never in an address.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/FakeService.h"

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
/// header lines named in Names, and the token nowhere in its target.
inline void ExpectBearerFirst(const FakeService& Fake, const std::string& Token,
                              const std::vector<std::string_view>& Names) {
  for (const RecordedRequest& r : Fake.Requests()) {
    SCOPED_TRACE(r.RequestLine);
    EXPECT_EQ(r.Target.find(Token), std::string::npos);
    const std::vector<std::string> headers = ServiceHeaderLines(r, Names);
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers[0], "Authorization: Bearer " + Token);
  }
}

}  // namespace nephora::test
