/*
 * Registers the Google Sheets component's class, found from its type information, on the palette
 * page kPalettePage.
 */
#include "pim/gsheets/CloudGSheetsReg.h"

#include <typeinfo>

#include "pim/gsheets/CloudGSheets.h"
#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"

namespace nephora::gsheets {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexGSheets))});
}

}  // namespace nephora::gsheets
