// Every graphic class's own LoadFromStream, not only the class the picture registry picks by
// the leading bytes (the imaging class reads all its formats that way): any bytes load or are
// refused with the graphic error, and a loaded graphic draws and saves exactly its bytes.

#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace {

using namespace nephora;

template <class T>
void LoadAs(std::string_view Data) {
  T graphic;
  TStringStream in{std::string(Data)};
  try {
    graphic.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    FUZZ_CHECK(graphic.Empty());
    return;
  }
  TBitmap target(8, 8);
  target.Canvas().StretchDraw({0, 0, 8, 8}, graphic);
  TMemoryStream out;
  graphic.SaveToStream(out);
  FUZZ_CHECK(std::string_view(out.Memory(), static_cast<std::size_t>(out.Size())) == Data);
}

}  // namespace

NEPHORA_FUZZ_TARGET(picture_classes, "pictures") {
  LoadAs<TWICImage>(Data);
  LoadAs<TBitmap>(Data);
  LoadAs<TJPEGImage>(Data);
  LoadAs<TPngImage>(Data);
  LoadAs<TGIFImage>(Data);
  LoadAs<TIcon>(Data);
  LoadAs<TMetafile>(Data);
}
