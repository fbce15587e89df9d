#pragma once
// The graphic classes (bitmap, JPEG, PNG, GIF, TIFF, icon, metafile), their registry (by
// class name, by leading bytes, by file extension) and the picture holder TPicture.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/drawing/Graphics.h"

namespace nephora {

/// Largest width or height, and largest number of pixels, a decoder accepts; larger images
/// are refused with EInvalidGraphic before any pixel memory is taken.
constexpr int MaxGraphicSide = 32768;
constexpr std::int64_t MaxGraphicPixels = 64 * 1024 * 1024;

/// Helper base that gives each graphic class its NewOfSameClass.
template <class Self>
class TGraphicOf : public TGraphic {
 public:
  std::unique_ptr<TGraphic> NewOfSameClass() const override { return std::make_unique<Self>(); }
};

enum TPixelFormat { pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };

/// A device-independent bitmap, saved as a BMP file (bottom-up, 24 or 32 bits per pixel).
/// Loads BMP files of 1, 4, 8, 16, 24 and 32 bits per pixel, bottom-up or top-down, and RLE4
/// and RLE8 files (bottom-up).
class TBitmap : public TGraphicOf<TBitmap> {
 public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;
  std::string ClassName() const override { return "TBitmap"; }

  /// The canvas that draws on this bitmap's pixels.
  TCanvas& Canvas();
  /// Resizes (content is kept where it fits, new pixels are white).
  void SetSize(int AWidth, int AHeight);
  void SetWidth(int Value) { SetSize(Value, Height()); }
  void SetHeight(int Value) { SetSize(Width(), Value); }

  TPixelFormat PixelFormat() const;
  void SetPixelFormat(TPixelFormat Value);

  TTransparentMode TransparentMode = tmAuto;
  /// tmAuto: the colour of the bottom-left pixel; tmFixed: the colour set.
  TColor TransparentColor() const;
  /// Sets the colour and switches to tmFixed.
  void SetTransparentColor(TColor Value);

  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
  std::string Encode(const internal::TRaster& Pixels) const override;
  bool TakesPixels() const override { return true; }
  void AssignFields(const TGraphic& Source) override;
  void DrawPixels(TCanvas& Canvas, const TRect& R) const override;

 private:
  class TBitmapCanvas;
  std::unique_ptr<TBitmapCanvas> FCanvas;
  TColor FTransparentColor = clDefault;
};

class TJPEGImage : public TGraphicOf<TJPEGImage> {
 public:
  std::string ClassName() const override { return "TJPEGImage"; }
  /// 1 to 100, used when pixels are encoded.
  int CompressionQuality() const noexcept { return FQuality; }
  /// Raises ERangeError outside 1 to 100.
  void SetCompressionQuality(int Value);
  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
  std::string Encode(const internal::TRaster& Pixels) const override;
  bool TakesPixels() const override { return true; }
  void AssignFields(const TGraphic& Source) override;

 private:
  int FQuality = 90;
};

class TPngImage : public TGraphicOf<TPngImage> {
 public:
  std::string ClassName() const override { return "TPngImage"; }
  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
  std::string Encode(const internal::TRaster& Pixels) const override;
  bool TakesPixels() const override { return true; }
};

/// GIF images: the first frame is decoded and drawn. Pixels are encoded with their own
/// palette when they hold at most 256 colours, else through a fixed 6x7x6 colour cube.
class TGIFImage : public TGraphicOf<TGIFImage> {
 public:
  std::string ClassName() const override { return "TGIFImage"; }
  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
  std::string Encode(const internal::TRaster& Pixels) const override;
  bool TakesPixels() const override { return true; }
};

/// The formats the imaging class names: bitmap, PNG, JPEG, GIF, TIFF, HD photo, other.
enum TWICImageFormat { wifBmp, wifPng, wifJpeg, wifGif, wifTiff, wifWMPhoto, wifOther };

/// The imaging class: reads BMP, PNG, JPEG, GIF (the first frame) and TIFF (either byte
/// order; the first page), judged by their leading bytes, and writes its pixels in
/// ImageFormat. Icons, metafiles and HD photos are refused with EInvalidGraphic. The picture
/// registry hands it TIFF files only; the other formats have classes of their own there.
class TWICImage : public TGraphicOf<TWICImage> {
 public:
  std::string ClassName() const override { return "TWICImage"; }
  /// The format of the loaded bytes; for a graphic built from pixels, the format they are
  /// written in (TIFF unless set).
  TWICImageFormat ImageFormat() const;
  /// Sets the format the image is written in. Loaded bytes of another format are decoded and
  /// dropped, so that the next save encodes the pixels anew (EInvalidGraphic when the bytes
  /// cannot be decoded). Saving in wifWMPhoto or wifOther raises EInvalidGraphic.
  void SetImageFormat(TWICImageFormat Value);
  /// The format that leading bytes announce; wifOther for anything this class cannot read.
  static TWICImageFormat FormatOfBytes(std::string_view Bytes);
  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
  std::string Encode(const internal::TRaster& Pixels) const override;
  bool TakesPixels() const override { return true; }
  void AssignFields(const TGraphic& Source) override;

 private:
  TWICImageFormat FImageFormat = wifTiff;
};

/// Icon files; the largest entry (BMP or PNG-compressed) gives the size and the pixels.
/// Icons are not encoded: only loaded bytes can be saved.
class TIcon : public TGraphicOf<TIcon> {
 public:
  std::string ClassName() const override { return "TIcon"; }
  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
};

/// Placeable Windows metafiles and enhanced metafiles. Only the header is read (the size,
/// in pixels at 96 per inch); a metafile is not drawn here.
class TMetafile : public TGraphicOf<TMetafile> {
 public:
  std::string ClassName() const override { return "TMetafile"; }
  int Width() const override;
  int Height() const override;
  void LoadFromStream(TStream& Stream) override;
  void Draw(TCanvas& Canvas, const TRect& R) const override;
  static bool CanLoadFromStream(TStream& Stream);

 protected:
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;
};

// ---- Registry -------------------------------------------------------------------------------

/// A registered graphic class: its name, how to make one, and its test of leading bytes.
struct TGraphicClass {
  std::string Name;
  std::unique_ptr<TGraphic> (*Create)() = nullptr;
  bool (*CanLoad)(TStream& Stream) = nullptr;
};

/// Adds a class (or replaces the one of the same name). The built-in classes are registered
/// first, in the order in which their leading bytes are tested.
void RegisterGraphicClass(const TGraphicClass& Class);
/// Maps a file extension ("png", case-insensitive, without the dot) to a registered class.
void RegisterFileFormat(std::string_view Extension, std::string_view ClassName);
const TGraphicClass* GraphicClassByName(std::string_view Name);
/// The first registered class whose test accepts the bytes at Stream's position (the
/// position is kept); nullptr when none does.
const TGraphicClass* GraphicClassForStream(TStream& Stream);
const TGraphicClass* GraphicClassForExtension(std::string_view Extension);

// ---- Picture --------------------------------------------------------------------------------

/// Holds at most one graphic, which it owns. Setting a graphic copies it (same class, same
/// bytes); the caller keeps what it passed. OnChange fires when the graphic is replaced or
/// changes.
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  std::string ClassName() const override { return "TPicture"; }

  /// The graphic, or nullptr when the picture holds none.
  TGraphic* Graphic() const noexcept { return FGraphic.get(); }
  /// Replaces the graphic by a copy of Value; nullptr leaves the picture without one.
  void SetGraphic(const TGraphic* Value);
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }

  /// Loads the image at Stream's position, its class chosen from its leading bytes; unknown
  /// bytes raise EInvalidGraphic "Unsupported stream format" and the picture is unchanged.
  virtual void LoadFromStream(TStream& Stream);
  /// Writes the graphic in its own format (nothing without a graphic).
  void SaveToStream(TStream& Stream) const;
  /// Chooses the class by the file's extension, else by its content.
  virtual void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  /// nullptr empties the picture; a TPicture gives a copy of its graphic; a TGraphic is set
  /// as by SetGraphic. Other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;
  /// Into a graphic: Dest assigns this picture's graphic.
  void AssignTo(TPersistent* Dest) const override;

  TNotifyEvent OnChange;

 protected:
  /// Stores the graphic as the binary property "Data": its class name (a length byte and
  /// the name) followed by the graphic's own form-file data.
  void DefineProperties(TFiler& Filer) override;
  /// Holds Value (nullptr: none) in place of the graphic, without copying it.
  void Take(std::unique_ptr<TGraphic> Value);

 private:
  void GraphicChanged(TObject* Sender);
  std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace nephora
