// The HiDrive operations against the service's fake: exact requests, the entry reader,
// listings and the tree load, folder creation, deletion, transfers, share links and tokens.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "storage/StoragePaging.h"
#include "storage/hidrive/CloudCustomHiDrive.h"
#include "storage/hidrive/HiDriveTestSupport.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"

namespace nephora::hidrive {
namespace {

using test::FakeReply;
using test::FakeService;
using test::HiDrivePreset;
using testing::AddFolderItem;
using testing::TTestHiDrive;

// The root path "/" is sent as is, while other paths are percent-encoded (see "%2FDocs" below).
// The preset's field list always follows.
const std::string kRootListing = std::string("/2.1/dir?path=/") + HiDrivePreset::Fields;

class HiDriveOpsTest : public ::testing::Test {
 protected:
  // Each test starts with access token "tok" and refresh token "ref".
  void SetUp() override { FDrive->SetTokens("tok", "ref"); }

  // FFake is declared first, so it is built before FDrive and destroyed after it.
  FakeService FFake{HiDrivePreset::Options()};
  std::unique_ptr<TTestHiDrive> FDrive = MakeComponent<TTestHiDrive>();
};

TEST_F(HiDriveOpsTest, EveryRequestCarriesTheBase64BearerAndTheExactFieldList) {
  FFake.Play(HiDrivePreset::Script("listing-root.txt"));
  FFake.On("GET", HiDrivePreset::UserMe).Reply(FakeReply::Json(200, R"({"account": "a1"})"));
  // The script matches only the exact target, so any change to the field list makes the listing
  // fail and return nil.
  ASSERT_NE(FDrive->GetFolderList(nullptr), nullptr);  // the script's target is exact
  EXPECT_TRUE(FDrive->TestTokens());
  for (const auto& r : FFake.Requests()) {
    SCOPED_TRACE(r.Target);
    EXPECT_EQ(r.Header("Authorization"), "Bearer dG9r");  // base64 of "tok"
  }
}

TEST_F(HiDriveOpsTest, TheEntryReaderDecodesNamesDatesAndShares) {
  FFake.Play(HiDrivePreset::Script("listing-root.txt"));
  TCloudItems* items = FDrive->GetFolderList(nullptr);
  ASSERT_NE(items, nullptr);
  // The four entries come from the script in listing order, and the cases below are matched by
  // position.
  ASSERT_EQ(items->Count(), 4);
  struct Case {
    const char* id;
    TCloudItemType type;
    std::string name, path;
    std::int64_t size;
    bool shared;
    std::string share;  // read only for a shared item: an empty one would be asked for
  } const cases[] = {
      {"b2", ciFolder, "Docs", "/Docs", 0, false, ""},  // "rshare": null
      {"b3", ciFile, "a.txt", "/a.txt", 3, false, ""},  // "rshare": []
      {"b4", ciFile, "Z\xC3\xBCrich \xE2\x82\xAC.txt", "/Z\xC3\xBCrich \xE2\x82\xAC.txt", 5, false,
       ""},  // no "rshare"; hex in both cases
      {"b5", ciFile, "Fotos \xF0\x9F\x98\x80.jpg", "/Fotos \xF0\x9F\x98\x80.jpg", 9, true,
       "https://my.hidrive.com/lnk/SH1"},
  };
  for (int i = 0; i < items->Count(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    auto* item = dynamic_cast<THiDriveItem*>(items->Items(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ID, c.id);
    EXPECT_EQ(item->ItemType, c.type);
    EXPECT_EQ(item->FileName, c.name);
    EXPECT_EQ(item->Path, c.path);
    EXPECT_EQ(item->Size, c.size);
    EXPECT_EQ(item->Shared, c.shared);
    if (c.shared) {
      EXPECT_EQ(item->Share(), c.share);
    }
  }
  auto* docs = static_cast<THiDriveItem*>(items->Items(0));
  // The creation and modification times are decoded into date-time values for the folder entry.
  EXPECT_EQ(docs->CreationDate, EncodeDateTime(2023, 11, 14, 22, 13, 20, 0));
  EXPECT_EQ(docs->ModifiedDate, EncodeDateTime(2023, 11, 14, 22, 15, 0, 0));
  EXPECT_EQ(items->Items(1)->ModifiedDate, 0);  // no "mtime": left as it was
  // A single request: decoding the entries, shares included, sends nothing more.
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

// An empty folder is found empty (nil, or a tree load that adds nothing). A reply refused
// ("msg", an error status, no JSON) or without "members" fails the listing: the folder list
// raises, the tree load answers false with LastError, and both keep what they held.
TEST_F(HiDriveOpsTest, ListingsGiveNilForEmptyFoldersAndFailOnErrorReplies) {
  // error is the LastError expected from a failed tree load. A 404 passes its status through, and
  // the other failures give kInvalidServerResponse.
  struct Case {
    const char* name;
    FakeReply reply;
    int error;  // LastError of a failed tree load; 0: the listing is whole
  } const cases[] = {
      {"no members", FakeReply::Json(200, R"({"id": "b1", "members": []})"), 0},
      {"members absent", FakeReply::Json(200, R"({"id": "b1"})"), kInvalidServerResponse},
      {"msg with 200", FakeReply::Json(200, R"({"code": "500", "msg": "Internal"})"),
       kInvalidServerResponse},
      {"msg with 404", FakeReply::Json(404, R"({"code": "404", "msg": "Not Found"})"), 404},
      {"not JSON", FakeReply::Text(200, "members"), kInvalidServerResponse},
  };
  // This seeded item shows that neither an empty listing nor a failed one clears the collection.
  AddFolderItem(FDrive->HiDrive(), "b9", "/kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes two listing requests, so the same reply is registered again before the tree
    // load.
    FFake.On("GET", kRootListing).Reply(c.reply);
    if (c.error == 0) {
      EXPECT_EQ(FDrive->GetFolderList(nullptr), nullptr);
    } else {
      EXPECT_THROW(FDrive->GetFolderList(nullptr), EListingError);
    }
    FFake.On("GET", kRootListing).Reply(c.reply);
    // The tree load answers true only for a whole listing, even an empty one, while the folder
    // list answers nil for an empty folder.
    EXPECT_EQ(FDrive->GetFolderInfo("", FDrive->HiDrive()), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(FDrive->LastError(), c.error);
      EXPECT_FALSE(FDrive->LastErrorText().empty());
    }
    ASSERT_EQ(FDrive->HiDrive()->Count(), 1);
    EXPECT_EQ(FDrive->HiDrive()->Items(0)->FileName, "kept");
  }
  // Without a token nothing is sent.
  FDrive->SetTokens("");
  EXPECT_EQ(FDrive->GetFolderList(nullptr), nullptr);
  EXPECT_FALSE(FDrive->GetFolderInfo("", FDrive->HiDrive()));
  EXPECT_EQ(FFake.RequestCount(), 10u);
}

// Every listing reads a directory in one request: a reply refused, cut, not a listing, an
// empty object, or one with a member that is no object fails it (raised, or false with
// LastError), and its collection keeps what it held.
TEST_F(HiDriveOpsTest, AListingReplyThatIsNotWholeKeepsTheCollection) {
  TCloudItems* flat = nullptr;
  // A standalone collection owned by the test, for GetFolderInfo to fill.
  THiDriveItems tree(FDrive.get(), nullptr);
  // Builds one listing under test: its target, a builder that wraps members into a listing reply,
  // one valid member, a call that reports the listing's error, and a reader of the names held
  // afterwards.
  const auto listing = [&](const char* Name, std::function<std::string()> List,
                           std::function<std::string()> Held) {
    return test::ListingUnderTest{Name,
                                  "GET",
                                  kRootListing,
                                  [](const std::string& Members) {
                                    return FakeReply::Json(
                                        200, R"({"id": "b1", "members": [)" + Members + "]}");
                                  },
                                  testing::HiDriveEntry("file", "a", "a1"),
                                  std::move(List),
                                  std::move(Held)};
  };
  std::vector<test::ListingUnderTest> listings = {
      listing(
          "GetFolderList",
          [&] { return test::ListingError([&] { flat = FDrive->GetFolderList(nullptr); }); },
          [&] { return test::HeldNames(flat); }),
      listing(
          "GetFolderListHierarchical",
          [&] {
            return test::ListingError([&] { FDrive->GetFolderListHierarchical(nullptr, false); });
          },
          [&] { return test::HeldNames(FDrive->HiDrive()); }),
      listing(
          "GetDriveInfo", [&] { return test::ListingError([&] { FDrive->GetDriveInfo(); }); },
          [&] { return test::HeldNames(FDrive->HiDrive()); }),
      listing(
          "GetFolderInfo",
          [&] { return test::FalseListingError(*FDrive, FDrive->GetFolderInfo("", &tree)); },
          [&] { return test::HeldNames(&tree); }),
  };
  // Only GetFolderInfo reports failure by returning false, so only it is given a LastError reader.
  listings.back().LastError = [&] { return static_cast<int>(FDrive->LastError()); };
  test::ExpectListingRepliesFail(FFake, listings);
  test::ExpectWrongElementsFail(FFake, listings);
}

// An empty Path stops both listing forms with "Missing Folder Path" before any request, and the
// collection is left unchanged.
TEST_F(HiDriveOpsTest, AFolderWithoutPathRaisesBeforeAnyRequest) {
  THiDriveItem* folder = AddFolderItem(FDrive->HiDrive(), "b2", "");
  for (const bool hierarchical : {false, true}) {
    SCOPED_TRACE(hierarchical);
    try {
      hierarchical ? FDrive->GetFolderListHierarchical(folder, false)
                   : FDrive->GetFolderList(folder);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Missing Folder Path");
    }
  }
  EXPECT_EQ(FDrive->HiDrive()->Count(), 1);
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

TEST_F(HiDriveOpsTest, ListingsFillTheirOwnCollections) {
  // Here the path is percent-encoded ("/" becomes "%2F"), unlike the root listing.
  const std::string docs = std::string("/2.1/dir?path=%2FDocs") + HiDrivePreset::Fields;
  const std::string member = testing::HiDriveEntry("file", "x.txt", "b7");
  FFake.On("GET", kRootListing).Reply(FakeReply::Json(200, R"({"members": [)" + member + "]}"));
  // Repeat lets this one reply serve all three Docs listings below.
  FFake.On("GET", docs).Reply(FakeReply::Json(200, R"({"members": [)" + member + "]}")).Repeat();

  // The folder list, cleared for each listing, may itself hold the folder listed.
  TCloudItems* list = FDrive->GetFolderList(nullptr);
  ASSERT_NE(list, nullptr);
  // The folder listed is itself an item of the list being refilled. The listing still asks for
  // "/Docs", and afterwards only the new entry remains.
  THiDriveItem* listed = AddFolderItem(list, "b2", "/Docs");
  EXPECT_EQ(FDrive->GetFolderList(listed), list);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Items(0)->FileName, "x.txt");

  // Hierarchical: appended to the folder's own sub-collection, twice over.
  THiDriveItem* folder = AddFolderItem(FDrive->HiDrive(), "b2", "/Docs");
  // Both calls append to the folder's own sub-collection, whatever the second argument, so it ends
  // with two entries. The root keeps only the folder.
  TCloudItems* first = FDrive->GetFolderListHierarchical(folder, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, folder->Folder());
  EXPECT_EQ(FDrive->GetFolderListHierarchical(folder, false), first);
  EXPECT_EQ(folder->Folder()->Count(), 2);
  EXPECT_EQ(FDrive->HiDrive()->Count(), 1);
  // Four requests: the root once and "/Docs" three times.
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

TEST_F(HiDriveOpsTest, TheTreeLoadReadsEverySubFolderOnce) {
  FFake.Play(HiDrivePreset::Script("tree.txt"));
  // The stale "/old" item does not survive the tree load: the root holds only the two entries
  // listed.
  AddFolderItem(FDrive->HiDrive(), "old", "/old");
  FDrive->GetDriveInfo();
  TCloudItems* root = FDrive->HiDrive();
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Items(0)->FileName, "Docs");
  EXPECT_EQ(root->Items(1)->Folder(), nullptr);  // a file
  TCloudItems* docs = root->Items(0)->Folder();
  ASSERT_NE(docs, nullptr);
  ASSERT_EQ(docs->Count(), 1);
  // A sub-collection's Folder() points back to the item that owns it.
  EXPECT_EQ(docs->Folder(), root->Items(0));
  EXPECT_EQ(static_cast<THiDriveItem*>(docs->Items(0))->Path, "/Docs/Sub \xC3\xA9");
  ASSERT_NE(docs->Items(0)->Folder(), nullptr);
  EXPECT_EQ(docs->Items(0)->Folder()->Count(), 0);
  // Three requests: the root, "Docs" and "Sub é". The file is not listed, and the empty sub-folder
  // still gets an empty collection.
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

TEST_F(HiDriveOpsTest, CreateFolderNeedsAFolderItemAnd201) {
  // An item from Add with no folder type is refused as a parent, as is nil, and neither sends a
  // request.
  THiDriveItem* file = static_cast<THiDriveItem*>(FDrive->HiDrive()->Add());
  file->ID = "b3";
  EXPECT_EQ(FDrive->CreateFolder(nullptr, "New"), nullptr);
  EXPECT_EQ(FDrive->CreateFolder(file, "New"), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u);

  // The parent's ID and the new name are percent-encoded into the query: a space becomes %20, "/"
  // becomes %2F and "&" becomes %26. The body stays empty.
  THiDriveItem* parent = AddFolderItem(FDrive->HiDrive(), "b 1/2", "/P");
  FFake.On("POST", HiDrivePreset::Dir)
      .Reply(FakeReply::Json(409, R"({"code": "409", "msg": "Conflict"})"))
      .Reply(FakeReply::Json(201, testing::HiDriveEntry("dir", "Neu & alt", "b9")));
  // A 409 returns nil and gives the parent no sub-collection. The 201 that follows creates it and
  // adds the new folder.
  EXPECT_EQ(FDrive->CreateFolder(parent, "Neu & alt"), nullptr);
  EXPECT_EQ(parent->Folder(), nullptr);
  auto* made = dynamic_cast<THiDriveItem*>(FDrive->CreateFolder(parent, "Neu & alt"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Collection(), parent->Folder());
  EXPECT_EQ(made->ID, "b9");
  EXPECT_EQ(made->FileName, "Neu & alt");
  EXPECT_EQ(made->ItemType, ciFolder);
  EXPECT_EQ(FFake.Request(1).Target, "/2.1/dir?pid=b%201%2F2&path=Neu%20%26%20alt");
  EXPECT_EQ(FFake.Request(1).Body, "");
}

TEST_F(HiDriveOpsTest, DeleteSendsRecursiveForAFolderOnlyAndWants204) {
  THiDriveItem* folder = AddFolderItem(FDrive->HiDrive(), "b 2", "/Docs");
  auto* file = static_cast<THiDriveItem*>(FDrive->HiDrive()->Add());
  file->ID = "b 3";
  struct Case {
    const char* name;
    THiDriveItem* item;
    FakeReply reply;
    bool ok;
    const char* target;
  } const cases[] = {
      {"folder", folder, FakeReply::Text(204, ""), true, "/2.1/dir?pid=b%202&recursive=true"},
      {"file", file, FakeReply::Text(204, ""), true, "/2.1/file?pid=b%203"},
      {"file refused", file, FakeReply::Json(404, R"({"msg": "Not Found"})"), false,
       "/2.1/file?pid=b%203"},
      {"file with 200", file, FakeReply::Text(200, ""), false, "/2.1/file?pid=b%203"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("DELETE", c.target).Reply(c.reply);
    EXPECT_EQ(FDrive->Delete(c.item), c.ok);
  }
  // A nil item answers false without a request, so the total is the four cases.
  EXPECT_FALSE(FDrive->Delete(static_cast<TCloudItem*>(nullptr)));
  EXPECT_EQ(FFake.RequestCount(), 4u);
}

TEST_F(HiDriveOpsTest, DownloadOfAnItemEncodesItsIdentifierAndWants2xx) {
  test::TempFolder dir{"nephora-hidrive"};
  const std::string target = dir.Path("t.bin");
  std::ofstream(target, std::ios::binary) << "old";
  auto* file = static_cast<THiDriveItem*>(FDrive->HiDrive()->Add());
  file->ID = "b&3 x";
  // The identifier "b&3 x" is sent as "b%263%20x".
  FFake.On("GET", "/2.1/file?pid=b%263%20x")
      .Reply(FakeReply::Json(404, R"({"msg": "Not Found"})"))
      .Reply(FakeReply::Text(200, "new content"));
  EXPECT_FALSE(FDrive->Download(file, target));
  // A failed download leaves the existing file untouched, and a successful one replaces its
  // contents.
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_TRUE(FDrive->Download(file, target));
  EXPECT_EQ(ReadFileBytes(target), "new content");
  EXPECT_FALSE(FDrive->Download(static_cast<TCloudItem*>(nullptr), target));
}

TEST_F(HiDriveOpsTest, UploadIntoTheRootAndIntoAFolder) {
  test::TempFolder dir{"nephora-hidrive"};
  const std::string local = dir.Path("r & d.txt");
  std::ofstream(local, std::ios::binary) << "abc";
  THiDriveItem* folder = AddFolderItem(FDrive->HiDrive(), "b 2", "/Docs");
  const std::string entry = testing::HiDriveEntry("file", "r & d.txt", "b8");
  // A root upload names the folder with dir=/ as is. A folder upload sends the folder's ID in
  // dir_id, encoded. In both, the name is encoded and the body is the raw file bytes.
  FFake.On("PUT", "/2.1/file?dir=/&name=r%20%26%20d.txt").Reply(FakeReply::Json(201, entry));
  FFake.On("PUT", "/2.1/file?dir_id=b%202&name=r%20%26%20d.txt")
      .Reply(FakeReply::Json(201, entry))
      .Reply(FakeReply::Json(409, R"({"code": "409", "msg": "File exists"})"));

  TCloudItem* top = FDrive->Upload(static_cast<TCloudItem*>(nullptr), local);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Collection(), FDrive->HiDrive());
  TCloudItem* inner = FDrive->Upload(folder, local);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Collection(), folder->Folder());
  EXPECT_EQ(inner->FileName, "r & d.txt");
  // The 409 adds nothing, so the folder still holds one item.
  EXPECT_EQ(FDrive->Upload(folder, local), nullptr);  // an error report is no entry
  EXPECT_EQ(folder->Folder()->Count(), 1);
  EXPECT_EQ(FFake.Request(0).Body, "abc");
}

TEST_F(HiDriveOpsTest, ShareLinksFollowTheFeatures) {
  const std::string features =
      "/2.1/features?fields=sharelink_enabled,sharelink_ttl,sharelink_downloads";
  struct Case {
    const char* name;
    const char* features;
    const char* target;  // nullptr: no second request
    std::string result;
  } const cases[] = {
      {"disabled", R"({"sharelink_enabled": false, "sharelink_ttl": 60})", nullptr, ""},
      {"enabled as text", R"({"sharelink_enabled": "true"})", nullptr, ""},
      {"no limits", R"({"sharelink_enabled": true, "sharelink_ttl": null,
                        "sharelink_downloads": null})",
       "/2.1/sharelink?pid=b%205&type=file", "https://my.hidrive.com/lnk/L1"},
      {"both limits", R"({"sharelink_enabled": true, "sharelink_ttl": 3600,
                          "sharelink_downloads": 5})",
       "/2.1/sharelink?pid=b%205&type=file&ttl=3600&maxcount=5", "https://my.hidrive.com/lnk/L1"},
  };
  THiDriveItem* folder = AddFolderItem(FDrive->HiDrive(), "b 5", "/Docs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = FFake.RequestCount();
    FFake.On("GET", features).Reply(FakeReply::Json(200, c.features));
    if (c.target)
      FFake.On("POST", c.target)
          .Reply(FakeReply::Json(201, R"({"id": "L1", "uri": "https://my.hidrive.com/lnk/L1"})"));
    EXPECT_EQ(FDrive->GetShare(folder), c.result);  // a folder is shared as "type=file"
    EXPECT_EQ(FFake.RequestCount() - before, c.target ? 2u : 1u);
  }
  // A refusal gives empty text.
  FFake.On("GET", features).Reply(FakeReply::Json(200, R"({"sharelink_enabled": true})"));
  FFake.On("POST", "/2.1/sharelink?pid=b%205&type=file")
      .Reply(FakeReply::Json(403, R"({"msg": "Forbidden"})"));
  EXPECT_EQ(FDrive->GetShare(folder), "");
}

TEST_F(HiDriveOpsTest, AnItemAsksItsShareOnceAndRemovesIt) {
  THiDriveItem* item = AddFolderItem(FDrive->HiDrive(), "b5", "/Docs");
  // With no share held, DeleteShare returns false and sends nothing.
  EXPECT_FALSE(item->DeleteShare());  // no share: nothing sent
  FFake.On("GET", HiDrivePreset::Features)
      .Reply(FakeReply::Json(200, R"({"sharelink_enabled": true})"));
  FFake.On("POST", HiDrivePreset::ShareLink)
      .Reply(FakeReply::Json(201, R"({"uri": "https://my.hidrive.com/lnk/L1"})"));
  FFake.On("DELETE", "/2.1/sharelink?id=L1").Reply(FakeReply::Text(204, ""));
  // The first Share() asks for the features, then the link. It stores the "uri" and sets Shared,
  // so the second call sends nothing. DeleteShare sends "L1" from that address and clears Shared:
  // three requests in all.
  EXPECT_EQ(item->Share(), "https://my.hidrive.com/lnk/L1");
  EXPECT_TRUE(item->Shared);
  EXPECT_EQ(item->Share(), "https://my.hidrive.com/lnk/L1");  // kept
  EXPECT_TRUE(item->DeleteShare());
  EXPECT_FALSE(item->Shared);
  EXPECT_EQ(FFake.RequestCount(), 3u);
}

TEST_F(HiDriveOpsTest, DeleteShareSendsTheLinkIdentifier) {
  struct Case {
    const char* url;
    const char* target;
    FakeReply reply;
    bool ok;
  } const cases[] = {
      {"https://my.hidrive.com/lnk/ABC", "/2.1/sharelink?id=ABC", FakeReply::Text(204, ""), true},
      {"https://my.hidrive.com/LnK/ABC", "/2.1/sharelink?id=ABC", FakeReply::Text(204, ""), true},
      {"https://my.hidrive.com/lnk/A&B", "/2.1/sharelink?id=A%26B", FakeReply::Text(204, ""), true},
      {"https://my.hidrive.com/lnk/ABC", "/2.1/sharelink?id=ABC",
       FakeReply::Json(404, R"({"msg": "Not Found"})"), false},
  };
  // In every case the identifier sent is the address's last segment, whatever the case of "lnk",
  // percent-encoded: "A&B" becomes "A%26B". Only a 204 counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FFake.On("DELETE", c.target).Reply(c.reply);
    EXPECT_EQ(FDrive->DeleteShare(c.url), c.ok);
  }
}

TEST_F(HiDriveOpsTest, TokenTestRefreshAndSearch) {
  FFake.On("GET", HiDrivePreset::UserMe)
      .Reply(FakeReply::Json(200, R"({"account": "a1"})"))
      .Reply(FakeReply::Json(200, R"({"account": ""})"))
      .Reply(FakeReply::Json(401, R"({"code": "401", "msg": "Unauthorized"})"));
  // TestTokens is true only for a success with a non-empty "account": "a1" passes, while "" and a
  // 401 fail.
  EXPECT_TRUE(FDrive->TestTokens());
  EXPECT_FALSE(FDrive->TestTokens());
  EXPECT_FALSE(FDrive->TestTokens());

  FDrive->App()->SetKey("client id");
  FDrive->App()->SetSecret("s&cret");
  FDrive->SetTokens("old", "r/1");
  FFake.On("POST", HiDrivePreset::Token)
      .Reply(FakeReply::Json(200, R"({"access_token": "AT2", "refresh_token": "R2"})"))
      .Reply(FakeReply::Json(400, R"({"error": "invalid_grant"})"));
  EXPECT_TRUE(FDrive->RefreshAccess());
  EXPECT_EQ(FDrive->Access(), "AT2");
  // Request 3 is the first token request, after the three user requests at indexes 0 to 2. Its
  // form body encodes "r/1" as "r%2F1", the space in the key as "%20" and "&" in the secret as
  // "%26".
  const auto r = FFake.Request(3);
  EXPECT_EQ(r.Body,
            "refresh_token=r%2F1&client_id=client%20id&client_secret=s%26cret"
            "&grant_type=refresh_token");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_FALSE(FDrive->RefreshAccess());
  EXPECT_EQ(FDrive->Access(), "");  // cleared before asking

  // An empty refresh token makes RefreshAccess fail without a request, and the access token is
  // kept. The total is 5: three user requests and two token requests.
  FDrive->SetTokens("AT", "");
  EXPECT_FALSE(FDrive->RefreshAccess());  // nothing to refresh with: nothing sent
  EXPECT_EQ(FDrive->Access(), "AT");
  EXPECT_EQ(FFake.RequestCount(), 5u);

  try {
    // Search raises this message instead of sending a request.
    FDrive->SearchList("x", false, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Search is not supported by the HiDrive service.");
  }
}

}  // namespace
}  // namespace nephora::hidrive
