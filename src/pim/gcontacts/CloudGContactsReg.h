#pragma once
// Palette registration of the Google Contacts component.

namespace nephora::gcontacts {

/// Puts TWexGContacts on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gcontacts
