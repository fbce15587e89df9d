// Class registrations of the graphic classes, the picture holder and the font.

#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// The names are listed in TFontStyle's declaration order, fsBold first.
[[maybe_unused]] const TTypeInfo* const FontStyleType =
    RegisterEnum<TFontStyle>("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
[[maybe_unused]] const TTypeInfo* const WICImageFormatType = RegisterEnum<TWICImageFormat>(
    "TWICImageFormat",
    {"wifBmp", "wifPng", "wifJpeg", "wifGif", "wifTiff", "wifWMPhoto", "wifOther"});
// The lambda runs once during static initialisation, which gives RegisterTypeName a place to run
// at namespace scope; the bool it returns is never read.
[[maybe_unused]] const bool FontStylesNamed = [] {
  RegisterTypeName<TFontStyles>("TFontStyles");
  return true;
}();

// Size is read through Size() and written through SetSize, which sets Height: at 96 pixels per
// inch, SetSize(8) gives -round(8 * 96 / 72) = -11.
[[maybe_unused]] const TClass* const FontClass =
    RegisterClass<TFont, TPersistent>("TFont")
        .Property("Color", &TFont::Color)
        .TypeName("TColor")
        .Property("Height", &TFont::Height)
        .Property("Name", &TFont::Name)
        .Property("Size", &TFont::Size, &TFont::SetSize)
        .Property("Style", &TFont::Style);

// TGraphic is abstract (NewOfSameClass is pure virtual), yet it is registered so that the image
// classes below can name it as their parent.
[[maybe_unused]] const TClass* const GraphicClass =
    RegisterClass<TGraphic, TPersistent>("TGraphic");
[[maybe_unused]] const TClass* const BitmapClass = RegisterClass<TBitmap, TGraphic>("TBitmap");
[[maybe_unused]] const TClass* const JPEGClass = RegisterClass<TJPEGImage, TGraphic>("TJPEGImage");
[[maybe_unused]] const TClass* const PngClass = RegisterClass<TPngImage, TGraphic>("TPngImage");
[[maybe_unused]] const TClass* const GIFClass = RegisterClass<TGIFImage, TGraphic>("TGIFImage");
[[maybe_unused]] const TClass* const WICClass = RegisterClass<TWICImage, TGraphic>("TWICImage");
[[maybe_unused]] const TClass* const MetafileClass =
    RegisterClass<TMetafile, TGraphic>("TMetafile");
[[maybe_unused]] const TClass* const IconClass = RegisterClass<TIcon, TGraphic>("TIcon");
// TPicture holds a graphic rather than being one, so its parent is TPersistent.
[[maybe_unused]] const TClass* const PictureClass =
    RegisterClass<TPicture, TPersistent>("TPicture");

}  // namespace
}  // namespace nephora
