/*
 * Registers the barcode component class on the palette, passing RegisterComponents its class
 * looked up by type info.
 */
#include "services/barcode/CloudBarcodeReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/barcode/CloudBarcode.h"

namespace nephora::barcode {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexBarcode))});
}

}  // namespace nephora::barcode
