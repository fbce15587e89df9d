#pragma once
// The real CalDAV/CardDAV servers of DavPeers.h shared by the tests of a program: each server
// starts once and stops when the program ends. A server that the program's selected tests
// name (in the test's name or parameter; both when a suite's name holds "Peer" and no test
// of it names one) starts on a thread of its own before the first test runs, so that its
// start overlaps the tests before the first that asks for it; any other starts when a test
// first asks for it. Each test
// works in collections of its own, named after the test, which it makes through
// MakeCalendar and MakeAddressBook; they are deleted again when the test ends, so that every
// test finds the account as the server made it.
//
// A suite parameterised by the peer's name derives its fixture from DavPeerSuite:
//
//   class CalDavPeer : public test::DavPeerSuite { ... };
//   INSTANTIATE_TEST_SUITE_P(Peers, CalDavPeer, ::testing::Values("Radicale", "Xandikos"),
//                            test::DavPeerName);
//
// A fixture that overrides SetUp or TearDown calls the base's first (SetUp) or last
// (TearDown). A test of one peer alone takes SharedDavPeer and a TOwnCollections.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/DavPeers.h"

namespace nephora::test {

/// The program's running peer of that name ("Radicale" or "Xandikos"), started on first use
/// unless already starting (then waited for); raises std::runtime_error when it cannot start
/// (the next call tries again). Makes the library's HTTP client trust the peer's CA.
TDavPeer& SharedDavPeer(const std::string& Name);

/// The test-name suffix of a suite parameterised by peer name.
inline std::string DavPeerName(const ::testing::TestParamInfo<std::string>& Info) {
  return Info.param;
}

/// Collections one test makes on a shared peer, deleted (newest first) when this goes; the
/// peer is let go on first, should the test have held it.
class TOwnCollections {
 public:
  explicit TOwnCollections(TDavPeer& Peer) : FPeer(Peer) {}
  ~TOwnCollections();
  TOwnCollections(const TOwnCollections&) = delete;
  TOwnCollections& operator=(const TOwnCollections&) = delete;

  /// MKCALENDAR of Path, deleted later; the status (201 when made).
  int MakeCalendar(const std::string& Path, const std::string& DisplayName,
                   const std::vector<std::string>& Components = {"VEVENT"});
  /// Extended MKCOL of an address book at Path, deleted later; the status.
  int MakeAddressBook(const std::string& Path, const std::string& DisplayName);

 private:
  TDavPeer& FPeer;
  std::vector<std::string> FMade;
};

/// The name of the running test without its parameter ("Lists" of "Lists/Radicale").
std::string CurrentTestTag();

/// The fixture of a suite parameterised by the peer's name; see the file comment.
class DavPeerSuite : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override { FOwn.reset(); }

  /// The path of a collection of this test below Home: Home, the test's name, Suffix, "/".
  std::string OwnPath(const std::string& Home, const std::string& Suffix = "") const {
    return Home + Tag + Suffix + "/";
  }
  int MakeCalendar(const std::string& Path, const std::string& DisplayName,
                   const std::vector<std::string>& Components = {"VEVENT"}) {
    return FOwn->MakeCalendar(Path, DisplayName, Components);
  }
  int MakeAddressBook(const std::string& Path, const std::string& DisplayName) {
    return FOwn->MakeAddressBook(Path, DisplayName);
  }

  /// The peer named by the parameter; nullptr until SetUp.
  TDavPeer* Peer = nullptr;
  /// The test's name without the peer's, for the names of its collections.
  std::string Tag;

 private:
  std::unique_ptr<TOwnCollections> FOwn;
};

}  // namespace nephora::test
