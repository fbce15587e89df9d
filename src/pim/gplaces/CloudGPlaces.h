#pragma once
// The Google Places component.

#include <string>

#include "pim/gplaces/CloudCustomGPlaces.h"

namespace nephora::gplaces {

/// The component an application drops on a form; TWexCustomGPlaces as it stands.
class TWexGPlaces : public TWexCustomGPlaces {
 public:
  explicit TWexGPlaces(TComponent* AOwner);
  ~TWexGPlaces() override;
  std::string ClassName() const override { return "TWexGPlaces"; }
};

}  // namespace nephora::gplaces
