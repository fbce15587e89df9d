#pragma once
// Palette registration of the Trello component.

namespace nephora::trello {

/// Puts TWexTrello on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::trello
