// The storage contract's test bodies, compiled once for every storage that instantiates it.

#include "support/StorageContract.h"

#include <filesystem>
#include <fstream>

#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"

namespace nephora::test {

// Lists the root after scripting a listing over several pages, through the traits' own List or
// through GetFolderList(nullptr). Names are collected in order, so comparing with ListedNames
// checks both that every page was read and the order. A null listing leaves the vector empty and
// fails the comparison instead of dereferencing.
void StorageContractBase::RunListingFollowsThePagingToTheEnd() {
  ScriptListing();
  TCloudItems* items = List();
  std::vector<std::string> names;
  for (int i = 0; items != nullptr && i < items->Count(); ++i)
    names.push_back(items->Items(i)->FileName);
  EXPECT_EQ(names, ListedNames());
}

// CreateFolderParent is nullptr unless the traits name a parent. The new folder must then belong
// to the root collection Drive(); otherwise it must belong to the parent's Folder(). Request 0
// must carry the name byte for byte, escaped non-ASCII bytes included.
void StorageContractBase::RunCreateFolderAddsTheNewFolderToTheDrive() {
  const std::string name = "Neuer \xC3\x96rdner";
  TCloudItem* parent = CreateFolderParent();
  ScriptCreateFolder(name);
  TCloudItem* folder = CreateFolder(parent, name);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->FileName, name);
  EXPECT_EQ(folder->ItemType, ciFolder);
  EXPECT_EQ(folder->Collection(), parent != nullptr ? parent->Folder() : Drive());
  EXPECT_EQ(SentName(FFake.Request(0)), name);
}

// The file is 10000 bytes. ContentRequest chooses which recorded request must hold it (0 by
// default), and SentContent pulls the content out of that request (its whole body by default). The
// name is still read from request 0.
void StorageContractBase::RunUploadSendsTheWholeFileAndAddsTheItem() {
  const std::string name = "Bericht \xC3\xA9 1.txt";
  const std::string local = FDir.Path(name);
  const std::string content = LetterPattern(10000);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before Upload reads it.
  std::ofstream(local, std::ios::binary) << content;
  ScriptUpload(name, content.size());
  TCloudItem* item = Upload(local);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->FileName, name);
  EXPECT_EQ(item->Collection(), Drive());
  EXPECT_EQ(SentContent(FFake.Request(ContentRequest())), content);
  EXPECT_EQ(SentName(FFake.Request(0)), name);
}

// The target starts as the three bytes "old". Every failing case must leave them untouched, and
// only the whole 200 reply may replace them.
void StorageContractBase::RunDownloadReplacesTheTargetOnlyWithAWhole2xxReply() {
  const std::string target = FDir.Path("target.bin");
  std::ofstream(target, std::ios::binary) << "old";
  struct Case {
    const char* name;
    FakeReply reply;
    bool ok;
    std::string content;
  } cases[] = {
      {"not found", FakeReply::Text(404, "missing"), false, "old"},
      {"conflict", FakeReply::Json(409, "{\"error\": {}}"), false, "old"},
      {"server error", FakeReply::Text(500, "oops"), false, "old"},
      {"cut short", FakeReply::Text(200, LetterPattern(5000)), false, "old"},
      {"success", FakeReply::Text(200, LetterPattern(5000)), true, LetterPattern(5000)},
  };
  // Only the cut-short case gets CloseAfter, so it alone takes the throwing branch in the loop.
  cases[3].reply.CloseAfter = 2000;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptDownload(c.reply);
    // A reply cut short raises the transport error; it never counts as a download.
    if (c.reply.CloseAfter)
      EXPECT_THROW(DownloadNamed("f \xE2\x82\xAC.bin", target), Exception);
    else
      EXPECT_EQ(DownloadNamed("f \xE2\x82\xAC.bin", target), c.ok);
    // Checked after each case, so a failed case that touched the target is caught even when the
    // success case later overwrites it.
    EXPECT_EQ(ReadFileBytes(target), c.content);
  }
  EXPECT_EQ(SentName(FFake.Request(0)), "f \xE2\x82\xAC.bin");
  // Only the target itself may remain in the temporary folder, so any interim file that a download
  // left behind makes the count 2 or more.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(FDir.Path())) ++files;
  EXPECT_EQ(files, 1) << "no part file is left behind";
}

// The two scripted replies, confirmed and then refused, are taken in order by the two deletes
// below.
void StorageContractBase::RunDeleteIsTrueOnlyWhenTheServiceConfirms() {
  const std::string name = "Fotos \xF0\x9F\x98\x80.jpg";
  ScriptDelete(name, true);
  ScriptDelete(name, false);
  EXPECT_TRUE(DeleteNamed(name));
  EXPECT_FALSE(DeleteNamed(name));
  EXPECT_EQ(SentName(FFake.Request(0)), name);
}

// An item of the flat listing listed in turn: the listing is emptied for the new one, so the
// service must take the item's key before (it would read a freed item otherwise).
void StorageContractBase::RunAnItemOfTheListingCanBeListedInTurn() {
  // With a traits List, GetFolderList(nullptr) is not how the service lists, so there is no flat
  // listing to take an item from.
  if (FListsThroughTraits) GTEST_SKIP() << "the service lists through its own call";
  ScriptListing();
  TCloudItems* items = GetFolderList(nullptr);
  ASSERT_NE(items, nullptr);
  ASSERT_GT(items->Count(), 0);
  // Any request counted past this point shows that the service read the item and asked for its
  // listing.
  const std::size_t before = FFake.RequestCount();
  for (const char* method : {"GET", "POST"})
    FFake.OnPrefix(method, "/").Serve(
        [](const RecordedRequest&) { return FakeReply::Json(200, "{}"); });
  try {
    GetFolderList(items->Items(0));
  } catch (const Exception&) {
    // an empty reply may be refused; what matters is what was read to ask for it
  }
  EXPECT_GT(FFake.RequestCount(), before);
}

// Pairs each test name with its Run method; Make builds the service's fixture for each registered
// test.
void StorageContractBase::RegisterTests(const ConformanceSite& Site,
                                        StorageContractBase* (*Make)()) {
  RegisterConformanceCases<StorageContractBase>(
      Site, Make,
      {
          {"ListingFollowsThePagingToTheEnd",
           &StorageContractBase::RunListingFollowsThePagingToTheEnd},
          {"CreateFolderAddsTheNewFolderToTheDrive",
           &StorageContractBase::RunCreateFolderAddsTheNewFolderToTheDrive},
          {"UploadSendsTheWholeFileAndAddsTheItem",
           &StorageContractBase::RunUploadSendsTheWholeFileAndAddsTheItem},
          {"DownloadReplacesTheTargetOnlyWithAWhole2xxReply",
           &StorageContractBase::RunDownloadReplacesTheTargetOnlyWithAWhole2xxReply},
          {"DeleteIsTrueOnlyWhenTheServiceConfirms",
           &StorageContractBase::RunDeleteIsTrueOnlyWhenTheServiceConfirms},
          {"AnItemOfTheListingCanBeListedInTurn",
           &StorageContractBase::RunAnItemOfTheListingCanBeListedInTurn},
      });
}

}  // namespace nephora::test
