#pragma once
// Palette registration of the Cloudinary component.

namespace nephora::cloudinary {

/// Puts TWexCloudinary on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::cloudinary
