#include "services/barcode/CloudBarcodeReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/barcode/CloudBarcode.h"

namespace nephora::barcode {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexBarcode))});
}

}  // namespace nephora::barcode
