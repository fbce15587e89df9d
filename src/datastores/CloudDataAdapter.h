#pragma once
// The palette's data-store adapter.

#include <string>

#include "datastores/CloudCustomDataAdapter.h"

namespace nephora {

/// The data-store adapter as placed on a form; it adds nothing to its base.
class TCloudDataStoreAdapter : public TCustomCloudDataStoreDataAdapter {
 public:
  using TCustomCloudDataStoreDataAdapter::TCustomCloudDataStoreDataAdapter;
  std::string ClassName() const override { return "TCloudDataStoreAdapter"; }
};

}  // namespace nephora
