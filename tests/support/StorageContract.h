#pragma once
// The storage contract: what every TCloudStorage service does for the common operations,
// run against the service's fake. A service instantiates it with a traits type:
//
//   struct Traits {
//     using Component = ...;                          // the storage, tokens set by SignIn
//     static FakeService::Options Fake();
//     static void SignIn(Component&);
//     static void ScriptListing(FakeService&);        // a root listing over several pages
//     static std::vector<std::string> ListedNames();  // its names, in order
//     static void ScriptCreateFolder(FakeService&, const std::string& Name);
//     static void ScriptUpload(FakeService&, const std::string& Name, std::size_t Size);
//     static void ScriptDownload(FakeService&, FakeReply Reply);
//     static void ScriptDelete(FakeService&, const std::string& Name, bool Confirmed);
//     static std::string SentName(const RecordedRequest&);  // the item name a request named
//     // optional: the folder item new folders are made in (nil, the root, when not named);
//     // the new folder then belongs to its sub-collection
//     static TCloudItem* CreateFolderParent(Component&);
//     // Optional, for an upload in several requests or in a framed body (both default to the
//     // first request and its whole body):
//     static std::size_t ContentRequest();                     // the request with the content
//     static std::string SentContent(const RecordedRequest&);  // the file content it carried
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Service, StorageContract, Traits);
//
// A storage whose operations take items rather than names adds any of these to its traits;
// without them the suite calls GetFolderList(nullptr), Download(Name, Target), Delete(Name):
//     static TCloudItems* List(Component&);
//     static bool DownloadNamed(Component&, const std::string& Name, const std::string& Target);
//     static bool DeleteNamed(Component&, const std::string& Name);

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CloudStorage.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::test {

// The number of the upload request that carries the file's content, and that content.
template <class Traits>
std::size_t UploadContentRequest() {
  if constexpr (requires { Traits::ContentRequest(); })
    return Traits::ContentRequest();
  else
    return 0;
}

template <class Traits>
std::string UploadContent(const RecordedRequest& Request) {
  if constexpr (requires { Traits::SentContent(Request); })
    return Traits::SentContent(Request);
  else
    return Request.Body;
}

template <class Traits>
class StorageContract : public ::testing::Test {
 protected:
  using Component = typename Traits::Component;
  static TCloudItems* List(Component& S) {
    if constexpr (requires { Traits::List(S); })
      return Traits::List(S);
    else
      return S.GetFolderList(nullptr);
  }
  static bool DownloadNamed(Component& S, const std::string& Name, const std::string& Target) {
    if constexpr (requires { Traits::DownloadNamed(S, Name, Target); })
      return Traits::DownloadNamed(S, Name, Target);
    else
      return S.Download(Name, Target);
  }
  static bool DeleteNamed(Component& S, const std::string& Name) {
    if constexpr (requires { Traits::DeleteNamed(S, Name); })
      return Traits::DeleteNamed(S, Name);
    else
      return S.Delete(Name);
  }

  void SetUp() override { Traits::SignIn(*FStorage); }

  std::vector<std::string> Names(const TCloudItems* Items) {
    std::vector<std::string> names;
    for (int i = 0; Items != nullptr && i < Items->Count(); ++i)
      names.push_back(Items->Items(i)->FileName);
    return names;
  }

  TempFolder FDir{"nephora-contract"};
  FakeService FFake{Traits::Fake()};
  std::unique_ptr<typename Traits::Component> FStorage =
      MakeComponent<typename Traits::Component>();
};

TYPED_TEST_SUITE_P(StorageContract);

TYPED_TEST_P(StorageContract, ListingFollowsThePagingToTheEnd) {
  TypeParam::ScriptListing(this->FFake);
  TCloudItems* items = this->List(*this->FStorage);
  EXPECT_EQ(this->Names(items), TypeParam::ListedNames());
}

TYPED_TEST_P(StorageContract, CreateFolderAddsTheNewFolderToTheDrive) {
  const std::string name = "Neuer \xC3\x96rdner";
  TCloudItem* parent = nullptr;
  if constexpr (requires { TypeParam::CreateFolderParent(*this->FStorage); })
    parent = TypeParam::CreateFolderParent(*this->FStorage);
  TypeParam::ScriptCreateFolder(this->FFake, name);
  TCloudItem* folder = this->FStorage->CreateFolder(parent, name);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->FileName, name);
  EXPECT_EQ(folder->ItemType, ciFolder);
  EXPECT_EQ(folder->Collection(), parent != nullptr ? parent->Folder() : this->FStorage->Drive());
  EXPECT_EQ(TypeParam::SentName(this->FFake.Request(0)), name);
}

TYPED_TEST_P(StorageContract, UploadSendsTheWholeFileAndAddsTheItem) {
  const std::string name = "Bericht \xC3\xA9 1.txt";
  const std::string local = this->FDir.Path(name);
  const std::string content = LetterPattern(10000);
  std::ofstream(local, std::ios::binary) << content;
  TypeParam::ScriptUpload(this->FFake, name, content.size());
  TCloudItem* item = this->FStorage->Upload(static_cast<TCloudItem*>(nullptr), local);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->FileName, name);
  EXPECT_EQ(item->Collection(), this->FStorage->Drive());
  EXPECT_EQ(UploadContent<TypeParam>(this->FFake.Request(UploadContentRequest<TypeParam>())),
            content);
  EXPECT_EQ(TypeParam::SentName(this->FFake.Request(0)), name);
}

TYPED_TEST_P(StorageContract, DownloadReplacesTheTargetOnlyWithAWhole2xxReply) {
  const std::string target = this->FDir.Path("target.bin");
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
  cases[3].reply.CloseAfter = 2000;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypeParam::ScriptDownload(this->FFake, c.reply);
    // A reply cut short raises the transport error; it never counts as a download.
    if (c.reply.CloseAfter)
      EXPECT_THROW(this->DownloadNamed(*this->FStorage, "f \xE2\x82\xAC.bin", target), Exception);
    else
      EXPECT_EQ(this->DownloadNamed(*this->FStorage, "f \xE2\x82\xAC.bin", target), c.ok);
    EXPECT_EQ(ReadFileBytes(target), c.content);
  }
  EXPECT_EQ(TypeParam::SentName(this->FFake.Request(0)), "f \xE2\x82\xAC.bin");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(this->FDir.Path()))
    ++files;
  EXPECT_EQ(files, 1) << "no part file is left behind";
}

TYPED_TEST_P(StorageContract, DeleteIsTrueOnlyWhenTheServiceConfirms) {
  const std::string name = "Fotos \xF0\x9F\x98\x80.jpg";
  TypeParam::ScriptDelete(this->FFake, name, true);
  TypeParam::ScriptDelete(this->FFake, name, false);
  EXPECT_TRUE(this->DeleteNamed(*this->FStorage, name));
  EXPECT_FALSE(this->DeleteNamed(*this->FStorage, name));
  EXPECT_EQ(TypeParam::SentName(this->FFake.Request(0)), name);
}

// An item of the flat listing listed in turn: the listing is emptied for the new one, so the
// service must take the item's key before (it would read a freed item otherwise).
TYPED_TEST_P(StorageContract, AnItemOfTheListingCanBeListedInTurn) {
  if constexpr (requires { TypeParam::List(*this->FStorage); }) {
    GTEST_SKIP() << "the service lists through its own call";
  } else {
    TypeParam::ScriptListing(this->FFake);
    TCloudItems* items = this->FStorage->GetFolderList(nullptr);
    ASSERT_NE(items, nullptr);
    ASSERT_GT(items->Count(), 0);
    const std::size_t before = this->FFake.RequestCount();
    for (const char* method : {"GET", "POST"})
      this->FFake.OnPrefix(method, "/").Serve(
          [](const RecordedRequest&) { return FakeReply::Json(200, "{}"); });
    try {
      this->FStorage->GetFolderList(items->Items(0));
    } catch (const Exception&) {
      // an empty reply may be refused; what matters is what was read to ask for it
    }
    EXPECT_GT(this->FFake.RequestCount(), before);
  }
}

REGISTER_TYPED_TEST_SUITE_P(StorageContract, ListingFollowsThePagingToTheEnd,
                            CreateFolderAddsTheNewFolderToTheDrive,
                            UploadSendsTheWholeFileAndAddsTheItem,
                            DownloadReplacesTheTargetOnlyWithAWhole2xxReply,
                            DeleteIsTrueOnlyWhenTheServiceConfirms,
                            AnItemOfTheListingCanBeListedInTurn);

}  // namespace nephora::test
