#pragma once
// The synchroniser base that WebDAV clients link to through their Synchronizer.

#include <string>

#include "webdav/CloudWebDavConnected.h"

namespace nephora::webdav {

/// Base of the synchronisers. When freed, it sets the Synchronizer of every client still
/// linked to it back to nil (through TBaseConnectedComponent).
class TWebDavSyncBase : public TBaseConnectedComponent {
 public:
  explicit TWebDavSyncBase(TComponent* AOwner) : TBaseConnectedComponent(AOwner) {}

  std::string ClassName() const override { return "TWebDavSyncBase"; }
};

}  // namespace nephora::webdav
