#pragma once
// Palette registration of the Google Cloud Datastore component.

namespace nephora::gdatastore {

/// Puts TWexGDataStore on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gdatastore
