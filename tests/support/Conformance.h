#pragma once
// How a service runs a conformance suite. A suite is a non-template fixture (its test bodies,
// compiled once in tests/support) and a thin class template Suite<Traits> that fills the
// fixture's hooks from a service's traits. A service registers the suite's tests for its traits
// with one line at namespace scope:
//
//   NEPHORA_CONFORMANCE(DropBox, StorageContract, DropBoxTraits);
//   NEPHORA_CONFORMANCE_AS(Google, SignInConformance, GMail, GMailSignIn);
//
// The tests are named "DropBox/StorageContract/0.<Test>" ("Google/SignInConformance/GMail.<Test>"
// with a name of its own), as gtest names the instances of a typed suite. The tests are
// registered at run time, so a service adds one small factory and no gtest template code per test.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace nephora::test {

/// Where a service registered a suite, and under which names.
struct ConformanceSite {
  const char* Prefix;    // the service ("DropBox")
  const char* Suite;     // the suite ("StorageContract")
  const char* Instance;  // "0", or the name of its own the line gave
  const char* Traits;    // the traits as written, shown as the tests' type parameter
  const char* File;
  int Line;
};

/// Registers one test of a suite: Name in "Prefix/Suite/Instance", its fixture made by Make.
void RegisterConformanceTest(const ConformanceSite& Site, const char* Name,
                             std::function<::testing::Test*()> Make);

/// A suite's fixture runs the body its registration gave it. Parent is ::testing::Test or a
/// fixture derived from it. A service's own TEST_F on Suite<Traits> brings its own body.
template <class Parent>
class ConformanceFixture : public Parent {
 public:
  void SetBody(std::function<void()> Body) { FBody = std::move(Body); }

 private:
  void TestBody() override { FBody(); }
  std::function<void()> FBody;
};

/// One test of a suite: its name and its body, a member function of the suite's fixture.
template <class Base>
struct ConformanceCase {
  const char* Name;
  void (Base::*Run)();
};

/// Registers Cases for one service; Make makes the service's fixture.
template <class Base>
void RegisterConformanceCases(const ConformanceSite& Site, Base* (*Make)(),
                              std::initializer_list<ConformanceCase<Base>> Cases) {
  for (const ConformanceCase<Base>& c : Cases) {
    RegisterConformanceTest(Site, c.Name, [Make, Run = c.Run]() -> ::testing::Test* {
      Base* test = Make();
      test->SetBody([test, Run] { (test->*Run)(); });
      return test;
    });
  }
}

/// Registers the tests of Fixture's suite (Fixture is Suite<Traits>, whose base names itself
/// ConformanceBase and lists its tests in RegisterTests).
template <class Fixture>
bool RegisterConformance(const ConformanceSite& Site) {
  using Base = typename Fixture::ConformanceBase;
  // The suites' constructors are protected, as gtest's fixtures' are.
  struct Instance final : Fixture {};
  Base::RegisterTests(Site, []() -> Base* { return new Instance; });
  return true;
}

}  // namespace nephora::test

#define NEPHORA_CONFORMANCE_AS(Prefix, Suite, Instance, Traits)                            \
  [[maybe_unused]] static const bool nephora_conformance_##Prefix##_##Suite##_##Instance = \
      ::nephora::test::RegisterConformance<Suite<Traits>>(                                 \
          {#Prefix, #Suite, #Instance, #Traits, __FILE__, __LINE__})

#define NEPHORA_CONFORMANCE(Prefix, Suite, Traits) NEPHORA_CONFORMANCE_AS(Prefix, Suite, 0, Traits)
