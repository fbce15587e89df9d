#pragma once
// What the social services' listing tests share: the later pages that a listing the caller
// pages itself (one page a call) must report as failures.

#include <string>
#include <vector>

#include "support/FakeService.h"

namespace nephora::test {

/// A page that fails a listing, and the status its refusal names (0: none).
struct FailingPage {
  const char* Name;
  FakeReply Reply;
  int Status;
};

/// A page refused with 500 and with 401, one cut short, and NotAListing (a reply of the
/// service's kind that is not its listing).
inline std::vector<FailingPage> FailingPages(FakeReply NotAListing) {
  FakeReply cut = FakeReply::Json(200, "{\"data\": [" + std::string(4000, ' ') + "]}");
  cut.CloseAfter = 100;
  return {
      {"refused with 500",
       FakeReply::Json(500, R"({"error": {"code": 500, "message": "Backend Error"}})"), 500},
      {"refused with 401",
       FakeReply::Json(401, R"({"error": {"code": 401, "message": "Invalid Credentials"}})"), 401},
      {"cut short", cut, 0},
      {"not a listing", std::move(NotAListing), 0},
  };
}

/// The same with an HTML page as the reply that is not the listing.
inline std::vector<FailingPage> FailingPages() {
  return FailingPages(FakeReply::Text(
      200, "<html><body>Service unavailable, try later</body></html>", "text/html"));
}

}  // namespace nephora::test
