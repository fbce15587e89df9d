#pragma once
// The palette's cloud data set: a TCustomCloudDataSet that publishes its adapter.

#include <string>

#include "datastores/CloudCustomDataSet.h"

namespace nephora {

/// A TCustomCloudDataSet with Adapter public (and published). Assigning an adapter that
/// yields field definitions creates the table and opens the data set.
class TCloudDataSet : public TCustomCloudDataSet {
 public:
  using TCustomCloudDataSet::TCustomCloudDataSet;
  std::string ClassName() const override { return "TCloudDataSet"; }

  using TCustomCloudDataSet::Adapter;
  using TCustomCloudDataSet::SetAdapter;
};

}  // namespace nephora
