#pragma once
// The paging rules every listing of a service follows, run against the service's fake: a next
// link is followed only on the service (the token goes with it), and a next link or cursor
// that repeats ends the listing with an error instead of reading the same pages for ever. A
// service instantiates it with a traits type:
//
//   struct Traits {
//     using Component = ...;                        // made by MakeComponent
//     static FakeService::Options Fake();
//     static void SignIn(Component&);               // tokens (and endpoints) set
//     // The listing's first page, whose next link or cursor is Next. With Repeat every page
//     // after it names Next again (served by RepeatedPage, so that a listing that does not
//     // stop still ends); without, the page Next names is not scripted.
//     static void ScriptPages(FakeService&, const std::string& Next, bool Repeat);
//     // A next link or cursor of the service, on its own host for a next link.
//     static std::string Next();
//     // Runs the listing to its end; answers the error it ended with, empty for none.
//     static std::string List(Component&);
//     // Optional: the service's listings page by next links (addresses); default false.
//     static constexpr bool NextLinks = true;
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Service, PagingConformance, Traits);

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "support/FakeService.h"

namespace nephora::test {

/// The host a next link of the listings below points at; the fake answers for it too, so
/// that a request sent there would be seen.
inline constexpr const char* kForeignPagingHost = "evil.test";

template <class Traits>
constexpr bool PagesByNextLinks() {
  if constexpr (requires { Traits::NextLinks; })
    return Traits::NextLinks;
  else
    return false;
}

/// A route's handler that answers Page for the first pages and then a 500 page, so that a
/// listing that would follow a repeating page for ever still ends (with more requests).
inline std::function<FakeReply(const RecordedRequest&)> RepeatedPage(FakeReply Page) {
  auto served = std::make_shared<int>(0);
  return [Page = std::move(Page), served](const RecordedRequest&) {
    return ++*served <= 5 ? Page : FakeReply::Text(500, "the same page again");
  };
}

/// Runs a listing that may raise: the exception's text, empty when it ended without one.
template <class F>
std::string ListingError(F&& List) {
  try {
    List();
  } catch (const Exception& e) {
    return e.Message();
  }
  return std::string();
}

template <class Traits>
class PagingConformance : public ::testing::Test {
 protected:
  void SetUp() override { Traits::SignIn(*FComponent); }
  static FakeService::Options Options() {
    FakeService::Options options = Traits::Fake();
    options.Hosts.push_back(kForeignPagingHost);
    return options;
  }

  FakeService FFake{Options()};
  std::unique_ptr<typename Traits::Component> FComponent =
      MakeComponent<typename Traits::Component>();
};

TYPED_TEST_SUITE_P(PagingConformance);

// A next link to another host is not followed: nothing (no token) is sent there, and the
// listing ends with an error that names the host.
TYPED_TEST_P(PagingConformance, ANextLinkToAnotherHostIsNotFollowed) {
  if constexpr (!PagesByNextLinks<TypeParam>()) {
    GTEST_SKIP() << "the service pages by cursor: its next page has no address of its own";
  } else {
    TypeParam::ScriptPages(this->FFake,
                           std::string("https://") + kForeignPagingHost + "/page?token=2", false);
    const std::string error = TypeParam::List(*this->FComponent);
    EXPECT_NE(error.find(kForeignPagingHost), std::string::npos) << error;
    ASSERT_EQ(this->FFake.RequestCount(), 1u);
    for (const RecordedRequest& r : this->FFake.Requests())
      EXPECT_NE(r.Header("Host"), kForeignPagingHost);
  }
}

// A next link or cursor that names a page read before ends the listing after that page,
// with an error.
TYPED_TEST_P(PagingConformance, ARepeatingNextPageEndsTheListing) {
  TypeParam::ScriptPages(this->FFake, TypeParam::Next(), true);
  const std::string error = TypeParam::List(*this->FComponent);
  EXPECT_FALSE(error.empty()) << "the listing ended without an error";
  EXPECT_EQ(this->FFake.RequestCount(), 2u);
}

REGISTER_TYPED_TEST_SUITE_P(PagingConformance, ANextLinkToAnotherHostIsNotFollowed,
                            ARepeatingNextPageEndsTheListing);

}  // namespace nephora::test
