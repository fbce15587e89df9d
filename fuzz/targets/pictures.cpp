// Pictures: any bytes either load (the class chosen from the leading bytes) or are refused with
// the graphic error; a loaded picture draws, and saves exactly the bytes it was loaded from.

#include <string>

#include "FuzzTarget.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

NEPHORA_FUZZ_TARGET(pictures, "pictures") {
  using namespace nephora;
  TPicture picture;
  TStringStream in{std::string(Data)};
  try {
    picture.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    return;
  }
  TGraphic* graphic = picture.Graphic();
  FUZZ_CHECK(graphic != nullptr);
  TBitmap target(8, 8);
  target.Canvas().StretchDraw({0, 0, 8, 8}, *graphic);
  TMemoryStream out;
  picture.SaveToStream(out);
  FUZZ_CHECK(std::string_view(out.Memory(), static_cast<std::size_t>(out.Size())) == Data);
}
