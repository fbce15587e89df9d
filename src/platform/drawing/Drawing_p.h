#pragma once
// Private to the graphics modules: the line between the main library and the drawing library
// (libnephora_drawing), which holds everything that needs Cairo, Pango, fontconfig, the
// picture codecs or exiv2. The main library never links it: it reaches it through
// DrawingBackend(), which loads it on first use, so a program that draws nothing and decodes
// no picture loads none of that stack.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/Graphics.h"

namespace nephora::internal {

struct TRaster;

/// The picture formats whose codecs live in the drawing library.
enum class TPictureCodec { Png, Jpeg, Gif, Tiff };

/// The Cairo side of one canvas: a surface and a context over the canvas's pixels, made
/// again when the pixels move or change size.
class TCanvasSurface {
 public:
  virtual ~TCanvasSurface() = default;
  /// The cairo_t* over Target's pixels; nullptr when Target is empty.
  virtual void* Context(TRaster& Target) = 0;
  /// Lands pending drawing in the pixels (before they are read or written directly).
  virtual void Flush() = 0;
  /// Tells Cairo that the pixels were written directly.
  virtual void MarkDirty() = 0;
  /// A line of Pen.Width > 1 from From to To, in Pen's colour and dash style.
  virtual void WideLine(TRaster& Target, TPoint From, TPoint To, const TPen& Pen) = 0;
  /// Text with its top-left corner at (X, Y) in Font's colour.
  virtual void ShowText(TRaster& Target, int X, int Y, const TFont& Font,
                        std::string_view Text) = 0;
  /// Pixels scaled into R, blended by their alpha; on a target of any size.
  virtual void PaintRaster(TRaster& Target, const TRaster& Pixels, const TRect& R) = 0;
};

/// What the drawing library offers the main library.
class TDrawingBackend {
 public:
  virtual std::unique_ptr<TCanvasSurface> NewCanvasSurface() const = 0;
  /// The logical size of Text in Font, in pixels.
  virtual TPoint MeasureText(const TFont& Font, std::string_view Text) const = 0;
  virtual void Decode(TPictureCodec Codec, std::string_view Bytes, TRaster& Out) const = 0;
  /// Quality is used by JPEG only.
  virtual std::string Encode(TPictureCodec Codec, const TRaster& Pixels, int Quality) const = 0;
  virtual std::vector<std::string> InstalledFontFamilies() const = 0;

 protected:
  ~TDrawingBackend() = default;
};

/// The drawing library's backend, loading the library on first use (from the folder of the
/// main library, else from the loader's search path). Raises Exception when it cannot be
/// loaded.
const TDrawingBackend& DrawingBackend();

/// Loads the drawing library if it is there (once per process), so that the classes it
/// registers can be found by name; false when it cannot be loaded.
bool LoadDrawingLibrary() noexcept;

/// The on/off run lengths in pixels of a cosmetic pen style (empty for solid).
std::vector<int> DashPattern(TPenStyle Style);

/// The codecs and the font list, inside the drawing library.
namespace codecs {
void Decode(TPictureCodec Codec, std::string_view Bytes, TRaster& Out);
std::string Encode(TPictureCodec Codec, const TRaster& Pixels, int Quality);
/// The installed font families as fontconfig lists them.
std::vector<std::string> InstalledFontFamilies();
}  // namespace codecs

}  // namespace nephora::internal
