#pragma once
// Palette registration of the Yandex Disk component.

namespace nephora::yandex {

/// Puts TWexYandexDisk on the palette page kPalettePage. Called by the design-time plug-in;
/// calling it again changes nothing.
void Register();

}  // namespace nephora::yandex
