#pragma once
// Palette registration of the Google Sheets component.

namespace nephora::gsheets {

/// Puts TWexGSheets on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gsheets
