#pragma once
// What the data-set tree (accounts, folders, items) asks of the WebDAV data set that owns
// it; not part of the public API. The data set implements it; the tree holds it unowned.

#include <string>

#include "webdav/CloudWebDavItems.h"

namespace nephora {
struct TFormatSettings;
}

namespace nephora::webdav {
class TWebDavDataSetItemCollection;
}

namespace nephora::webdav::internal {

/// The owning data set as the tree sees it. Main thread only.
class IWebDavDataSetOwner {
 public:
  virtual ~IWebDavDataSetOwner() = default;

  /// Has the data set's storage add the stored items of the folder keyed by Service and
  /// Username to Items; does nothing when the data set has no storage.
  virtual void QueryItems(const std::string& Service, const std::string& Username,
                          TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType) = 0;
  /// Which items the data set shows (calendar events or cards).
  virtual TWDComponentType QueryComponent() const = 0;
  /// Rebuilds the data set's records from the selected accounts and folders.
  virtual void Fillitems() = 0;
  /// Refreshes the data set (the storage refills the accounts).
  virtual void Refresh() = 0;
  /// The format record the data set writes dates with; items use it for their display text.
  virtual const TFormatSettings& DisplayFormatSettings() const = 0;
};

}  // namespace nephora::webdav::internal
