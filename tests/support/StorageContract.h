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
//   NEPHORA_CONFORMANCE(Service, StorageContract, Traits);
//
// A storage whose operations take items rather than names adds any of these to its traits;
// without them the suite calls GetFolderList(nullptr), Download(Name, Target), Delete(Name):
//     static TCloudItems* List(Component&);
//     static bool DownloadNamed(Component&, const std::string& Name, const std::string& Target);
//     static bool DeleteNamed(Component&, const std::string& Name);
//
// The test bodies live in StorageContract.cpp and are compiled once; the template below only
// ties them to the service's component class and traits.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/CloudStorage.h"
#include "support/Conformance.h"
#include "support/FakeService.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::test {

/// The contract's fixture and test bodies, for any storage; StorageContract<Traits> ties it
/// to a service.
class StorageContractBase : public ConformanceFixture<::testing::Test> {
 public:
  using ConformanceBase = StorageContractBase;
  /// Registers the suite's tests for one service (see Conformance.h).
  static void RegisterTests(const ConformanceSite& Site, StorageContractBase* (*Make)());

 protected:
  explicit StorageContractBase(FakeService::Options Fake) : FFake(std::move(Fake)) {}

  // The storage's operations, called as its own class declares them.
  virtual TCloudItems* List() = 0;
  /// The listing of Folder through GetFolderList.
  virtual TCloudItems* GetFolderList(TCloudItem* Folder) = 0;
  virtual TCloudItem* CreateFolderParent() = 0;
  virtual TCloudItem* CreateFolder(TCloudItem* Parent, const std::string& Name) = 0;
  /// Uploads the local file into the root.
  virtual TCloudItem* Upload(const std::string& Local) = 0;
  virtual TCloudItems* Drive() = 0;
  virtual bool DownloadNamed(const std::string& Name, const std::string& Target) = 0;
  virtual bool DeleteNamed(const std::string& Name) = 0;
  // The service's traits.
  virtual void ScriptListing() = 0;
  virtual std::vector<std::string> ListedNames() const = 0;
  virtual void ScriptCreateFolder(const std::string& Name) = 0;
  virtual void ScriptUpload(const std::string& Name, std::size_t Size) = 0;
  virtual void ScriptDownload(FakeReply Reply) = 0;
  virtual void ScriptDelete(const std::string& Name, bool Confirmed) = 0;
  virtual std::string SentName(const RecordedRequest& Request) const = 0;
  /// The number of the upload request that carries the file's content, and that content.
  virtual std::size_t ContentRequest() const = 0;
  virtual std::string SentContent(const RecordedRequest& Request) const = 0;

  // The test bodies.
  void RunListingFollowsThePagingToTheEnd();
  void RunCreateFolderAddsTheNewFolderToTheDrive();
  void RunUploadSendsTheWholeFileAndAddsTheItem();
  void RunDownloadReplacesTheTargetOnlyWithAWhole2xxReply();
  void RunDeleteIsTrueOnlyWhenTheServiceConfirms();
  void RunAnItemOfTheListingCanBeListedInTurn();

  /// The traits list through their own call (set by StorageContract<Traits>).
  bool FListsThroughTraits = false;
  TempFolder FDir{"nephora-contract"};
  FakeService FFake;
};

template <class Traits>
class StorageContract : public StorageContractBase {
 protected:
  using Component = typename Traits::Component;

  StorageContract() : StorageContractBase(Traits::Fake()) {
    FListsThroughTraits = requires(Component& S) { Traits::List(S); };
  }
  void SetUp() override { Traits::SignIn(*FStorage); }

  TCloudItems* List() override {
    if constexpr (requires { Traits::List(*FStorage); })
      return Traits::List(*FStorage);
    else
      return FStorage->GetFolderList(nullptr);
  }
  TCloudItems* GetFolderList(TCloudItem* Folder) override {
    return FStorage->GetFolderList(Folder);
  }
  TCloudItem* CreateFolderParent() override {
    if constexpr (requires { Traits::CreateFolderParent(*FStorage); })
      return Traits::CreateFolderParent(*FStorage);
    else
      return nullptr;
  }
  TCloudItem* CreateFolder(TCloudItem* Parent, const std::string& Name) override {
    return FStorage->CreateFolder(Parent, Name);
  }
  TCloudItem* Upload(const std::string& Local) override {
    return FStorage->Upload(static_cast<TCloudItem*>(nullptr), Local);
  }
  TCloudItems* Drive() override { return FStorage->Drive(); }
  bool DownloadNamed(const std::string& Name, const std::string& Target) override {
    if constexpr (requires { Traits::DownloadNamed(*FStorage, Name, Target); })
      return Traits::DownloadNamed(*FStorage, Name, Target);
    else
      return FStorage->Download(Name, Target);
  }
  bool DeleteNamed(const std::string& Name) override {
    if constexpr (requires { Traits::DeleteNamed(*FStorage, Name); })
      return Traits::DeleteNamed(*FStorage, Name);
    else
      return FStorage->Delete(Name);
  }
  void ScriptListing() override { Traits::ScriptListing(FFake); }
  std::vector<std::string> ListedNames() const override { return Traits::ListedNames(); }
  void ScriptCreateFolder(const std::string& Name) override {
    Traits::ScriptCreateFolder(FFake, Name);
  }
  void ScriptUpload(const std::string& Name, std::size_t Size) override {
    Traits::ScriptUpload(FFake, Name, Size);
  }
  void ScriptDownload(FakeReply Reply) override { Traits::ScriptDownload(FFake, Reply); }
  void ScriptDelete(const std::string& Name, bool Confirmed) override {
    Traits::ScriptDelete(FFake, Name, Confirmed);
  }
  std::string SentName(const RecordedRequest& Request) const override {
    return Traits::SentName(Request);
  }
  std::size_t ContentRequest() const override {
    if constexpr (requires { Traits::ContentRequest(); })
      return Traits::ContentRequest();
    else
      return 0;
  }
  std::string SentContent(const RecordedRequest& Request) const override {
    if constexpr (requires { Traits::SentContent(Request); })
      return Traits::SentContent(Request);
    else
      return Request.Body;
  }

  std::unique_ptr<Component> FStorage = MakeComponent<Component>();
};

}  // namespace nephora::test
