#pragma once
// Private to the imaging module: what the URL picture and the GDI+ picture share, both
// graphics that keep an image's encoded bytes and decode them through the drawing wrapper.

#include <memory>
#include <string>
#include <string_view>

namespace nephora {

class TGraphic;
class TMemoryStream;

namespace internal {

/// A stream over a copy of Bytes at position 0, for the decoder; raises Exception "Could not
/// allocate memory for image" when the copy cannot be made.
std::unique_ptr<TMemoryStream> PictureBytesStream(const std::string& Bytes);

/// Replaces Graphic's bytes without the change notification the graphic base sends.
void SetPictureBytesSilently(TGraphic& Graphic, std::string_view Bytes);

/// The local addresses of a picture, schemes in any letter case: "RES://name" names a
/// resource and "FILE://path" a file; Rest is what follows the scheme.
enum TLocalPictureAddress { lpaNone, lpaResource, lpaFile };
TLocalPictureAddress LocalPictureAddress(const std::string& Url, std::string& Rest);

}  // namespace internal
}  // namespace nephora
