#pragma once
// The paging rules every listing of a service follows, run against the service's fake: a next
// link is followed only on the service (the token goes with it), a next link or cursor that
// repeats ends the listing with an error instead of reading the same pages for ever, and a
// later page that is refused, cut short or not the listing fails the whole listing (raised,
// or false with LastError and LastErrorText) with the collection left as it was. A service
// instantiates it with a traits type:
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
//     // The listing's first page, holding one item other than ScriptWhole's, whose next link
//     // or cursor is Next; the page Next names is answered with Later.
//     static void ScriptLaterPage(FakeService&, const std::string& Next, FakeReply Later);
//     // A whole listing: one page holding one item, and no next page.
//     static void ScriptWhole(FakeService&);
//     // What the listing's collection holds, as text (the items' names in order, say).
//     static std::string Held(Component&);
//     // Runs the listing to its end; answers the error it ended with, empty for none: the
//     // exception's text, or for an operation that answers a Boolean, LastErrorText when it
//     // answered false ("false without LastErrorText" when that is empty).
//     static std::string List(Component&);
//     // Optional: a reply of the service's kind that is not its listing (an HTML page by
//     // default).
//     static FakeReply NotAListing();
//     // Optional: a 200 page of the listing's own format (JSON or XML) that is not the
//     // listing's page: "{}" by default, for a JSON listing.
//     static FakeReply OtherPage();
//     // The listing's page with its items member of the wrong kind, for the row below: a JSON
//     // listing names the member (ItemsMember, whose pages "{member: {}}" and
//     // "{member: "text"}" then are), any listing may give the pages itself (WrongKindPages,
//     // an object or a text where the array belongs, each status 200).
//     static constexpr const char* ItemsMember = "items";
//     static std::vector<FakeReply> WrongKindPages();
//     // Optional: the service's listings page by next links (addresses); default false.
//     static constexpr bool NextLinks = true;
//     // Optional: the listing answers a Boolean (false with LastError set); default false.
//     static constexpr bool Boolean = true;
//   };
//   NEPHORA_CONFORMANCE(Service, PagingConformance, Traits);
//
// The test bodies live in PagingConformance.cpp and are compiled once; the template below
// only ties them to the service's component class and traits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

/// A JSON listing's page whose member Items holds an object, and one where it holds a text.
std::vector<FakeReply> JsonWrongKindPages(const std::string& Items);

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

/// What a listing that answers a Boolean ended with: empty when it answered true (Whole),
/// else the component's LastErrorText ("false without LastErrorText" when that is empty).
template <class C>
std::string FalseListingError(const C& Component, bool Whole) {
  if (Whole) return std::string();
  return Component.LastErrorText().empty() ? "false without LastErrorText"
                                           : Component.LastErrorText();
}

/// The scripting half of a listing's traits when every page comes from one route: Traits
/// (deriving from this) gives the route's verb and target (`static constexpr const char*
/// Method`, `static std::string Route()`) and a page holding one item named Id whose next link
/// or cursor is Next, none when Next is empty (`static FakeReply Page(const std::string& Id,
/// const std::string& Next)`).
template <class Traits>
struct OneRoutePaging {
  static void ScriptPages(FakeService& Fake, const std::string& Next, bool Repeat) {
    FakeRoute& route = Fake.On(Traits::Method, Traits::Route());
    if (Repeat)
      route.Serve(RepeatedPage(Traits::Page("first", Next)));
    else
      route.Reply(Traits::Page("first", Next));
  }
  static void ScriptLaterPage(FakeService& Fake, const std::string& Next, FakeReply Later) {
    Fake.On(Traits::Method, Traits::Route())
        .Reply(Traits::Page("first", Next))
        .Reply(std::move(Later));
  }
  static void ScriptWhole(FakeService& Fake) {
    Fake.On(Traits::Method, Traits::Route()).Reply(Traits::Page("kept", ""));
  }
};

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
  virtual void ScriptLaterPage(const std::string& Next, FakeReply Later) = 0;
  virtual void ScriptWhole() = 0;
  virtual std::string Held() = 0;
  virtual FakeReply NotAListing() const;
  virtual FakeReply OtherPage() const;
  /// The pages of the wrong-kind row; empty when the traits give none (the row then fails).
  virtual std::vector<FakeReply> WrongKindPages() const = 0;
  /// The component's LastError (0 for a component without one).
  virtual int LastError() const = 0;

  // The test bodies.
  void RunANextLinkToAnotherHostIsNotFollowed();
  void RunARepeatingNextPageEndsTheListing();
  void RunAFailingLaterPageFailsTheWholeListing();
  void RunALaterPageThatIsNotTheListingsPageFailsIt();
  void RunAnItemsMemberOfTheWrongKindFailsTheListing();
  /// Lists whole, then again with the later page answered Later: the listing must fail as not
  /// a listing, the collection holding what it held.
  void ExpectNotAListing(FakeReply Later);

  /// The service's listings page by next links (set by PagingConformance<Traits>).
  bool FNextLinks = false;
  /// The listing answers a Boolean: a failure sets LastError.
  bool FBoolean = false;
  FakeService FFake;
};

template <class Traits>
class PagingConformance : public PagingConformanceBase {
 protected:
  PagingConformance() : PagingConformanceBase(Traits::Fake()) {
    if constexpr (requires { Traits::NextLinks; }) FNextLinks = Traits::NextLinks;
    if constexpr (requires { Traits::Boolean; }) FBoolean = Traits::Boolean;
  }
  void SetUp() override { Traits::SignIn(*FComponent); }
  void ScriptPages(const std::string& Next, bool Repeat) override {
    Traits::ScriptPages(FFake, Next, Repeat);
  }
  std::string Next() const override { return Traits::Next(); }
  std::string List() override { return Traits::List(*FComponent); }
  void ScriptLaterPage(const std::string& Next, FakeReply Later) override {
    Traits::ScriptLaterPage(FFake, Next, std::move(Later));
  }
  void ScriptWhole() override { Traits::ScriptWhole(FFake); }
  std::string Held() override { return Traits::Held(*FComponent); }
  FakeReply NotAListing() const override {
    if constexpr (requires { Traits::NotAListing(); })
      return Traits::NotAListing();
    else
      return PagingConformanceBase::NotAListing();
  }
  FakeReply OtherPage() const override {
    if constexpr (requires { Traits::OtherPage(); })
      return Traits::OtherPage();
    else
      return PagingConformanceBase::OtherPage();
  }
  std::vector<FakeReply> WrongKindPages() const override {
    if constexpr (requires { Traits::WrongKindPages(); })
      return Traits::WrongKindPages();
    else if constexpr (requires { Traits::ItemsMember; })
      return JsonWrongKindPages(Traits::ItemsMember);
    else
      return {};
  }
  int LastError() const override {
    if constexpr (requires { FComponent->LastError(); })
      return static_cast<int>(FComponent->LastError());
    else
      return 0;
  }

  std::unique_ptr<typename Traits::Component> FComponent =
      MakeComponent<typename Traits::Component>();
};

}  // namespace nephora::test
