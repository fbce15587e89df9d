#pragma once
// A test suite against the real CalDAV/CardDAV servers of DavPeers.h, parameterised by the
// peer's name ("Radicale", "Xandikos"): each server starts once for the suite, on first use,
// and stops when the suite ends. Each test works in collections of its own, named after the
// test, which it makes through MakeCalendar and MakeAddressBook; they are deleted again when
// the test ends, so that every test finds the account as the server made it.
//
//   class CalDavPeer : public test::DavPeerSuite<CalDavPeer> { ... };
//   INSTANTIATE_TEST_SUITE_P(Peers, CalDavPeer, ::testing::Values("Radicale", "Xandikos"),
//                            test::DavPeerName);
//
// A fixture that overrides SetUp or TearDown calls the base's first (SetUp) or last
// (TearDown).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/DavPeers.h"

namespace nephora::test {

/// The test-name suffix of a suite parameterised by peer name.
inline std::string DavPeerName(const ::testing::TestParamInfo<std::string>& Info) {
  return Info.param;
}

template <class Suite>
class DavPeerSuite : public ::testing::TestWithParam<std::string> {
 public:
  static void TearDownTestSuite() { Peers().clear(); }

 protected:
  void SetUp() override {
    std::unique_ptr<TDavPeer>& peer = Peers()[GetParam()];
    if (!peer)
      for (const auto& [name, start] : DavPeerStarters())
        if (name == GetParam()) peer = start();
    ASSERT_TRUE(peer) << "no DAV peer " << GetParam();
    Peer = peer.get();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Tag = name.substr(0, name.find('/'));
  }

  void TearDown() override {
    if (Peer == nullptr) return;
    Peer->Hold(false);
    // Newest first: a collection made inside another goes before it.
    for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
      const int status = Peer->Delete(*it);
      EXPECT_TRUE(status / 100 == 2 || status == 404) << "DELETE " << *it << ": " << status;
    }
  }

  /// The path of a collection of this test below Home: Home, the test's name, Suffix, "/".
  std::string OwnPath(const std::string& Home, const std::string& Suffix = "") const {
    return Home + Tag + Suffix + "/";
  }

  /// MKCALENDAR of Path, deleted when the test ends; the status (201 when made).
  int MakeCalendar(const std::string& Path, const std::string& DisplayName,
                   const std::vector<std::string>& Components = {"VEVENT"}) {
    const int status = Peer->MakeCalendar(Path, DisplayName, Components);
    if (status / 100 == 2) FMade.push_back(Path);
    return status;
  }
  /// Extended MKCOL of an address book at Path, deleted when the test ends; the status.
  int MakeAddressBook(const std::string& Path, const std::string& DisplayName) {
    const int status = Peer->MakeAddressBook(Path, DisplayName);
    if (status / 100 == 2) FMade.push_back(Path);
    return status;
  }

  /// The suite's peer named by the parameter; nullptr until SetUp.
  TDavPeer* Peer = nullptr;
  /// The test's name without the peer's, for the names of its collections.
  std::string Tag;

 private:
  static std::map<std::string, std::unique_ptr<TDavPeer>>& Peers() {
    static std::map<std::string, std::unique_ptr<TDavPeer>> peers;
    return peers;
  }
  std::vector<std::string> FMade;
};

}  // namespace nephora::test
