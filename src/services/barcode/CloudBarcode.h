#pragma once
// The barcode component: the barcode logic as a palette component.

#include <string>

#include "services/barcode/CloudCustomBarcode.h"

namespace nephora::barcode {

/// TWexCustomBarcode on the palette; it adds nothing.
class TWexBarcode : public TWexCustomBarcode {
 public:
  using TWexCustomBarcode::TWexCustomBarcode;
  std::string ClassName() const override { return "TWexBarcode"; }
};

}  // namespace nephora::barcode
