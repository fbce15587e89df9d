#pragma once
// A sync storage that writes down every call a CalDAV or CardDAV client makes on it, then
// lets the storage base do its work; and look-ups into the in-memory data of its targets.

#include <string>
#include <vector>

#include "support/FakeService.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {

class RecordingStorage : public TWebDavSyncStorageBase {
 public:
  explicit RecordingStorage(TComponent* AOwner) : TWebDavSyncStorageBase(AOwner) {}

  // One line per call: the call, the service and what it carries.
  std::vector<std::string> Calls;

  void SynchronizeItem(const std::string& Service, const std::string& Username,
                       TWebDavItem* Item) override {
    Calls.push_back("item " + Service + " " + Item->Referer() + " " +
                    std::to_string(Item->ItemState()));
    TWebDavSyncStorageBase::SynchronizeItem(Service, Username, Item);
  }
  void Save(TWDComponentType ComponentType) override {
    Calls.push_back("save " + std::to_string(ComponentType));
    TWebDavSyncStorageBase::Save(ComponentType);
  }
  void SetSyncToken(const std::string& Service, const std::string& Username,
                    const std::string& SyncToken, TWDComponentType ComponentType) override {
    Calls.push_back("set " + Service + " " + SyncToken);
    TWebDavSyncStorageBase::SetSyncToken(Service, Username, SyncToken, ComponentType);
  }
  std::string GetSyncToken(const std::string& Service, const std::string& Username,
                           TWDComponentType ComponentType) override {
    Calls.push_back("get " + Service);
    return TWebDavSyncStorageBase::GetSyncToken(Service, Username, ComponentType);
  }
  void QueryItems(const std::string& Service, const std::string& Username,
                  TWebDavItemCollection* Items, TWDComponentType ComponentType) override {
    Calls.push_back("query " + Service);
    TWebDavSyncStorageBase::QueryItems(Service, Username, Items, ComponentType);
  }
  using TWebDavSyncStorageBase::QueryItems;
  void ClearItems(const std::string& Service, const std::string& Username) override {
    Calls.push_back("clear " + Service);
    TWebDavSyncStorageBase::ClearItems(Service, Username);
  }
  void ClearItems(const std::string& Service, const std::string& Username,
                  TWDComponentType ComponentType) override {
    Calls.push_back("clear " + Service);
    TWebDavSyncStorageBase::ClearItems(Service, Username, ComponentType);
  }

  /// The calls since the last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Calls);
    return out;
  }
};

/// The requests Fake received since the Seen-th, which moves on past them.
inline std::vector<test::RecordedRequest> RequestsSince(const test::FakeService& Fake,
                                                        std::size_t& Seen) {
  std::vector<test::RecordedRequest> all = Fake.Requests();
  std::vector<test::RecordedRequest> fresh(all.begin() + static_cast<long>(Seen), all.end());
  Seen = all.size();
  return fresh;
}

/// The category of Target under (Service, Username); nullptr when none.
inline TWDSyncCategory* StoredCategory(TWebDavSyncStorageTarget* Target, const std::string& Service,
                                       const std::string& Username) {
  const int index = Target->Categories()->GetIndex(Service, Username);
  return index == -1 ? nullptr : Target->Categories()->Items(index);
}

/// The stored item with Path under (Service, Username); nullptr when none.
inline TWDSyncItem* StoredItem(TWebDavSyncStorageTarget* Target, const std::string& Service,
                               const std::string& Username, const std::string& Path) {
  TWDSyncCategory* category = StoredCategory(Target, Service, Username);
  const int index = category ? category->Items()->GetIndex(Path) : -1;
  return index == -1 ? nullptr : category->Items()->Items(index);
}

/// The paths stored under (Service, Username), in order.
inline std::vector<std::string> StoredPaths(TWebDavSyncStorageTarget* Target,
                                            const std::string& Service,
                                            const std::string& Username) {
  std::vector<std::string> out;
  if (TWDSyncCategory* category = StoredCategory(Target, Service, Username))
    for (const TWDSyncItem* item : *category->Items()) out.push_back(item->Path());
  return out;
}

}  // namespace nephora::webdav
