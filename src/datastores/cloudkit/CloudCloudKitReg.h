#pragma once
// Palette registration of the CloudKit component.

namespace nephora::cloudkit {

/// Puts TWexCloudKit on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::cloudkit
