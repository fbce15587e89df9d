// One table of storage behaviours, run against the in-process Swift fake and against a real
// single-node Swift (listing limit 3 on both, so listings take several pages).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OpenStackTestKit.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/net/Crypto.h"
#include "platform/net/Http.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/FakePresets.h"
#include "support/OpenStackFake.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "support/TestCA.h"

namespace nephora::openstack::test {
namespace {

using nephora::test::FakeService;
using nephora::test::OpenStackFake;
using nephora::test::OpenStackPreset;

class SwiftTable : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The parameter picks the backend: "fake" is the in-process Swift with a listing limit of 3,
    // and anything else is the real peer.
    if (GetParam() == "fake") {
      FFake = std::make_unique<FakeService>(OpenStackPreset::Options());
      FSwift = std::make_unique<OpenStackFake>(*FFake, OpenStackPreset::Account,
                                               OpenStackPreset::Container, "tok", 3);
      FStorage->Endpoint = FSwift->Endpoint();
      FStorage->Token = "tok";
      FStorage->Container = OpenStackPreset::Container;
      return;
    }
    const SwiftPeer& peer = RealSwift();
    // A machine that cannot run Swift skips the test, while a peer that failed to start fails it.
    if (!peer.Skip.empty()) GTEST_SKIP() << peer.Skip;
    ASSERT_TRUE(peer.Failure.empty()) << peer.Failure;
    // The peer's certificate comes from the test CA, so HTTPS must trust that CA.
    SetHttpCAFile(nephora::test::TestCA::Instance().CAFile());
    // The peer is shared by the whole program, so each test gets a fresh container ("table 1",
    // "table 2", ...) and sees only its own objects.
    static int containers = 0;
    FStorage->Endpoint = peer.Endpoint;
    FStorage->Token = peer.Token;
    FStorage->Container = "table " + std::to_string(++containers);
    TCoreCloudHeaders headers;
    AddHeader(headers, "X-Auth-Token", peer.Token);
    const std::string url = peer.Endpoint + "/" + URLEncode(FStorage->Container);
    std::string response;
    const int status =
        FStorage->HttpsPut(ExtractServer(url), RemoveServer(url), headers, "", response);
    // Swift answers 201 for a new container and 202 for one that exists; both are accepted.
    ASSERT_TRUE(status == 201 || status == 202) << "container PUT answered " << status;
  }

  // A local file of that name and content.
  std::string LocalFile(const std::string& Name, const std::string& Content) {
    const std::string path = FDir.Path(Name);
    std::ofstream(path, std::ios::binary) << Content;
    return path;
  }

  // The DELETE requests the fake received, as object names.
  std::vector<std::string> FakeDeletes() const {
    std::vector<std::string> names;
    const std::string prefix =
        std::string(OpenStackPreset::Account) + "/" + OpenStackPreset::Container + "/";
    for (const auto& r : FFake->Requests())
      if (r.Method == "DELETE") names.push_back(URLDecode(r.Path().substr(prefix.size())));
    return names;
  }

  nephora::test::TempFolder FDir{"nephora-swift-table"};
  std::unique_ptr<FakeService> FFake;
  std::unique_ptr<OpenStackFake> FSwift;
  std::unique_ptr<TTestOpenStack> FStorage = MakeComponent<TTestOpenStack>();
};

TEST_P(SwiftTable, TreeFromFolderMarkersOverSeveralPages) {
  TCloudItem* a = FStorage->CreateFolder(nullptr, "a");
  ASSERT_NE(a, nullptr);
  TCloudItem* b = FStorage->CreateFolder(a, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<TOpenStackItem*>(b)->ID, "a/b");
  ASSERT_NE(FStorage->Upload(b, LocalFile("c.txt", "c")), nullptr);
  TCloudItem* share = FStorage->CreateFolder(nullptr, "pub");
  ASSERT_NE(FStorage->Upload(share, LocalFile("s.txt", "s")), nullptr);
  TNamedObject x("x", ciFolder);  // no marker object "x" exists
  // The expected trees show no x, so y.txt, whose folder has no marker object, is left out of the
  // tree although it was stored.
  ASSERT_NE(FStorage->Upload(x.get(), LocalFile("y.txt", "y")), nullptr);
  ASSERT_NE(FStorage->Upload(nullptr, LocalFile("top.txt", "top")), nullptr);
  ASSERT_NE(FStorage->Upload(nullptr, LocalFile("pubx", "not the share folder")), nullptr);
  // Eight objects are stored: a, a/b, a/b/c.txt, pub, pub/s.txt, x/y.txt, top.txt and pubx. With a
  // limit of 3 they take pages of 3, 3 and 2.
  ASSERT_EQ(ContainerNames(*FStorage).size(), 8u);  // three pages

  // With "pub" as the share folder, pub and its contents drop out of the tree, but pubx stays
  // because only the exact name matches.
  FStorage->ShareFolder = "pub";
  FStorage->GetDriveInfo();
  EXPECT_EQ(DrawTree(FStorage->Drive()), "a(b(c.txt)) pubx top.txt");
  TOpenStackItem* top = FStorage->OpenStackDrive()->Items(2);
  EXPECT_EQ(top->ID, "top.txt");
  // A root item's ParentID is its own ID, and ParentRoot is set.
  EXPECT_EQ(top->ParentID, "top.txt");
  EXPECT_TRUE(top->ParentRoot);
  EXPECT_EQ(top->Size, 3);
  // The ETag is the hex MD5 of the three bytes "top".
  EXPECT_EQ(top->ETag, HexEncode(MD5Digest("top"), true));

  FStorage->ShareFolder.clear();
  FStorage->GetDriveInfo();
  EXPECT_EQ(DrawTree(FStorage->Drive()), "a(b(c.txt)) pub(s.txt) pubx top.txt");
}

TEST_P(SwiftTable, NamesRoundTripThroughEveryOperation) {
  // Every name contains a character that needs escaping or is non-ASCII. "%2F.txt" must stay a
  // literal name and never turn into a slash.
  const std::string names[] = {"with blank.txt", "what?.txt", "hash#tag.txt",
                               "100%.txt",       "a+b.txt",   "Z\xC3\xBCrich \xE2\x82\xAC.txt",
                               "%2F.txt"};
  TCloudItem* folder = FStorage->CreateFolder(nullptr, "dir ?#%+ \xC3\xA9");
  ASSERT_NE(folder, nullptr);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string content = "content of " + name;
    // Each name is uploaded twice, once at the root and once in the folder, so it round-trips both
    // alone and after an encoded folder segment.
    for (TCloudItem* where : {static_cast<TCloudItem*>(nullptr), folder}) {
      auto* item = static_cast<TOpenStackItem*>(FStorage->Upload(where, LocalFile(name, content)));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->ID, where == nullptr ? name : "dir ?#%+ \xC3\xA9/" + name);
      EXPECT_EQ(item->ETag, HexEncode(MD5Digest(content), true));
    }
  }
  // The expected list holds 1 folder plus 7 × 2 objects, 15 names. It is sorted because the
  // comparison expects the listing in sorted order.
  std::vector<std::string> expected{"dir ?#%+ \xC3\xA9"};
  for (const std::string& name : names) {
    expected.push_back(name);
    expected.push_back("dir ?#%+ \xC3\xA9/" + name);
  }
  std::vector<std::string> stored = ContainerNames(*FStorage);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(stored, expected);

  FStorage->GetDriveInfo();
  // The root holds 8 items: the 7 files and the folder.
  ASSERT_EQ(FStorage->Drive()->Count(), 8);
  const std::string target = FDir.Path("download.bin");
  for (int i = 0; i < FStorage->Drive()->Count(); ++i) {
    TCloudItem* item = FStorage->Drive()->Items(i);
    SCOPED_TRACE(item->FileName);
    if (item->ItemType == ciFolder) {
      EXPECT_EQ(item->Folder()->Count(), 7);
      continue;
    }
    ASSERT_TRUE(FStorage->Download(item, target));
    EXPECT_EQ(ReadFileBytes(target), "content of " + item->FileName);
  }
  // Deleting the folder also deletes its objects, as the next test shows, so the container ends
  // empty.
  for (int i = 0; i < FStorage->Drive()->Count(); ++i)
    EXPECT_TRUE(FStorage->Delete(FStorage->Drive()->Items(i)));
  EXPECT_EQ(ContainerNames(*FStorage), std::vector<std::string>());
}

TEST_P(SwiftTable, DeleteOfAFolderDeletesItsObjectsFirst) {
  TCloudItem* folder = FStorage->CreateFolder(nullptr, "f");
  ASSERT_NE(FStorage->Upload(folder, LocalFile("1.txt", "1")), nullptr);
  ASSERT_NE(FStorage->Upload(folder, LocalFile("2.txt", "2")), nullptr);
  // The objects inside go first and the folder's marker last. The drive's tree is not touched.
  EXPECT_TRUE(FStorage->Delete(folder));
  EXPECT_EQ(DrawTree(FStorage->Drive()), "f(1.txt 2.txt)") << "the tree stays as it was";
  EXPECT_EQ(ContainerNames(*FStorage), std::vector<std::string>());
  if (FFake) {
    EXPECT_EQ(FakeDeletes(), (std::vector<std::string>{"f/1.txt", "f/2.txt", "f"}));
  }
  // With every object gone, the same delete reports failure.
  EXPECT_FALSE(FStorage->Delete(folder)) << "nothing left to delete";
}

TEST_P(SwiftTable, DownloadWritesOnlyAnObjectThatExists) {
  // The target is pre-filled with "old" so that a failed download can be seen to leave it alone.
  const std::string target = LocalFile("target.bin", "old");
  TNamedObject missing("missing.bin");
  EXPECT_FALSE(FStorage->Download(missing.get(), target));
  EXPECT_EQ(ReadFileBytes(target), "old");
  const std::string content = nephora::test::LetterPattern(100000);
  TCloudItem* item = FStorage->Upload(nullptr, LocalFile("big.bin", content));
  ASSERT_NE(item, nullptr);
  // Size comes from the local file that was uploaded: 100000 bytes.
  EXPECT_EQ(item->Size, 100000);
  EXPECT_TRUE(FStorage->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), content);
}

TEST_P(SwiftTable, AWrongTokenGetsNothing) {
  FStorage->Token = "wrong";
  // A refused listing raises EListingError carrying the HTTP status, and the drive stays empty.
  // The other operations only report failure.
  try {
    FStorage->GetDriveInfo();
    ADD_FAILURE() << "no error";
  } catch (const EListingError& e) {
    EXPECT_EQ(e.Code(), 401) << e.Message();
  }
  EXPECT_EQ(FStorage->Drive()->Count(), 0);
  EXPECT_EQ(FStorage->CreateFolder(nullptr, "f"), nullptr);
  TNamedObject any("any");
  EXPECT_FALSE(FStorage->Delete(any.get()));
  EXPECT_EQ(FStorage->Upload(nullptr, LocalFile("u.txt", "u")), nullptr);
}

// The test names end in "fake" or "real", after the parameter.
INSTANTIATE_TEST_SUITE_P(Swift, SwiftTable, ::testing::Values("fake", "real"),
                         [](const auto& Info) { return Info.param; });

}  // namespace
}  // namespace nephora::openstack::test
