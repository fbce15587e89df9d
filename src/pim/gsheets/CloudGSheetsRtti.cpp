// Class registration of the Google Sheets component.

#include "pim/gsheets/CloudGSheets.h"
#include "platform/objects/Rtti.h"

namespace nephora::gsheets {
namespace {

[[maybe_unused]] const TClass* const WexGSheetsClass =
    RegisterClass<TWexGSheets, TWexCustomGSheets>("CloudGSheets.TWexGSheets");

}  // namespace
}  // namespace nephora::gsheets
