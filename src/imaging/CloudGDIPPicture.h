#pragma once
// The GDI+ picture: a graphic that keeps a picture file's bytes and decodes them through the
// drawing wrapper for every draw, fill and measurement; the encoder look-up and the bitmap
// stream of the module.

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/CloudGDIPBase.h"
#include "imaging/CloudStoredPicture.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Resources.h"
#include "platform/system/Environment.h"

namespace nephora {

class TGPGraphics;
class TGPGraphicsPath;
class TGPImage;
class TMemoryStream;

/// The class identifier of the installed encoder for Type's MIME type ("image/png",
/// "image/bmp", "image/jpeg", "image/tiff", "image/gif"); the null identifier when none.
TGUID GetCLSID(TImageType Type);

/// A stream at position 0 holding Bitmap's file bytes. Raises Exception "Could not allocate
/// memory for image" when the memory cannot be had.
std::unique_ptr<TMemoryStream> CreateStream(const TBitmap& Bitmap);

/// A picture of any format the drawing wrapper decodes (BMP, JPEG, PNG, GIF, TIFF, icons).
/// Its size comes from the file header when loaded from a file and from decoding otherwise.
/// Main thread only, as every graphic.
class TWexGDIPPicture : public TStoredBytesPicture<TWexGDIPPicture> {
 public:
  TWexGDIPPicture();
  ~TWexGDIPPicture() override;
  std::string ClassName() const override { return "TWexGDIPPicture"; }

  /// nullptr (or a picture holder without a graphic) clears the bytes and fires OnChange,
  /// then OnClear. Another GDI+ picture gives its bytes, any other graphic (or a holder's)
  /// the bytes it saves; the size is then decoded and OnChange fires. Another class marks
  /// the picture empty and keeps its bytes.
  void Assign(const TPersistent* Source) override;
  /// A BMP is drawn unscaled at R's top-left corner, its transparent colour (the bottom-left
  /// pixel's) left out; other formats are drawn into R.
  void Draw(TCanvas& Canvas, const TRect& R) const override;
  /// Draws on a drawing surface: a transparent BMP with its key colour (TransparentMode)
  /// left out, at its own size from R's corner; other images into R.
  void GDIPDraw(TGPGraphics& Graphics, const TRect& R);
  /// As above; a transparent BMP is drawn into R itself. Does nothing when called again from
  /// within itself.
  void GDIPDraw(TGPGraphics& Graphics, const TGPRectF& R);
  /// Fill Path or R with the image, tiled.
  void FillPath(TGPGraphics& Graphics, const TGPGraphicsPath& Path);
  void FillRect(TGPGraphics& Graphics, const TGPRectF& R);

  /// Decodes the bytes and keeps the image's size; false (the size kept) when the picture or
  /// its bytes are empty.
  bool GetImageSizes();
  /// The size from the header of FileName's kind (".jpg", ".jpeg", ".png", ".bmp", ".tif",
  /// ".tiff", ".gif"; any other extension gives 0 x 0), kept as the picture's size; true when
  /// a reader found one. False at once when the picture or its bytes are empty.
  bool GetImageSizesFromFileName(const std::string& FileName);

  /// Takes the file's bytes and its header's size, firing OnClear then OnChange; any failure
  /// leaves the picture empty, raising nothing.
  void LoadFromFile(const std::string& FileName) override;
  /// Takes the whole stream from its beginning (nothing for an empty one), decodes the size,
  /// fires OnChange.
  void LoadFromStream(TStream& Stream) override;
  /// "RES://name" (a resource of the module that holds the picture's class) and "FILE://path"
  /// in any letter case; any other address is ignored.
  void LoadFromURL(const std::string& Url);

  TTransparentMode TransparentMode = tmAuto;
  TColor TransparentColor = 0xFFFFFF;
  /// Kept for users; the class does not read them.
  bool DoubleBuffered = false;
  std::string ID;

  // What the last GDIPDraw decoded.
  int PixelFormat() const noexcept { return FPixelFormat; }
  int PixelDepth() const noexcept { return FPixelDepth; }
  bool HasAlpha() const noexcept { return FHasAlpha; }
  bool HasPalette() const noexcept { return FHasPalette; }

  TNotifyEvent OnClear;

 private:
  /// The decoded image; nullptr when the picture or its bytes are empty.
  std::unique_ptr<TGPImage> DecodeImage(std::unique_ptr<TMemoryStream>& Stream) const;
  void DrawDecoded(TGPGraphics& Graphics, const TGPRectF& R, bool Unscaled);
  void TakeBytes(std::string_view Bytes);

  bool FDrawing = false;
  int FPixelFormat = 0;
  int FPixelDepth = 0;
  bool FHasAlpha = false;
  bool FHasPalette = false;
};

}  // namespace nephora
