#pragma once
// Palette registration of the WebDAV family.

namespace nephora::webdav {

/// Puts the twelve WebDAV, CalDAV and CardDAV components on the palette page kPalettePage,
/// in palette order. Called by the design-time plug-in; calling it again changes nothing.
void Register();

}  // namespace nephora::webdav
