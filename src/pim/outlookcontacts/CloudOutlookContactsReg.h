#pragma once
// Palette registration of the Outlook contacts component.

namespace nephora::outlookcontacts {

/// Puts TWexOutlookContacts on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::outlookcontacts
