/*
 * Constructs and destroys the Google Sheets component, adding nothing to its base.
 */
#include "pim/gsheets/CloudGSheets.h"

namespace nephora::gsheets {

TWexGSheets::TWexGSheets(TComponent* AOwner) : TWexCustomGSheets(AOwner) {}

TWexGSheets::~TWexGSheets() = default;

}  // namespace nephora::gsheets
