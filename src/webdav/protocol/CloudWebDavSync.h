#pragma once
// The synchroniser base that WebDAV clients link to through their Synchronizer.

#include <memory>
#include <string>

#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora::webdav {

class TWebDavSyncStorageBase;

/// Base of the synchronisers. When freed, it sets the Synchronizer of every client still
/// linked to it back to nil (through TBaseConnectedComponent) and leaves its storage's list.
/// It owns an internal storage without targets, which Storage answers while no storage is
/// set: every operation on it does nothing. (Defined in CloudWebDavStorage.cpp.)
class TWebDavSyncBase : public TBaseConnectedComponent, public TWebDavLinkSource {
 public:
  explicit TWebDavSyncBase(TComponent* AOwner);
  ~TWebDavSyncBase() override;

  std::string ClassName() const override { return "TWebDavSyncBase"; }

  /// The storage set by the application, else the internal storage; never nullptr.
  TWebDavSyncStorageBase* Storage() const noexcept;
  /// Leaves the old storage's list, keeps Value (not owned), joins Value's list.
  void SetStorage(TWebDavSyncStorageBase* Value);
  /// The storage set by the application; nullptr when none is.
  TWebDavSyncStorageBase* AssignedStorage() const noexcept { return FStorage; }

  void UnlinkTarget(TBaseConnectedComponent* Target) override;

 protected:
  void BeforeDestruction() override;

 private:
  void LeaveStorage();

  TWebDavSyncStorageBase* FStorage = nullptr;
  std::unique_ptr<TWebDavSyncStorageBase> FInternalStorage;
};

}  // namespace nephora::webdav
