#include "support/DavPeerSuite.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace nephora::test {

TDavPeer& SharedDavPeer(const std::string& Name) {
  // Stopped by the destructors at the program's end (and by themselves, should it die).
  static std::map<std::string, std::unique_ptr<TDavPeer>> peers;
  std::unique_ptr<TDavPeer>& peer = peers[Name];
  if (!peer)
    for (const auto& [name, start] : DavPeerStarters())
      if (name == Name) peer = start();
  if (!peer) throw std::runtime_error("no DAV peer named " + Name);
  return *peer;
}

TOwnCollections::~TOwnCollections() {
  FPeer.Hold(false);
  for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
    int status = 0;
    try {
      status = FPeer.Delete(*it);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "DELETE " << *it << ": " << e.what();
      continue;
    }
    // Left behind, it would show in the next test's account.
    EXPECT_TRUE(status / 100 == 2 || status == 404) << "DELETE " << *it << ": " << status;
  }
}

int TOwnCollections::MakeCalendar(const std::string& Path, const std::string& DisplayName,
                                  const std::vector<std::string>& Components) {
  const int status = FPeer.MakeCalendar(Path, DisplayName, Components);
  if (status / 100 == 2) FMade.push_back(Path);
  return status;
}

int TOwnCollections::MakeAddressBook(const std::string& Path, const std::string& DisplayName) {
  const int status = FPeer.MakeAddressBook(Path, DisplayName);
  if (status / 100 == 2) FMade.push_back(Path);
  return status;
}

std::string CurrentTestTag() {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return name.substr(0, name.find('/'));
}

void DavPeerSuite::SetUp() {
  Peer = &SharedDavPeer(GetParam());
  Tag = CurrentTestTag();
  FOwn = std::make_unique<TOwnCollections>(*Peer);
}

}  // namespace nephora::test
