#pragma once
// Colours, fonts, pens, brushes, the drawing surface (TCanvas) and the graphic base class.
// Drawing is done with Cairo and text with Pango, inside the drawing library (loaded when first
// needed); neither appears in this header. The
// graphic classes and the picture holder are in platform/drawing/Images.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Types.h"

namespace nephora {

class TStream;
class TGraphic;

namespace internal {
struct TRaster;
}

/// Raised for image data that cannot be read (damaged, truncated, unsupported, too large)
/// and for graphics that cannot be written in their format.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// Colours (TColor, the named and system colours, ColorToRGB): platform/drawing/Colors.h.

// ---- Fonts, pens and brushes ------------------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

/// A font description. Height is the character height in pixels when negative (the usual
/// form) and the cell height when positive; Size is the size in points at PixelsPerInch.
class TFont : public TPersistent {
 public:
  std::string ClassName() const override { return "TFont"; }

  std::string Name = "Tahoma";
  int Height = -11;
  int PixelsPerInch = 96;
  TFontStyles Style;
  TColor Color = clWindowText;

  int Size() const noexcept;
  /// Sets Height to -round(Value * PixelsPerInch / 72).
  void SetSize(int Value) noexcept;

  /// From another font: name, style, colour and Height; between fonts of different
  /// PixelsPerInch the size in points instead. PixelsPerInch stays.
  void Assign(const TPersistent* Source) override;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TPen : public TPersistent {
 public:
  std::string ClassName() const override { return "TPen"; }
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  void Assign(const TPersistent* Source) override;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
 public:
  std::string ClassName() const override { return "TBrush"; }
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  void Assign(const TPersistent* Source) override;
};

/// The family names of the installed fonts, as fontconfig's configuration (the one the
/// canvas's text uses) lists them: every name a font answers to, each once, in no particular
/// order. Empty when fontconfig cannot be initialised.
std::vector<std::string> InstalledFontFamilies();

// ---- Canvas ---------------------------------------------------------------------------------

/// A drawing surface over a Cairo image surface: either its own (TCanvas(Width, Height)) or
/// a bitmap's pixels (TBitmap::Canvas). Shapes are drawn without anti-aliasing, pixel-exact as
/// the platform draws them (a line covers its start pixel, not its end pixel; a rectangle
/// covers Left..Right-1); text is drawn with Pango through fontconfig. Not thread-safe: one
/// thread at a time, bracketed by Lock/Unlock when threads share a canvas.
class TCanvas : public TPersistent {
 public:
  /// A canvas with a surface of its own, Width x Height pixels, white.
  TCanvas(int Width, int Height);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  std::string ClassName() const override { return "TCanvas"; }

  TFont Font;
  TPen Pen;
  TBrush Brush;
  TPoint PenPos;
  /// Fires after each drawing call.
  TNotifyEvent OnChange;

  int Width() const noexcept;
  int Height() const noexcept;

  void FillRect(const TRect& R);
  /// A one-pixel border inside R in the brush colour.
  void FrameRect(const TRect& R);
  /// Filled with the brush, outlined with the pen.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void MoveTo(int X, int Y) noexcept { PenPos = {X, Y}; }
  /// A line from PenPos to (X, Y), which becomes PenPos; (X, Y) itself is not drawn. Ends may
  /// lie anywhere an int reaches: the part on the surface is drawn, in time that follows it.
  void LineTo(int X, int Y);
  void Polyline(const std::vector<TPoint>& Points);
  /// Text with its top-left corner at (X, Y), on the brush colour unless the brush is clear;
  /// PenPos moves to its top-right corner (stopping at the largest int).
  void TextOut(int X, int Y, std::string_view Text);
  int TextWidth(std::string_view Text);
  int TextHeight(std::string_view Text);
  /// Draws Graphic at its own size with its top-left corner at (X, Y).
  void Draw(int X, int Y, const TGraphic& Graphic);
  /// Draws Graphic scaled into R (mirrored where R runs backwards); a transparent bitmap's
  /// transparent colour is left out. Works on a canvas of any size; a picture Cairo could not
  /// reach as the drawing needs is shrunk (whole blocks of pixels averaged) first.
  void StretchDraw(const TRect& R, const TGraphic& Graphic);

  /// The colour of one pixel (clNone outside the surface); setting one outside does nothing.
  TColor Pixels(int X, int Y) const;
  void SetPixels(int X, int Y, TColor Value);

  void Lock();
  void Unlock();
  int LockCount() const noexcept;
  /// The device context: the cairo_t* of the surface, for code that draws with Cairo
  /// directly (the GDI+ stand-in). Valid until the surface is resized; call Changed() after
  /// drawing through it so that a bitmap learns its pixels changed. Cairo takes no surface over
  /// 32767 pixels a side: on a larger canvas this, wide lines and text raise Exception before
  /// they change anything (fills, pixels and pictures still work).
  void* Handle();
  void Changed();

 protected:
  /// A canvas over pixels owned by someone else (a bitmap).
  explicit TCanvas(internal::TRaster* Target);
  /// Called after each change, before OnChange.
  virtual void Modified() {}

 private:
  /// Paints decoded pixels scaled into R, blending by their alpha (the graphic classes' Draw).
  void PaintRaster(const internal::TRaster& Pixels, const TRect& R);
  /// Every pixel transparent black (a graphic control's surface before it paints).
  void Clear();
  struct Impl;
  std::unique_ptr<Impl> FImpl;
  friend class TGraphic;
  friend class TGraphicControl;
};

// ---- Graphic base ---------------------------------------------------------------------------

/// An image in one format. A graphic loaded from bytes keeps them and saves them unchanged;
/// its pixels are decoded when first needed (size, drawing, assigning to another class).
/// A graphic built from pixels (a bitmap drawn on, a graphic assigned from another class)
/// encodes them when saved. Loading checks the whole image and raises EInvalidGraphic for
/// damaged data, leaving the graphic as it was; Bytes/SetBytes move encoded bytes without
/// looking at them.
class TGraphic : public TPersistent {
 public:
  TGraphic();
  ~TGraphic() override;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  std::string ClassName() const override { return "TGraphic"; }

  /// True when the graphic holds neither bytes nor pixels.
  virtual bool Empty() const;
  virtual int Width() const;
  virtual int Height() const;
  bool Transparent() const noexcept { return FTransparent; }
  virtual void SetTransparent(bool Value);

  /// Replaces the content by the image from Stream's position to its end.
  virtual void LoadFromStream(TStream& Stream);
  /// Writes the image in this class's format at Stream's position.
  virtual void SaveToStream(TStream& Stream) const;
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName) const;

  /// The encoded bytes as loaded (empty for a graphic built from pixels).
  const std::string& Bytes() const noexcept { return FData; }
  /// Replaces the content by these bytes without checking them.
  void SetBytes(std::string_view Value);

  /// Draws the graphic scaled into R.
  virtual void Draw(TCanvas& Canvas, const TRect& R) const;

  /// From a graphic of the same class: a copy. Classes that encode pixels also take any other
  /// graphic that has pixels. Other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

  /// Form-file data (the defined property "Data"): a 32-bit little-endian byte count and
  /// the saved image.
  virtual void ReadData(TStream& Stream);
  virtual void WriteData(TStream& Stream) const;

  /// A new, empty graphic of this object's class.
  virtual std::unique_ptr<TGraphic> NewOfSameClass() const = 0;

  TNotifyEvent OnChange;

 protected:
  void Changed();
  /// The decoded pixels (decoded from the bytes on first use); raises EInvalidGraphic.
  const internal::TRaster& Raster() const;
  /// Pixels to change: the bytes are dropped, since they no longer describe the image.
  internal::TRaster& EditRaster();
  /// Replaces the content by pixels.
  void SetRaster(const internal::TRaster& Value);
  /// Paints pixels scaled into R on Canvas, blending by their alpha.
  static void PaintPixels(TCanvas& Canvas, const internal::TRaster& Pixels, const TRect& R);

  /// Stores ReadData/WriteData as the binary property "Data" when not empty.
  void DefineProperties(TFiler& Filer) override;

  /// Decodes Bytes into Out; raises EInvalidGraphic for data it cannot read.
  virtual void Decode(std::string_view Bytes, internal::TRaster& Out) const = 0;
  /// Encodes pixels in this class's format; the base raises EInvalidGraphic.
  virtual std::string Encode(const internal::TRaster& Pixels) const;
  /// Whether Assign takes pixels from graphics of other classes.
  virtual bool TakesPixels() const { return false; }
  /// Hook for class-specific fields on a same-class Assign.
  virtual void AssignFields(const TGraphic& /*Source*/) {}
  /// The pixels drawn for this graphic: Raster() with the transparent colour left out.
  virtual void DrawPixels(TCanvas& Canvas, const TRect& R) const;

 private:
  std::string FData;
  // Always present, so that a bitmap's canvas can keep pointing at it; FDecoded tells
  // whether it shows FData (a graphic without bytes is its pixels alone).
  std::unique_ptr<internal::TRaster> FRaster;
  mutable bool FDecoded = true;
  bool FTransparent = false;
};

}  // namespace nephora
