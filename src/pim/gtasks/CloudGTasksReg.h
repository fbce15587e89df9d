#pragma once
// Palette registration of the Google Tasks component.

namespace nephora::gtasks {

/// Puts TWexGTasks on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::gtasks
