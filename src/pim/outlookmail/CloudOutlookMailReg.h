#pragma once
// Palette registration of the Outlook mail component.

namespace nephora::outlookmail {

/// Puts TWexOutlookMail on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::outlookmail
