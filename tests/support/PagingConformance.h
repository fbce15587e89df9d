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
//   NEPHORA_CONFORMANCE(Service, PagingConformance, Traits);
//
// The test bodies live in PagingConformance.cpp and are compiled once; the template below
// only ties them to the service's component class and traits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "support/Conformance.h"
#include "support/FakeService.h"

namespace nephora::test {

/// The host a next link of the listings below points at; the fake answers for it too, so
/// that a request sent there would be seen.
inline constexpr const char* kForeignPagingHost = "evil.test";

/// A route's handler that answers Page for the first pages and then a 500 page, so that a
/// listing that would follow a repeating page for ever still ends (with more requests).
std::function<FakeReply(const RecordedRequest&)> RepeatedPage(FakeReply Page);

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

/// The suite's fixture and test bodies, for any listing; PagingConformance<Traits> ties it to
/// a service.
class PagingConformanceBase : public ConformanceFixture<::testing::Test> {
 public:
  using ConformanceBase = PagingConformanceBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, PagingConformanceBase* (*Make)());

 protected:
  /// The fake of the service's hosts, answering for kForeignPagingHost too.
  explicit PagingConformanceBase(FakeService::Options Fake);

  // The service's traits.
  virtual void ScriptPages(const std::string& Next, bool Repeat) = 0;
  virtual std::string Next() const = 0;
  virtual std::string List() = 0;

  // The test bodies.
  void RunANextLinkToAnotherHostIsNotFollowed();
  void RunARepeatingNextPageEndsTheListing();

  /// The service's listings page by next links (set by PagingConformance<Traits>).
  bool FNextLinks = false;
  FakeService FFake;
};

template <class Traits>
class PagingConformance : public PagingConformanceBase {
 protected:
  PagingConformance() : PagingConformanceBase(Traits::Fake()) {
    if constexpr (requires { Traits::NextLinks; }) FNextLinks = Traits::NextLinks;
  }
  void SetUp() override { Traits::SignIn(*FComponent); }
  void ScriptPages(const std::string& Next, bool Repeat) override {
    Traits::ScriptPages(FFake, Next, Repeat);
  }
  std::string Next() const override { return Traits::Next(); }
  std::string List() override { return Traits::List(*FComponent); }

  std::unique_ptr<typename Traits::Component> FComponent =
      MakeComponent<typename Traits::Component>();
};

}  // namespace nephora::test
