#pragma once
// Palette registration of the Dropbox Datastore component.

namespace nephora::dropboxdatastore {

/// Puts TWexDropBoxDataStore on the palette page kPalettePage. Called by the design-time
/// plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::dropboxdatastore
