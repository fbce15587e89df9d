#pragma once
// The failures a listing of one request reports, its collection kept as it was: the reply
// refused (500), cut short, no listing at all (an HTML page) and an empty object. A service's
// test names its one-request listings in a table and runs each against each failure.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/FakeService.h"
#include "support/PagingConformance.h"

namespace nephora::test {

/// One listing of one request of a component C: the route of its request, how to run it
/// (answering the error it ended with: the exception's text, or LastErrorText when an
/// operation that answers a Boolean answered false; empty when it ended whole) and what its
/// collection holds, as text.
template <class C>
struct OneRequestListing {
  const char* Name;
  std::string Method;
  std::string Target;
  std::function<std::string(C&)> List;
  std::function<std::string(C&)> Held;
};

/// What a collection holds, as text: the text Text gives of each of its items, each followed
/// by ";".
template <class Items, class F>
std::string HeldTexts(const Items& List, F Text) {
  std::string held;
  for (const auto* item : List) held += Text(*item) + ";";
  return held;
}

struct FailedListingReply {
  const char* Name;
  FakeReply Reply;
};

inline std::vector<FailedListingReply> FailedListingReplies() {
  FakeReply cut = FakeReply::Json(200, "{\"items\": [" + std::string(4000, ' ') + "]}");
  cut.CloseAfter = 100;
  return {
      {"refused (500)",
       FakeReply::Json(500, R"({"error": {"code": 500, "message": "Backend Error"}})")},
      {"cut short", cut},
      {"not a listing",
       FakeReply::Text(200, "<html><body>Service unavailable</body></html>", "text/html")},
      {"an empty object", FakeReply::Json(200, "{}")},
  };
}

/// Runs each of Listings once with each failed reply, scripted on Fake (the fake that serves
/// the component's hosts): each run reports the failure, sends its one request and leaves the
/// collection holding what it held (the caller fills every collection first).
template <class C>
void ExpectOneRequestListingsFailWhole(C& Component, FakeService& Fake,
                                       const std::vector<OneRequestListing<C>>& Listings) {
  for (const OneRequestListing<C>& listing : Listings) {
    for (const FailedListingReply& failed : FailedListingReplies()) {
      SCOPED_TRACE(std::string(listing.Name) + ", " + failed.Name);
      Fake.On(listing.Method, listing.Target).Reply(failed.Reply);
      const std::string before = listing.Held(Component);
      EXPECT_FALSE(before.empty()) << "the collection holds nothing that it could lose";
      const std::size_t sent = Fake.RequestCount();
      EXPECT_FALSE(listing.List(Component).empty()) << "the failure was not reported";
      EXPECT_EQ(Fake.RequestCount(), sent + 1);
      EXPECT_EQ(listing.Held(Component), before);
    }
  }
}

}  // namespace nephora::test
