#pragma once
// Picture formats, and the format of picture bytes by their leading bytes (the signatures
// the picture classes load).

#include <string_view>

namespace nephora {

/// Picture formats, for users of the library.
enum TCloudPictureFormat { pfBMP, pfGIF, pfJPG, pfPNG, pfICO, pfTiff, pfMetaFile, pfNone };

/// The format of picture bytes, first match wins: "II" and "MM" are TIFF with the right
/// number after them (else no picture, whatever follows), then "BM", FF D8, the PNG
/// signature, a placeable metafile (D7 CD C6 9A), an enhanced metafile (01 00 00 00 with
/// " EMF" at byte 40), "GIF", and an icon (01 00 at byte 2). pfNone for anything else and
/// for bytes too short for a signature.
TCloudPictureFormat PictureFormatOf(std::string_view Bytes) noexcept;

}  // namespace nephora
