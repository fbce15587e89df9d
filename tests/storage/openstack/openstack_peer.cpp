// The real Swift peer: started by tests/data/openstack/swift-peer.py into a temporary folder
// with a certificate of the test CA, stopped by its process ids when the program ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "OpenStackTestKit.h"
#include "core/convert/CloudEncoders.h"
#include "platform/markup/Json.h"
#include "platform/net/Http.h"
#include "platform/system/Files.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/TestCA.h"

namespace nephora::openstack::test {

namespace {

// One instance per program. Started marks the single start attempt, whether it succeeded, skipped
// or failed.
struct PeerState {
  std::unique_ptr<nephora::test::TempFolder> Folder;
  std::vector<int> Pids;
  SwiftPeer Peer;
  bool Started = false;
};

PeerState& State() {
  // A function-local static is built on first use, so nothing starts unless a test asks for the
  // peer.
  static PeerState state;
  return state;
}

void WriteText(const std::string& Name, const std::string& Text) {
  std::ofstream(Name, std::ios::binary) << Text;
}

// Stops the peer's processes: SIGTERM, a bounded wait, then SIGKILL.
void StopPeer() {
  // Every process gets SIGTERM first, then all share one 10-second deadline. kill with signal 0
  // only probes whether a pid still exists, and any survivor gets SIGKILL.
  PeerState& s = State();
  for (int pid : s.Pids) ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int pid : s.Pids) {
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
  }
  s.Pids.clear();
}

class SwiftPeerEnvironment : public ::testing::Environment {
 public:
  // Runs once after all tests, stopping the peer if it was started.
  void TearDown() override { StopPeer(); }
};

// Registration happens during static initialization; googletest takes ownership of the
// environment.
[[maybe_unused]] ::testing::Environment* const PeerEnvironment =
    ::testing::AddGlobalTestEnvironment(new SwiftPeerEnvironment);

}  // namespace

const SwiftPeer& RealSwift() {
  PeerState& s = State();
  if (s.Started) return s.Peer;
  // Set before the attempt, so a failed or skipped start is never retried and later callers get
  // the same Skip or Failure.
  s.Started = true;
  s.Folder = std::make_unique<nephora::test::TempFolder>("nephora-swift");
  const auto cert =
      nephora::test::TestCA::Instance().Issue({"localhost"}, nephora::test::CertKind::Valid);
  // The certificate, key and CA are written into the folder the script is given, which is where it
  // looks for them.
  WriteText(s.Folder->Path("cert.pem"), cert.CertPem);
  WriteText(s.Folder->Path("key.pem"), cert.KeyPem);
  WriteText(s.Folder->Path("ca.pem"), ReadFileBytes(nephora::test::TestCA::Instance().CAFile()));

  int status = 0;
  const std::string out =
      nephora::test::RunPythonScript("openstack/swift-peer.py", s.Folder->Path(), status);
  std::istringstream words(out);
  std::string verdict;
  // The first word of the script's output is the verdict. After "OK" come the endpoint, the token
  // and then the process ids.
  words >> verdict;
  if (verdict == "OK" && status == 0) {
    words >> s.Peer.Endpoint >> s.Peer.Token;
    for (int pid; words >> pid;) s.Pids.push_back(pid);
  } else if (verdict == "SKIP" && status == 0) {
    // substr(5) drops the "SKIP " prefix, leaving the script's reason.
    s.Peer.Skip = "real Swift skipped: " + out.substr(5);
  } else {
    // Any other verdict, or a nonzero status, is a failure that carries the full output.
    s.Peer.Failure = "real Swift did not start (status " + std::to_string(status) + "): " + out;
  }
  return s.Peer;
}

std::vector<std::string> ContainerNames(TTestOpenStack& Storage) {
  std::vector<std::string> names;
  const std::string listing =
      Storage.Endpoint + "/" + URLEncode(Storage.Container) + "?format=json";
  TCoreCloudHeaders headers;
  AddHeader(headers, "X-Auth-Token", Storage.Token);
  std::string marker;
  // At most 1000 pages are read. A reply that is not an array, or an empty one, ends the reading.
  for (int page = 0; page < 1000; ++page) {
    const std::string url = marker.empty() ? listing : listing + "&marker=" + URLEncode(marker);
    auto value = ParseJSONValue(Storage.HttpsGet(url, headers));
    const auto* array = dynamic_cast<const TJSONArray*>(value.get());
    if (array == nullptr || array->Count() == 0) break;
    for (int i = 0; i < array->Count(); ++i)
      if (const auto* o = dynamic_cast<const TJSONObject*>(array->Items(i)))
        names.push_back(marker = TCloudBase::GetJSONProp(o, "name"));
  }
  return names;
}

std::string DrawTree(const TCloudItems* Items) {
  std::string out;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i) {
    const TCloudItem* item = Items->Items(i);
    if (!out.empty()) out += ' ';
    out += item->FileName;
    // A folder whose collection is empty or missing is drawn like a file, with no parentheses.
    if (item->Folder() != nullptr && item->Folder()->Count() > 0)
      out += "(" + DrawTree(item->Folder()) + ")";
  }
  return out;
}

}  // namespace nephora::openstack::test
